// Song pictures: one motif and palette per song, lit like the rest of the game (glow, haze, grain).
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

#include "scenes.hpp"

namespace lanefall::pictures {

namespace {

// Paints a 1280 by 720 picture from a JSON description holding a palette, a motif name and an
// optional seed. song_picture looks the motif up by name and hands it two canvases: one for the
// shapes themselves and one for light, which is blurred afterwards and added on top. Motifs paint
// from back to front, so a later opaque shape hides an earlier one, but light already put on the
// second canvas stays. Chance comes from a single generator passed along in Art, so adding,
// removing or reordering a draw changes whatever is drawn by chance after it, down to the final
// grain.
constexpr float kPi = 3.14159265f;
// Both are int, so a quotient of two ints truncates: H / 32 is 22, not 22.5. Where a motif needs
// the fraction it divides by a float, as in W / 12.f.
constexpr int W = 1280, H = 720;

// What a motif gets to work with. The generator is borrowed from song_picture and must outlive the
// call; being a pointer, it can still be advanced through a const Art.
struct Art {
    Rgb bg, mid, main, accent;
    Rng* rng;
};

using Motif = std::function<void(Canvas&, Canvas&, const Art&)>;

// Fourteen curves from y 216 down to 684, their swing growing from 30 to 134 pixels. Each is the
// sum of a slow sine and a small one about three times as fast, with a random phase so that
// neighbours do not run in parallel.
void waves(Canvas& c, Canvas& g, const Art& a) {
    for (int k = 0; k < 14; ++k) {
        float y0 = H * (0.3f + 0.05f * k), amp = 30 + 8 * k, f = 0.004f + 0.0006f * k,
              ph = a.rng->range(0, 6);
        Rgb col = mix(a.main, a.accent, k / 13.f);
        float px = 0, py = y0 + amp * std::sin(ph);
        // The step divides W exactly, so the 160th segment ends on the right edge.
        for (int x = 8; x <= W; x += 8) {
            float y = y0 + amp * std::sin(x * f + ph) + 12 * std::sin(x * f * 3.1f + ph * 2);
            c.line(px, py, x, y, 2.f, col, 0.8f, true);
            g.line(px, py, x, y, 8.f, col, 0.4f, true);
            px = x;
            py = y;
        }
    }
}

// A striped sun built from one-pixel rows, standing on a horizon from which a perspective grid
// runs towards the viewer. Nothing here is random, so only the palette changes the motif itself.
void grid(Canvas& c, Canvas& g, const Art& a) {
    const float hy = H * 0.55f;
    float cx = W * 0.5f, r = 170;
    // The sun's centre lies 130 above the horizon and its radius is 170, so the rows start 300
    // above the horizon and t runs from 0 there to 1 at the horizon.
    for (int y = static_cast<int>(hy - 2 * r + 40); y < hy; ++y) {
        float t = (y - (hy - 2 * r + 40)) / (2 * r - 40);
        // In the lower half, bands of 15 rows are left out in turn: t = 0.57 gives 11, which is
        // odd and skipped, while t = 0.62 gives 12 and is drawn.
        if (t > 0.5f && static_cast<int>(t * 20) % 2) continue;
        float dy = hy - 130 - y;
        // Half the chord of the circle at this row: 0 at the top and about 110 at the horizon. The
        // max keeps rounding at the rim from giving sqrt a negative number.
        float half = std::sqrt(std::max(0.f, r * r - dy * dy));
        c.rect(cx - half, y, cx + half, y + 1, mix(a.accent, a.main, t), 1.f);
        g.rect(cx - half, y, cx + half, y + 1, mix(a.accent, a.main, t), 0.5f);
    }
    c.rect(0, hy, W, H, a.bg, 1.f);
    for (int i = -20; i <= 20; ++i) {
        // The lower end works out to cx + 270 * i, against cx + 6 * i on the horizon, so the lines
        // fan out from nearly one point. The outer ones leave the picture at the sides, which
        // fills the lower corners.
        float xb = cx + i * 90.f;
        c.line(cx + i * 6.f, hy, xb * 3 - 2 * cx, H, 1.5f, a.main, 0.8f, true);
        g.line(cx + i * 6.f, hy, xb * 3 - 2 * cx, H, 6, a.main, 0.3f, true);
    }
    for (int j = 0; j < 12; ++j) {
        // The power crowds the cross lines towards the horizon as perspective does: j = 0 lies on
        // it at 396, j = 5 only about 57 pixels below, and j = 11 on the bottom edge.
        float y = hy + (H - hy) * std::pow(j / 11.f, 2.2f);
        c.line(0, y, W, y, 1.5f, a.main, 0.8f, true);
        g.line(0, y, W, y, 6, a.main, 0.3f, true);
    }
}

// Sixteen rings with radii from 40 to 370. Their centres drift on a cosine and a sine of different
// speeds, so the rings crowd on one side and spread on the other. The generator is not used, so
// the layout is the same for any seed.
void rings(Canvas& c, Canvas& g, const Art& a) {
    for (int k = 0; k < 16; ++k) {
        float cx = W * 0.5f + 140 * std::cos(k * 0.5f), cy = H * 0.5f + 60 * std::sin(k * 0.7f);
        float r = 40 + k * 22;
        Rgb col = k % 3 == 0 ? a.accent : a.main;
        c.ring(cx, cy, r, 2.f, col, 0.7f, true);
        g.ring(cx, cy, r, 8, col, 0.35f, true);
    }
}

// Rolling hills from x to x, their crest a sum of two waves, filled down to the bottom.
void hills(Canvas& c, float base, float amp, float phase, const Rgb& col) {
    for (int x = 0; x < W; x += 2) {
        // Subtracted because y grows downwards. With amp 26 the crest can rise at most 36.4 pixels
        // above base, since the second wave adds 0.4 of the first.
        const float y = base - amp * std::sin(x * 0.005f + phase) -
                        amp * 0.4f * std::sin(x * 0.013f + 2 * phase);
        // Each column is filled to the bottom edge and hides what was there, so callers must draw
        // the far hills first and water or nearer ground afterwards.
        c.rect(x, y, x + 2, H, col, 1.f);
    }
}

// Every star takes four values from the shared generator, so changing n also moves the random
// shapes that the calling motif draws later.
void night_stars(Canvas& c, Rng& rng, int n, float bottom) {
    for (int i = 0; i < n; ++i)
        c.disc(rng.range(0, W), rng.range(0, bottom), rng.range(0.5f, 1.3f), hex("#F2F4FF"),
               rng.range(0.2f, 0.7f));
}

// Plum blossom: a dark branch across a moonlit night, flowers open along it, petals falling.
void petals(Canvas& c, Canvas& g, const Art& a) {
    night_stars(c, *a.rng, 160, H * 0.6f);
    const float mx = W * 0.72f, my = H * 0.3f;
    c.disc(mx, my, 70, mix(hex("#FFE9D6"), a.main, 0.25f), 0.95f, 2);
    g.glow(mx, my, 200, a.main, 0.2f);
    // The far hills come first and stand higher; the second row, lower and mixed towards black,
    // then covers their feet.
    hills(c, H * 0.78f, 26, 0.7f, mix(a.bg, a.mid, 0.55f));
    hills(c, H * 0.88f, 18, 2.1f, mix(a.bg, hex("#000000"), 0.3f));
    // The branch: a bent trunk from the left edge, twigs off it; flowers sit on both.
    const Rgb bark = hex("#080306");
    // Flower positions are only collected while the branches are drawn. Painting the flowers
    // afterwards keeps a later twig from crossing over an earlier blossom.
    std::vector<std::pair<float, float>> spots;
    auto bough = [&](float x0, float y0, float ang, float len, float width, int depth) {
        // A lambda cannot name itself, so it receives itself as the first argument, and the outer
        // call has to pass rec to rec. The explicit void return type is needed for the recursive
        // call to compile.
        auto rec = [&](auto& self, float x, float y, float an, float l, float w, int d) -> void {
            const int steps = 24;
            for (int i = 0; i < steps; ++i) {
                const float nx = x + std::cos(an) * l / steps, ny = y + std::sin(an) * l / steps;
                // The stroke tapers along the bough, from the full width to about 0.52 of it at
                // the last step.
                c.line(x, y, nx, ny, w * (1.f - 0.5f * i / steps), bark, 1.f);
                x = nx, y = ny;
                // The heading drifts by up to 0.06 radians a step and the drift adds up, which
                // bends the bough. Twigs start from the drifted heading and so follow the bend.
                an += a.rng->range(-0.06f, 0.06f);
                // Flowers sit at steps 3, 11 and 19 and at the tip, four to a bough. Twigs leave
                // at steps 4, 13 and 22 while d is above 0, so depth 2 makes 1 + 3 + 9 = 13 boughs
                // with 52 flowers.
                if (i % 8 == 3) spots.push_back({x, y});
                if (d > 0 && i % 9 == 4)
                    self(self, x, y, an + (a.rng->unit() < 0.5f ? -0.7f : 0.6f), l * 0.45f,
                         w * 0.5f, d - 1);
            }
            spots.push_back({x, y});
        };
        rec(rec, x0, y0, ang, len, width, depth);
    };
    // Starting 20 pixels outside the picture hides the blunt end of the trunk. A negative angle
    // climbs, since y grows downwards.
    bough(-20, H * 0.72f, -0.45f, 900, 22, 2);
    bough(-20, H * 0.2f, 0.12f, 520, 12, 1);
    for (auto [x, y] : spots) {  // five petals round a gold heart
        // The petals' centres lie 0.8 r from the heart and about 0.94 r from each other, while
        // each petal is 1.24 r wide, so neighbours overlap into a closed flower. The heart is
        // painted last, over their inner edges.
        const float r = a.rng->range(9, 16), turn = a.rng->range(0, 6);
        for (int k = 0; k < 5; ++k) {
            const float th = turn + k * 2 * kPi / 5;
            c.disc(x + r * 0.8f * std::cos(th), y + r * 0.8f * std::sin(th), r * 0.62f,
                   mix(a.main, a.accent, 0.25f), 0.95f, 1.5f);
        }
        c.disc(x, y, r * 0.35f, a.accent, 1.f, 1.f);
        g.glow(x, y, r * 2.f, a.main, 0.12f);
    }
    for (int i = 0; i < 50; ++i) {  // petals on the wind
        const float x = a.rng->range(W * 0.1f, W), y = a.rng->range(H * 0.1f, H * 0.95f);
        c.disc(x, y, a.rng->range(2.5f, 5.f), a.accent, a.rng->range(0.5f, 0.9f), 1.f);
    }
}

// Three rows of houses on one base line, then water over everything below it. Each row adds 60
// pixels to the heights and moves its colour towards the background, so the nearer rows stand
// taller and darker than those behind.
void skyline_motif(Canvas& c, Canvas& g, const Art& a) {
    float base = H * 0.72f;
    for (int layer = 0; layer < 3; ++layer) {
        float x = 0;
        Rgb body = mix(a.bg, a.mid, 0.6f - layer * 0.25f);
        while (x < W) {
            float bw = a.rng->range(30, 100), bh = a.rng->range(80, 260) + layer * 60;
            c.rect(x, base - bh, x + bw, base, body, 1.f);
            // Windows sit on a grid of 12 by 14 pixels and about a quarter are lit. The generator
            // is asked for unlit ones too, so the size of a house also decides how many values it
            // uses up.
            for (float wy = base - bh + 10; wy < base - 8; wy += 14)
                for (float wx = x + 6; wx < x + bw - 6; wx += 12)
                    if (a.rng->unit() < 0.25f) {
                        c.rect(wx, wy, wx + 5, wy + 7, a.accent, 0.7f);
                        g.rect(wx, wy, wx + 5, wy + 7, a.accent, 0.5f);
                    }
            x += bw + 4;
        }
    }
    g.glow(W * 0.5f, base, 300, a.main, 0.4f);
    // Must follow the glow-lit houses and precede the streaks, which lie on this water; the
    // streaks start 5 pixels below the shore.
    c.rect(0, base, W, H, a.bg, 1.f);
    for (int i = 0; i < 80; ++i) {
        float x = a.rng->range(0, W), y = a.rng->range(base + 5, H), l = a.rng->range(10, 60);
        c.line(x, y, x + l, y, 2, i % 2 ? a.main : a.accent, 0.5f, true);
    }
}

// Loose stars first, then a chain of eight segments climbing from the lower left to the upper
// right. The chain keeps its last point in px and py, and the trail at the end starts from there.
void stars(Canvas& c, Canvas& g, const Art& a) {
    for (int i = 0; i < 500; ++i)
        c.disc(a.rng->range(0, W), a.rng->range(0, H), a.rng->range(0.5f, 1.6f), hex("#F2F4FF"),
               a.rng->range(0.2f, 0.9f));
    // One constellation striding across the whole sky, a star in each eighth of the width, so
    // the figure is balanced and runs from edge to edge; the runner is the bright star at its
    // head with a trail behind it.
    float px = W * 0.06f, py = H * 0.7f;
    for (int j = 1; j <= 8; ++j) {
        // The stars are 140.8 pixels apart before the jitter. Two jitters of 25 can bring
        // neighbours no closer than about 90 across, so the figure never doubles back.
        const float nx = W * (0.06f + 0.11f * j) + a.rng->range(-25, 25);
        const float ny = H * (0.68f - 0.05f * j) + a.rng->range(-70, 70) * (j % 2 ? 1.f : -1.f);
        c.line(px, py, nx, ny, 1.4f, a.main, 0.65f, true);
        const bool head = j == 8;
        c.disc(nx, ny, head ? 7.f : 4.f, head ? hex("#FFFFFF") : a.accent, 1.f, 1.5f);
        g.glow(nx, ny, head ? 60.f : 18.f, a.accent, head ? 1.f : 0.7f);
        px = nx;
        py = ny;
    }
    // The loop paints a star only at the end of each segment, so the very first point gets its own
    // here. Its coordinates must match the starting values of px and py.
    c.disc(W * 0.06f, H * 0.7f, 4, a.accent, 1.f, 1.5f);
    // The trail: a comet streak leading back from the head.
    for (int k = 0; k < 60; ++k) {
        // t goes from the head back along the tail, 420 pixels to the left and 160 down at most,
        // while radius and strength fall. It is painted only as light, so the final blur turns the
        // separate discs into one streak.
        const float t = k / 60.f;
        g.disc(px - 420 * t, py + 160 * t, 6 * (1 - t) + 1, a.main, 0.25f * (1 - t), 4);
    }
}

void mountains(Canvas& c, Canvas& g, const Art& a) {
    g.glow(W * 0.7f, H * 0.3f, 120, a.accent, 0.6f);
    c.disc(W * 0.7f, H * 0.3f, 50, mix(a.accent, hex("#FFFFFF"), 0.4f), 0.9f, 2);
    // Six ridges from far to near, their base lines running from 0.45 H to 0.9 H. The sun is
    // already painted, so a high ridge can cut into it. The colour goes from the middle tone to
    // the background, making the nearest ridge the darkest.
    for (int layer = 0; layer < 6; ++layer) {
        float base = H * (0.45f + layer * 0.09f);
        Rgb col = mix(a.mid, a.bg, layer / 5.f);
        float ph = a.rng->range(0, 10);
        for (int x = 0; x < W; ++x) {
            // Three waves of falling height and rising speed: the first gives the mountains, the
            // second their shoulders and the third a rough edge. One random phase shifts them all,
            // by different amounts.
            float y = base - 70 * std::sin(x * 0.006f + ph) - 30 * std::sin(x * 0.017f + ph * 3) -
                      12 * std::sin(x * 0.05f + ph);
            c.rect(x, y, x + 1, H, col, 1.f);
        }
        // Laid after its own ridge and before the next, so the nearer ridge covers the lower part
        // of the band.
        c.rect(0, base - 20, W, base + 30, a.main, 0.05f);  // mist between ridges
    }
}

// No copy: one spiral of stars turning over a still sea, its light laid on the water.
void spiral(Canvas& c, Canvas& g, const Art& a) {
    night_stars(c, *a.rng, 220, H * 0.62f);
    const float cx = W * 0.5f, cy = H * 0.3f, horizon = H * 0.64f;
    g.glow(cx, cy, 200, a.main, 0.5f);
    for (int i = 0; i < 700; ++i) {  // a flat galaxy: its arms tilted, seen from a little below
        // Turning by the golden angle, about 137.5 degrees, while the radius grows with the square
        // root of i spreads the points evenly without visible spokes. The last point, i = 699,
        // lies about 198 from the centre.
        const float th = i * 2.39996f, r = 7.5f * std::sqrt(static_cast<float>(i));
        // The extra turn of r * 0.012 winds the outer points further than the inner ones: 0.9
        // radians at r = 75 and about 2.4 at the rim. The factor 0.42 then flattens the disc.
        const float x = cx + r * std::cos(th + r * 0.012f),
                    y = cy + 0.42f * r * std::sin(th + r * 0.012f);
        // From the accent at the core to the main colour at the rim. The divisor 200 fits the
        // largest radius of about 198, so change it together with the spacing of 7.5. Stars also
        // shrink outwards, from 3.7 to 1.2.
        const Rgb col = mix(a.accent, a.main, std::min(1.f, r / 200.f));
        const float s = 1.2f + 2.5f * (1.f - i / 700.f);
        c.disc(x, y, s, col, 0.8f);
        g.disc(x, y, s * 2, col, 0.25f);
    }
    c.disc(cx, cy, 14, hex("#FFF4E0"), 1.f, 4);
    // The hills are filled to the bottom edge, so the sea has to follow them; what stays visible
    // is the part above the horizon.
    hills(c, horizon - 10, 22, 1.3f, mix(a.bg, a.mid, 0.35f));
    c.rect(0, horizon, W, H, mix(a.bg, hex("#000000"), 0.25f), 1.f);
    for (int r = 0; r < 36; ++r) {  // the galaxy's light on the water
        // The streaks widen towards the viewer and the last one, 251 below the horizon, still lies
        // inside the picture. Only the right end is shortened at random, giving the light a ragged
        // side.
        const float y = horizon + 6 + r * 7, half = 30 + r * 4 + a.rng->range(-12, 12);
        c.line(cx - half, y, cx + half * a.rng->range(0.4f, 1.f), y, 2, a.main,
               0.45f * (1 - r / 36.f), true);
    }
    // A headland with a small lit house on the right.
    for (int x = W * 3 / 4; x < W; x += 2) {
        const float t = (x - W * 0.75f) / (W * 0.25f);
        // The square root makes the shore rise steeply and then level off: 45 pixels high after a
        // quarter of the headland and 90 at the right edge.
        c.rect(x, horizon - 90 * std::sqrt(t), x + 2, H, mix(a.bg, hex("#000000"), 0.45f), 1.f);
    }
    // The house stands at 0.9 W, where the headland's t is (0.9 - 0.75) / 0.25 = 0.6, hence the
    // root of 0.6. The extra 6 sinks its foot into the slope. Moving the house means changing both
    // numbers.
    const float hx = W * 0.9f, hy = horizon - 90 * std::sqrt(0.6f) + 6;
    c.rect(hx - 26, hy - 30, hx + 26, hy, mix(a.bg, hex("#000000"), 0.45f), 1.f);
    // The walls have the same colour as the headland, so this window is what tells the house from
    // the hill.
    c.rect(hx - 10, hy - 22, hx + 4, hy - 8, a.accent, 0.95f);
    g.glow(hx - 3, hy - 15, 30, a.accent, 0.7f);
}

void hexagons(Canvas& c, Canvas& g, const Art& a) {
    const float R = 46;
    for (int row = -1; row < 12; ++row)
        for (int col = -1; col < 18; ++col) {
            // Cells stand on a point: columns are the root of 3 times R apart, rows 1.5 R, and
            // every other row is shifted by half a column. Row -1 gives a remainder of -1 and
            // shifts to the left instead, which meets the same pattern.
            float cx = col * R * 1.732f + (row % 2) * R * 0.866f, cy = row * R * 1.5f;
            bool lit = a.rng->unit() < 0.18f;
            // A lit cell takes a second random value to choose its colour, an unlit one does not,
            // so the share of lit cells also influences the choices that follow.
            Rgb colr = lit ? (a.rng->unit() < 0.5f ? a.main : a.accent) : a.mid;
            for (int k = 0; k < 6; ++k) {
                float a0 = kPi / 6 + k * kPi / 3, a1 = a0 + kPi / 3;
                // Drawn at 0.9 of the cell's size, which leaves a gap, so a lit cell keeps its own
                // outline and shares no edge with a neighbour.
                float r = R * 0.9f;
                c.line(cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1),
                       cy + r * std::sin(a1), lit ? 2.5f : 1.2f, colr, lit ? 0.9f : 0.4f, true);
            }
            if (lit) g.glow(cx, cy, R * 0.8f, colr, 0.35f);
        }
}

// Four curtains of light, each hanging from a wavy upper edge and fading downwards, with a dark
// ridge in front. The curtains are added rather than painted over each other, so they brighten
// where they cross.
void aurora(Canvas& c, Canvas& g, const Art& a) {
    for (int band = 0; band < 4; ++band) {
        float ph = a.rng->range(0, 6), y0 = H * (0.25f + band * 0.08f);
        Rgb col = band % 2 ? a.accent : a.main;
        for (int x = 0; x < W; x += 2) {
            float y = y0 + 60 * std::sin(x * 0.004f + ph) + 20 * std::sin(x * 0.013f + ph);
            // The curtain's length ripples between 40 and 200 pixels. With the lowest edge this
            // reaches y 633 at most and the highest edge stays at 100, so the points added below
            // remain inside the picture.
            float len = 120 + 80 * std::sin(x * 0.02f + ph * 2);
            for (float t = 0; t < 1; t += 0.02f)
                c.add(x, static_cast<int>(y + t * len), col, 0.05f * (1 - t));
            // The loop over x moves by two, so the same column is repeated one pixel to the right;
            // without it the curtain would show vertical gaps.
            for (float t = 0; t < 1; t += 0.02f)
                c.add(x + 1, static_cast<int>(y + t * len), col, 0.05f * (1 - t));
            g.line(x, y, x, y + len * 0.6f, 2, col, 0.08f, true);
        }
    }
    // One dark ridge below the lights.
    for (int x = 0; x < W; ++x) {
        float y = H * 0.8f - 40 * std::sin(x * 0.005f) - 15 * std::sin(x * 0.021f);
        c.rect(x, y, x + 1, H, a.bg, 1.f);
    }
}

// Lantern festival: a river through an old town at night, strings of lanterns over it, lanterns
// set afloat on the water and a few rising into the sky.
void lanterns(Canvas& c, Canvas& g, const Art& a) {
    night_stars(c, *a.rng, 120, H * 0.5f);
    const float horizon = H * 0.6f;
    const Rgb roof = mix(a.bg, hex("#000000"), 0.6f);
    // Painted on the shapes canvas and before the houses, so their dark outlines stand in front of
    // it. On the light canvas it would be added over them as well.
    c.glow(W * 0.5f, horizon, 560, a.mid, 0.6f);  // the festival's light on the low sky
    for (int k = 0; k < 9; ++k) {  // the town: houses with curved eaves along the far bank
        // Houses are 10 pixels wider than their spacing of about 142, and the position varies by
        // up to 10 either way.
        const float x0 = k * W / 9.f + a.rng->range(-10, 10), w = W / 9.f + 10,
                    top = horizon - a.rng->range(70, 140);
        c.rect(x0 + 12, top + 20, x0 + w - 12, horizon, roof, 1.f);
        for (int i = 0; i <= 40; ++i) {  // eave: a shallow arc with lifted ends
            const float t = i / 40.f, x = x0 + t * w;
            const float y = top + 24 - 14 * std::pow(std::fabs(t - 0.5f) * 2, 2.f) * -1.f - 14;
            c.line(x, y, x, top + 26, 3, roof, 1.f);
        }
        for (int wdw = 0; wdw < 2; ++wdw) {
            const float wx = x0 + 26 + wdw * (w - 70), wy = top + 44;
            if (a.rng->unit() < 0.7f) {
                c.rect(wx, wy, wx + 18, wy + 22, a.accent, 0.8f);
                g.rect(wx, wy, wx + 18, wy + 22, a.accent, 0.4f);
            }
        }
    }
    // The river covers the bank below the horizon. Floating lanterns and their reflections come
    // after it, so they lie on the water.
    c.rect(0, horizon, W, H, mix(a.bg, hex("#000000"), 0.2f), 1.f);
    // Draws one lantern as body, cap and halo, with all measures in proportion to s. k weakens the
    // paint and the light together, which makes a lantern look farther away.
    auto lantern = [&](float x, float y, float s, const Rgb& col, float k) {
        c.rounded_rect(x - s * 0.6f, y - s, x + s * 0.6f, y + s * 0.7f, s * 0.4f, col, 0.95f * k);
        c.rect(x - s * 0.35f, y - s * 1.1f, x + s * 0.35f, y - s * 0.95f, a.mid, 0.9f * k);
        g.glow(x, y, s * 2.6f, col, 0.5f * k);
    };
    for (int w = 0; w < 2; ++w) {  // strings across the river
        const float y0 = H * (0.08f + 0.16f * w);
        // The string sags as half a sine, level with y0 at both edges and 60 pixels lower in the
        // middle.
        for (int x = 0; x < W; x += 3) c.disc(x, y0 + 60 * std::sin(kPi * x / W), 1.1f, roof, 1.f);
        for (int l = 1; l < 12; ++l) {
            // The same curve as the string plus 22. For s = 14 the cap starts 15.4 above the
            // lantern's centre, which leaves it hanging 6.6 below the string. A change to the sag
            // has to be made in both places.
            const float x = l * W / 12.f, y = y0 + 60 * std::sin(kPi * x / W) + 22;
            lantern(x, y, 14 - w * 3, l % 3 ? a.main : a.accent, 1.f);
        }
    }
    for (int i = 0; i < 16; ++i) {  // afloat, with their light on the water
        const float t = a.rng->unit();
        // One random t sets depth and size together. Squaring it gathers the lanterns near the far
        // bank: t = 0.5 lies only 82 pixels below the horizon with size 11, t = 1 would lie 268
        // below with size 17.
        const float y = horizon + 20 + t * t * (H - horizon - 40), x = a.rng->range(40, W - 40);
        const float s = 5 + 12 * t;
        lantern(x, y, s, a.accent, 0.9f);
        for (int r = 1; r < 6; ++r)
            c.line(x - s, y + s + r * 5, x + s, y + s + r * 5, 2, a.accent, 0.3f * (1 - r / 6.f),
                   true);
    }
    for (int i = 0; i < 7; ++i)  // rising, small and far
        lantern(a.rng->range(W * 0.2f, W * 0.8f), a.rng->range(H * 0.3f, H * 0.45f),
                a.rng->range(4, 7), a.main, 0.8f);
}

// Fourteen groups of five ripples seen at a slant, each plotted degree by degree as an ellipse
// 0.32 as high as it is wide. Inner ripples are the strongest, as the strength is divided by k.
void ripples(Canvas& c, Canvas& g, const Art& a) {
    for (int i = 0; i < 14; ++i) {
        float cx = a.rng->range(0, W), cy = a.rng->range(H * 0.2f, H), s = a.rng->range(0.6f, 1.4f);
        for (int k = 1; k < 6; ++k) {
            float rx = k * 34 * s, ry = rx * 0.32f;
            Rgb col = k % 2 ? a.main : a.accent;
            for (int t = 0; t < 360; ++t) {
                float th = t * kPi / 180;
                // Centres may lie on the edge of the picture while a ripple reaches up to 238
                // pixels out, so this relies on add coping with coordinates outside the canvas.
                c.add(static_cast<int>(cx + rx * std::cos(th)),
                      static_cast<int>(cy + ry * std::sin(th)), col, 0.9f / k);
            }
            g.ring(cx, cy, rx * 0.5f, 2, col, 0.04f, true);
        }
    }
}

void sunset_sea(Canvas& c, Canvas& g, const Art& a) {
    const float hy = H * 0.58f;
    // A whole disc centred on the horizon; the sea painted next covers its lower half and leaves a
    // setting sun.
    c.disc(W * 0.5f, hy, 150, mix(a.accent, a.main, 0.3f), 1.f, 2);
    g.glow(W * 0.5f, hy, 300, a.accent, 0.5f);
    c.rect(0, hy, W, H, a.bg, 1.f);
    for (int i = 0; i < 60; ++i) {
        // The power packs the streaks near the horizon and spreads them towards the viewer. Their
        // half width falls from 150 to about 61, and with the random part of 30 it stays above 31,
        // so the ends never swap.
        float y = hy + std::pow(i / 60.f, 1.6f) * (H - hy),
              half = 150 - i * 1.5f + a.rng->range(-30, 30);
        c.line(W * 0.5f - half, y, W * 0.5f + half, y, 2 + i * 0.05f,
               mix(a.accent, a.main, i / 60.f), 0.6f, true);
    }
}

// A mosaic of 32 pixel tiles coloured by height steps in a smooth field. pixel_heart also uses it
// as its backdrop, so a change here shows in both motifs.
void pixels(Canvas& c, Canvas& g, const Art& a) {
    const int S = 32;
    // The extra row is needed because 720 / 32 leaves a remainder: the 23rd row starts at 704 and
    // is cut by the bottom edge.
    for (int y = 0; y < H / S + 1; ++y)
        for (int x = 0; x < W / S + 1; ++x) {
            float cxn = (x * S - W * 0.5f) / W, cyn = (y * S - H * 0.5f) / H;
            float v =
                std::sin(cxn * 9 + 1.3f) * std::cos(cyn * 7) + 0.6f * std::sin((cxn + cyn) * 13);
            // The noise roughens the borders between the colour steps. It takes one value per tile
            // whatever its colour, so the number of draws stays fixed for a given picture size.
            v += a.rng->range(-0.3f, 0.3f);
            Rgb col = v > 0.9f ? a.accent : v > 0.3f ? a.main : v > -0.3f ? a.mid : a.bg;
            c.rect(x * S + 2, y * S + 2, x * S + S - 2, y * S + S - 2, col, 0.95f);
            // Only tiles in the main or accent colour give light, because both need v above 0.3.
            // The light fills the whole tile, while the paint leaves a 2 pixel joint around it.
            if (v > 0.3f) g.rect(x * S, y * S, x * S + S, y * S + S, col, 0.35f);
        }
}

void equalizer(Canvas& c, Canvas& g, const Art& a) {
    const int n = 48;
    for (int i = 0; i < n; ++i) {
        // Bars are about 24 pixels apart and 60 to 440 high. Their heights come from a product of
        // two waves and not from the generator, so the seed does not change them.
        float x = 60 + i * (W - 120) / float(n),
              h = 60 +
                  380 * std::pow(std::fabs(std::sin(i * 0.37f) * std::cos(i * 0.11f + 1)), 0.8f);
        for (float y = H * 0.8f; y > H * 0.8f - h; y -= 14) {
            // The divisor is the greatest bar height, 60 + 380, which keeps t between 0 and 1.
            // Colour depends on the height above the base and not on the bar, so equal levels
            // match across the row.
            float t = (H * 0.8f - y) / 440.f;
            Rgb col = mix(a.main, a.accent, t);
            c.rect(x, y - 10, x + (W - 120) / float(n) - 6, y, col, 0.9f);
            g.rect(x, y - 10, x + (W - 120) / float(n) - 6, y, col, 0.4f);
        }
    }
    c.rect(0, H * 0.8f + 4, W, H, a.bg, 0.7f);
}

void bamboo(Canvas& c, Canvas& g, const Art& a) {
    for (int i = 0; i < 14; ++i) {
        float x = a.rng->range(0, W), wdt = a.rng->range(10, 26), lean = a.rng->range(-60, 60);
        Rgb col = mix(a.mid, a.main, a.rng->unit() * 0.6f);
        c.line(x, H + 10, x + lean, -10, wdt, col, 0.85f);
        for (float y = H; y > 0; y -= a.rng->range(70, 120)) {
            // Follows the lean of the stalk, so joints sit on it: none of the lean at the bottom
            // edge and all of it at the top. With a lean of 60, a joint at y 360 moves by 30. The
            // leaves below use the same formula.
            float xx = x + lean * (1 - y / H);
            // Joints are cut in the background colour and reach slightly past the stalk on both
            // sides, which splits it into segments.
            c.line(xx - wdt * 0.6f, y, xx + wdt * 0.6f, y, 3, a.bg, 0.8f);
        }
        for (int l = 0; l < 6; ++l) {
            float y = a.rng->range(0, H), xx = x + lean * (1 - y / H),
                  dir = a.rng->unit() < 0.5f ? -1.f : 1.f;
            c.line(xx, y, xx + dir * a.rng->range(60, 120), y + a.rng->range(-20, 40), 7, a.accent,
                   0.6f);
        }
    }
    g.glow(W * 0.3f, H * 0.2f, 300, a.accent, 0.3f);
}

void orbits(Canvas& c, Canvas& g, const Art& a) {
    const float cx = W * 0.5f, cy = H * 0.5f;
    c.disc(cx, cy, 50, a.accent, 1.f, 2);
    g.glow(cx, cy, 120, a.accent, 0.7f);
    for (int k = 0; k < 7; ++k) {
        // Orbits are ellipses with half widths from 110 to 560, all flattened by 0.38 and turned
        // by the same quarter radian, so they read as circles in one tilted plane.
        float rx = 110 + k * 75, ry = rx * 0.38f, tilt = -0.25f;
        for (int t = 0; t < 720; ++t) {
            float th = t * kPi / 360;
            float x = rx * std::cos(th), y = ry * std::sin(th);
            // Rotates the point about the centre. For k = 0 and th = 0 the point (110, 0) lands
            // about 107 to the right and 27 above the centre.
            c.add(static_cast<int>(cx + x * std::cos(tilt) - y * std::sin(tilt)),
                  static_cast<int>(cy + x * std::sin(tilt) + y * std::cos(tilt)), a.main, 0.45f);
        }
        float th = a.rng->range(0, 6.28f);
        float x = rx * std::cos(th), y = ry * std::sin(th);
        // The same rotation as for the track, so the planet sits exactly on its orbit; the two
        // must be changed together.
        float px = cx + x * std::cos(tilt) - y * std::sin(tilt),
              py = cy + x * std::sin(tilt) + y * std::cos(tilt);
        Rgb col = k % 2 ? a.main : a.accent;
        c.disc(px, py, 6 + k * 1.5f, col, 1.f, 1.5f);
        g.glow(px, py, 25, col, 0.6f);
    }
}

void fireworks(Canvas& c, Canvas& g, const Art& a) {
    for (int i = 0; i < 7; ++i) {
        float cx = a.rng->range(150, W - 150), cy = a.rng->range(100, H * 0.6f),
              R = a.rng->range(80, 200);
        Rgb col = i % 2 ? a.main : a.accent;
        for (int k = 0; k < 48; ++k) {
            // Sparks are 7.5 degrees apart, with a jitter of up to about 1.7 degrees, which is too
            // little for neighbours to change places.
            float th = k * 2 * kPi / 48 + a.rng->range(-0.03f, 0.03f),
                  r = R * a.rng->range(0.7f, 1.f);
            // A spark starts at a quarter of its radius, leaving the middle of the burst open. The
            // end hangs lower by 0.08 r, so longer sparks droop more, as if falling. The dot after
            // it repeats this end point.
            c.line(cx + r * 0.25f * std::cos(th), cy + r * 0.25f * std::sin(th),
                   cx + r * std::cos(th), cy + r * std::sin(th) + r * 0.08f, 1.5f, col, 0.7f, true);
            c.disc(cx + r * std::cos(th), cy + r * std::sin(th) + r * 0.08f, 2.2f, hex("#F2F4FF"),
                   0.8f);
        }
        g.glow(cx, cy, R * 0.6f, col, 0.4f);
    }
}

void rain_glass(Canvas& c, Canvas& g, const Art& a) {
    // City lights out of focus: they go only onto the light canvas, so no hard outline of them
    // appears among the shapes.
    for (int i = 0; i < 40; ++i)
        g.disc(a.rng->range(0, W), a.rng->range(0, H), a.rng->range(15, 60),
               i % 3 ? a.main : a.accent, 0.08f, 20);
    for (int i = 0; i < 500; ++i) {
        float x = a.rng->range(0, W), y = a.rng->range(0, H), r = a.rng->range(2, 9);
        // A drop is a darker disc with a small highlight shifted up and to the left by 0.3 of its
        // radius, both in proportion to r, so large and small drops seem lit from the same side.
        c.disc(x, y, r, a.bg, 0.4f, 1.5f);
        c.disc(x - r * 0.3f, y - r * 0.3f, r * 0.3f, hex("#F2F4FF"), 0.55f);
    }
    for (int i = 0; i < 25; ++i) {
        float x = a.rng->range(0, W), y = a.rng->range(0, H * 0.5f), l = a.rng->range(60, 250);
        c.line(x, y, x + a.rng->range(-8, 8), y + l, 3, hex("#DDE8FF"), 0.3f, true);
    }
}

// A heart built of pixels that beats in its own light, with a pulse line running through.
void pixel_heart(Canvas& c, Canvas& g, const Art& a) {
    pixels(c, g, a);
    // A veil over the mosaic. It is needed on both canvases: with only the shapes dimmed, the
    // backdrop's bloom would still be added over the heart at full strength.
    c.rect(0, 0, W, H, a.bg, 0.72f);
    g.rect(0, 0, W, H, hex("#000000"), 0.7f);  // the backdrop's light steps back for the heart
    static const char* heart[] = {"..XXX...XXX..", ".XXXXX.XXXXX.", "XXXXXXXXXXXXX",
                                  "XXXXXXXXXXXXX", "XXXXXXXXXXXXX", ".XXXXXXXXXXX.",
                                  "..XXXXXXXXX..", "...XXXXXXX...", "....XXXXX....",
                                  ".....XXX.....", "......X......"};
    // cols and rows must agree with the mask above, since its strings are indexed by them without
    // another check.
    const int S = 32, cols = 13, rows = 11;
    const float x0 = W * 0.5f - cols * S * 0.5f, y0 = H * 0.47f - rows * S * 0.5f;
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < cols; ++k) {
            if (heart[r][k] != 'X') continue;
            const float x = x0 + k * S, y = y0 + r * S;
            // The first tests guard the reads of neighbours, which would leave the mask at its top
            // and sides. The cell below is not looked at: the mask loses one cell on each side per
            // row, so a cell with nothing beneath it also has an empty side and is found that way.
            const bool rim = r == 0 || k == 0 || k == cols - 1 || heart[r - 1][k] != 'X' ||
                             heart[r][k - 1] != 'X' || heart[r][k + 1] != 'X';
            const Rgb col = rim ? hex("#FF7AC0") : hex("#E8307F");
            c.rect(x + 2, y + 2, x + S - 2, y + S - 2, col, 1.f);
            c.rect(x + 4, y + 4, x + 12, y + 8, hex("#FFFFFF"), 0.3f);
            g.rect(x, y, x + S, y + S, hex("#FF4FA8"), 0.12f);
        }
    // Pulse line: flat, a sharp beat through the heart, flat again.
    const float base = H * 0.82f;
    float px = 0, py = base;
    for (int x = 0; x <= W; x += 4) {
        // d counts distance from the centre in units of 40 pixels.
        float d = (x - W * 0.5f) / 40.f, y = base;
        // The peak is 120 pixels above the line at d = 0, and past d = 0.7 the cosine turns
        // negative and dips below it. At d = 3 the exponential is practically 0, so the beat joins
        // the flat line without a step.
        if (std::fabs(d) < 3) y = base - 120 * std::exp(-d * d * 2) * std::cos(d * 2.2f);
        c.line(px, py, x, y, 2.5f, a.main, 0.9f, true);
        g.line(px, py, x, y, 6, a.main, 0.3f, true);
        px = x;
        py = y;
    }
}

