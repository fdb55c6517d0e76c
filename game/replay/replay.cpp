/*
 * Turns a finished run into one line of JSON and back, and decides whether a run read back can
 * still be played. Reading ends in a full Replay or in a reason put in `why`, never in a partly
 * filled one. A replay that reads well may still not be playable, so unplayable_reason hashes the
 * chart as it stands now and compares that with the stored hash. The functions share no state, but
 * files already written depend on the hash and the member names staying as they are.
 */
#include "game/replay/replay.hpp"

#include "game/replay/run_plan.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <ctime>

namespace lanefall {

using Json = nlohmann::json;

// Rounds to the nearest tick rather than cutting off: 1.23456 s is 12345.6 ticks and is kept as
// 12346.
std::int64_t Replay::ticks(double seconds) {
    return std::llround(seconds * kTicksPerSecond);
}

std::string chart_hash(const SongEntry& song) {
    std::uint64_t h = 1469598103934665603ull;
    auto add = [&h](std::string_view text) {
        for (unsigned char c : text) {
            h ^= c;
            h *= 1099511628211ull;
        }
    };
    // The lane letter and the ";" before each time mark where entries begin, so a time moved to
    // the other lane changes the hash. Lanes {1} and {2} are hashed as "a;1b;2".
    for (const auto* lane : {&song.a_value, &song.b_value}) {
        add(lane == &song.a_value ? "a" : "b");
        char buf[40];
        for (double t : *lane) {
            // Seventeen significant digits tell any two different doubles apart, so even the
            // smallest shift of a note counts.
            std::snprintf(buf, sizeof buf, ";%.17g", t);
            add(buf);
        }
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

std::string replay_to_json(const Replay& r) {
    Json presses = Json::array();
    // Each press becomes a pair of side and tick: a right press at 1.5 s is [1,15000].
    for (const auto& p : r.presses) presses.push_back(Json::array({p.right ? 1 : 0, p.at}));
    Json doc = {{"lanefall_replay", Replay::kFormat},
                {"song", r.song},
                {"chart", r.chart_hash},
                {"rate", r.rate},
                {"mode", r.mode},
                {"offset_ms", r.offset_ms},
                {"finished", r.finished_at},
                {"score", r.score},
                {"combo", r.combo},
                {"press_count", r.presses.size()},
                {"presses", std::move(presses)}};
    // The replace handler swaps bytes that are not valid UTF-8 for a substitute character; the
    // default one would throw on such a title.
    return doc.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<Replay> replay_from_json(std::string_view text, std::string& why) {
    Json doc;
    try {
        doc = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        // A parse that ran out of text is a file cut short (a crash mid-copy, a full disk).
        why = e.byte >= text.size() ? "it is cut short" : "it is not a replay (it does not parse)";
        return std::nullopt;
    }
    if (!doc.is_object() || !doc.contains("lanefall_replay") ||
        !doc["lanefall_replay"].is_number_integer()) {
        why = "it is not a replay";
        return std::nullopt;
    }
    // The format is settled before the other members are looked at, so a later layout is reported
    // as such and not as a missing member.
    const auto format = doc["lanefall_replay"].get<std::int64_t>();
    if (format > Replay::kFormat || format < 1) {
        why = "it comes from a newer version of the game (format " + std::to_string(format) +
              "; this one reads up to " + std::to_string(Replay::kFormat) + ")";
        return std::nullopt;
    }
    Replay r;
    // Checks one member and leaves its name in `why` on failure. The || chain below stops at the
    // first failure, so `why` names that member, and the reads after the chain can rely on
    // presence and type.
    auto need = [&](const char* key, auto check) {
        if (doc.contains(key) && check(doc[key])) return true;
        why = std::string("its \"") + key + "\" is missing or wrong";
        return false;
    };
    auto is_text = [](const Json& j) { return j.is_string(); };
    auto is_number = [](const Json& j) { return j.is_number() && std::isfinite(j.get<double>()); };
    // A count has to be written as an integer: 12.0 is refused as well as -1.
    auto is_count = [](const Json& j) {
        return j.is_number_integer() && j.get<std::int64_t>() >= 0;
    };
    if (!need("song", is_text) || !need("chart", is_text) || !need("rate", is_number) ||
        !need("mode", is_text) || !need("offset_ms", is_number) || !need("score", is_count) ||
        !need("combo", is_count) || !need("press_count", is_count) ||
        !need("presses", [](const Json& j) { return j.is_array(); }))
        return std::nullopt;
    r.song = doc["song"].get<std::string>();
    r.chart_hash = doc["chart"].get<std::string>();
    r.rate = doc["rate"].get<double>();
    r.mode = doc["mode"].get<std::string>();
    r.offset_ms = doc["offset_ms"].get<double>();
    // The finishing time is optional: when it is absent or not text, the field stays empty and the
    // replay still loads.
    if (doc.contains("finished") && doc["finished"].is_string())
        r.finished_at = doc["finished"].get<std::string>();
    r.score = doc["score"].get<std::int64_t>();
    r.combo = doc["combo"].get<std::int64_t>();
    const auto& presses = doc["presses"];
    // A press list shorter than it says was cut; a replay is played whole or not at all.
    if (presses.size() != doc["press_count"].get<std::uint64_t>()) {
        why = "it is cut short (" + std::to_string(presses.size()) + " of " +
              std::to_string(doc["press_count"].get<std::uint64_t>()) + " presses)";
        return std::nullopt;
    }
    r.presses.reserve(presses.size());
    // Starting from the lowest value lets the first press have any time, even a negative one.
    // Later presses may equal the one before, as when both lanes are hit in the same tick, but may
    // not go back.
    std::int64_t last = std::numeric_limits<std::int64_t>::min();
    for (const auto& p : presses) {
        // The array and size tests come first because the indexing after them relies on there
        // being two elements.
        if (!p.is_array() || p.size() != 2 || !p[0].is_number_integer() ||
            !p[1].is_number_integer() || (p[0] != 0 && p[0] != 1) ||
            p[1].get<std::int64_t>() < last) {
            why = "a press in it is malformed or out of order";
            return std::nullopt;
        }
        last = p[1].get<std::int64_t>();
        r.presses.push_back({p[0] == 1, last});
    }
    return r;
}

// The null test has to stay first, since the chart hash reads through `song`. The first reason
// that applies is the one returned.
std::string unplayable_reason(const Replay& r, const SongEntry* song) {
    if (!song) return "the song \"" + r.song + "\" is not in this game's catalogue";
    if (chart_hash(*song) != r.chart_hash)
        return "the chart of \"" + r.song + "\" has changed since this replay was made";
    if (!RunPlan::playable(r.rate))
        return "its rate is not one the game plays (0.5 to 1.5 in steps of 0.05)";
    // A run judged otherwise would score otherwise.
    if (!judgement_of(r)) return "its judgement mode \"" + r.mode + "\" is not one this game has";
    return {};
}

std::optional<Judgement> judgement_of(const Replay& r) {
    if (r.mode == "standard" || r.mode == "normal") return Judgement::standard;
    if (r.mode == "strict") return Judgement::strict;
    return std::nullopt;
}

const char* mode_text(Judgement j) {
    return j == Judgement::strict ? "strict" : "standard";
}

std::string utc_now_text(const char* strftime_format) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[64];
    // strftime gives 0 when the text does not fit the buffer, whose contents are then unspecified,
    // so an empty string is returned instead.
    if (std::strftime(buf, sizeof buf, strftime_format, &tm) == 0) return {};
    return buf;
}

}  // namespace lanefall
