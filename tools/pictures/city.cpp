// Night-city scenes through rain: skylines, lit windows, neon, bokeh, reflections and rain streaks.
#include <algorithm>
#include <cmath>
#include <vector>

#include "scenes.hpp"

namespace lanefall::pictures {

namespace {

constexpr float kPi = 3.14159265f;

// The colours that one picture shares between its helpers. Start from night and change single
// fields before drawing, as album_picture does for its warm version.
struct Palette {
    Rgb sky_top, sky_mid, haze, building, window_warm, window_cool, neon_a, neon_b, accent;
};

// warmth moves just sky_mid and haze, from blue at 0 towards purple at 1; the other seven colours
// come out the same for any warmth.
Palette night(float warmth) {
    Palette p;
    p.sky_top = hex("#05060F");
    p.sky_mid = mix(hex("#141A4A"), hex("#2A1440"), warmth);
    p.haze = mix(hex("#2B3A8C"), hex("#6A2A6E"), warmth);
    p.building = hex("#070914");
    p.window_warm = hex("#FFC857");
    p.window_cool = hex("#9FE8FF");
    p.neon_a = hex("#35E0FF");
    p.neon_b = hex("#FF4FA8");
    p.accent = hex("#FFC857");
    return p;
}

// One row of towers with windows; emissive parts go to the glow layer too.
void skyline(Canvas& c, Canvas& glow, Rng& rng, const Palette& p, float base_y, float min_h,
             float max_h, float depth, float window_density, float neon_chance) {
    const int W = c.w();
    float x = -rng.range(0, 60);
    // depth goes from 0 for near to 1 for far. Distance fades a tower towards the haze: at 0.8 the
    // mix is 0.44.
    const Rgb body = mix(p.building, p.haze, depth * 0.55f);
    while (x < W) {
        float bw = rng.range(40, 150) * (1.f - depth * 0.4f);
        float bh = rng.range(min_h, max_h);
        float top = base_y - bh;
        c.rect(x, top, x + bw, base_y + 2, body, 1.f);
        if (rng.unit() < 0.3f) {  // stepped crown or antenna
            float cw = bw * rng.range(0.3f, 0.6f);
            float ch = rng.range(10, 40) * (1.f - depth * 0.5f);
            c.rect(x + (bw - cw) / 2, top - ch, x + (bw + cw) / 2, top + 1, body, 1.f);
            if (rng.unit() < 0.6f) {
                float ax = x + bw / 2;
                c.line(ax, top - ch, ax, top - ch - rng.range(15, 50), 2, body, 1.f);
                Rgb red = hex("#FF5A6E");
                c.disc(ax, top - ch - 50, 2.5f, red, 0.9f);
                glow.glow(ax, top - ch - 50, 10, red, 0.6f);
            }
        }
        // Windows on a grid, some lit.
        float ws = rng.range(5, 9) * (1.f - depth * 0.45f);
        float gap = ws * rng.range(0.6f, 1.2f);
        // Drawn once for the tower, so some towers are nearly dark and others busy: a density of
        // 0.4 gives 0.06 to 0.32 per window.
        float lit_p = window_density * rng.range(0.15f, 0.8f);
        Rgb wc = rng.unit() < 0.6f ? p.window_warm : p.window_cool;
        // Rows are ws + gap apart while a window is 1.3 ws high. As gap is at least 0.6 ws, at
        // least 0.3 ws of dark wall stays between rows.
        for (float wy = top + gap * 2; wy < base_y - gap; wy += ws + gap)
            for (float wx = x + gap; wx < x + bw - ws; wx += ws + gap) {
                if (rng.unit() > lit_p) continue;
                float k = rng.range(0.35f, 1.f) * (1.f - depth * 0.5f);
                Rgb col = mix(wc, hex("#F2F4FF"), rng.unit() * 0.3f);
                c.rect(wx, wy, wx + ws, wy + ws * 1.3f, col, k);
                // The same rectangle at under half strength: the glow layer is blurred and added
                // later, so this becomes the halo around the window.
                glow.rect(wx, wy, wx + ws, wy + ws * 1.3f, col, k * 0.45f);
            }
        // Neon strip down a facade.
        if (rng.unit() < neon_chance) {
            Rgb n = rng.unit() < 0.5f ? p.neon_a : p.neon_b;
            float nx = x + rng.range(0.15f, 0.85f) * bw;
            float ny0 = top + rng.range(10, bh * 0.3f), ny1 = ny0 + rng.range(40, bh * 0.6f);
            c.line(nx, ny0, nx, ny1, 3, n, 1.f);
            glow.line(nx, ny0, nx, ny1, 10, n, 0.8f, true);
            if (rng.unit() < 0.5f) {  // a sign block beside it, pure shape
                float sw = rng.range(18, 40), sh = rng.range(30, 80);
                c.rect(nx + 6, ny0, nx + 6 + sw, ny0 + sh, n * 0.55f, 0.9f);
                glow.rect(nx + 6, ny0, nx + 6 + sw, ny0 + sh, n, 0.6f);
            }
        }
        // Towers may overlap by up to 10 pixels or leave up to 25 of sky. Even at depth 0.9 a
        // tower is at least 25.6 wide, so x still grows and the loop ends.
        x += bw + rng.range(-10, 25);
    }
}

void bokeh(Canvas& glow, Rng& rng, const Palette& p, int count, float y0, float y1, float rmin,
           float rmax) {
    for (int i = 0; i < count; ++i) {
        float x = rng.range(0, glow.w()), y = rng.range(y0, y1);
        float r = rng.range(rmin, rmax);
        // One draw picks the colour by rising limits: 0.35 for neon_a, another 0.35 for neon_b,
        // 0.2 for accent and the last 0.1 for near-white.
        float pick = rng.unit();
        Rgb col = pick < 0.35f  ? p.neon_a
                  : pick < 0.7f ? p.neon_b
                  : pick < 0.9f ? p.accent
                                : hex("#F2F4FF");
        glow.disc(x, y, r, col, rng.range(0.06f, 0.22f), r * 0.35f);
    }
}

// slant is the sideways run per pixel of fall. With 0.18 and a len of 60, the longest streak falls
// 84 pixels and drifts about 15.
void rain(Canvas& c, Rng& rng, int count, float slant, float len, float alpha) {
    for (int i = 0; i < count; ++i) {
        float x = rng.range(-100, c.w() + 100), y = rng.range(-50, c.h());
        float l = len * rng.range(0.5f, 1.4f);
        c.line(x, y, x + slant * l, y + l, rng.range(0.8f, 1.6f), hex("#BFD4FF"),
               alpha * rng.range(0.3f, 1.f), true);
    }
}

// Mirror everything above the water line into a darker, smeared reflection.
void reflect(Canvas& c, float water_y, float darken) {
    // Works in place, top to bottom. Past the first row the source lies above the water line, so a
    // row already mirrored is not read again. A water_y of -1 would index before the buffer, which
    // is why start_background tests it first.
    auto& px = c.rgba();
    const int W = c.w(), H = c.h();
    for (int y = static_cast<int>(water_y); y < H; ++y) {
        int src = static_cast<int>(2 * water_y - y);
        // A line above mid-frame runs out of picture to mirror: with 518.4 in 1080 rows, y = 1079
        // asks for row -42, and the top row is repeated instead.
        if (src < 0) src = 0;
        const float depth = (y - water_y) / (H - water_y);
        // The mirror fades with depth to a quarter: darken 0.45 becomes about 0.28 halfway down
        // and 0.11 at the bottom.
        float k = darken * (1.f - 0.75f * depth);
        // Ripples: each row shifts sideways a little more the nearer the water, so mirrored
        // shapes break into streaks instead of showing hard edges.
        const int shift = static_cast<int>(std::lround((1.f + 4.f * depth) * std::sin(y * 0.11f) +
                                                       3.f * depth * std::sin(y * 0.031f + 1.f)));
        for (int x = 0; x < W; ++x) {
            float* d = &px[(static_cast<size_t>(y) * W + x) * 4];
            // The shift is at most 1 pixel at the water line and can grow to about 8 at the
            // bottom; clamping repeats the edge pixel where it would leave the row.
            const int sx = std::clamp(x + shift, 0, W - 1);
            const float* s = &px[(static_cast<size_t>(src) * W + sx) * 4];
            d[0] = s[0] * k + 0.02f;
            d[1] = s[1] * k + 0.025f;
            d[2] = s[2] * k + 0.05f;
            d[3] = 1.f;
        }
        // A short horizontal blur: water never mirrors a sharp edge.
        std::vector<float> row(px.begin() + static_cast<long>(y) * W * 4,
                               px.begin() + static_cast<long>(y + 1) * W * 4);
        // The blur reads from the copy in row, since reading the canvas would feed blurred pixels
        // into their neighbours. r grows from 2 to 5, so the window widens from 5 to 11 pixels.
        const int r = 2 + static_cast<int>(4 * depth);
        for (int x = 0; x < W; ++x) {
            float acc[3] = {0, 0, 0};
            int cnt = 0;
            for (int dx = -r; dx <= r; ++dx) {
                const int sx = std::clamp(x + dx, 0, W - 1);
                for (int ch = 0; ch < 3; ++ch) acc[ch] += row[sx * 4 + ch];
                ++cnt;
            }
            float* d = &px[(static_cast<size_t>(y) * W + x) * 4];
            for (int ch = 0; ch < 3; ++ch) d[ch] = acc[ch] / cnt;
        }
    }
}

// Vertical smear of the reflection: wet streets stretch lights downwards.
void smear_down(Canvas& c, float from_y, int len) {
    auto& px = c.rgba();
    const int W = c.w(), H = c.h();
    for (int x = 0; x < W; ++x) {
        float acc[3] = {0, 0, 0};
        for (int y = static_cast<int>(from_y); y < H; ++y) {
            float* d = &px[(static_cast<size_t>(y) * W + x) * 4];
            for (int ch = 0; ch < 3; ++ch) {
                // acc is a trail carried down the column, restarted by a brighter pixel. With len
                // 60 it loses a sixtieth per row and is near 0.36 of its start after 60 rows. len
                // must be above zero.
                acc[ch] = std::max(d[ch], acc[ch] * (1.f - 1.f / len));
                // Averaging leaves a pixel alone where it outshines the trail, as acc then equals
                // d, and lifts the darker ones beneath it.
                d[ch] = 0.5f * d[ch] + 0.5f * acc[ch];
            }
        }
    }
}

void light_trails(Canvas& c, Canvas& glow, Rng& rng, const Palette& p, float y, float spread,
                  int n) {
    for (int i = 0; i < n; ++i) {
        float yy = y + rng.range(-spread, spread);
        float x0 = rng.range(-200, c.w() * 0.6f), x1 = x0 + rng.range(300, 1200);
        Rgb col = rng.unit() < 0.5f ? p.neon_a : (rng.unit() < 0.5f ? p.neon_b : p.accent);
        float dy = rng.range(-20, 20);
        c.line(x0, yy, x1, yy + dy, rng.range(1.2f, 2.5f), col, 0.45f, true);
        glow.line(x0, yy, x1, yy + dy, 10, col, 0.12f, true);
    }
}

// A lamp: a bright core and a wide pool of light.
void lamp(Canvas& c, Canvas& glow, float x, float y, float r, const Rgb& col, float k) {
    // k scales just the light in the glow layer; the core in the scene keeps its strength. For r =
    // 9 the halo reaches 19.8 and the pool 72.
    c.disc(x, y, r, mix(col, hex("#FFFFFF"), 0.5f), 0.95f, r * 0.4f);
    glow.glow(x, y, r * 8, col, 0.5f * k);
    glow.disc(x, y, r * 2.2f, col, 0.8f * k, r);
}

// The perspective street: facades converging on a vanishing point, one building per segment.
void street(Canvas& c, Canvas& glow, Rng& rng, const Palette& p, float vx, float vy) {
    const int W = c.w();
    skyline(c, glow, rng, p, vy + 20, 80, 260, 0.8f, 0.4f, 0.3f);
    // side 0 is left and 1 right; k runs from the vanishing point outwards, so nearer buildings
    // are painted after farther ones.
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 14; ++k) {
            float t0 = k / 14.f, t1 = (k + 1) / 14.f;
            // The power bunches the segments up in the distance: with W = 1920 the first facade is
            // about 12 pixels wide and the last about 180. Their reach, 0.75 W, passes the frame's
            // edge when vx is at the middle.
            auto at = [&](float t) { return std::pow(t, 1.8f); };
            const float hk = rng.range(0.55f, 1.05f);
            float xa = side ? vx + (W * 0.75f) * at(t0) : vx - (W * 0.75f) * at(t0);
            float xb = side ? vx + (W * 0.75f) * at(t1) : vx - (W * 0.75f) * at(t1);
            // hk varies the roof height per building, and both ends share it so the roof line
            // still slopes towards the distance. The feet leave it out, which keeps the kerb line
            // unbroken from one building to the next.
            float top_a = vy - 40 - 900 * at(t0) * hk, top_b = vy - 40 - 900 * at(t1) * hk;
            float bot_a = vy + 40 + 420 * at(t0), bot_b = vy + 40 + 420 * at(t1);
            const Rgb body = mix(p.building, p.haze, 0.28f * (1.f - t0) + 0.04f);
            const Rgb lit = rng.unit() < 0.6f ? p.window_warm : p.window_cool;
            const float lit_p = rng.range(0.15f, 0.5f);
            const int floors = 6 + static_cast<int>(rng.range(0, 6));
            // Fills the slanted shape with upright lines. They are 0.02 of the width apart but
            // 0.025 plus 1.5 pixels thick, so 180 pixels give steps of 3.6 and lines of 6, with no
            // gaps.
            for (float s = 0; s <= 1; s += 0.02f) {
                float xx = xa + (xb - xa) * s, tt = top_a + (top_b - top_a) * s,
                      bb = bot_a + (bot_b - bot_a) * s;
                const Rgb shade = mix(body, hex("#000000"), 0.25f * s);
                c.line(xx, tt, xx, bb, std::fabs(xb - xa) * 0.025f + 1.5f, shade, 1.f);
            }
            c.line(xa, top_a, xa, bot_a, 1.f + 2.5f * at(t0), mix(body, p.haze, 0.5f), 0.8f);
            for (int col = 0; col < 4; ++col)
                for (int f = 0; f < floors; ++f) {
                    if (rng.unit() > lit_p) continue;
                    const float s0 = 0.12f + col * 0.22f, s1 = s0 + 0.12f;
                    // Eight floors give a pitch of 0.1 and windows 0.056 high. With the 0.85 in
                    // px_at, the lowest quarter of the wall stays dark.
                    const float v0 = 0.08f + f * 0.8f / floors, v1 = v0 + 0.45f / floors;
                    // Maps a point of the flat facade, s across and v down, into the slanted
                    // shape: first between its two ends, then from top to bottom.
                    auto px_at = [&](float s, float v) {
                        float xx = xa + (xb - xa) * s, tt = top_a + (top_b - top_a) * s,
                              bb = bot_a + (bot_b - bot_a) * s;
                        return std::pair<float, float>{xx, tt + (bb - tt) * v * 0.85f};
                    };
                    auto [x0, y0] = px_at(s0, v0);
                    auto [x1, y1] = px_at(s1, v1);
                    const float k2 = rng.range(0.35f, 0.8f);
                    // On the left side x falls as s grows, so the corners are sorted before they
                    // go to rect.
                    c.rect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1),
                           lit, k2);
                    glow.rect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1),
                              std::max(y0, y1), lit, k2 * 0.35f);
                }
            if (rng.unit() < 0.45f) {
                Rgb n = rng.unit() < 0.5f ? p.neon_a : p.neon_b;
                float xm = (xa + xb) / 2,
                      ym = (top_a + bot_a) / 2 + rng.range(-80, 60) * at(t0) * 3;
                float sz = 8 + 60 * at(t0);
                c.rect(xm - sz * 0.3f, ym - sz, xm + sz * 0.3f, ym + sz, n, 0.85f);
                glow.rect(xm - sz * 0.3f, ym - sz, xm + sz * 0.3f, ym + sz, n, 0.9f);
            }
        }
    c.rect(0, vy + 40, c.w(), c.h(), hex("#080A18"), 0.6f);
}