// Coffee and rain: a steaming cup on a sill, warm lamp light behind rain on the glass.
void coffee_rain(Canvas& c, Canvas& g, const Art& a) {
    g.glow(W * 0.72f, H * 0.3f, 260, a.main, 0.9f);  // the lamp across the room
    g.glow(W * 0.2f, H * 0.25f, 160, a.accent, 0.35f);
    for (int i = 0; i < 30; ++i)
        g.disc(a.rng->range(0, W), a.rng->range(0, H * 0.6f), a.rng->range(12, 40),
               i % 3 ? a.main : a.accent, 0.12f, 14);
    // Rain running down the window.
    for (int i = 0; i < 60; ++i) {
        // Starts may lie above the picture so that some streaks enter from the top edge. Ones that
        // run past the sill are covered when it is painted.
        float x = a.rng->range(0, W), y = a.rng->range(-50, H * 0.6f), l = a.rng->range(40, 200);
        c.line(x, y, x + a.rng->range(-6, 6), y + l, 2, hex("#DDE8FF"), 0.22f, true);
        c.disc(x, y + l, 3.5f, hex("#F2F4FF"), 0.5f);
    }
    // Sill and cup.
    const float sill = H * 0.74f;
    c.rect(0, sill, W, H, mix(a.bg, a.mid, 0.6f), 1.f);
    c.rect(0, sill, W, sill + 4, a.main, 0.5f);
    const float cx = W * 0.5f, top = sill - 150, cw = 170;
    c.rounded_rect(cx - cw / 2, top, cx + cw / 2, sill - 6, 40, hex("#C9B4A4"), 1.f);
    c.rect(cx - cw / 2 + 6, top, cx + cw / 2 - 6, top + 22, hex("#5A3420"), 1.f);  // the coffee
    // The ring's centre lies 8 pixels outside the cup's wall, so its inner part overlaps the cup
    // and the handle looks attached.
    c.ring(cx + cw / 2 + 8, top + 62, 34, 12, hex("#C9B4A4"), 1.f);                // handle
    c.rect(cx - cw / 2, top + 40, cx - cw / 2 + 16, sill - 30, hex("#FFFFFF"), 0.25f);
    c.rounded_rect(cx - cw * 0.8f, sill - 14, cx + cw * 0.8f, sill, 7, hex("#B8A393"), 1.f);
    g.glow(cx, top + 40, 140, a.accent, 0.15f);
    // Steam: three soft rising curls.
    for (int k = -1; k <= 1; ++k)
        for (int i = 0; i < 80; ++i) {
            // Each curl sways more as it rises, from about 9 pixels either way at the cup to 31 at
            // the top, and k shifts its phase so the three do not move together. The discs grow
            // and fade on the way up.
            const float t = i / 80.f, y = top - 10 - t * 230,
                        x = cx + k * 40 + 22 * std::sin(t * 9 + k * 1.7f) * (0.4f + t);
            c.disc(x, y, 4 + 6 * t, hex("#F2F4FF"), 0.1f * (1 - t), 6);
        }
}

