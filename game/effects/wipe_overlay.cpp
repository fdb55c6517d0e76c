#include "game/effects/wipe_overlay.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/anim/tween.hpp"
#include "engine/canvas/draw_list.hpp"

namespace lanefall {

namespace {

using lf::Vec2;

// How far the band leans: its lines run up and to the right.
constexpr double kLean = 0.55;
// Half the band's width across its lines, in units, and its brightest alpha.
constexpr double kHalfWidth = 170.0;
constexpr double kPeak = 0.2;
constexpr int kStrips = 16;

// Position across the band's lines: grows to the right and upward.
double across(Vec2 p, const lf::Rect& r) {
    return (p.x - r.left()) + (r.bottom() - p.y) * kLean;
}

// The part of `poly` where across() is at least `d` (keep_above) or at most `d`.
std::vector<Vec2> clip(const std::vector<Vec2>& poly, const lf::Rect& r, double d,
                       bool keep_above) {
    std::vector<Vec2> out;
    auto inside = [&](Vec2 p) { return keep_above ? across(p, r) >= d : across(p, r) <= d; };
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        const bool ia = inside(a), ib = inside(b);
        if (ia) out.push_back(a);
        if (ia != ib) {
            const double da = across(a, r), db = across(b, r);
            out.push_back(lf::lerp(a, b, (d - da) / (db - da)));
        }
    }
    return out;
}

}  // namespace

void wipe_light_shader(const lf::ShaderMaterial& m, lf::DrawContext& ctx, const lf::Rect& r,
                       lf::Color color) {
    const double p = m.progress();
    if (!(p > 0.0) || p >= 1.0 || r.size.x <= 0 || r.size.y <= 0) return;
    // The band enters wholly outside the left edge and leaves wholly past the far corner.
    const double span = r.size.x + r.size.y * kLean;
    const double centre = lf::lerp(-kHalfWidth, span + kHalfWidth, p);
    auto alpha = [&](double d) {
        const double u = std::clamp(std::abs(d - centre) / kHalfWidth, 0.0, 1.0);
        const double bump = 0.5 + 0.5 * std::cos(lf::kPi * u);
        return static_cast<float>(kPeak * bump * bump * color.a);
    };
    const std::vector<Vec2> rect = {
        r.pos, {r.right(), r.top()}, {r.right(), r.bottom()}, {r.left(), r.bottom()}};
    std::vector<lf::Vertex2D> tris;
    for (int i = 0; i < kStrips; ++i) {
        const double d0 = centre - kHalfWidth + 2 * kHalfWidth * i / kStrips;
        const double d1 = centre - kHalfWidth + 2 * kHalfWidth * (i + 1) / kStrips;
        const std::vector<Vec2> poly = clip(clip(rect, r, d0, true), r, d1, false);
        for (std::size_t k = 1; k + 1 < poly.size(); ++k)
            for (const Vec2& v : {poly[0], poly[k], poly[k + 1]})
                tris.push_back({v, color.with_alpha(alpha(across(v, r))), {}});
    }
    if (!tris.empty()) ctx.triangles(tris, nullptr, lf::BlendMode::Add);
}

WipeOverlay::WipeOverlay(std::string name, lf::Vec2 size, lf::Color color)
    : lf::ColorRect(std::move(name), size, color),
      material_(std::make_shared<lf::ShaderMaterial>(wipe_light_shader)) {
    set_material(material_);
}

void WipeOverlay::on_enter() {
    if (started_) return;
    started_ = true;
    // The tween runs a fraction from 0 to 1, which it ends on exactly, so that progress ends on
    // exactly 1 whatever it started from.
    const double from = material_->progress();
    std::weak_ptr<lf::ShaderMaterial> weak = material_;
    lf::create_tween(this)->property<double>(
        [] { return 0.0; },
        [weak, from](const double& u) {
            if (auto m = weak.lock()) m->set_progress(u >= 1.0 ? 1.0 : lf::lerp(from, 1.0, u));
        },
        1.0, duration, lf::Ease::Linear);
}

}  // namespace lanefall