// A dark wall seen nearly edge-on, filling one side of the frame, with signs and lit windows.
void side_wall(Canvas& c, Canvas& glow, Rng& rng, const Palette& p, float x0, float x1, bool left) {
    const int H = c.h();
    c.rect(x0, 0, x1, H, hex("#06070F"), 1.f);
    // The inner edge, towards the open middle of the frame; the signs are placed 10 to 90 pixels
    // from it.
    const float edge = left ? x1 : x0;
    c.line(edge, 0, edge, H, 2, mix(p.building, p.haze, 0.6f), 0.8f);
    for (int i = 0; i < 6; ++i) {  // vertical signs, pure shapes
        const float sy = rng.range(80, H * 0.6f), sh = rng.range(120, 260), sw = rng.range(40, 70);
        const float sx = left ? x1 - sw - rng.range(10, 90) : x0 + rng.range(10, 90);
        const Rgb n = i % 3 == 0 ? p.accent : (i % 2 ? p.neon_a : p.neon_b);
        c.rect(sx, sy, sx + sw, sy + sh, n * 0.5f, 0.9f);
        c.rect(sx + 5, sy + 5, sx + sw - 5, sy + sh - 5, n, 0.55f);
        glow.rect(sx, sy, sx + sw, sy + sh, n, 0.55f);
    }
    for (int i = 0; i < 10; ++i) {
        const float wy = rng.range(40, H * 0.8f), wx = rng.range(x0 + 10, x1 - 60);
        const Rgb w = rng.unit() < 0.7f ? p.window_warm : p.window_cool;
        c.rect(wx, wy, wx + 40, wy + 30, w, 0.5f);
        glow.rect(wx, wy, wx + 40, wy + 30, w, 0.3f);
    }
}

}  // namespace