// The last train: a lit carriage chain on a viaduct over the dark city, its windows mirrored in
// the river below.
void night_train(Canvas& c, Canvas& g, const Art& a) {
    g.glow(W * 0.3f, H * 0.25f, 300, a.mid, 0.8f);
    g.glow(W * 0.85f, H * 0.2f, 90, hex("#E8ECFF"), 0.6f);
    c.disc(W * 0.85f, H * 0.2f, 32, hex("#E8ECFF"), 0.95f, 2);  // the moon
    for (int i = 0; i < 200; ++i)
        c.disc(a.rng->range(0, W), a.rng->range(0, H * 0.5f), a.rng->range(0.5f, 1.3f),
               hex("#F2F4FF"), a.rng->range(0.2f, 0.7f));
    // Far city.
    for (float x = 0; x < W;) {
        const float bw = a.rng->range(30, 90), bh = a.rng->range(30, 140);
        c.rect(x, H * 0.58f - bh, x + bw, H * 0.58f, mix(a.bg, a.mid, 0.35f), 1.f);
        for (int k = 0; k < 5; ++k) {
            // The smallest house is 30 by 30, which leaves the ranges 4 to 22 and 8 to 24. A lower
            // minimum size would turn these ranges round.
            const float wx = x + a.rng->range(4, bw - 8), wy = H * 0.58f - a.rng->range(8, bh - 6);
            c.rect(wx, wy, wx + 3, wy + 4, a.accent, 0.55f);
        }
        x += bw + a.rng->range(0, 12);
    }
    // Viaduct with arches.
    const float deck = H * 0.58f;
    c.rect(0, deck, W, deck + 16, hex("#0A0814"), 1.f);
    for (float x = -40; x < W + 80; x += 120) {
        c.rect(x, deck + 16, x + 26, H * 0.72f, hex("#0A0814"), 1.f);
        for (int k = 0; k < 40; ++k) {
            // Pillars are 26 wide and 120 apart, so an arch spans the remaining 94. The masonry
            // hangs 36 pixels down beside the pillars and nothing in the middle, where the sine is
            // 1.
            const float t = k / 39.f, ax = x + 26 + t * 94,
                        ay = deck + 16 + 36 * (1 - std::sin(t * kPi));
            c.rect(ax, deck + 16, ax + 3, ay, hex("#0A0814"), 1.f);
        }
    }
    // The train: five carriages of warm windows, a headlight beam ahead.
    const float ty = deck - 46, x0 = W * 0.08f;
    for (int car = 0; car < 5; ++car) {
        // Carriages are 178 long at a spacing of 186, so a gap of 8 shows between them.
        const float cx0 = x0 + car * 186, cx1 = cx0 + 178;
        c.rounded_rect(cx0, ty, cx1, deck - 2, 10, hex("#1C1830"), 1.f);
        for (int w = 0; w < 6; ++w) {
            // The last window starts at 12 + 5 * 27 = 147 and ends at 165, inside the carriage's
            // 178.
            const float wx = cx0 + 12 + w * 27;
            const Rgb col = (car + w) % 5 == 0 ? a.main : a.accent;
            c.rect(wx, ty + 10, wx + 18, ty + 28, col, 0.95f);
            g.rect(wx - 2, ty + 8, wx + 20, ty + 30, col, 0.7f);
        }
        c.rect(cx0, deck - 10, cx1, deck - 7, a.main, 0.8f);
        g.rect(cx0, deck - 10, cx1, deck - 7, a.main, 0.5f);
    }
    // The front end of the fifth carriage: 5 * 186 minus the gap of 8 equals 4 * 186 + 178. The 5
    // must follow the number of carriages in the loops.
    const float hx = x0 + 5 * 186 - 8;
    c.disc(hx, ty + 26, 6, hex("#FFF8E8"), 1.f);
    g.glow(hx, ty + 26, 36, hex("#FFF2D0"), 0.6f);
    // The beam is a fan of thirty very faint lines that overlap near the lamp and spread to about
    // 64 pixels after 420, so it weakens with distance by itself.
    for (int k = 0; k < 30; ++k)
        g.line(hx, ty + 26, hx + 420, ty + 26 + (k - 15) * 2.2f, 2, hex("#FFF2D0"), 0.03f, true);
    // River: the lit windows mirrored in broken streaks.
    const float river = H * 0.74f;
    c.rect(0, river, W, H, mix(a.bg, hex("#000000"), 0.3f), 1.f);
    for (int car = 0; car < 5; ++car)
        for (int w = 0; w < 6; ++w) {
            // Repeats the window position used for the train, and the colour test below is the
            // same with its branches swapped, so each reflection has the place and colour of its
            // window.
            const float wx = x0 + car * 186 + 12 + w * 27;
            for (int r = 0; r < 9; ++r) {
                const float y = river + 10 + r * 16 + a.rng->range(-3, 3), j = a.rng->range(-6, 6);
                c.line(wx + j, y, wx + j + 18, y, 3, (car + w) % 5 ? a.accent : a.main,
                       0.5f * (1 - r / 9.f), true);
            }
        }
}

