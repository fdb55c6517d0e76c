// The on-screen words of rates and replays, in one place for translation.
#pragma once

#include <cstdio>
#include <string>

namespace lanefall::run_text {

inline constexpr const char* kWatchReplay = "观看回放 · REPLAY";  // results and stage panels
inline constexpr const char* kReplayMark = "回放 · REPLAY";       // results of a replay
inline constexpr const char* kNotABest = "不计最佳";              // "does not count as a best"
inline constexpr const char* kRate = "速度";                      // the song's speed
inline constexpr const char* kNoReplay = "暂无回放";              // no replay of this song yet

// "0.75×"
inline std::string rate(double r) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.2f×", r);
    return buf;
}

}  // namespace lanefall::run_text
