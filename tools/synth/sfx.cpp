// Short sounds pitched to E (the key of the start screen): soft clicks, a crisp hit, a muted miss.
#include "sfx.hpp"

#include <cmath>
#include <functional>

#include "ogg.hpp"

namespace lanefall::synth {

namespace {

constexpr double kFs = kRate;

Audio make(double seconds, const std::function<double(double, uint32_t&)>& f, double peak_db) {
    Audio a;
    a.resize(static_cast<size_t>(seconds * kFs));
    uint32_t rng = 0x1234567u;
    double peak = 1e-9;
    std::vector<double> tmp(a.frames());
    for (size_t i = 0; i < a.frames(); ++i) {
        tmp[i] = f(i / kFs, rng);
        peak = std::max(peak, std::fabs(tmp[i]));
    }
    const double g = std::pow(10.0, peak_db / 20.0) / peak;
    for (size_t i = 0; i < a.frames(); ++i) a.l[i] = a.r[i] = static_cast<float>(tmp[i] * g);
    fade(a, 0.0005, 0.01);
    return a;
}

double noise(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<double>(s) / 2147483648.0 - 1.0;
}

double tone(double f, double t) {
    return std::sin(2 * M_PI * f * t);
}

constexpr double E5 = 659.26, B5 = 987.77, E6 = 1318.51, B6 = 1975.53, E7 = 2637.02, E2 = 82.41;

}  // namespace

void render_sounds(const std::filesystem::path& dir) {
    // Soft press: a rounded E6 blip over a faint E5, about 70 ms.
    write_ogg(dir / "ui_press.ogg",
              make(
                  0.12,
                  [](double t, uint32_t&) {
                      double e = std::min(1.0, t / 0.002) * std::exp(-t / 0.025);
                      return e * (tone(E6, t) + 0.5 * tone(E5, t) + 0.15 * tone(B6, t));
                  },
                  -9.0));
    // Focus: quieter and shorter, a fifth lower.
    write_ogg(dir / "ui_focus.ogg", make(
                                        0.08,
                                        [](double t, uint32_t&) {
                                            double e =
                                                std::min(1.0, t / 0.003) * std::exp(-t / 0.015);
                                            return e * (tone(B5, t) + 0.3 * tone(2 * B5, t));
                                        },
                                        -15.0));
    // Hit: a tick of bright noise with a short E7/B6 ping; crisp but small.
    write_ogg(dir / "hit.ogg", make(
                                   0.14,
                                   [lp = 0.0](double t, uint32_t& s) mutable {
                                       double n = noise(s);
                                       double hp = n - lp;
                                       lp += 0.25 * (n - lp);
                                       double click = hp * std::exp(-t / 0.004);
                                       double ping =
                                           std::exp(-t / 0.03) * (tone(E7, t) + 0.6 * tone(B6, t));
                                       return 0.9 * click + ping * std::min(1.0, t / 0.001);
                                   },
                                   -10.0));
    // Miss: a muted low thud, falling E2-ish body with dark noise; never harsh.
    write_ogg(dir / "miss.ogg", make(
                                    0.25,
                                    [ph = 0.0, lp = 0.0](double t, uint32_t& s) mutable {
                                        double f = E2 * (1.0 + 0.8 * std::exp(-t / 0.03));
                                        ph += f / kFs;
                                        lp += 0.02 * (noise(s) - lp);
                                        double e = std::min(1.0, t / 0.003) * std::exp(-t / 0.06);
                                        return e * (std::sin(2 * M_PI * ph) + 2.0 * lp);
                                    },
                                    -12.0));
    // Countdown tick: a woodblock on B5.
    write_ogg(dir / "tick.ogg",
              make(
                  0.15,
                  [](double t, uint32_t& s) {
                      double e = std::exp(-t / 0.03);
                      return e * (tone(B5, t) + 0.4 * tone(B5 * 2.76, t) * std::exp(-t / 0.01)) +
                             0.2 * noise(s) * std::exp(-t / 0.002);
                  },
                  -8.0));
    // The last tick: an open E major-fifth chime that rings a little longer.
    write_ogg(dir / "tick_go.ogg", make(
                                       0.6,
                                       [](double t, uint32_t& s) {
                                           double e =
                                               std::min(1.0, t / 0.002) * std::exp(-t / 0.16);
                                           return e * (tone(E6, t) + 0.7 * tone(B6, t) +
                                                       0.4 * tone(E7, t) + 0.3 * tone(E5, t)) +
                                                  0.15 * noise(s) * std::exp(-t / 0.003);
                                       },
                                       -7.0));
}

}  // namespace lanefall::synth
