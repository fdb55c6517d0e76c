/*
 * Paints a picture from a song's spectrum, tempo and a seed, with no other input, so the same
 * three values give the same picture. The two strongest bands pick the colours, the tempo sets how
 * many crests the waves have, and a small random generator places waves and rain. Each pixel is a
 * night gradient plus the light of every wave, darkened toward the edges; the rain is added
 * afterwards straight into the finished bytes.
 */
#include "game/library/song_picture.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lanefall {

namespace {

struct Rgb {
    double r, g, b;
};

// At t = 0 this is `a`, at t = 1 it is `b`; t is not clamped.
Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The game's colours between which a song's spectrum chooses: deep lows violet and magenta,
// middles gold, highs cyan.
constexpr Rgb kBandColour[kSpectrumBands] = {{0.42, 0.22, 0.95}, {1.0, 0.31, 0.66},
                                             {1.0, 0.55, 0.45},  {1.0, 0.78, 0.34},
                                             {0.45, 0.92, 0.85}, {0.21, 0.88, 1.0}};

// A xorshift step that changes the state in place. A state of zero would stay zero for good, so
// the state must start non-zero.
std::uint64_t next(std::uint64_t& s) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
}

// The shift leaves 53 bits, as many as a double holds exactly, and the divisor is 2^53, so the
// result is at least 0 and below 1.
double unit(std::uint64_t& s) {
    return static_cast<double>(next(s) >> 11) / 9007199254740992.0;
}

}  // namespace

lf::Image paint_song_picture(const std::array<float, kSpectrumBands>& spectrum, double bpm,
                             std::uint64_t seed) {
    const int w = kSongPictureWidth, h = kSongPictureHeight;
    lf::Image img(w, h);
    // Setting the lowest bit keeps the state from being zero; seeds 6 and 7 thus paint alike.
    std::uint64_t rng = seed | 1;

    // The two strongest bands colour the light; the balance of lows and highs its height.
    std::array<std::size_t, kSpectrumBands> order{};
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return spectrum[a] > spectrum[b]; });
    const Rgb first = kBandColour[order[0]], second = kBandColour[order[1]];
    double centroid = 0;
    for (std::size_t k = 0; k < kSpectrumBands; ++k)
        centroid += spectrum[k] * static_cast<double>(k);
    // With band shares that sum to 1, this runs from 0 (all in the lowest band) to 1 (all in the
    // highest).
    centroid /= kSpectrumBands - 1;

    // Waves: as many crests across the picture as the song has beats in about four seconds.
    const double beats = std::clamp(std::isfinite(bpm) && bpm > 0 ? bpm / 15.0 : 8.0, 3.0, 14.0);
    constexpr int kWaves = 4;
    struct Wave {
        double y, amp, phase, freq, width;
        Rgb colour;
    } waves[kWaves];
    for (int i = 0; i < kWaves; ++i) {
        const double f = static_cast<double>(i) / (kWaves - 1);
        // At 120 bpm `beats` is 8, so the waves have from 4 crests (f = 0) to 8 (f = 1); an
        // unknown tempo also gives 8. Heights count downward, so a brighter song lifts its waves.
        // A braced list is evaluated left to right, which fixes the order of the random draws.
        waves[i] = {0.42 + 0.34 * f - 0.12 * centroid,
                    0.05 + 0.05 * unit(rng),
                    unit(rng) * 2 * std::numbers::pi,
                    beats * (0.5 + 0.5 * f),
                    0.010 + 0.012 * f,
                    mix(first, second, f)};
    }
    struct Drop {
        double x, y, len;
    };
    std::vector<Drop> rain(160);
    for (auto& d : rain) d = {unit(rng), unit(rng), 0.03 + 0.06 * unit(rng)};

    const Rgb top{0.027, 0.035, 0.10}, bottom = mix({0.06, 0.05, 0.16}, first, 0.18);
    for (int y = 0; y < h; ++y) {
        const double v = static_cast<double>(y) / h;
        for (int x = 0; x < w; ++x) {
            const double u = static_cast<double>(x) / w;
            // Squaring v keeps the upper sky dark: half way down only a quarter of the bottom
            // colour is in.
            Rgb c = mix(top, bottom, v * v);
            for (const Wave& wave : waves) {
                const double crest =
                    wave.y + wave.amp * std::sin(u * wave.freq * 2 * std::numbers::pi + wave.phase);
                const double d = (v - crest) / wave.width;
                // A narrow core plus a wide, weak halo: 1.35 on the crest, and two widths away
                // about 0.02 + 0.32.
                const double glow = std::exp(-d * d) + 0.35 * std::exp(-d * d / 40);
                // Light falls off toward the picture's sides, so the middle holds the eye.
                const double side = 1 - 0.55 * std::pow(std::abs(u - 0.5) * 2, 2);
                // Light of crossing waves adds up and may pass 1; it is cut only when the pixel is
                // set.
                c.r += wave.colour.r * glow * 0.55 * side;
                c.g += wave.colour.g * glow * 0.55 * side;
                c.b += wave.colour.b * glow * 0.55 * side;
            }
            // The lower edge darkens, as the night does behind our other pictures.
            const double vignette = 1 - 0.45 * std::pow(std::hypot(u - 0.5, (v - 0.45) * 0.9), 2);
            img.set(x, y,
                    {static_cast<float>(std::min(1.0, c.r * vignette)),
                     static_cast<float>(std::min(1.0, c.g * vignette)),
                     static_cast<float>(std::min(1.0, c.b * vignette)), 1.f});
        }
    }
    // Rain: faint slanted streaks over everything.
    for (const Drop& d : rain) {
        // Lengths of 0.03 to 0.09 of the height make 16 to 48 rows.
        const int steps = static_cast<int>(d.len * h);
        for (int i = 0; i < steps; ++i) {
            const int x = static_cast<int>(d.x * w + i * 0.18), y = static_cast<int>(d.y * h) + i;
            // A streak that starts near the lower or right edge runs out of the picture, so each
            // point is tested before its bytes are touched.
            if (x < 0 || x >= w || y < 0 || y >= h) continue;
            std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            // Nothing at the streak's upper end and strongest in its middle, where about 25 of 255
            // is added. Alpha stays as it was.
            const double a = 0.10 * std::sin(std::numbers::pi * i / steps);
            for (int k = 0; k < 3; ++k)
                p[k] = static_cast<std::uint8_t>(std::min(255.0, p[k] + 255 * a));
        }
    }
    return img;
}

}  // namespace lanefall