// A summer bus on a coast road: the sun, the sea, a bright bus with its windows full of sky.
void summer_bus(Canvas& c, Canvas& g, const Art& a) {
    const float horizon = H * 0.55f;
    c.vertical_gradient({mix(a.mid, a.main, 0.25f), mix(a.main, a.accent, 0.35f), a.main});
    c.disc(W * 0.78f, H * 0.28f, 70, hex("#FFF2D0"), 1.f, 2);
    g.glow(W * 0.78f, H * 0.28f, 220, a.main, 0.9f);
    for (int i = 0; i < 5; ++i) {  // soft clouds
        const float x = a.rng->range(80, W * 0.6f), y = a.rng->range(60, H * 0.3f);
        for (int k = 0; k < 5; ++k)
            c.disc(x + k * 34, y + (k % 2) * 10, 30 + (k % 3) * 8, hex("#FFF4E8"), 0.35f, 10);
    }
    c.rect(0, horizon, W, H, mix(hex("#2A6AA8"), a.mid, 0.3f), 1.f);  // the sea
    for (int i = 0; i < 70; ++i) {
        // The glints end at most 0.18 H + 6 below the horizon, about 15 pixels short of the road.
        const float y = horizon + 6 + a.rng->range(0, H * 0.18f), x = a.rng->range(0, W);
        c.line(x, y, x + a.rng->range(20, 90), y, 2, hex("#FFF2D0"), 0.35f, true);
    }
    const float road = H * 0.76f;
    c.rect(0, road, W, H, hex("#2A2230"), 1.f);
    for (float x = 0; x < W; x += 110)
        c.rect(x, road + 60, x + 60, road + 66, hex("#FFE2A8"), 0.8f);
    // The bus.
    const float bx = W * 0.2f, bw = 640, bt = road - 210, bb = road + 20;
    c.rounded_rect(bx, bt, bx + bw, bb, 34, a.accent, 1.f);
    c.rect(bx, bb - 70, bx + bw, bb - 56, hex("#FFFFFF"), 0.85f);
    for (int w = 0; w < 6; ++w) {
        // Six windows of 80 at a spacing of 96 end 590 from the rear, 20 before the windscreen
        // starts at bw - 30. A wider window or another one would run into it.
        const float wx = bx + 30 + w * 96;
        c.rounded_rect(wx, bt + 28, wx + 80, bt + 110, 10, mix(hex("#9FE8FF"), a.main, 0.25f), 1.f);
        c.line(wx + 12, bt + 100, wx + 50, bt + 36, 6, hex("#FFFFFF"), 0.35f);
    }
    c.rounded_rect(bx + bw - 30, bt + 28, bx + bw - 6, bt + 110, 8, hex("#9FE8FF"), 1.f);
    for (float wx : {bx + 130, bx + bw - 140}) {
        c.disc(wx, bb, 44, hex("#141018"), 1.f, 1.5f);
        c.disc(wx, bb, 18, hex("#B8B0C0"), 1.f, 1.5f);
    }
    g.glow(bx + bw - 4, bb - 40, 36, hex("#FFF2D0"), 0.9f);
}