// Nine scenes of one rainy night city, each its own place and composition.
Canvas start_background(int index) {
    const int W = 1920, H = 1080;
    // The seed depends on index alone, so a scene can be drawn again with the same choices. The
    // helpers share this one generator: adding or removing a draw changes whatever is drawn after
    // it.
    Rng rng(1000 + index * 7919);
    const float warm[9] = {0.2f, 0.5f, 0.3f, 0.1f, 0.6f, 0.9f, 0.4f, 0.0f, 0.7f};
    // The index wraps for the warmth but not for the scene: 9 would get warmth 0.2 and the default
    // view, without the railing added for 8. An index of -1 would read outside the array.
    Palette p = night(warm[index % 9]);
    // The scene goes in c, its light in glow. Painting over something in c does not take away its
    // glow, which is added on top later.
    Canvas c(W, H), glow(W, H);
    float horizon = H * 0.68f;  // where reflections start; negative: none
    bool wet = true;
    c.vertical_gradient({p.sky_top, p.sky_mid, p.haze, p.sky_mid});
    // Each case paints its place and sets horizon. Rows from there down are replaced by the mirror
    // unless it is negative, so what has to stand in front of the water is drawn after the switch.
    switch (index) {
        case 0: {  // a street: facades converging on the far end
            glow.glow(W * 0.5f, H * 0.55f, 500, mix(p.neon_a, p.neon_b, 0.3f), 0.25f);
            street(c, glow, rng, p, W * 0.5f, H * 0.55f);
            horizon = H * 0.55f + 40;
            break;
        }
        case 1: {  // a crossing: zebra stripes on the wet road, signals, a low row of shops
            horizon = H * 0.5f;
            glow.glow(W * 0.5f, horizon, 600, p.neon_b, 0.2f);
            skyline(c, glow, rng, p, horizon, 120, 380, 0.5f, 0.45f, 0.6f);
            c.rect(0, horizon, W, H, hex("#090B18"), 1.f);
            for (int side = 0; side < 2; ++side) {  // signal posts at both kerbs
                const float x = side ? W * 0.86f : W * 0.14f;
                c.rect(x - 5, H * 0.3f, x + 5, H * 0.75f, hex("#05060C"), 1.f);
                c.rect(x - 26, H * 0.3f, x + 26, H * 0.42f, hex("#05060C"), 1.f);
                lamp(c, glow, x, H * 0.33f, 9, side ? hex("#FF5A6E") : hex("#4DFFB0"), 1.f);
            }
            light_trails(c, glow, rng, p, H * 0.64f, 14, 16);
            break;
        }
        case 2: {  // a station: a platform canopy overhead, rails running away
            const float vx = W * 0.46f, vy = H * 0.5f;
            // No mirror here: reflect would paint over the tracks and the platform, which lie in
            // the lower half.
            horizon = -1;
            glow.glow(vx, vy, 380, p.accent, 0.3f);
            skyline(c, glow, rng, p, vy, 60, 200, 0.85f, 0.4f, 0.2f);
            c.rect(0, vy, W, H, hex("#070914"), 1.f);
            // The platform on the right, the tracks on the left, all to the vanishing point.
            for (int r = 0; r < 4; ++r) {
                const float x = -400 + r * 260;
                c.line(vx, vy, x, H, 4, mix(p.haze, p.window_cool, 0.4f), 0.6f);
                glow.line(vx, vy, x, H, 8, p.window_cool, 0.08f, true);
            }
            for (float t = 0.05f; t < 1; t += 0.09f) {  // sleepers
                // Squaring t packs the sleepers near the vanishing point. Their ends follow the
                // outer rails, which meet the bottom at -400 and 380: at t = 0.5, y is 675 and the
                // sleeper runs from about 562 to 757.
                const float tt = t * t, y = vy + (H - vy) * tt;
                c.line(vx - (vx + 400) * tt, y, vx - (vx - 380) * tt, y, 1 + 8 * tt, hex("#0E1124"),
                       1.f);
            }
            c.rect(vx, vy, W, H, hex("#0C0F22"), 1.f);
            for (int i = 0; i < 24; ++i) {
                const float tt = (i / 24.f) * (i / 24.f);
                const float x = vx + (W + 200 - vx) * tt;
                c.line(x, vy, x, H, 1, hex("#141934"), 0.6f);
            }
            c.line(vx, vy, W * 0.6f, H, 6, p.accent, 0.7f);  // the yellow edge line
            glow.line(vx, vy, W * 0.6f, H, 14, p.accent, 0.25f, true);
            // The canopy: a dark roof with lamps hanging under it, towards the vanishing point.
            c.rect(0, 0, W, vy - 250, hex("#04050B"), 1.f);
            for (int i = 1; i < 12; ++i) {
                // t falls from 0.84 at the nearest lamp to 0.007 at the farthest. The lamps shrink
                // from a radius of 10.6 to 3.1 and sink from y 298 to 360, towards the vanishing
                // point.
                const float t = std::pow(1.f - i / 12.f, 2.f);
                const float x = vx + (W * 0.7f) * t, y = vy - 250 + 60 * (1 - t) - 10;
                const float ty = y - (vy - 250) * t * 0.6f;
                c.line(x, 0, x, ty + 10, 3 + 10 * t, hex("#04050B"), 1.f);
                lamp(c, glow, x - 30 * t, ty + 20 + 160 * t, 3 + 9 * t, hex("#FFE3A8"), 0.9f);
            }
            for (int i = 0; i < 10; ++i) {  // columns along the platform
                // The first column is 4 pixels wide beside the vanishing point; the last is about
                // 29 wide and reaches past the top of the frame.
                const float t = std::pow(i / 10.f, 1.8f);
                const float x = vx + 40 + (W * 0.55f) * t;
                c.rect(x, vy - 200 - 500 * t, x + 4 + 30 * t, vy + 20 + 400 * t, hex("#05060E"),
                       1.f);
            }
            break;
        }
        case 3: {  // a harbour: cranes and a ship's lights over black water
            horizon = H * 0.62f;
            glow.glow(W * 0.3f, horizon, 520, mix(p.neon_a, p.haze, 0.5f), 0.25f);
            skyline(c, glow, rng, p, horizon, 40, 160, 0.9f, 0.4f, 0.1f);
            const Rgb iron = hex("#05060D");
            for (int k = 0; k < 4; ++k) {  // gantry cranes
                const float x = W * (0.12f + 0.22f * k), top = horizon - 420 + 60 * (k % 2);
                c.rect(x, top, x + 14, horizon, iron, 1.f);
                c.rect(x + 110, top, x + 124, horizon, iron, 1.f);
                c.rect(x - 140, top - 20, x + 300, top + 10, iron, 1.f);
                for (int j = 0; j < 6; ++j)
                    c.line(x + 14, top + 20 + j * 60, x + 110, top + 80 + j * 60, 4, iron, 1.f);
                lamp(c, glow, x + 300, top - 5, 4, hex("#FF5A6E"), 0.8f);
                lamp(c, glow, x - 140, top - 5, 4, hex("#FF5A6E"), 0.8f);
            }
            // A ship along the quay: a low hull, a lit bridge, strings of deck lights.
            c.rect(W * 0.45f, horizon - 70, W * 0.98f, horizon, hex("#070812"), 1.f);
            c.rect(W * 0.84f, horizon - 170, W * 0.94f, horizon - 70, hex("#070812"), 1.f);
            for (int i = 0; i < 8; ++i)
                lamp(c, glow, W * 0.85f + i * 22, horizon - 130, 3, p.window_warm, 0.6f);
            // The comma joins both calls into one loop body. The string is highest at 0.65 W, 80
            // above the water, and about 23 lower at its left end.
            for (float x = W * 0.46f; x < W * 0.84f; x += 24)
                c.disc(x, horizon - 80 + 25 * std::pow((x - W * 0.65f) / (W * 0.2f), 2.f), 2,
                       p.accent, 0.9f),
                    glow.disc(x, horizon - 80 + 25 * std::pow((x - W * 0.65f) / (W * 0.2f), 2.f), 6,
                              p.accent, 0.5f);
            break;
        }
        case 4: {  // a bridge: a suspension bridge of lights across wide water, a moon
            horizon = H * 0.6f;
            const float mx = W * 0.6f, my = H * 0.14f;
            c.disc(mx, my, 46, hex("#E8ECFF"), 0.9f, 3);
            glow.glow(mx, my, 120, hex("#9FB4FF"), 0.35f);
            skyline(c, glow, rng, p, horizon, 40, 140, 0.9f, 0.4f, 0.15f);
            // The deck sits 30 above the water line, so the bridge and its lights are mirrored.
            const float y0 = horizon - 30;
            const float towers[2] = {W * 0.25f, W * 0.75f};
            for (float tx : towers) {
                c.rect(tx - 14, y0 - 360, tx + 14, horizon, hex("#080A18"), 1.f);
                lamp(c, glow, tx, y0 - 360, 4, hex("#FF5A6E"), 0.8f);
            }
            // sag_up is a flag passed as a number. Nonzero gives the main span, hanging from both
            // tower tops down to 40 above the deck at t = 0.5; zero gives a side span that falls
            // away from xa to the same height.
            auto cable = [&](float xa, float xb, float sag_up) {
                for (float t = 0; t <= 1; t += 0.004f) {
                    const float x = xa + (xb - xa) * t;
                    const float y = sag_up ? y0 - 360 + 320 * (1 - 4 * (t - 0.5f) * (t - 0.5f))
                                           : y0 - 360 + 320 * t * t;
                    c.disc(x, y, 1.6f, hex("#FFF2D0"), 0.8f);
                    // About one step in ten carries a light and a hanger; with 960 pixels between
                    // the towers they are some 38 apart.
                    if (static_cast<int>(t * 250) % 10 == 0) {
                        glow.disc(x, y, 4, p.accent, 0.8f);
                        c.line(x, y, x, y0, 1.2f, hex("#2A2F4A"), 0.6f);
                    }
                }
            };
            cable(towers[0], towers[1], true);
            // The tower goes first, since a side span has its high end at xa.
            cable(towers[0], -W * 0.25f, false);
            cable(towers[1], W * 1.25f, false);
            c.rect(0, y0, W, y0 + 14, hex("#0A0C1C"), 1.f);
            // Even a trail that starts 3 low and drops 20 more ends at y0 + 29, still above the
            // water line at y0 + 30.
            light_trails(c, glow, rng, p, y0 + 6, 3, 14);
            break;
        }
        case 5: {  // an alley: close walls, signs, a slit of sky, lanterns on a wire
            horizon = H * 0.8f;
            glow.glow(W * 0.5f, H * 0.6f, 360, p.neon_b, 0.35f);
            skyline(c, glow, rng, p, horizon, 200, 500, 0.6f, 0.4f, 0.6f);
            // The opaque walls go over the skyline, leaving it visible between 0.36 and 0.64 of
            // the width.
            side_wall(c, glow, rng, p, 0, W * 0.36f, true);
            side_wall(c, glow, rng, p, W * 0.64f, W, false);
            for (int w = 0; w < 3; ++w) {  // wires across with lanterns
                const float y = H * (0.15f + 0.14f * w);
                for (float x = W * 0.36f; x < W * 0.64f; x += 4) {
                    const float t = (x - W * 0.36f) / (W * 0.28f);
                    c.disc(x, y + 50 * std::sin(t * kPi), 1.2f, hex("#03040A"), 1.f);
                }
                for (int l = 1; l < 5; ++l) {
                    const float t = l / 5.f;
                    lamp(c, glow, W * (0.36f + 0.28f * t), y + 50 * std::sin(t * kPi) + 14, 8,
                         w == 1 ? p.accent : hex("#FF7A4F"), 0.8f);
                }
            }
            c.rect(0, horizon, W, H, hex("#080A16"), 0.8f);
            break;
        }
        case 6: {  // rooftops: flat roofs close below, water tanks, the towers beyond
            horizon = -1;
            glow.glow(W * 0.6f, H * 0.5f, 600, p.neon_a, 0.22f);
            skyline(c, glow, rng, p, H * 0.55f, 100, 380, 0.85f, 0.35f, 0.15f);
            skyline(c, glow, rng, p, H * 0.62f, 200, 450, 0.45f, 0.3f, 0.4f);
            const Rgb roof = hex("#06070E");
            c.rect(0, H * 0.62f, W, H, mix(roof, p.haze, 0.18f), 1.f);  // the lower roofs beyond
            c.rect(0, H * 0.72f, W * 0.55f, H, roof, 1.f);
            // Overlaps the left roof by 0.03 of the width, so no gap opens where the two levels
            // meet.
            c.rect(W * 0.52f, H * 0.8f, W, H, roof, 1.f);
            c.line(0, H * 0.72f, W * 0.55f, H * 0.72f, 2, p.haze, 0.5f);
            for (int k = 0; k < 2; ++k) {  // water tanks on legs
                const float x = W * (0.1f + 0.22f * k), base = H * 0.72f;
                c.rect(x, base - 240, x + 130, base - 110, roof, 1.f);
                for (int l = 0; l < 3; ++l)
                    c.rect(x + 10 + l * 50, base - 110, x + 16 + l * 50, base, roof, 1.f);
                c.rect(x - 8, base - 260, x + 138, base - 240, roof, 1.f);
            }
            lamp(c, glow, W * 0.48f, H * 0.69f, 6, p.accent, 0.8f);
            lamp(c, glow, W * 0.9f, H * 0.77f, 6, p.neon_b, 0.8f);
            break;
        }
        case 7: {  // a tram stop: a lit shelter, the rails in the road, overhead wires
            horizon = H * 0.7f;
            glow.glow(W * 0.7f, H * 0.6f, 500, p.window_cool, 0.18f);
            skyline(c, glow, rng, p, horizon - 80, 60, 220, 0.85f, 0.45f, 0.2f);
            skyline(c, glow, rng, p, horizon - 40, 120, 360, 0.5f, 0.4f, 0.35f);
            // Begins at the foot of the nearer skyline, so a strip 40 pixels high stays above the
            // mirror line.
            c.rect(0, horizon - 40, W, H, hex("#080A16"), 1.f);
            // The shelter: a glass box full of cool light with a roof slab.
            const float sx0 = W * 0.55f, sx1 = W * 0.9f, sy0 = H * 0.42f, sy1 = horizon;
            c.rect(sx0, sy0, sx1, sy1, mix(p.window_cool, p.haze, 0.7f), 0.2f);
            glow.rect(sx0, sy0, sx1, sy1, p.window_cool, 0.05f);
            c.rect(sx0 - 30, sy0 - 24, sx1 + 30, sy0, hex("#05060C"), 1.f);
            c.rect(sx0 - 20, sy0, sx1 + 20, sy0 + 8, hex("#F2F4FF"), 0.9f);
            glow.rect(sx0 - 20, sy0, sx1 + 20, sy0 + 8, hex("#F2F4FF"), 0.9f);
            for (int k = 0; k < 5; ++k)
                c.rect(sx0 + k * (sx1 - sx0) / 4 - 4, sy0, sx0 + k * (sx1 - sx0) / 4 + 4, sy1,
                       hex("#05060C"), 1.f);
            c.rect(sx0 + 30, sy1 - 70, sx1 - 30, sy1 - 58, hex("#05060C"), 1.f);  // a bench
            // The rails in the road, flat wires above, a tram's headlights coming.
            for (int r = 0; r < 2; ++r)
                c.rect(0, horizon + 40 + r * 60, W, horizon + 44 + r * 60, hex("#8FA0D0"), 0.5f);
            for (int w = 0; w < 3; ++w) {
                const float y = H * (0.12f + 0.05f * w);
                c.line(0, y, W, y + 30, 1.5f, hex("#02030A"), 1.f);
            }
            c.rect(W * 0.02f, horizon - 220, W * 0.3f, horizon + 10, hex("#0B0E20"), 1.f);
            lamp(c, glow, W * 0.06f, horizon - 40, 12, hex("#FFF2D0"), 1.f);
            lamp(c, glow, W * 0.26f, horizon - 40, 12, hex("#FFF2D0"), 1.f);
            c.rect(W * 0.04f, horizon - 200, W * 0.28f, horizon - 120, p.window_warm, 0.22f);
            glow.rect(W * 0.04f, horizon - 200, W * 0.28f, horizon - 120, p.window_warm, 0.08f);
            break;
        }
        default: {  // a riverside: a railing and lamps on the embankment, the far bank lit
            horizon = H * 0.48f;
            glow.glow(W * 0.55f, horizon, 600, mix(p.neon_b, p.accent, 0.4f), 0.25f);
            skyline(c, glow, rng, p, horizon, 60, 220, 0.8f, 0.45f, 0.3f);
            skyline(c, glow, rng, p, horizon, 100, 300, 0.55f, 0.35f, 0.35f);
            break;
        }
    }
    glow.blur(6, 3);
    // The copy is taken after the first blur and blurred again, so glow gives a tight halo and big
    // a wide one. Both are added before the mirror, which then reflects the halos too.
    Canvas big = glow;
    big.blur(30, 2);
    c.add_from(glow, 0.8f);
    c.add_from(big, 0.9f);
    Canvas bk(W, H);
    bokeh(bk, rng, p, 24, H * 0.1f, H * 0.95f, 10, 36);
    bk.blur(4, 2);
    c.add_from(bk, 0.6f);
    if (wet && horizon > 0) {
        // reflect comes first: it rewrites the rows that smear_down then stretches.
        reflect(c, horizon, 0.45f);
        smear_down(c, horizon, 60);
    }
    if (index == 1) {  // the crossing's stripes lie on the wet road, in front of its mirror
        // The stripes are 70 apart and 44 wide at the far end, 120 apart and 72 wide at the near
        // one.
        for (int s = -9; s <= 9; ++s) {  // stripes in perspective
            const float ya = H * 0.72f, yb = H * 0.88f;
            const float xa = W * 0.5f + s * 70, xb = W * 0.5f + s * 120;
            for (float t = 0; t < 1; t += 0.01f) {
                const float y = ya + (yb - ya) * t, x = xa + (xb - xa) * t;
                c.rect(x - 22 - 14 * t, y, x + 22 + 14 * t, y + 2.5f, hex("#C8CCE0"), 0.22f);
            }
        }
    }
    if (index == 8) {  // the embankment in front of the reflection: railing and lamps
        // glow is already merged, so these lamps need a light layer of their own, blurred and
        // added below.
        Canvas g2(W, H);
        c.rect(0, H * 0.86f, W, H, hex("#05060C"), 1.f);
        c.line(0, H * 0.8f, W, H * 0.8f, 5, hex("#05060C"), 1.f);
        c.line(0, H * 0.83f, W, H * 0.83f, 3, hex("#05060C"), 1.f);
        for (float x = 20; x < W; x += 90)
            c.rect(x, H * 0.8f, x + 5, H * 0.86f, hex("#05060C"), 1.f);
        for (int k = 0; k < 3; ++k) {
            const float x = W * (0.15f + 0.35f * k);
            c.rect(x - 4, H * 0.5f, x + 4, H * 0.86f, hex("#05060C"), 1.f);
            lamp(c, g2, x, H * 0.5f, 10, p.accent, 1.f);
        }
        g2.blur(8, 3);
        c.add_from(g2, 1.f);
    }
    // Rain falls in front of the finished scene; drawn earlier it would be mirrored and smeared
    // with the rest.
    rain(c, rng, 900, 0.18f, 60, 0.09f);
    c.vignette(0.55f);
    // A generator of its own keeps the grain independent of how many draws the scene used.
    Rng gr(77 + index);
    c.grain(gr, 0.025f);
    return c;
}

