#include "game/selection/spectrum_visualizer.hpp"

#include <cmath>

#include "engine/audio/audio_service.hpp"

namespace lanefall {

SpectrumVisualizer::SpectrumVisualizer(std::string name) : lf::Polyline(std::move(name)) {}

void SpectrumVisualizer::on_enter() {
    // Built once: a visualizer moved to another parent keeps its bars.
    if (built_) return;
    built_ = true;
    for (int i = 0; i < line_num; ++i) add_point({i * 2.0 * with_up, 0.0});
    if (lf::AudioService* svc = lf::AudioService::of(this)) {
        const std::shared_ptr<lf::AudioEngine>& engine = svc->engine();
        engine_ = engine;
        audio_instance =
            dynamic_cast<lf::SpectrumAnalyzer*>(engine->bus_effect(lf::index_of(kBus), kSlot));
    }
    add_down_lines();
    add_up_lines();
}

void SpectrumVisualizer::add_down_lines() {
    for (const lf::Vec2 p : points()) {
        auto* bar =
            add<lf::Polyline>("down", std::vector<lf::Vec2>{p, p}, with_up, line_color_down);
        lines_down.push_back(bar->handle<lf::Polyline>());
    }
}

void SpectrumVisualizer::add_up_lines() {
    for (const lf::Vec2 p : points()) {
        auto* bar = add<lf::Polyline>("up", std::vector<lf::Vec2>{p, p}, with_up, line_color_up);
        lines_up.push_back(bar->handle<lf::Polyline>());
    }
}

lf::SpectrumAnalyzer* SpectrumVisualizer::analyzer() const {
    // The analyzer belongs to the engine: once the engine is gone, so is the analyzer.
    return engine_.expired() ? nullptr : audio_instance;
}

void SpectrumVisualizer::update(double) {
    lf::SpectrumAnalyzer* a = can_show ? analyzer() : nullptr;
    const std::size_t n = points().size();
    for (std::size_t i = 0; i < n; ++i) {
        double h = 0.0;
        if (a) {
            const double from = kBandHz * static_cast<double>(i);
            const double m = a->magnitude_for_frequency_range(from, from + kBandHz).right;
            h = m * 1000.0 * a_variant_can_restrict_height;
        }
        const lf::Vec2 base = points()[i];
        const auto move_tip = [&](const lf::Handle<lf::Polyline>& bar, double target) {
            lf::Polyline* line = bar.get();
            if (!line || line->point_count() < 2) return;
            const double y = line->points()[1].y;
            line->set_point(1, {base.x, y + (target - y) * kTipStep});
        };
        if (i < lines_up.size()) move_tip(lines_up[i], base.y - h);
        if (i < lines_down.size()) move_tip(lines_down[i], base.y + h);
    }
}

void SpectrumVisualizer::draw(lf::DrawContext& ctx) const {
    lf::Polyline::draw(ctx);
    const auto glow = [&](const std::vector<lf::Handle<lf::Polyline>>& bars) {
        for (const auto& h : bars) {
            const lf::Polyline* bar = h.get();
            if (!bar || bar->point_count() < 2) continue;
            const auto& p = bar->points();
            if (std::abs(p[1].y - p[0].y) < 0.5) continue;
            const lf::Color c = bar->color();
            ctx.polyline(p, with_up * 2.0, c.with_alpha(c.a * 0.22f));
        }
    };
    glow(lines_down);
    glow(lines_up);
}

double SpectrumVisualizer::bar_height(std::size_t i) const {
    if (i >= lines_up.size()) return 0.0;
    const lf::Polyline* line = lines_up[i].get();
    if (!line || line->point_count() < 2 || i >= points().size()) return 0.0;
    return points()[i].y - line->points()[1].y;
}

}  // namespace lanefall
