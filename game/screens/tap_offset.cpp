#include "game/screens/tap_offset.hpp"

#include <algorithm>
#include <cmath>

namespace lanefall {

namespace {

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// The median absolute deviation, scaled so that it reads as a standard deviation for taps that
// scatter normally.
double spread(const std::vector<double>& v, double centre) {
    std::vector<double> d;
    for (double x : v) d.push_back(std::fabs(x - centre));
    return 1.4826 * median(d);
}

}  // namespace

TapSummary summarise_taps(std::vector<double> taps, double stray_ms) {
    std::erase_if(taps, [](double t) { return !std::isfinite(t); });
    if (taps.empty()) return {};
    const double m0 = median(taps);
    const double s0 = spread(taps, m0);
    // Within three spreads (never less than 5 ms, so tight tapping keeps its honest scatter).
    const double keep = std::min(stray_ms, std::max(5.0, 3.0 * s0));
    std::vector<double> kept;
    for (double t : taps)
        if (std::fabs(t - m0) <= keep) kept.push_back(t);
    TapSummary s;
    s.taps = static_cast<int>(kept.size());
    s.offset_ms = median(kept);
    s.spread_ms = spread(kept, s.offset_ms);
    return s;
}

double tap_distance_ms(double position, double period) {
    if (!(period > 0)) return 0.0;
    double phase = std::fmod(position, period);
    if (phase < 0) phase += period;
    if (phase > period / 2) phase -= period;
    return 1000.0 * phase;
}

}  // namespace lanefall