// Golden hour: a low sun over layered hills, long rays, birds heading home.
void golden_hour(Canvas& c, Canvas& g, const Art& a) {
    c.vertical_gradient({mix(a.bg, a.mid, 0.6f), mix(a.main, a.accent, 0.5f), a.main});
    const float sx = W * 0.42f, sy = H * 0.58f;
    for (int k = 0; k < 18; ++k) {
        // Angles run from -pi to 0, which is the upper half circle because y grows downwards. The
        // rays are 1400 long, more than the distance to the farthest corner, so their ends do not
        // show.
        const float th = -kPi + k * kPi / 17;
        g.line(sx, sy, sx + 1400 * std::cos(th), sy + 1400 * std::sin(th), 18, a.main, 0.045f,
               true);
    }
    c.disc(sx, sy, 100, hex("#FFF4D6"), 1.f, 3);
    g.glow(sx, sy, 220, a.main, 0.55f);
    for (int layer = 0; layer < 4; ++layer) {
        const float base = H * (0.62f + layer * 0.09f), amp = 30 + layer * 12,
                    ph = a.rng->range(0, 6);
        // The second factor grows from 0.25 to 1 in steps of 0.25, taking the hills from a hazy
        // accent at the back to the plain background colour in front, which sets them against the
        // bright sky.
        const Rgb col = mix(mix(a.accent, a.bg, 0.3f), a.bg, 0.25f + layer * 0.25f);
        for (int x = 0; x < W; x += 2) {
            const float y =
                base - amp * std::sin(x * 0.004f + ph) - amp * 0.4f * std::sin(x * 0.011f + ph);
            c.rect(x, y, x + 2, H, col, 1.f);
        }
    }
    for (int i = 0; i < 9; ++i) {  // birds: two strokes each
        const float x = a.rng->range(W * 0.5f, W * 0.9f), y = a.rng->range(H * 0.15f, H * 0.4f),
                    s = a.rng->range(6, 14);
        c.line(x - s, y - s * 0.4f, x, y, 2, a.bg, 0.9f);
        c.line(x, y, x + s, y - s * 0.4f, 2, a.bg, 0.9f);
    }
}

