// The reward tiers of a combo and the score of an unbroken run.
#pragma once

#include <cstdint>

namespace lanefall {

// The reward after the combo is set to `combo`: tiers from 10 on, reset at 0, unchanged for 1-9.
constexpr std::int64_t reward_after_combo(std::int64_t combo, std::int64_t current_reward) {
    if (combo == 0) return 10;
    if (combo < 5) return current_reward;
    if (combo >= 100) return 30;
    if (combo >= 70) return 25;
    if (combo >= 50) return 15;
    if (combo >= 10) return 10;
    return current_reward;
}

// Strict judgement: a press that finds its zone empty takes the lane's next note as a miss when
// that note is due within this long of the press.
inline constexpr double kStrictReach = 0.200;
constexpr bool strict_takes(double seconds_until_due) {
    return seconds_until_due >= 0 && seconds_until_due <= kStrictReach;
}

// Score of `hits` notes hit without a miss from the start: each hit is paid at the tier of the
// combo before it, so hits 1-50 pay 10, 51-70 pay 15, 71-100 pay 25, and 30 from then on.
constexpr std::int64_t unbroken_run_score(std::int64_t hits) {
    auto band = [hits](std::int64_t from, std::int64_t to) {  // hits numbered from..to inclusive
        if (hits < from) return std::int64_t{0};
        return (hits < to ? hits : to) - from + 1;
    };
    return 10 * band(1, 50) + 15 * band(51, 70) + 25 * band(71, 100) +
           30 * (hits > 100 ? hits - 100 : 0);
}

}  // namespace lanefall
