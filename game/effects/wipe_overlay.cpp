#include "game/effects/wipe_overlay.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/tween.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/canvas/draw_list.hpp"
#include "engine/core/scene_tree.hpp"

namespace lanefall {

namespace {

// How far the band leans: its lines run up and to the right.
constexpr double kLean = 0.55;
// Half the band's width across its lines, in units, and its brightest alpha.
constexpr double kHalfWidth = 170.0;
constexpr double kPeak = 0.2;
constexpr int kStrips = 16;

// The band's brightness at `u` across it (-1 to 1), relative to its peak: a raised cosine
// squared, followed in straight pieces between kStrips + 1 points.
double band_profile(double u) {
    const double at = std::clamp((u + 1) * 0.5 * kStrips, 0.0, double(kStrips));
    const int i = std::min(kStrips - 1, static_cast<int>(at));
    auto bump = [](int k) {
        const double b = 0.5 + 0.5 * std::cos(lf::kPi * (-1.0 + 2.0 * k / kStrips));
        return b * b;
    };
    return lf::lerp(bump(i), bump(i + 1), at - i);
}

// Rows per piece of the band: a whole number of pixels of lean between pieces, so every piece
// is the same picture.
int rows_per_piece() {
    for (int n = 1; n <= 64; ++n) {
        const double shift = n * kLean;
        if (std::abs(shift - std::round(shift)) < 1e-9) return n;
    }
    return 1;
}

// The band's piece, `rows` pixel rows tall, for one scale and colour; the last one is kept.
struct BandPiece {
    double scale = 0;
    lf::Color color;
    lf::TextureRef texture;
    int rows = 0;
    double half = 0;  // the band's half-width in pixels
};

const BandPiece& band_piece(double scale, lf::Color color) {
    static BandPiece piece;
    if (piece.texture && piece.scale == scale && piece.color == color) return piece;
    piece.scale = scale;
    piece.color = color;
    piece.rows = rows_per_piece();
    piece.half = kHalfWidth * scale;
    const int shift = static_cast<int>(std::lround(piece.rows * kLean));
    const int w = static_cast<int>(std::ceil(2 * piece.half)) + shift + 2;
    lf::Image img(w, piece.rows);
    const auto ch = [](float v) { return static_cast<std::uint8_t>(std::lround(v * 255.0f)); };
    for (int j = 0; j < piece.rows; ++j)
        for (int i = 0; i < w; ++i) {
            // From the band's centre, for a band whose edge lies halfway into the piece's first
            // pixel (laid on whole pixels, it is never more than half a pixel off).
            const double d = i + 0.5 - j * kLean - 0.5 - piece.half;
            const double u = d / piece.half;
            const double a = std::abs(u) >= 1 ? 0.0 : kPeak * band_profile(u) * color.a;
            std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(j) * w + i) * 4];
            p[0] = ch(color.r);
            p[1] = ch(color.g);
            p[2] = ch(color.b);
            p[3] = ch(static_cast<float>(a));
        }
    piece.texture = lf::Texture::from_image(std::move(img));
    return piece;
}

}  // namespace

void wipe_light_shader(const lf::ShaderMaterial& m, lf::DrawContext& ctx, const lf::Rect& r,
                       lf::Color color) {
    const double p = m.progress();
    if (!(p > 0.0) || p >= 1.0 || r.size.x <= 0 || r.size.y <= 0) return;
    const double scale = m.param("pixels_per_unit", 1.0);
    if (!(scale > 0)) return;
    const BandPiece& piece = band_piece(scale, color);
    // In pixels from the rectangle's corner, put on a whole pixel.
    const lf::Transform2D to_px = lf::Transform2D::scaling({scale, scale}) * ctx.transform();
    const lf::Transform2D from_px = to_px.inverse();
    const lf::Vec2 corner = to_px.apply(r.pos);
    const lf::Vec2 origin{std::round(corner.x), std::round(corner.y)};
    const int w = static_cast<int>(std::lround(r.size.x * scale));
    const int h = static_cast<int>(std::lround(r.size.y * scale));
    // The band enters wholly outside the left edge and leaves wholly past the far corner; its
    // centre is where x + (bottom - y) * lean reaches `centre`.
    const double span = r.size.x + r.size.y * kLean;
    const double centre = lf::lerp(-kHalfWidth, span + kHalfWidth, p) * scale;
    const int tw = piece.texture->width();
    for (int top = 0; top < h; top += piece.rows) {
        const int rows = std::min(piece.rows, h - top);
        // The band's left edge on the piece's first row, whose centre is half a pixel down.
        const double left = centre - piece.half - (h - top - 0.5) * kLean;
        const int x0 = static_cast<int>(std::floor(left));
        const int from = std::max(0, x0), to = std::min(w, x0 + tw);
        if (to <= from) continue;
        const lf::Vec2 a = from_px.apply(origin + lf::Vec2{double(from), double(top)});
        const lf::Vec2 b = from_px.apply(origin + lf::Vec2{double(to), double(top + rows)});
        ctx.image(*piece.texture, {a, b - a}, lf::Color{},
                  {{double(from - x0), 0}, {double(to - from), double(rows)}}, lf::BlendMode::Add);
    }
}

WipeOverlay::WipeOverlay(std::string name, lf::Vec2 size, lf::Color color)
    : lf::ColorRect(std::move(name), size, color),
      material_(std::make_shared<lf::ShaderMaterial>(wipe_light_shader)) {
    set_material(material_);
}

void WipeOverlay::update(double) {
    if (lf::SceneTree* t = tree())
        material_->set_param("pixels_per_unit", t->service<lf::Canvas>().view().scale);
}

void WipeOverlay::on_enter() {
    update(0);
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