// Hello world: the planet seen from orbit, its night side dotted with cities joined by arcs of
// light, the dawn line glowing along its rim.
void globe(Canvas& c, Canvas& g, const Art& a) {
    for (int i = 0; i < 300; ++i)
        c.disc(a.rng->range(0, W), a.rng->range(0, H), a.rng->range(0.5f, 1.3f), hex("#F2F4FF"),
               a.rng->range(0.2f, 0.7f));
    const float cx = W * 0.5f, cy = H * 0.56f, R = 250;
    c.disc(cx, cy, R, mix(a.bg, a.mid, 0.5f), 1.f, 2);
    // Slightly larger than the planet and present only as light, so after the blur it becomes a
    // soft rim and not a drawn circle.
    g.ring(cx, cy, R + 4, 10, a.main, 0.6f, true);  // the atmosphere's rim
    // Latitude and longitude, foreshortened on the sphere.
    for (int k = -2; k <= 2; ++k) {
        // A circle of latitude shrinks with the cosine. For k = 2 it lies 210 pixels below the
        // centre and its half width is 135 instead of 250. The factor 0.18 opens it into a narrow
        // ellipse.
        const float lat = k * 0.5f, y = cy + R * std::sin(lat), rx = R * std::cos(lat);
        for (int t = 0; t < 360; t += 2) {
            const float th = t * kPi / 180;
            c.add(static_cast<int>(cx + rx * std::cos(th)),
                  static_cast<int>(y + rx * 0.18f * std::sin(th)), a.main, 0.25f);
        }
    }
    for (int k = 0; k < 6; ++k) {
        const float lon = k * kPi / 6 + 0.2f;
        for (int t = -90; t <= 90; ++t) {
            const float la = t * kPi / 180;
            c.add(static_cast<int>(cx + R * std::cos(la) * std::sin(lon)),
                  static_cast<int>(cy + R * std::sin(la)), a.main, 0.25f);
        }
    }
    // Cities and the arcs between them.
    std::vector<std::pair<float, float>> pts;
    for (int i = 0; i < 14; ++i) {
        // Both angles stay well below a quarter turn, which keeps the cities on the side facing
        // the viewer and away from the outline.
        const float la = a.rng->range(-1.1f, 1.1f), lo = a.rng->range(-1.3f, 1.3f);
        const float x = cx + R * std::cos(la) * std::sin(lo), y = cy + R * std::sin(la) * 0.95f;
        pts.push_back({x, y});
        c.disc(x, y, 3, a.accent, 1.f, 1.2f);
        g.glow(x, y, 14, a.accent, 0.8f);
    }
    for (size_t i = 0; i + 1 < pts.size(); i += 1) {
        const auto [x0, y0] = pts[i];
        // Picks a partner by arithmetic instead of chance: 0 goes to 3, 1 to 8, 2 to 13. With 14
        // cities a city never gets itself, because that would need 4i to leave the remainder 11,
        // and 4i is even. Check this again if the number changes.
        const auto [x1, y1] = pts[(i * 5 + 3) % pts.size()];
        // Longer links arch higher: cities 200 pixels apart get a lift of 90.
        const float lift = 40 + 0.25f * std::hypot(x1 - x0, y1 - y0);
        float px = x0, py = y0;
        for (int t = 1; t <= 30; ++t) {
            // The term 4 * u * (1 - u) is 0 at both cities and 1 half way, so the arc meets its
            // end points exactly and rises by the full lift in between.
            const float u = t / 30.f, x = x0 + (x1 - x0) * u,
                        y = y0 + (y1 - y0) * u - lift * 4 * u * (1 - u);
            c.line(px, py, x, y, 1.5f, a.main, 0.5f, true);
            px = x;
            py = y;
        }
    }
    g.glow(cx - R * 0.7f, cy - R * 0.7f, 160, a.accent, 0.5f);  // sunrise over the rim
}

// The moon ferry: a small lit boat crossing a still bay under a full moon, its wake and the
// moon's path broken on the water.
void moon_ferry(Canvas& c, Canvas& g, const Art& a) {
    for (int i = 0; i < 260; ++i)
        c.disc(a.rng->range(0, W), a.rng->range(0, H * 0.55f), a.rng->range(0.5f, 1.3f),
               hex("#F2F4FF"), a.rng->range(0.2f, 0.7f));
    const float mx = W * 0.66f, my = H * 0.26f, horizon = H * 0.6f;
    c.disc(mx, my, 70, mix(hex("#FFF6E6"), a.accent, 0.3f), 1.f, 2);
    g.glow(mx, my, 200, a.accent, 0.45f);
    // Far hills across the bay.
    for (int x = 0; x < W; x += 2) {
        const float y = horizon - 40 - 30 * std::sin(x * 0.006f) - 14 * std::sin(x * 0.017f + 1);
        c.rect(x, y, x + 2, horizon, mix(a.bg, a.mid, 0.4f), 1.f);
    }
    // The water is painted after the far hills and before the moon's path, the wake and the boat,
    // which all lie on it.
    c.rect(0, horizon, W, H, mix(a.bg, hex("#000000"), 0.2f), 1.f);
    // The moon's path on the water.
    for (int r = 0; r < 40; ++r) {
        // Forty streaks at 7 pixels reach 279 below the horizon, just inside the 288 of water. The
        // path widens towards the viewer and only its right side is broken at random.
        const float y = horizon + 6 + r * 7, half = 20 + r * 3 + a.rng->range(-10, 10);
        c.line(mx - half, y, mx + half * a.rng->range(0.3f, 1.f), y, 2, a.accent,
               0.5f * (1 - r / 40.f), true);
    }
    // The ferry: hull, cabin with warm windows, a mast light; its wake trails behind.
    const float fx = W * 0.3f, fy = horizon + 70;
    // The bow points right, so the wake starts at the hull's left end and its two sides part by
    // 1.6 pixels each per step. The last steps pass the left edge of the picture.
    for (int k = 0; k < 28; ++k)  // the wake opens behind the stern
        for (int side = -1; side <= 1; side += 2)
            c.line(fx - 150 - k * 14, fy + 4 + side * k * 1.6f, fx - 140 - k * 14,
                   fy + 4 + side * k * 1.6f, 2, hex("#F2F4FF"), 0.35f * (1 - k / 28.f), true);
    const Rgb hull = mix(a.mid, a.bg, 0.35f);
    c.rounded_rect(fx - 150, fy - 22, fx + 150, fy + 8, 12, hull, 1.f);
    c.line(fx - 146, fy - 21, fx + 146, fy - 21, 2, a.accent, 0.7f);  // moonlight on the rail
    c.rounded_rect(fx - 90, fy - 62, fx + 70, fy - 20, 8, mix(hull, a.mid, 0.5f), 1.f);
    for (int w = 0; w < 6; ++w) {
        const float wx = fx - 80 + w * 25;
        c.rect(wx, fy - 52, wx + 16, fy - 38, a.main, 0.95f);
        g.rect(wx, fy - 52, wx + 16, fy - 38, a.main, 0.6f);
        // Each window gets five fading streaks straight below it. They begin 16 below fy, clear of
        // the hull, which ends at 8.
        for (int r = 0; r < 5; ++r)
            c.line(wx, fy + 16 + r * 9, wx + 16, fy + 16 + r * 9, 2, a.main, 0.35f * (1 - r / 5.f),
                   true);
    }
    c.line(fx + 20, fy - 62, fx + 20, fy - 120, 3, hull, 1.f);
    c.disc(fx + 20, fy - 122, 4, a.accent, 1.f);
    g.glow(fx + 20, fy - 122, 26, a.accent, 0.8f);
}

// A crescent: the lit part of a disc that a second, offset disc leaves uncovered; the dark part is
// sky, never painted.
void crescent(Canvas& c, Canvas& g, float cx, float cy, float r, float dx, float dy,
              const Rgb& col) {
    // The box has a margin of 2 pixels so that the soft edge is not cut off.
    for (int y = static_cast<int>(cy - r - 2); y <= static_cast<int>(cy + r + 2); ++y)
        for (int x = static_cast<int>(cx - r - 2); x <= static_cast<int>(cx + r + 2); ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy),
                        d2 = std::hypot(x + 0.5f - cx - dx, y + 0.5f - cy - dy);
            // The product of two edges, each one pixel wide: inside the moon and outside the
            // covering disc of 0.95 r. With r 46 and offset (-18, -10), the centre is 20.6 from
            // the covering disc's centre, less than 43.7, and stays dark; a point 40 to the right
            // is 58.9 from it and is lit.
            const float lit =
                std::clamp(r - d + 0.5f, 0.f, 1.f) * std::clamp(d2 - r * 0.95f + 0.5f, 0.f, 1.f);
            if (lit > 0) {
                c.blend(x, y, col, lit);
                g.blend(x, y, col, 0.5f * lit);
            }
        }
}

// Blue hour: the sky deepening from a pale band on the horizon to indigo, a thin crescent, a low
// quiet skyline with its first lights, and their reflection in still water.
void blue_hour(Canvas& c, Canvas& g, const Art& a) {
    const float horizon = H * 0.68f;
    for (int y = 0; y < horizon; ++y) {
        const float t = y / horizon;
        // The square keeps most of the sky in the background colour, and the sixth power holds the
        // pale band to the horizon: the factor for the main colour is below 0.01 half way down and
        // reaches 0.55 at the bottom.
        const Rgb sky = mix(mix(a.bg, a.mid, t * t), a.main, std::pow(t, 6.f) * 0.55f);
        for (int x = 0; x < W; ++x) c.blend(x, y, sky, 1.f);
    }
    for (int i = 0; i < 120; ++i)
        c.disc(a.rng->range(0, W), a.rng->range(0, H * 0.35f), a.rng->range(0.5f, 1.2f), a.accent,
               a.rng->range(0.15f, 0.5f));
    crescent(c, g, W * 0.7f, H * 0.22f, 46, -18, -10, mix(a.accent, hex("#FFFFFF"), 0.4f));
    g.glow(W * 0.7f + 14, H * 0.22f + 8, 70, a.main, 0.18f);
    // Long thin clouds lit from below.
    for (int i = 0; i < 6; ++i) {
        const float y = H * (0.38f + 0.045f * i), x = a.rng->range(-300, W * 0.6f),
                    len = a.rng->range(300, 700);
        c.line(x, y, x + len, y, a.rng->range(4, 9), mix(a.mid, a.main, 0.3f), 0.35f);
        c.line(x + 20, y + 3, x + len - 30, y + 3, 1.5f, a.main, 0.3f, true);
    }
    // The skyline, still dark, windows coming on one by one.
    std::vector<std::pair<float, float>> lights;
    for (float x = 0; x < W;) {
        const float bw = a.rng->range(40, 110), bh = a.rng->range(40, 200);
        c.rect(x, horizon - bh, x + bw, horizon, mix(a.bg, hex("#000000"), 0.3f), 1.f);
        for (int k = 0; k < 4; ++k)
            if (a.rng->unit() < 0.7f) {
                // The smallest house, 40 by 40, leaves the ranges 6 to 30 and 10 to 32 for its
                // windows, so the limits stay in order.
                const float wx = x + a.rng->range(6, bw - 10),
                            wy = horizon - a.rng->range(10, bh - 8);
                c.rect(wx, wy, wx + 4, wy + 6, hex("#FFD9A0"), 0.9f);
                g.rect(wx - 1, wy - 1, wx + 5, wy + 7, hex("#FFD9A0"), 0.5f);
                lights.push_back({wx, wy});
            }
        x += bw + a.rng->range(0, 10);
    }
    c.rect(0, horizon, W, H, mix(a.bg, hex("#000000"), 0.2f), 1.f);
    for (int y = static_cast<int>(horizon); y < H; ++y) {  // the sky again, darker, in the water
        const float t = (y - horizon) / (H - horizon);
        // A weak blend over the water, strongest at the shore and gone at the bottom edge, so the
        // water darkens towards the viewer.
        for (int x = 0; x < W; x += 1) c.blend(x, y, mix(a.mid, a.bg, t), 0.35f * (1 - t));
    }
    for (const auto& [wx, wy] : lights) {
        // Mirrors the height about the horizon: a window 50 above it appears 50 below. The test
        // matters only once houses get taller than the 230 pixels of water; at 200 every
        // reflection fits.
        const float my = 2 * horizon - wy;
        if (my < H) c.line(wx, my, wx + 4, my, 2, hex("#FFD9A0"), 0.35f, true);
    }
    c.line(W * 0.7f - 30, horizon + 40, W * 0.7f + 10, horizon + 40, 2, a.accent, 0.3f, true);
}

