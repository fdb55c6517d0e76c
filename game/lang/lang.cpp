/*
 * Keeps one process-wide language state and looks texts up in it. Choosing English reads the
 * catalogue from the locale folder into a table, so the folder must be set first; choosing
 * anything else empties the table. Lookups use the source text as the key and fall back to it when
 * the table has no entry, so a failed load still leaves readable texts.
 */
#include "game/lang/lang.hpp"

#include <fstream>
#include <iterator>

#include "engine/log/log.hpp"
#include "game/lang/mo_file.hpp"

namespace lanefall {

namespace {

struct State {
    std::filesystem::path dir;
    std::string code = "zh";
    TextTable table;
    std::string failed;  // the language whose catalogue was named as unreadable
};

State& state() {
    static State s;
    return s;
}

std::optional<TextTable> load(const std::filesystem::path& file) {
    std::error_code ec;
    // A catalogue is a few kilobytes; anything past a megabyte is not ours.
    if (!std::filesystem::is_regular_file(file, ec) ||
        std::filesystem::file_size(file, ec) > (1u << 20))
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    return parse_mo(bytes);
}

}  // namespace

// Only stores the path: a table already loaded stays until the language is switched away and back.
void set_locale_dir(const std::filesystem::path& dir) {
    state().dir = dir;
}

void set_language(std::string_view code) {
    State& s = state();
    if (code != "en") {
        s.code = "zh";
        s.table.clear();
        return;
    }
    // An empty table does not count as loaded, so asking for English again after a failure tries
    // the file once more.
    if (s.code == "en" && !s.table.empty()) return;
    const auto file = s.dir / "en" / "LC_MESSAGES" / "lanefall.mo";
    auto table = load(file);
    s.code = "en";
    // Moving the table out leaves the optional engaged, so the test below still tells a failed
    // read from a good one.
    s.table = table ? std::move(*table) : TextTable{};
    if (!table && s.failed != "en") {
        lf::log_error("cannot read the English texts in %s; showing the Chinese ones",
                      file.c_str());
        s.failed = "en";
    }
}

const std::string& language() {
    return state().code;
}

bool english() {
    return state().code == "en";
}

// The result may point into the table, so it must not be kept across a change of language, which
// frees those strings.
const char* tr(const char* zh) {
    const State& s = state();
    if (s.table.empty() || zh == nullptr) return zh;
    const auto it = s.table.find(zh);
    return it == s.table.end() ? zh : it->second.c_str();
}

std::string trf(const char* zh, std::initializer_list<std::string_view> args) {
    std::string out = tr(zh);
    std::size_t at = 0;
    for (std::string_view a : args) {
        at = out.find("{}", at);
        if (at == std::string::npos) break;
        out.replace(at, 2, a);
        // Steps past the inserted text, so a "{}" inside an argument is not filled by the next
        // one. Surplus arguments are ignored, and surplus "{}" stay as written.
        at += a.size();
    }
    return out;
}

std::size_t catalogue_size() {
    return state().table.size();
}

bool catalogue_has(std::string_view zh) {
    return state().table.count(std::string(zh)) > 0;
}

}  // namespace lanefall
