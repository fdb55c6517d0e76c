/*
 * Paints the arrow faces and the card shadow pixel by pixel into images and hands them out as
 * textures. An arrow is layered from fill, rim and mark, each blended over the last by how much of
 * the pixel its shape covers. Textures are made on first request and kept in function statics, so
 * later calls return the same ones.
 */
#include "game/selection/stage_art.hpp"

#include <algorithm>
#include <cmath>

#include "engine/canvas/palette.hpp"

namespace lanefall {

namespace {

constexpr int kSize = 128;

double segment_distance(double px, double py, double ax, double ay, double bx, double by) {
    const double vx = bx - ax, vy = by - ay;
    // Clamping t makes points beyond an end measure to that end, which rounds the stroke's tips.
    // The two ends must differ, or this divides by zero.
    const double t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
    return std::hypot(px - (ax + t * vx), py - (ay + t * vy));
}

// Coverage of a shape edge at signed distance `d` (negative inside), one pixel wide.
double cover(double d) {
    // Fully covered at d = -0.5 and below, half at 0, nothing from 0.5 on.
    return std::clamp(0.5 - d, 0.0, 1.0);
}

lf::Color over(lf::Color dst, lf::Color src, double a) {
    const float sa = static_cast<float>(src.a * a);
    const float oa = sa + dst.a * (1 - sa);
    // Colours are not premultiplied, so mix divides by the resulting alpha, which must not be
    // zero. Alpha 0.5 over 0.5 gives 0.75.
    if (oa <= 0) return {0, 0, 0, 0};
    const auto mix = [&](float s, float d) { return (s * sa + d * dst.a * (1 - sa)) / oa; };
    return {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), oa};
}

lf::TextureRef paint(bool right, ArrowState state) {
    lf::Color fill = state == ArrowState::Pressed ? lf::Color::hex(0x0A0D1C, 0.9f)
                     : state == ArrowState::Hover ? lf::Color::hex(0x1A2250, 0.88f)
                                                  : lf::Color::hex(0x101428, 0.62f);
    lf::Color edge = state == ArrowState::Normal || state == ArrowState::Dead
                         ? lf::palette::panel_edge.with_alpha(0.55f)
                         : lf::palette::cyan.with_alpha(0.85f);
    lf::Color mark = state == ArrowState::Pressed ? lf::palette::cyan : lf::palette::text;
    // Where the carousel ends the arrow stays, faint, so its place does not jump.
    if (state == ArrowState::Dead) {
        fill = fill.with_alpha(0.25f);
        edge = edge.with_alpha(0.18f);
        mark = mark.with_alpha(0.22f);
    }
    lf::Image img(kSize, kSize);
    const double c = kSize / 2.0, radius = kSize / 2.0 - 3;
    const double dir = right ? 1.0 : -1.0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double r = std::hypot(px - c, py - c);
            lf::Color out{0, 0, 0, 0};
            out = over(out, fill, cover(r - radius));
            // A rim three pixels wide just inside the circle, from r = 58 to 61.
            out = over(out, edge, cover(std::abs(r - radius + 1.5) - 1.5));
            // Pointing right, the tip is at x = 76 and the back at 54; pointing left, 52 and 74.
            const double tip = c + dir * 12, back = c - dir * 10;
            const double d = std::min(segment_distance(px, py, back, c - 22, tip, c),
                                      segment_distance(px, py, tip, c, back, c + 22));
            out = over(out, mark, cover(d - 5.0));
            img.set(x, y, out);
        }
    return lf::Texture::from_image(std::move(img));
}

}  // namespace

lf::TextureRef card_shadow_texture() {
    static const lf::TextureRef made = [] {
        constexpr int w = 192, h = 120;
        // Gives margins of 24 and 15 pixels, leaving 144 by 90 for the card.
        const double mx = w * kShadowMargin / (1 + 2 * kShadowMargin),
                     my = h * kShadowMargin / (1 + 2 * kShadowMargin);
        lf::Image img(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Distance outside the card's rectangle, softened over the margin.
                const double dx = std::max({mx - (x + 0.5), (x + 0.5) - (w - mx), 0.0}) / mx;
                const double dy = std::max({my - (y + 0.5), (y + 0.5) - (h - my), 0.0}) / my;
                const double d = std::min(1.0, std::hypot(dx, dy));
                // Alpha is 0.55 under the card, about 0.14 halfway across the margin and 0 at the
                // picture's edge.
                const double a = (1 - d) * (1 - d) * 0.55;
                img.set(x, y, lf::Color(0, 0, 0.02f, static_cast<float>(a)));
            }
        return lf::Texture::from_image(std::move(img));
    }();
    return made;
}

lf::TextureRef arrow_texture(bool right, ArrowState state) {
    static lf::TextureRef made[2][4];
    // The state's value is the column, so the array needs one for each ArrowState.
    lf::TextureRef& t = made[right ? 1 : 0][static_cast<int>(state)];
    if (!t) t = paint(right, state);
    return t;
}

}  // namespace lanefall
