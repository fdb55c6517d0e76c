/*
 * Turns a run's note events into counts, accuracy and timing figures, and draws the same events as
 * a plot with a histogram beside it. The figures are worked out once from the list and then
 * formatted as text. The picture keeps its own list and reads it again on each draw, filling the
 * histogram's bins while it places the dots. Both sides split early from late at the same on-time
 * limit, so a dot's colour agrees with the count it falls under.
 */
#include "game/gameplay/run_log.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/canvas/draw_list.hpp"
#include "engine/canvas/palette.hpp"

namespace lanefall {

using lf::Color;
using lf::Vec2;

RunFigures run_figures(const std::vector<RunEvent>& events, std::int64_t notes) {
    RunFigures f;
    double sum = 0.0;
    for (const RunEvent& e : events) {
        if (e.miss) {
            ++f.misses;
            continue;
        }
        ++f.hits;
        sum += e.offset_ms;
        if (e.offset_ms < -RunFigures::kOnTimeMs)
            ++f.early;
        else if (e.offset_ms > RunFigures::kOnTimeMs)
            ++f.late;
        else
            ++f.on_time;
    }
    // Raised to the number of judged events so accuracy cannot pass 100: 12 hits against 10 notes
    // count as 12 of 12.
    f.notes = std::max<std::int64_t>(notes, f.hits + f.misses);
    f.accuracy = f.notes > 0 ? 100.0 * static_cast<double>(f.hits) / f.notes : 0.0;
    if (f.hits > 0) {
        f.mean_ms = sum / f.hits;
        double var = 0.0;
        // A second pass, since the mean must be known first; a single hit gives a spread of 0.
        for (const RunEvent& e : events)
            if (!e.miss) var += (e.offset_ms - f.mean_ms) * (e.offset_ms - f.mean_ms);
        f.spread_ms = std::sqrt(var / f.hits);
    }
    return f;
}

std::string accuracy_text(const RunFigures& f) {
    // Truncated to the tenth: 299 of 300 reads 99.6%, never 100.0%.
    const double tenths = std::floor(f.accuracy * 10.0 + 1e-9) / 10.0;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f%%", tenths);
    return buf;
}

RunPicture::RunPicture(std::vector<RunEvent> events, double length, Vec2 size)
    : lf::CanvasItem("run_picture"), events_(std::move(events)), length_(length), size_(size) {}

void RunPicture::draw(lf::DrawContext& ctx) const {
    constexpr double kHistWidth = 96, kGap = 14;
    const double plot_w = size_.x - kHistWidth - kGap, h = size_.y;
    const double mid = h / 2;
    ctx.rect({{0, 0}, {plot_w, h}}, Color::hex(0x070A1C, 0.55f), 8, Color(1, 1, 1, 0.08f), 1);
    // The window's edges, the on-time band and the line itself.
    const double band = RunFigures::kOnTimeMs / kRangeMs * mid;
    ctx.rect({{0, mid - band}, {plot_w, 2 * band}}, lf::palette::gold.with_alpha(0.10f));
    ctx.rect({{0, mid - 0.5}, {plot_w, 1}}, lf::palette::gold.with_alpha(0.45f));
    for (double y : {mid / 2, mid * 1.5})
        ctx.rect({{0, y - 0.5}, {plot_w, 1}}, Color(1, 1, 1, 0.06f));

    // A zero or negative length would break the division below, so it becomes one second.
    const double span = length_ > 0 ? length_ : 1.0;
    int bins[kBins] = {};
    for (const RunEvent& e : events_) {
        const double x = std::clamp(e.time / span, 0.0, 1.0) * (plot_w - 8) + 4;
        if (e.miss) {
            ctx.rect({{x - 1, 3}, {2, 9}}, Color::hex(0xFF5A6E, 0.9f), 1);
            continue;
        }
        const double at = std::clamp(e.offset_ms / kRangeMs, -1.0, 1.0);
        // Stopping 6 short of the edge keeps the dot inside: at height 320, 50 ms early gives 160
        // - 0.5 * 154 = 83.
        const double y = mid + at * (mid - 6);
        const Color c = e.offset_ms < -RunFigures::kOnTimeMs  ? lf::palette::cyan
                        : e.offset_ms > RunFigures::kOnTimeMs ? lf::palette::magenta
                                                              : lf::palette::gold;
        ctx.rect({{x - 2, y - 2}, {4, 4}}, c.with_alpha(0.85f), 2);
        // Maps -1..1 onto bins 0..20: 12 ms late gives 1.12 / 2 * 20 = 11.2, so bin 11, just below
        // the middle one.
        const int bin =
            std::clamp(static_cast<int>(std::lround((at + 1.0) / 2.0 * (kBins - 1))), 0, kBins - 1);
        ++bins[bin];
    }

    // The histogram: offsets in bins of 10 ms centred on the line, early at the top as in the
    // plot.
    const double hx = plot_w + kGap;
    ctx.rect({{hx, 0}, {kHistWidth, h}}, Color::hex(0x070A1C, 0.55f), 8, Color(1, 1, 1, 0.08f), 1);
    // At least 1, so a run without hits does not divide by zero.
    const int most = std::max(1, *std::max_element(std::begin(bins), std::end(bins)));
    const double row = (h - 12) / kBins;
    for (int i = 0; i < kBins; ++i) {
        if (bins[i] == 0) continue;
        const double w = (kHistWidth - 14) * bins[i] / most;
        const int middle = kBins / 2;
        const Color c = i < middle   ? lf::palette::cyan
                        : i > middle ? lf::palette::magenta
                                     : lf::palette::gold;
        // A bin with few hits still gets a bar 2 wide.
        ctx.rect({{hx + 7, 6 + i * row + 1}, {std::max(2.0, w), row - 2}}, c.with_alpha(0.8f), 1.5);
    }
    ctx.rect({{hx + 4, mid - 0.5}, {kHistWidth - 8, 1}}, lf::palette::gold.with_alpha(0.45f));
}

}  // namespace lanefall
