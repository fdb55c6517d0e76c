// Night-city scenes through rain: skylines, lit windows, neon, bokeh, reflections and rain streaks.
#include <algorithm>
#include <cmath>
#include <vector>

#include "scenes.hpp"

namespace lanefall::pictures {

namespace {

constexpr float kPi = 3.14159265f;

struct Palette {
    Rgb sky_top, sky_mid, haze, building, window_warm, window_cool, neon_a, neon_b, accent;
};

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
        float lit_p = window_density * rng.range(0.15f, 0.8f);
        Rgb wc = rng.unit() < 0.6f ? p.window_warm : p.window_cool;
        for (float wy = top + gap * 2; wy < base_y - gap; wy += ws + gap)
            for (float wx = x + gap; wx < x + bw - ws; wx += ws + gap) {
                if (rng.unit() > lit_p) continue;
                float k = rng.range(0.35f, 1.f) * (1.f - depth * 0.5f);
                Rgb col = mix(wc, hex("#F2F4FF"), rng.unit() * 0.3f);
                c.rect(wx, wy, wx + ws, wy + ws * 1.3f, col, k);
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
        x += bw + rng.range(-10, 25);
    }
}

void bokeh(Canvas& glow, Rng& rng, const Palette& p, int count, float y0, float y1, float rmin,
           float rmax) {
    for (int i = 0; i < count; ++i) {
        float x = rng.range(0, glow.w()), y = rng.range(y0, y1);
        float r = rng.range(rmin, rmax);
        float pick = rng.unit();
        Rgb col = pick < 0.35f  ? p.neon_a
                  : pick < 0.7f ? p.neon_b
                  : pick < 0.9f ? p.accent
                                : hex("#F2F4FF");
        glow.disc(x, y, r, col, rng.range(0.06f, 0.22f), r * 0.35f);
    }
}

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
    auto& px = c.rgba();
    const int W = c.w(), H = c.h();
    for (int y = static_cast<int>(water_y); y < H; ++y) {
        int src = static_cast<int>(2 * water_y - y);
        if (src < 0) src = 0;
        const float depth = (y - water_y) / (H - water_y);
        float k = darken * (1.f - 0.75f * depth);
        // Ripples: each row shifts sideways a little more the nearer the water, so mirrored
        // shapes break into streaks instead of showing hard edges.
        const int shift = static_cast<int>(std::lround((1.f + 4.f * depth) * std::sin(y * 0.11f) +
                                                       3.f * depth * std::sin(y * 0.031f + 1.f)));
        for (int x = 0; x < W; ++x) {
            float* d = &px[(static_cast<size_t>(y) * W + x) * 4];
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
                acc[ch] = std::max(d[ch], acc[ch] * (1.f - 1.f / len));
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

void drops_on_glass(Canvas& c, Rng& rng, int n) {
    for (int i = 0; i < n; ++i) {
        float x = rng.range(0, c.w()), y = rng.range(0, c.h()), r = rng.range(2, 11);
        c.disc(x, y, r, hex("#0A0E24"), 0.35f, 1.5f);
        c.disc(x - r * 0.3f, y - r * 0.35f, r * 0.3f, hex("#DDE8FF"), 0.5f, 1.f);
        c.ring(x, y, r, 1.2f, hex("#8FA8FF"), 0.25f, true);
    }
}

}  // namespace

Canvas start_background(int index) {
    const int W = 1920, H = 1080;
    Rng rng(1000 + index * 7919);
    const float warm[9] = {0.2f, 0.5f, 0.3f, 0.1f, 0.6f, 0.9f, 0.4f, 0.0f, 0.7f};
    Palette p = night(warm[index % 9]);
    Canvas c(W, H), glow(W, H);
    float horizon = H * (index == 3 ? 0.9f : index == 7 ? 0.55f : index == 4 ? 0.6f : 0.68f);
    c.vertical_gradient({p.sky_top, p.sky_mid, p.haze, p.sky_mid});
    // Haze glow over the city.
    glow.glow(W * rng.range(0.3f, 0.7f), horizon, 500, mix(p.neon_a, p.neon_b, warm[index % 9]),
              0.25f);
    if (index == 7 || index == 4) {  // moon behind clouds
        float mx = W * 0.75f, my = H * 0.2f;
        c.disc(mx, my, 46, hex("#E8ECFF"), 0.9f, 3);
        glow.glow(mx, my, 120, hex("#9FB4FF"), 0.35f);
    }
    switch (index) {
        case 1: {  // street in perspective: facades converge to a vanishing point
            float vx = W * 0.5f, vy = H * 0.55f;
            skyline(c, glow, rng, p, vy + 20, 80, 260, 0.8f, 0.4f, 0.3f);
            // Facades in perspective, one building per segment: its own height, a shade that
            // deepens towards the viewer, an edge of light at each corner and rows of windows.
            for (int side = 0; side < 2; ++side)
                for (int k = 0; k < 14; ++k) {
                    float t0 = k / 14.f, t1 = (k + 1) / 14.f;
                    auto at = [&](float t) { return std::pow(t, 1.8f); };
                    const float hk = rng.range(0.55f, 1.05f);
                    float xa = side ? vx + (W * 0.75f) * at(t0) : vx - (W * 0.75f) * at(t0);
                    float xb = side ? vx + (W * 0.75f) * at(t1) : vx - (W * 0.75f) * at(t1);
                    float top_a = vy - 40 - 900 * at(t0) * hk, top_b = vy - 40 - 900 * at(t1) * hk;
                    float bot_a = vy + 40 + 420 * at(t0), bot_b = vy + 40 + 420 * at(t1);
                    const Rgb body = mix(p.building, p.haze, 0.28f * (1.f - t0) + 0.04f);
                    const Rgb lit = rng.unit() < 0.6f ? p.window_warm : p.window_cool;
                    const float lit_p = rng.range(0.15f, 0.5f);
                    const int floors = 6 + static_cast<int>(rng.range(0, 6));
                    for (float s = 0; s <= 1; s += 0.02f) {
                        float xx = xa + (xb - xa) * s, tt = top_a + (top_b - top_a) * s,
                              bb = bot_a + (bot_b - bot_a) * s;
                        const Rgb shade = mix(body, hex("#000000"), 0.25f * s);
                        c.line(xx, tt, xx, bb, std::fabs(xb - xa) * 0.025f + 1.5f, shade, 1.f);
                    }
                    c.line(xa, top_a, xa, bot_a, 1.f + 2.5f * at(t0), mix(body, p.haze, 0.5f),
                           0.8f);
                    for (int col = 0; col < 4; ++col)
                        for (int f = 0; f < floors; ++f) {
                            if (rng.unit() > lit_p) continue;
                            const float s0 = 0.12f + col * 0.22f, s1 = s0 + 0.12f;
                            const float v0 = 0.08f + f * 0.8f / floors, v1 = v0 + 0.45f / floors;
                            auto px_at = [&](float s, float v) {
                                float xx = xa + (xb - xa) * s, tt = top_a + (top_b - top_a) * s,
                                      bb = bot_a + (bot_b - bot_a) * s;
                                return std::pair<float, float>{xx, tt + (bb - tt) * v * 0.85f};
                            };
                            auto [x0, y0] = px_at(s0, v0);
                            auto [x1, y1] = px_at(s1, v1);
                            const float k2 = rng.range(0.35f, 0.8f);
                            c.rect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1),
                                   std::max(y0, y1), lit, k2);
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
            c.rect(0, vy + 40, W, H, hex("#080A18"), 0.6f);
            horizon = vy + 40;
            break;
        }
        case 3: {  // rooftop view: big near towers
            skyline(c, glow, rng, p, horizon, 100, 380, 0.85f, 0.35f, 0.15f);
            skyline(c, glow, rng, p, horizon + 40, 300, 700, 0.4f, 0.3f, 0.4f);
            skyline(c, glow, rng, p, H + 10, 500, 900, 0.0f, 0.22f, 0.5f);
            break;
        }
        default: {
            skyline(c, glow, rng, p, horizon, 60, 220, 0.9f, 0.45f, 0.15f);
            skyline(c, glow, rng, p, horizon, 120, 420, 0.55f, 0.4f, 0.35f);
            skyline(c, glow, rng, p, horizon, 180, 560, 0.2f, 0.3f, index == 5 ? 0.9f : 0.5f);
            break;
        }
    }
    if (index == 4) {  // a suspension bridge of lights across the water
        float y0 = horizon + 10;
        for (int span = 0; span < 3; ++span) {
            float xa = span * W / 3.f, xb = (span + 1) * W / 3.f;
            for (float t = 0; t <= 1; t += 0.01f) {
                float x = xa + (xb - xa) * t, y = y0 - 140 * (1 - 4 * (t - 0.5f) * (t - 0.5f)) + 0;
                glow.disc(x, y, 2.5f, p.accent, 0.9f);
                c.disc(x, y, 1.6f, hex("#FFF2D0"), 0.9f);
                if (static_cast<int>(t * 100) % 8 == 0)
                    c.line(x, y, x, y0, 1.2f, hex("#1A1F3A"), 0.8f);
            }
            c.line(xa + 4, y0 - 200, xa + 4, y0, 8, hex("#0A0C1C"), 1.f);
        }
        c.rect(0, y0, W, y0 + 10, hex("#0A0C1C"), 1.f);
        light_trails(c, glow, rng, p, y0 + 4, 3, 12);
    }
    if (index == 6) light_trails(c, glow, rng, p, horizon - 60, 70, 22);
    if (index == 8) {  // glass tower in the foreground: floors of offices, some still at work
        const float x0 = W * 0.62f;
        // The glass body first, so mullions read as the gaps between panes.
        for (int col = 0; col < 18; ++col) {
            const float x = x0 + col * 30;
            c.line(x + 10, -60 - col * 3, x + 10 + 40 * 1.5f, 40 * 27 - col * 3, 31,
                   mix(hex("#0A0E22"), p.haze, 0.12f + 0.012f * col), 1.f);
        }
        for (int row = 0; row < 40; ++row) {
            // A lit floor shows a run of windows in one colour; most floors are dark.
            const bool lit_floor = rng.unit() < 0.35f;
            const int run0 = static_cast<int>(rng.range(0, 10)),
                      run1 = run0 + 3 + static_cast<int>(rng.range(0, 8));
            const Rgb cc = rng.unit() < 0.75f ? p.window_warm : p.window_cool;
            const float k = rng.range(0.35f, 0.55f);
            for (int col = 0; col < 18; ++col) {
                float x = x0 + col * 30 + row * 1.5f, y = row * 27 - col * 3;
                if (lit_floor && col >= run0 && col < run1) {
                    c.rect(x, y, x + 27, y + 24, cc, k);
                    glow.rect(x, y, x + 27, y + 24, cc, 0.22f);
                } else {
                    // Dark panes mirror the sky: a smooth sheen across the face, no noise.
                    const float sheen = 0.08f + 0.1f * std::sin(col * 0.35f + row * 0.08f);
                    c.rect(x, y, x + 27, y + 24, mix(hex("#0B0F26"), p.haze, sheen), 1.f);
                }
            }
        }
        c.line(x0 - 2, -60, x0 + 60 - 2, 40 * 27, 3, mix(p.haze, p.neon_a, 0.3f), 0.8f);
    }
    glow.blur(6, 3);
    Canvas big = glow;
    big.blur(30, 2);
    c.add_from(glow, 0.8f);
    c.add_from(big, 0.9f);
    // Foreground bokeh, blurred.
    Canvas bk(W, H);
    bokeh(bk, rng, p, index == 2 ? 60 : 30, H * 0.1f, H * 0.95f, index == 2 ? 20 : 10,
          index == 2 ? 70 : 40);
    bk.blur(4, 2);
    c.add_from(bk, index == 2 ? 1.1f : 0.7f);
    if (index != 3) {
        reflect(c, horizon, 0.45f);
        smear_down(c, horizon, 60);
    }
    if (index == 2) drops_on_glass(c, rng, 420);
    rain(c, rng, index == 2 ? 250 : 900, 0.18f, 60, 0.09f);
    c.vignette(0.55f);
    Rng gr(77 + index);
    c.grain(gr, 0.025f);
    return c;
}

Canvas album_picture(const std::string& which) {
    const int W = 1280, H = 720;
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
            if (band > 6 && band % 2 == 1) continue;
            float half = std::sqrt(std::max(0.f, r * r - (cy - y) * (cy - y)));
            Rgb col = mix(p.accent, p.neon_b, t);
            c.rect(cx - half, y, cx + half, y + 1, col, 1.f);
        }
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
    for (int k = 0; k < (warm ? 0 : 3); ++k) {
        c.ring(ex, ey, 120 + k * 26, 3 - k * 0.7f, k == 1 ? second : key, 0.9f, true);
        glow.ring(ex, ey, 120 + k * 26, 10, k == 1 ? second : key, 0.5f, true);
    }
    for (int k = 0; k < (warm ? 0 : 24); ++k) {
        float a = k * 2 * kPi / 24;
        float r0 = 200, r1 = k % 2 ? 212 : 226;
        c.line(ex + r0 * std::cos(a), ey + r0 * std::sin(a), ex + r1 * std::cos(a),
               ey + r1 * std::sin(a), 2, second, 0.8f, true);
    }
    glow.blur(6, 3);
    Canvas big = glow;
    big.blur(28, 2);
    c.add_from(glow, 0.8f);
    c.add_from(big, 0.9f);
    reflect(c, horizon, 0.4f);
    smear_down(c, horizon, 40);
    rain(c, rng, 500, 0.15f, 45, 0.08f);
    c.vignette(0.5f);
    Rng gr(warm ? 5 : 6);
    c.grain(gr, 0.02f);
    return c;
}

}  // namespace lanefall::pictures
