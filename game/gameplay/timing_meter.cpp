/*
 * Draws a small timing scale centred on its own origin and keeps the numbers behind it. Each
 * recorded hit goes two ways: its exact offset is stored for the closing figures, and a coloured
 * tick and a text reading are put on screen. The per-frame update ages ticks and reading by the
 * same fade time, but never touches the stored offsets, so the figures cover the whole run.
 */
#include "game/gameplay/timing_meter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/palette.hpp"
#include "engine/ui/widgets.hpp"
#include "game/gameplay/results_panel.hpp"

namespace lanefall {

using lf::Color;
using lf::Vec2;

TimingMeter::TimingMeter() : lf::CanvasItem("timing_meter") {
    // Quiet on purpose: a hairline, a faint centre mark, ticks that fade.
    add<lf::ColorRect>("line", Vec2{kWidth, 1}, Color(1, 1, 1, 0.14f))
        ->set_position({-kWidth / 2, 0});
    add<lf::ColorRect>("centre", Vec2{1, 9}, lf::palette::gold.with_alpha(0.45f))
        ->set_position({-0.5, -4});
    auto* label = add<lf::Label>("last", "",
                                 lf::TextStyle{.size = 16,
                                               .color = lf::palette::text.with_alpha(0.85f),
                                               .v_align = lf::VAlign::Center,
                                               .shadow = Color(0, 0, 0, 0.7f),
                                               .shadow_offset = {0, 1}});
    label->set_rect({{kWidth / 2 + 10, -12}, {96, 24}});
    last_ = label->handle<lf::Label>();
}

// A non-finite offset is dropped first, as one would spoil the mean and spread of the whole run.
void TimingMeter::record(double ms, Lane lane) {
    if (!std::isfinite(ms)) return;
    hits_.push_back(ms);
    // Only the drawn place is clamped; the stored offset is not. With a half width of 150, -50 ms
    // lands at -75, and 130 ms sits on the right end at 150.
    const double x = std::clamp(ms / kRangeMs, -1.0, 1.0) * kWidth / 2;
    auto* rect = add<lf::ColorRect>(
        "tick", Vec2{2, 10},
        (lane == Lane::left ? lf::palette::cyan : lf::palette::magenta).with_alpha(0.85f));
    rect->set_position({x - 1, -5});
    ticks_.push_back({rect->handle<lf::ColorRect>(), 0.0});
    if (lf::Label* l = last_.get()) {
        char buf[24];
        std::snprintf(buf, sizeof buf, "%+.0f ms", ms);
        l->set_text(buf);
        l->set_opacity(1.0);
    }
    last_age_ = 0.0;
}

void TimingMeter::update(double dt) {
    for (Tick& t : ticks_) {
        t.age += dt;
        if (lf::ColorRect* r = t.rect.get()) {
            r->set_opacity(std::max(0.0, 1.0 - t.age / kFade));
            // The node is released at the same age at which its entry is erased below, so no faded
            // tick stays behind in the tree.
            if (t.age >= kFade) r->queue_free();
        }
    }
    std::erase_if(ticks_, [](const Tick& t) { return t.age >= kFade; });
    last_age_ += dt;
    if (lf::Label* l = last_.get()) l->set_opacity(std::max(0.0, 1.0 - last_age_ / kFade));
}

TimingFigures TimingMeter::figures() const {
    TimingFigures f;
    f.hits = static_cast<int>(hits_.size());
    // Without hits the figures stay zero, which also keeps the divisions below from dividing by
    // zero.
    if (hits_.empty()) return f;
    double sum = 0.0;
    for (double h : hits_) {
        sum += h;
        f.early += h < -kOnTimeMs ? 1 : 0;
        f.late += h > kOnTimeMs ? 1 : 0;
    }
    f.mean_ms = sum / f.hits;
    double var = 0.0;
    for (double h : hits_) var += (h - f.mean_ms) * (h - f.mean_ms);
    // Divides by the number of hits, not one less: -8 and 4 give a mean of -2, a spread of 6, one
    // early and none late.
    f.spread_ms = std::sqrt(var / f.hits);
    return f;
}

}  // namespace lanefall
