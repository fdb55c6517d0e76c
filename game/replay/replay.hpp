// One finished run kept so it can be played again: the song and its chart, what changes the
// judgement, and every press the screen judged, in a small versioned JSON text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/catalogue/catalogue.hpp"
#include "game/records/game_settings.hpp"

namespace lanefall {

struct Replay {
    // The format this game writes; a newer one is refused, never half played.
    static constexpr int kFormat = 1;
    // Press moments are kept in tenths of a millisecond.
    static constexpr double kTicksPerSecond = 10000.0;

    struct Press {
        bool right = false;
        std::int64_t at = 0;  // tenths of a ms on the run's own clock (at its rate)
        friend bool operator==(const Press&, const Press&) = default;
    };

    std::string song;        // the title, the key of the song's records
    std::string chart_hash;  // chart_hash() of the song's charts when the run was played
    double rate = 1.0;
    std::string mode = "standard";  // the judgement mode: standard or strict
    double offset_ms = 0.0;         // the audio offset the run was judged with
    std::string finished_at;        // UTC, as 2026-12-30T15:20:11Z
    // The run's figures, to show and to check a playback against.
    std::int64_t score = 0;
    std::int64_t combo = 0;
    std::vector<Press> presses;

    // A moment on the run's clock, rounded to the kept precision, and back.
    static std::int64_t ticks(double seconds);
    static double seconds(std::int64_t ticks) {
        return static_cast<double>(ticks) / kTicksPerSecond;
    }
};

// FNV-1a over both lanes' chart entries as exact decimal texts: a changed chart changes it.
std::string chart_hash(const SongEntry& song);

std::string replay_to_json(const Replay& r);

// The replay a text holds, or nothing with `why` saying what is wrong in words a player can
// read: it does not parse, it is cut short, it comes from a newer format, a member is missing.
std::optional<Replay> replay_from_json(std::string_view text, std::string& why);

// Why `r` cannot be played against `song` as the catalogue holds it now (null: no such song):
// the chart changed since, a rate or a judgement mode the game does not play. Empty when it can.
std::string unplayable_reason(const Replay& r, const SongEntry* song);

// The judgement a kept run was played with; nothing for a mode this game does not have. The
// first replays wrote "normal" for the standard judgement.
std::optional<Judgement> judgement_of(const Replay& r);
// The mode a run judged with `j` keeps: "standard" or "strict".
const char* mode_text(Judgement j);

// The current time in UTC, by default as replay_to_json writes it.
std::string utc_now_text(const char* strftime_format = "%Y-%m-%dT%H:%M:%SZ");

}  // namespace lanefall