// City lights: a night city seen from above, streets of light running to the horizon, towers lit
// window by window, and a warm haze over it all.
void city_lights(Canvas& c, Canvas& g, const Art& a) {
    const float horizon = H * 0.42f;
    g.glow(W * 0.5f, horizon, 420, a.main, 0.35f);
    // Streets in perspective: rows of lights converging on a vanishing point.
    const float vx = W * 0.52f;
    for (int s = -9; s <= 9; ++s) {
        const float xb = vx + s * 260.f;
        for (int k = 0; k < 60; ++k) {
            // The power crowds the lights towards the vanishing point: k = 30 of 60 gives t of
            // about 0.31 and not 0.5. At t = 1 a street would be 60 pixels below the picture, so
            // it runs out through the bottom edge.
            const float t = std::pow(k / 60.f, 1.7f);
            const float x = vx + (xb - vx) * t, y = horizon + (H + 60 - horizon) * t;
            // Counting s and k together shifts the pattern by one light from street to street, so
            // the main colour forms slanting lines and not rows. Negative s works too, as only a
            // remainder of 0 is tested.
            const Rgb col = (s + k) % 3 == 0 ? a.main : a.accent;
            const float r = 0.8f + 2.6f * t;
            c.disc(x + a.rng->range(-2, 2), y, r, col, 0.85f);
            g.disc(x, y, r * 2, col, 0.5f);
        }
    }
    // Cross streets.
    for (int k = 3; k < 16; ++k) {
        const float t = std::pow(k / 16.f, 1.7f), y = horizon + (H + 60 - horizon) * t;
        for (float x = 0; x < W; x += 6 + 20 * (1 - t))
            if (a.rng->unit() < 0.6f) c.disc(x, y, 0.6f + 1.5f * t, a.accent, 0.6f);
    }
    // Towers on the horizon, far and near.
    for (int layer = 0; layer < 2; ++layer) {
        for (float x = 0; x < W;) {
            // The near layer has towers twice as wide and 1.6 times as high, standing 30 pixels
            // lower. Both layers follow the streets and so hide their crowded far ends.
            const float bw = a.rng->range(26, 70) * (1 + layer),
                        bh = a.rng->range(40, 180) * (1 + 0.6f * layer);
            const float base = horizon + layer * 30;
            const Rgb body = mix(a.bg, a.mid, 0.35f - 0.15f * layer);
            c.rect(x, base - bh, x + bw, base, body, 1.f);
            for (float wy = base - bh + 6; wy < base - 4; wy += 9)
                for (float wx = x + 4; wx < x + bw - 4; wx += 7)
                    if (a.rng->unit() < 0.35f) {
                        const Rgb col = a.rng->unit() < 0.7f ? a.accent : a.main;
                        c.rect(wx, wy, wx + 3, wy + 4, col, 0.9f);
                        g.rect(wx, wy, wx + 3, wy + 4, col, 0.4f);
                    }
            x += bw + a.rng->range(6, 40);
        }
    }
    // A few antenna lights blinking red above it all.
    for (int i = 0; i < 6; ++i) {
        const float x = a.rng->range(40, W - 40), y = horizon - a.rng->range(150, 260);
        c.disc(x, y, 2.5f, hex("#FF5A5A"), 1.f);
        g.glow(x, y, 10, hex("#FF5A5A"), 0.5f);
    }
}

// Glass city: tall towers of glass, each facade a gradient of the sky with a bright edge, their
// mullions a fine grid, mirrored in the wet street below.
void glass_city(Canvas& c, Canvas& g, const Art& a) {
    const float ground = H * 0.8f;
    g.glow(W * 0.5f, H * 0.15f, 360, a.main, 0.3f);
    // A facade is planned first and painted later, since the painting order depends on the heights
    // of all towers. lit_left says which half faces the light.
    struct Tower {
        float x0, x1, top;
        bool lit_left;
    };
    std::vector<Tower> towers;
    for (float x = -20; x < W;) {
        const float bw = a.rng->range(90, 180), top = a.rng->range(H * 0.08f, H * 0.45f);
        towers.push_back({x, x + bw, top, a.rng->unit() < 0.5f});
        // Towers may overlap by up to 30 pixels, but with a width of at least 90 the position
        // moves on by at least 60, so the loop ends.
        x += bw + a.rng->range(-30, 20);
    }
    // The smallest top is the tallest tower, so tall ones are painted first and lower ones stand
    // in front. The stable sort keeps towers of equal height in their order from left to right.
    std::stable_sort(towers.begin(), towers.end(),
                     [](const Tower& p, const Tower& q) { return p.top < q.top; });
    for (const Tower& t : towers) {
        const float mid = (t.x0 + t.x1) / 2;
        for (int y = static_cast<int>(t.top); y < ground; ++y) {
            const float v = (y - t.top) / (ground - t.top);
            for (int x = static_cast<int>(t.x0); x < t.x1; ++x) {
                const bool left = x < mid;
                // Two faces: one catching the sky, one in shade; a sheen sliding down the glass.
                const float sheen =
                    std::exp(-std::pow((x - t.x0) / (t.x1 - t.x0) * 3 - v * 2 - 0.3f, 2.f) * 4);
                // Comparing the two flags picks the lit half on either side without a second
                // branch. The lit face loses its sky colour towards the ground, the shaded one is
                // even.
                Rgb col = left == t.lit_left ? mix(a.mid, a.main, 0.35f * (1 - v))
                                             : mix(a.bg, a.mid, 0.5f);
                col = mix(col, a.accent, 0.35f * sheen);
                c.blend(x, y, col, 1.f);
            }
        }
        for (float y = t.top + 10; y < ground; y += 14) c.line(t.x0, y, t.x1, y, 1, a.bg, 0.35f);
        for (float x = t.x0 + 10; x < t.x1; x += 16) c.line(x, t.top, x, ground, 1, a.bg, 0.3f);
        c.line(mid, t.top, mid, ground, 2, a.accent, 0.6f, true);  // the bright edge between faces
        g.line(mid, t.top, mid, ground, 3, a.main, 0.25f, true);
        c.line(t.x0, t.top, t.x1, t.top, 2, a.accent, 0.5f, true);
        for (int k = 0; k < 10; ++k) {  // a few rooms still lit
            const float wx = a.rng->range(t.x0 + 4, t.x1 - 14),
                        wy = a.rng->range(t.top + 20, ground - 20);
            c.rect(wx, wy, wx + 10, wy + 8, hex("#FFF1D0"), 0.8f);
            g.rect(wx, wy, wx + 10, wy + 8, hex("#FFF1D0"), 0.4f);
        }
    }
    // The wet street: the towers again, upside down, broken by ripples.
    c.rect(0, ground, W, H, mix(a.bg, hex("#000000"), 0.3f), 1.f);
    for (int y = static_cast<int>(ground); y < H; ++y) {
        // The row as far above the ground line as y is below it: with the line at 576, row 600
        // copies row 552. The towers must be finished before this loop, because it reads them back
        // from the canvas.
        const int src = static_cast<int>(2 * ground - y);
        const float fade = 0.45f * (1 - (y - ground) / (H - ground));
        // Moves a whole row by up to 6 pixels to either side, which breaks straight edges into
        // ripples. The clamp below repeats the border pixel instead of reading from a neighbouring
        // row.
        const int shift = static_cast<int>(6 * std::sin(y * 0.35f));
        for (int x = 0; x < W; ++x) {
            const int sx = std::clamp(x + shift, 0, W - 1);
            // Pixels are four floats each, stored row by row; the fourth is not needed, since fade
            // sets the strength of the copy.
            const float* p = &c.rgba()[(static_cast<size_t>(src) * W + sx) * 4];
            c.blend(x, y, Rgb{p[0], p[1], p[2]}, fade);
        }
    }
}

