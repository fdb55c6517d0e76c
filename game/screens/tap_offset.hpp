// What a run of taps against a steady click says about the player's audio offset: the typical
// distance from the click and how much it varies, robust to the odd stray or doubled tap.
#pragma once

#include <vector>

namespace lanefall {

struct TapSummary {
    int taps = 0;          // taps counted (strays left out)
    double offset_ms = 0;  // the median distance from the click: positive when late
    double spread_ms = 0;  // how far taps typically lie from it (scaled median absolute deviation)
};

// Taps are distances from the nearest click in milliseconds. A tap further than `stray_ms` from
// the median, or further than three spreads from it, is a stray and counts for nothing.
TapSummary summarise_taps(std::vector<double> taps_ms, double stray_ms = 150.0);

// The distance in milliseconds from the nearest click of a click track with `period` seconds,
// for a tap heard `position` seconds into it: in (-period/2, period/2].
double tap_distance_ms(double position, double period);

}  // namespace lanefall
