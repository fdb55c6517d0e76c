// Interface sprites, drawn analytically per pixel on transparent canvases (straight alpha).
#include <algorithm>
#include <cmath>
#include <functional>

#include "scenes.hpp"

namespace lanefall::pictures {

namespace {

constexpr float kPi = 3.14159265f;
struct Px {
    Rgb c;
    float a;
};

// Calls f at the four quarter points of each pixel (offsets 0.25 and 0.75 both ways) and averages.
// Colours are summed weighted by alpha and divided back at the end, so clear samples don't darken
// an edge: one opaque white sample and three clear ones give white at alpha 0.25, not grey. f must
// return straight alpha.
Canvas sprite(int w, int h, const std::function<Px(float, float)>& f) {
    Canvas c(w, h);
    auto& px = c.rgba();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // 4x supersampling for clean edges.
            Rgb acc;
            float aa = 0;
            for (int s = 0; s < 4; ++s) {
                Px p = f(x + 0.25f + 0.5f * (s & 1), y + 0.25f + 0.5f * (s >> 1));
                acc = acc + p.c * p.a;
                aa += p.a;
            }
            float* d = &px[(static_cast<size_t>(y) * w + x) * 4];
            // A pixel with no coverage has no colour to recover, and dividing by its zero alpha
            // would store NaNs.
            if (aa > 0) {
                d[0] = acc.r / aa;
                d[1] = acc.g / aa;
                d[2] = acc.b / aa;
            }
            d[3] = aa / 4;
        }
    return c;
}

// Layer b over a (straight alpha).
Px over(Px a, Px b) {
    // b hides its own share of a, and the rest of a shows through. With both alphas at 0.5 the
    // result is 0.5 + 0.5 * 0.5 = 0.75, of which b's colour makes up two thirds.
    float oa = b.a + a.a * (1 - b.a);
    if (oa <= 0) return {{0, 0, 0}, 0};
    return {(b.c * b.a + a.c * (a.a * (1 - b.a))) * (1.f / oa), oa};
}

// Signed distance in pixels to the outline: negative inside, zero on it, positive outside. The box
// (half sizes hw and hh) is shrunk by r and the distance then reduced by r, which rounds the
// corners. Keep r no larger than hw or hh, or the shape is distorted.
float sdf_round_rect(float x, float y, float cx, float cy, float hw, float hh, float r) {
    float qx = std::fabs(x - cx) - (hw - r), qy = std::fabs(y - cy) - (hh - r);
    return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
}

float cov(float d) {
    return std::clamp(0.5f - d, 0.f, 1.f);
}

Canvas note(const Rgb& tint) {
    const int w = 160, h = 56;
    return sprite(w, h, [&](float x, float y) {
        // The radius equals the half height, so the note is a 128 by 24 capsule. It leaves 16
        // pixels on each side for the glow, which is down to about 0.03 alpha there.
        float d = sdf_round_rect(x, y, w / 2.f, h / 2.f, 64, 12, 12);
        Px glow{tint, 0.55f * std::exp(-std::max(d, 0.f) * std::max(d, 0.f) / 90.f)};
        // Squaring core_t gathers the light near the middle line: the mix fraction runs from 0.90
        // on it to 0.35 twelve pixels away.
        float core_t = std::clamp(1.f - std::fabs(y - h / 2.f) / 12.f, 0.f, 1.f);
        Px body{mix(tint, hex("#F2F4FF"), 0.35f + 0.55f * core_t * core_t), cov(d)};
        // Taking fabs of a shifted distance makes a band: this line is 1.6 pixels thick, centred
        // 1.5 pixels inside the outline.
        Px edge{hex("#FFFFFF"), cov(std::fabs(d + 1.5f) - 0.8f) * 0.8f};
        return over(over(glow, body), edge);
    });
}

Canvas lane_button(const Rgb& tint) {
    const int s = 160;
    return sprite(s, s, [&](float x, float y) {
        float r = std::hypot(x - s / 2.f, y - s / 2.f);
        // The ring covers radii 55 to 61. The fill reaches 56, so it runs under the ring and
        // leaves no gap between them.
        float ring_d = std::fabs(r - 58) - 3;
        Px glow{tint, 0.5f * std::exp(-(std::max(ring_d, 0.f) * std::max(ring_d, 0.f)) / 120.f)};
        Px fill{hex("#101428"), cov(r - 56) * 0.85f};
        Px inner{tint, cov(r - 56) * 0.12f * (1 - r / 56)};
        Px ring{mix(tint, hex("#F2F4FF"), 0.3f), cov(ring_d)};
        return over(over(over(glow, fill), inner), ring);
    });
}

Canvas hit_zone(const Rgb& tint) {
    const int w = 256, h = 48;
    return sprite(w, h, [&](float x, float y) {
        float dy = std::fabs(y - h / 2.f);
        // Falls to zero over the last 30 pixels at the left and right ends, for the glow and the
        // line but not for the brackets.
        float fade = std::clamp(std::min(x, w - x) / 30.f, 0.f, 1.f);
        Px glow{tint, 0.45f * std::exp(-dy * dy / 60.f) * fade};
        Px line{mix(tint, hex("#FFFFFF"), 0.4f), cov(dy - 1.5f) * fade};
        // Brackets at both ends.
        float bx = std::min(x - 6, w - 6 - x);
        // The first test draws the 3-pixel upright, the second the arms at top and bottom, 16 long
        // and 3 thick. Since bx is the distance from the nearer end, one shape serves both sides.
        Px br{tint, (bx >= 0 && bx < 3 && dy < 16) || (bx >= 0 && bx < 16 && dy > 13 && dy < 16)
                        ? 0.9f
                        : 0.f};
        return over(over(glow, line), br);
    });
}

Canvas ring_outer() {
    const int s = 320;
    return sprite(s, s, [&](float x, float y) {
        float cx = s / 2.f, r = std::hypot(x - cx, y - cx), th = std::atan2(y - cx, x - cx);
        // Adding kPi moves the angle from -pi..pi to 0..2 pi, because fmod keeps the sign of a
        // negative argument. Each of the 36 steps spans 10 degrees: 6 of dash and 4 of gap.
        float seg = std::fmod(th + kPi, 2 * kPi / 36) / (2 * kPi / 36);
        float dash = seg < 0.6f ? 1.f : 0.f;
        Px base{hex("#FFC857"), cov(std::fabs(r - 146) - 2.5f) * dash};
        float tick_seg = std::fmod(th + kPi, 2 * kPi / 12) / (2 * kPi / 12);
        Px tick{hex("#F2F4FF"), (tick_seg < 0.04f && r > 126 && r < 138) ? 0.9f : 0.f};
        Px thin{hex("#F2F4FF"), cov(std::fabs(r - 154) - 0.7f) * 0.6f};
        // Doesn't use dash, so the glow stays unbroken behind the gaps.
        Px glow{hex("#FFC857"), 0.25f * std::exp(-((r - 146) * (r - 146)) / 50.f)};
        return over(over(over(glow, thin), base), tick);
    });
}

Canvas ring_inner() {
    const int s = 256;
    return sprite(s, s, [&](float x, float y) {
        float cx = s / 2.f, r = std::hypot(x - cx, y - cx), th = std::atan2(y - cx, x - cx) + kPi;
        // Two long arcs, cyan and magenta, facing each other.
        bool a1 = th > 0.2f && th<2.8f, a2 = th> 3.34f && th < 5.94f;
        // Between the arcs col is still the second colour, but on is zero there and hides both arc
        // and glow.
        Rgb col = a1 ? hex("#35E0FF") : hex("#FF4FA8");
        float on = (a1 || a2) ? 1.f : 0.f;
        Px arc{col, cov(std::fabs(r - 112) - 2.f) * on};
        Px glow{col, 0.3f * on * std::exp(-((r - 112) * (r - 112)) / 40.f)};
        float dots = std::fmod(th, 2 * kPi / 48) / (2 * kPi / 48);
        Px dot{hex("#F2F4FF"), (std::fabs(r - 100) < 1.6f && dots < 0.3f) ? 0.7f : 0.f};
        return over(over(glow, arc), dot);
    });
}

Canvas particle() {
    const int s = 32;
    return sprite(s, s, [&](float x, float y) {
        // r is 1 at the middle of each side of the canvas. The Gaussian alone would still be about
        // 0.02 there, so the second factor takes it to zero from r = 0.75 outwards and no square
        // outline shows.
        float r = std::hypot(x - s / 2.f, y - s / 2.f) / (s / 2.f);
        float a = std::exp(-r * r * 4.f) * std::clamp((1 - r) * 4, 0.f, 1.f);
        return Px{hex("#FFFFFF"), a};
    });
}

Canvas panel(int s, float radius) {
    return sprite(s, s, [&](float x, float y) {
        // The one-pixel inset keeps the soft outer edge inside the canvas.
        float d = sdf_round_rect(x, y, s / 2.f, s / 2.f, s / 2.f - 1, s / 2.f - 1, radius);
        Px fill{hex("#101428"), cov(d) * 0.85f};
        Px edge{hex("#C8D2FF"), cov(std::fabs(d + 0.5f) - 0.5f) * 0.55f};
        return over(fill, edge);
    });
}

}  // namespace

void write_ui_sprites(const std::filesystem::path& dir) {
    // The left and right files of a pair come from the same function and differ in tint alone.
    const Rgb cyan = hex("#35E0FF"), magenta = hex("#FF4FA8");
    note(hex("#F2F4FF")).save_png((dir / "note.png").string());
    note(cyan).save_png((dir / "note_left.png").string());
    note(magenta).save_png((dir / "note_right.png").string());
    lane_button(cyan).save_png((dir / "lane_button_left.png").string());
    lane_button(magenta).save_png((dir / "lane_button_right.png").string());
    hit_zone(cyan).save_png((dir / "hit_zone_left.png").string());
    hit_zone(magenta).save_png((dir / "hit_zone_right.png").string());
    ring_outer().save_png((dir / "ring_outer.png").string());
    ring_inner().save_png((dir / "ring_inner.png").string());
    particle().save_png((dir / "particle.png").string());
    panel(96, 16).save_png((dir / "panel_frame.png").string());
    panel(48, 8).save_png((dir / "panel_frame_small.png").string());
}

}  // namespace lanefall::pictures
