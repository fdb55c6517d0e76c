/*
 * Turns the credits JSON text into a Credits value. parse_credits goes from the outer object
 * inwards and throws CreditsError when a check fails. game_credits runs it over the compiled-in
 * text and hands out that one result.
 */
#include "game/screens/credits.hpp"

#include <nlohmann/json.hpp>

namespace lanefall {

namespace {

// The data file is a JSON text wrapped in a raw string literal so that it compiles in as is.
constexpr std::string_view kCreditsText =
#include "game/screens/credits.inc"
    ;

// A missing key gives an empty string, so each text is optional; a key with null or a number under
// it throws.
std::string text_of(const nlohmann::json& j, const char* key) {
    if (!j.contains(key)) return {};
    if (!j.at(key).is_string()) throw CreditsError(std::string("\"") + key + "\" is not a text");
    return j.at(key).get<std::string>();
}

}  // namespace

Credits parse_credits(std::string_view json) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(json);
    } catch (const nlohmann::json::exception& e) {
        throw CreditsError(std::string("credits: ") + e.what());
    }
    // Tested left to right: at() would throw the library's own exception on a non-object or a
    // missing key.
    if (!j.is_object() || !j.contains("sections") || !j.at("sections").is_array())
        throw CreditsError("credits: no \"sections\" list");
    Credits c;
    c.title = text_of(j, "title");
    c.latin = text_of(j, "latin");
    c.closing = text_of(j, "closing");
    for (const nlohmann::json& s : j.at("sections")) {
        if (!s.is_object()) throw CreditsError("credits: a section is not an object");
        CreditSection section{text_of(s, "latin"), text_of(s, "heading"), {}};
        if (s.contains("lines")) {
            for (const nlohmann::json& l : s.at("lines")) {
                if (!l.is_object()) throw CreditsError("credits: a line is not an object");
                section.lines.push_back({text_of(l, "name"), text_of(l, "licence"),
                                         text_of(l, "copyright"), text_of(l, "text"),
                                         text_of(l, "note")});
            }
        }
        c.sections.push_back(std::move(section));
    }
    return c;
}

const Credits& game_credits() {
    // Parsed on the first call; if that throws, the next call tries again.
    static const Credits credits = parse_credits(kCreditsText);
    return credits;
}

}  // namespace lanefall
