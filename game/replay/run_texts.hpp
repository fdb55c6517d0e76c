// The on-screen words of rates and replays, in one place; shown through tr().
#pragma once

#include <cstdio>
#include <string>

#include "game/lang/lang.hpp"

namespace lanefall::run_text {

inline constexpr const char* kWatchReplay = N_("观看回放 · REPLAY");  // results and stage panels
inline constexpr const char* kReplayMark = N_("回放 · REPLAY");       // results of a replay
inline constexpr const char* kNotABest = N_("不计最佳");              // "does not count as a best"
inline constexpr const char* kRate = N_("速度");                      // the song's speed
inline constexpr const char* kNoReplay = N_("暂无回放");              // no replay of this song yet

// "0.75×"
inline std::string rate(double r) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.2f×", r);
    return buf;
}

}  // namespace lanefall::run_text