Canvas album_picture(const std::string& which) {
    const int W = 1280, H = 720;
    // Just the exact text "no" picks the warm picture; other names, an empty one included, give
    // the cool one.
    const bool warm = which == "no";
    Rng rng(warm ? 202 : 101);
    Palette p = night(warm ? 0.85f : 0.05f);
    if (warm) {
        p.haze = hex("#7A2A55");
        p.window_cool = hex("#FFD9A0");
    }
    Canvas c(W, H), glow(W, H);
    c.vertical_gradient({p.sky_top, p.sky_mid, p.haze});
    const Rgb key = warm ? p.neon_b : p.neon_a;
    const Rgb second = warm ? p.accent : hex("#6C7CFF");
    float horizon = H * 0.7f;
    if (warm) {  // low sun of neon behind the city, banded, with its rings: all behind the roofs
        float cx = W * 0.5f, cy = horizon - 60, r = 170;
        Canvas sky(W, H);
        for (int y = static_cast<int>(cy - r); y < static_cast<int>(cy); ++y) {
            float t = (y - (cy - r)) / r;
            int band = static_cast<int>(t * 12);
            // The disc is cut into twelve bands of about 14 rows. Bands 7, 9 and 11 are left out,
            // so the sky shows as slits in its lower part.
            if (band > 6 && band % 2 == 1) continue;
            // Half the chord of the circle at this row, zero at the top. The max keeps rounding
            // from giving sqrt a negative number.
            float half = std::sqrt(std::max(0.f, r * r - (cy - y) * (cy - y)));
            Rgb col = mix(p.accent, p.neon_b, t);
            c.rect(cx - half, y, cx + half, y + 1, col, 1.f);
        }
        // This light has its own layer, added before the skylines are drawn, so the roofs cover
        // it; light in glow would shine over them.
        sky.glow(cx, cy - r * 0.4f, r * 1.6f, mix(p.accent, p.neon_b, 0.5f), 0.55f);
        for (int k = 0; k < 3; ++k) {
            const float rr = r + 40 + k * 28;
            c.ring(cx, cy, rr, 3 - k * 0.7f, k == 1 ? second : key, 0.9f, true);
            sky.ring(cx, cy, rr, 10, k == 1 ? second : key, 0.4f, true);
        }
        sky.blur(18, 3);
        c.add_from(sky, 1.f);
    } else {  // beams rising from the city
        for (int i = 0; i < 9; ++i) {
            float x = W * (0.1f + 0.8f * i / 8.f) + rng.range(-30, 30);
            float ang = rng.range(-0.25f, 0.25f);
            Rgb col = i % 3 == 0 ? second : key;
            // At 900 long and at most 0.25 radians off upright, a beam rises at least 872 pixels,
            // past the top of the frame from a horizon at 504.
            glow.line(x, horizon, x + std::sin(ang) * 900, horizon - std::cos(ang) * 900, 6, col,
                      0.35f, true);
            c.line(x, horizon, x + std::sin(ang) * 900, horizon - std::cos(ang) * 900, 1.5f, col,
                   0.5f, true);
        }
    }
    skyline(c, glow, rng, p, horizon, 40, 150, 0.8f, 0.35f, 0.2f);
    skyline(c, glow, rng, p, horizon, 70, 230, 0.35f, 0.25f, 0.4f);
    // A large ring emblem, the album's mark, floating above the roofs (the warm album's rings
    // circle its sun instead).
    const float ex = W * 0.5f, ey = H * 0.3f;
    // The warm picture runs this loop and the next zero times. The radii are 120, 146 and 172,
    // with thinner lines further out.
    for (int k = 0; k < (warm ? 0 : 3); ++k) {
        c.ring(ex, ey, 120 + k * 26, 3 - k * 0.7f, k == 1 ? second : key, 0.9f, true);
        glow.ring(ex, ey, 120 + k * 26, 10, k == 1 ? second : key, 0.5f, true);
    }
    for (int k = 0; k < (warm ? 0 : 24); ++k) {
        float a = k * 2 * kPi / 24;
        // The 24 ticks stand 15 degrees apart outside the rings; odd ones are 12 long, even ones
        // 26.
        float r0 = 200, r1 = k % 2 ? 212 : 226;
        c.line(ex + r0 * std::cos(a), ey + r0 * std::sin(a), ex + r1 * std::cos(a),
               ey + r1 * std::sin(a), 2, second, 0.8f, true);
    }
    glow.blur(6, 3);
    Canvas big = glow;
    big.blur(28, 2);
    c.add_from(glow, 0.8f);
    c.add_from(big, 0.9f);
    // At 0.7 of the height the mirror has a source row for the whole water: the bottom row reads
    // from about row 289.
    reflect(c, horizon, 0.4f);
    smear_down(c, horizon, 40);
    rain(c, rng, 500, 0.15f, 45, 0.08f);
    c.vignette(0.5f);
    Rng gr(warm ? 5 : 6);
    c.grain(gr, 0.02f);
    return c;
}

}  // namespace lanefall::pictures