// Rain codec: rain falling in long streaks, each drop a bright dash with a fading trail, some in
// the lanes' colours, breaking into rings on a dark pool.
void rain_codec(Canvas& c, Canvas& g, const Art& a) {
    const float pool = H * 0.78f;
    g.glow(W * 0.5f, pool, 500, a.mid, 0.4f);
    for (int i = 0; i < 420; ++i) {
        const float x = a.rng->range(0, W), y = a.rng->range(-40, pool), len = a.rng->range(20, 90);
        // In proportion to the length, so all streaks fall at the same angle. A streak of 50
        // drifts 6 to the left, and its last fifth is drawn again as the bright drop.
        const float slant = 0.12f * len;
        // The test for 7 comes first, so a multiple of both, such as 21, takes the accent.
        const Rgb col = i % 7 == 0   ? a.accent
                        : i % 3 == 0 ? a.main
                                     : mix(a.main, hex("#FFFFFF"), 0.5f);
        // One brightness per drop, shared by trail, head and light, so a faint drop is faint in
        // all its parts.
        const float k = a.rng->range(0.15f, 0.6f);
        c.line(x, y, x - slant, y + len, 1.2f, col, 0.3f * k, true);  // the trail
        c.line(x - 0.8f * slant, y + 0.8f * len, x - slant, y + len, 2.f, col, k,
               true);  // the drop
        if (i % 5 == 0) g.line(x, y, x - slant, y + len, 2, col, 0.2f * k, true);
    }
    // Falling columns of short dashes: the rain read as a stream of signal.
    for (int col = 0; col < 14; ++col) {
        const float x = a.rng->range(40, W - 40);
        const Rgb tint = col % 2 ? a.main : a.accent;
        // Start and spacing are random, so the columns do not line up, and the number of values
        // used depends on the spacing. Dashes grow stronger on the way down.
        for (float y = a.rng->range(-100, 100); y < pool - 10; y += a.rng->range(14, 30)) {
            const float t = y / pool;
            c.line(x, y, x, y + 8, 3, tint, 0.25f + 0.6f * t, true);
            g.line(x, y, x, y + 8, 4, tint, 0.2f * t, true);
        }
    }
    // Cuts off streaks that run past the surface; the rings must follow it to be seen.
    c.rect(0, pool, W, H, mix(a.bg, hex("#000000"), 0.35f), 1.f);
    for (int i = 0; i < 40; ++i) {  // rings where the drops land, flattened by perspective
        const float x = a.rng->range(0, W), y = a.rng->range(pool + 8, H - 10);
        // Rings lower in the picture are nearer and so larger: the factor is 0.5 at the far edge
        // of the pool and 1.5 at the bottom.
        const float r = a.rng->range(10, 46) * (0.5f + (y - pool) / (H - pool));
        const Rgb col = i % 4 ? a.main : a.accent;
        for (int k = 0; k < 48; ++k) {
            const float t0 = k * 2 * kPi / 48, t1 = (k + 1) * 2 * kPi / 48;
            c.line(x + r * std::cos(t0), y + 0.3f * r * std::sin(t0), x + r * std::cos(t1),
                   y + 0.3f * r * std::sin(t1), 1.5f, col, 0.35f, true);
        }
    }
    c.line(0, pool, W, pool, 2, a.main, 0.5f, true);
    g.line(0, pool, W, pool, 6, a.main, 0.3f, true);
}

// Midnight metro: an empty platform at night under the tunnel's arches, pillars and the platform's
// gold edge running to a train coming out of the dark, its windscreen and lamps lit.
void midnight_metro(Canvas& c, Canvas& g, const Art& a) {
    // The vanishing point. Platform edge, rails, sleepers, arches and pillars are all scaled
    // towards it, so moving it moves the whole perspective.
    const float vx = W * 0.46f, vy = H * 0.5f;
    // Goes from the vanishing point at t = 0 to the given end point at t = 1.
    auto along = [&](float x_end, float y_end, float t) {
        return std::pair<float, float>{vx + (x_end - vx) * t, vy + (y_end - vy) * t};
    };
    // The platform on the right, lighter than the track bed, with its gold edge.
    for (int y = static_cast<int>(vy); y < H; ++y) {
        const float t = (y - vy) / (H - vy);
        // The border moves in a straight line from the vanishing point to 0.62 W at the bottom,
        // the same line that the gold edge is drawn on afterwards.
        const float edge = vx + (W * 0.62f - vx) * t;
        for (int x = static_cast<int>(edge); x < W; ++x)
            c.blend(x, y, mix(a.bg, a.mid, 0.15f + 0.3f * t), 1.f);
    }
    c.line(vx, vy, W * 0.62f, H, 5, a.accent, 0.9f, true);
    g.line(vx, vy, W * 0.62f, H, 8, a.accent, 0.35f, true);
    c.line(vx + 4, vy, W * 0.68f, H, 4, mix(a.accent, a.bg, 0.5f), 0.6f);  // the tactile strip
    // The tunnel: arches standing on the floor, shrinking to the vanishing point, a lamp on each
    // crown.
    for (int k = 9; k >= 1; --k) {
        // The size of an arch falls from 1 at k = 9 to about 0.03 at k = 1, which takes the half
        // width from about 818 to 48. The constant 24 keeps the farthest arch wide enough to see.
        const float s = std::pow(k / 9.f, 1.6f);
        const float base = vy + (H - vy) * s, rx = W * 0.62f * s + 24, ry = rx * 0.9f;
        for (int j = 0; j < 96; ++j) {
            // From pi to two pi the sine is negative, which gives the upper half of the ellipse,
            // as y grows downwards.
            const float t0 = kPi + j * kPi / 96, t1 = kPi + (j + 1) * kPi / 96;
            const float x0 = vx + rx * std::cos(t0), y0 = base + ry * std::sin(t0),
                        x1 = vx + rx * std::cos(t1), y1 = base + ry * std::sin(t1);
            // A broad dark stroke for the vault with a thin bright one along its middle. Both
            // widths shrink with s, so far arches look finer.
            c.line(x0, y0, x1, y1, 2 + 10 * s, mix(a.bg, a.mid, 0.5f), 1.f);
            c.line(x0, y0, x1, y1, 1 + 1.5f * s, k % 3 ? a.main : a.accent, 0.5f, true);
        }
        c.disc(vx, base - ry + 10 * s, 2 + 5 * s, hex("#F2F4FF"), 0.9f);
        g.glow(vx, base - ry + 10 * s, 14 + 40 * s, hex("#DDE6FF"), 0.3f);
    }
    // Rails and sleepers on the left.
    for (float xe : {W * 0.05f, W * 0.42f})
        c.line(vx - 6, vy, xe, H, 3, mix(a.main, hex("#FFFFFF"), 0.4f), 0.7f, true);
    for (int k = 1; k < 16; ++k) {
        const float t = std::pow(k / 16.f, 1.5f);
        // Both ends use the same t and the same lower height, so a sleeper is level.
        const auto [x0, y0] = along(W * 0.0f, H, t);
        const auto [x1, y1] = along(W * 0.47f, H, t);
        c.line(x0, y0, x1, y1, 1 + 4 * t, mix(a.bg, a.mid, 0.5f), 0.9f);
    }
    // Pillars standing on the platform.
    for (int k = 1; k <= 5; ++k) {
        // Foot, height and width all follow t, so the tops line up towards the vanishing point as
        // well: the nearest pillar is 684 high and 50 wide.
        const float t = std::pow(k / 5.f, 1.6f);
        const float x = vx + (W * 0.82f - vx) * t, foot = vy + (H - vy) * t, hgt = (H * 0.95f) * t,
                    wdt = 4 + 46 * t;
        c.rect(x, foot - hgt, x + wdt, foot, mix(a.bg, a.mid, 0.45f), 1.f);
        c.rect(x, foot - hgt, x + 2 + 3 * t, foot, a.main, 0.35f);
    }
    // The train's front in the tunnel mouth.
    const float tw = 120, th = 96, tx = vx - tw * 0.62f, ty = vy - th * 0.85f;
    c.rounded_rect(tx, ty, tx + tw, ty + th, 14, hex("#141A30"), 1.f);
    c.rounded_rect(tx + 12, ty + 12, tx + tw - 12, ty + 46, 8, mix(a.main, a.bg, 0.35f), 0.95f);
    g.rect(tx + 12, ty + 12, tx + tw - 12, ty + 46, a.main, 0.2f);
    c.rect(tx + 22, ty + 4, tx + tw - 22, ty + 9, a.accent, 0.9f);  // the destination light
    g.rect(tx + 22, ty + 4, tx + tw - 22, ty + 9, a.accent, 0.6f);
    for (float lx : {tx + 20, tx + tw - 20}) {
        c.disc(lx, ty + th - 18, 7, hex("#FFF6E0"), 1.f);
        g.glow(lx, ty + th - 18, 28, hex("#FFF2D0"), 0.45f);
    }
    for (int k = 0; k < 30; ++k)  // the lamps' light on the rails
        g.line(tx + tw / 2, ty + th - 18, tx + tw / 2 + (k - 15) * 30, H, 2, hex("#FFF2D0"), 0.018f,
               true);
}

// Built on the first call and kept from then on. The keys are the names accepted in a
// composition's art, so renaming one breaks the files that use it, and a new motif can be chosen
// only once it is entered here.
const std::map<std::string, Motif>& motifs() {
    static const std::map<std::string, Motif> m = {
        {"waves", waves},
        {"grid", grid},
        {"rings", rings},
        {"petals", petals},
        {"skyline", skyline_motif},
        {"stars", stars},
        {"mountains", mountains},
        {"spiral", spiral},
        {"hexagons", hexagons},
        {"aurora", aurora},
        {"lanterns", lanterns},
        {"ripples", ripples},
        {"sunset_sea", sunset_sea},
        {"pixels", pixels},
        {"equalizer", equalizer},
        {"bamboo", bamboo},
        {"orbits", orbits},
        {"fireworks", fireworks},
        {"rain_glass", rain_glass},
        {"pixel_heart", pixel_heart},
        {"coffee_rain", coffee_rain},
        {"night_train", night_train},
        {"summer_bus", summer_bus},
        {"golden_hour", golden_hour},
        {"globe", globe},
        {"moon_ferry", moon_ferry},
        {"blue_hour", blue_hour},
        {"city_lights", city_lights},
        {"glass_city", glass_city},
        {"rain_codec", rain_codec},
        {"midnight_metro", midnight_metro},
    };
    return m;
}

}  // namespace

// Checks palette and motif before any painting, and reports a problem by throwing: at() for a
// missing key, the errors below for a wrong number of colours or an unknown name.
Canvas song_picture(const nlohmann::json& art) {
    const auto& pal = art.at("palette");
    if (pal.size() != 4)
        throw std::runtime_error(
            "a picture palette has four colours: background, middle, main, accent");
    // Without a seed the generator starts from 1, so such a picture still comes out the same each
    // time.
    Rng rng(art.value("seed", 1u));
    Art a{hex(pal[0]), hex(pal[1]), hex(pal[2]), hex(pal[3]), &rng};
    const std::string name = art.at("motif").get<std::string>();
    auto it = motifs().find(name);
    if (it == motifs().end()) throw std::runtime_error("unknown motif " + name);
    Canvas c(W, H), g(W, H);
    c.vertical_gradient({mix(a.bg, hex("#000000"), 0.4f), a.bg, mix(a.bg, a.mid, 0.5f)});
    // Takes two random values before the motif runs, so the motif does not see the first numbers
    // of the seed.
    g.glow(W * rng.range(0.3f, 0.7f), H * rng.range(0.3f, 0.7f), 420, a.mid, 0.35f);
    it->second(c, g, a);
    g.blur(5, 3);
    // Copied after the first blur and before the second, which gives two versions of the same
    // light: g as a tight halo round the shapes and big as a wide bloom. Both are added below.
    Canvas big = g;
    big.blur(24, 2);
    c.add_from(g, 0.9f);
    c.add_from(big, 0.8f);
    c.vignette(0.5f);
    // Grain comes last, so the vignette does not darken it. It continues with the generator as the
    // motif left it.
    c.grain(rng, 0.02f);
    return c;
}

}  // namespace lanefall::pictures
