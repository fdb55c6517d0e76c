/*
 * Turns the music spectrum into mirrored bars growing up and down from a row of base points. Entry
 * lays out the points, looks up the analyzer and adds two child bars per point; each update reads
 * one frequency band per point and eases both tips towards the height it gives. A point and its
 * two bars share one index. Point count, bar width and colours are read at entry, so later changes
 * leave the built bars as they are.
 */
#include "game/selection/spectrum_visualizer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_service.hpp"

namespace lanefall {

namespace {

// A bar: the two-point line drawn as an upright strip whose sides fade out over a little more
// than a pixel, with a faint glow around it, so its edges read soft on any renderer.
class SoftBar : public lf::Polyline {
  public:
    using lf::Polyline::Polyline;
    // Only the first point's x is used, so the strip stays upright. A width of 10 gives half 5 and
    // fade 1.6, with columns at -10, -5, -3.4, 3.4, 5 and 10 from the centre. The cap on the fade
    // keeps the columns in order on thin bars.
    void draw(lf::DrawContext& ctx) const override {
        if (point_count() < 2) return;
        const lf::Vec2 a = points()[0], b = points()[1];
        const double top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
        if (bottom - top < 0.25) return;
        const double half = width() / 2, fade = std::min(1.6, half * 0.5);
        const lf::Color c = color(), clear = c.with_alpha(0.0f), glow = c.with_alpha(c.a * 0.2f);
        std::vector<lf::Vertex2D> v;
        // Five quads of two triangles, six vertices each.
        v.reserve(30);
        // Columns across the bar: glow out, fade in, the core, fade out, glow out.
        const double xs[6] = {a.x - half * 2,    a.x - half, a.x - half + fade,
                              a.x + half - fade, a.x + half, a.x + half * 2};
        const lf::Color cs[6] = {clear, glow, c, c, glow, clear};
        for (int i = 0; i < 5; ++i) {
            const lf::Vec2 p0{xs[i], top}, p1{xs[i + 1], top}, p2{xs[i + 1], bottom},
                p3{xs[i], bottom};
            v.push_back({p0, cs[i], {}});
            v.push_back({p1, cs[i + 1], {}});
            v.push_back({p2, cs[i + 1], {}});
            v.push_back({p0, cs[i], {}});
            v.push_back({p2, cs[i + 1], {}});
            v.push_back({p3, cs[i], {}});
        }
        ctx.triangles(v);
    }
};

}  // namespace

SpectrumVisualizer::SpectrumVisualizer(std::string name) : lf::Polyline(std::move(name)) {}

void SpectrumVisualizer::on_enter() {
    // Built once: a visualizer moved to another parent keeps its bars.
    if (built_) return;
    built_ = true;
    for (int i = 0; i < line_num; ++i) add_point({i * 2.0 * with_up, 0.0});
    if (lf::AudioService* svc = lf::AudioService::of(this)) {
        const std::shared_ptr<lf::AudioEngine>& engine = svc->engine();
        engine_ = engine;
        // The cast gives null when the slot holds another kind of effect; update then aims the
        // bars at zero height.
        audio_instance =
            dynamic_cast<lf::SpectrumAnalyzer*>(engine->bus_effect(lf::index_of(kBus), kSlot));
    }
    add_down_lines();
    add_up_lines();
}

void SpectrumVisualizer::add_down_lines() {
    for (const lf::Vec2 p : points()) {
        // Both ends start on the base point, so a new bar stays undrawn until update moves its
        // second point.
        auto* bar = add<SoftBar>("down", std::vector<lf::Vec2>{p, p}, with_up, line_color_down);
        lines_down.push_back(bar->handle<lf::Polyline>());
    }
}

void SpectrumVisualizer::add_up_lines() {
    for (const lf::Vec2 p : points()) {
        auto* bar = add<SoftBar>("up", std::vector<lf::Vec2>{p, p}, with_up, line_color_up);
        lines_up.push_back(bar->handle<lf::Polyline>());
    }
}

lf::SpectrumAnalyzer* SpectrumVisualizer::analyzer() const {
    // The analyzer belongs to the engine: once the engine is gone, so is the analyzer.
    return engine_.expired() ? nullptr : audio_instance;
}

void SpectrumVisualizer::update(double) {
    // With can_show off the target is zero, so the bars sink back step by step instead of
    // vanishing.
    lf::SpectrumAnalyzer* a = can_show ? analyzer() : nullptr;
    const std::size_t n = points().size();
    for (std::size_t i = 0; i < n; ++i) {
        double h = 0.0;
        if (a) {
            const double from = kBandHz * static_cast<double>(i);
            const double m = a->magnitude_for_frequency_range(from, from + kBandHz).right;
            h = m * 1000.0 * a_variant_can_restrict_height;
            if (max_height > 0) h = std::min(h, max_height);
        }
        const lf::Vec2 base = points()[i];
        const auto move_tip = [&](const lf::Handle<lf::Polyline>& bar, double target) {
            lf::Polyline* line = bar.get();
            if (!line || line->point_count() < 2) return;
            const double y = line->points()[1].y;
            // Only the tip moves: for a target 50 above the baseline it stands at 5, then 9.5,
            // then 13.55.
            line->set_point(1, {base.x, y + (target - y) * kTipStep});
        };
        if (i < lines_up.size()) move_tip(lines_up[i], base.y - h);
        if (i < lines_down.size()) move_tip(lines_down[i], base.y + h);
    }
}

void SpectrumVisualizer::draw(lf::DrawContext& ctx) const {
    lf::Polyline::draw(ctx);
}

double SpectrumVisualizer::bar_height(std::size_t i) const {
    if (i >= lines_up.size()) return 0.0;
    const lf::Polyline* line = lines_up[i].get();
    if (!line || line->point_count() < 2 || i >= points().size()) return 0.0;
    // y grows downwards, so a raised tip gives a positive height.
    return points()[i].y - line->points()[1].y;
}

}  // namespace lanefall
