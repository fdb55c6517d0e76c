#include "tools/sync_check/sync_analysis.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace lanefall::sync {

namespace {

std::uint32_t u32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The music bus holds the recording's own samples, unscaled, except across the short fades of a
// pause; so where it plays chart moment `src`, a window around it matches exactly.
bool matches(const Capture& c, int ch, const std::vector<float>& rec, long long src, long long d,
             int half) {
    for (int k = -half; k < half; ++k) {
        const long long s = src + k, o = s + d;
        if (s < 0 || s >= static_cast<long long>(rec.size()) || o < 0 || o >= c.frames())
            return false;
        if (std::fabs(c.at(o, ch) - rec[static_cast<std::size_t>(s)]) > 1e-6f) return false;
    }
    return true;
}

}  // namespace

bool read_capture(const std::filesystem::path& file, Capture& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return false;
    }
    std::vector<unsigned char> head(44);
    in.read(reinterpret_cast<char*>(head.data()), 44);
    if (in.gcount() != 44 || std::memcmp(head.data(), "RIFF", 4) != 0 ||
        std::memcmp(head.data() + 8, "WAVEfmt ", 8) != 0 || head[20] != 3 || head[34] != 32) {
        error = file.string() + " is not a float WAV capture";
        return false;
    }
    out.channels = head[22] | (head[23] << 8);
    out.rate = static_cast<int>(u32(head.data() + 24));
    const std::uint32_t bytes = u32(head.data() + 40);
    out.samples.resize(bytes / 4);
    in.read(reinterpret_cast<char*>(out.samples.data()), bytes);
    out.samples.resize(static_cast<std::size_t>(in.gcount()) / 4);
    return out.channels > 0;
}

Report summarise(const std::vector<HitError>& all, double from, double to) {
    Report r;
    for (const HitError& h : all)
        if (h.chart_time >= from && h.chart_time < to) r.hits.push_back(h);
    const auto n = static_cast<double>(r.hits.size());
    if (r.hits.empty()) return r;
    double sum = 0, st = 0, stt = 0, se = 0, ok = 0;
    for (const HitError& h : r.hits) {
        sum += h.error_ms;
        r.max_abs_ms = std::max(r.max_abs_ms, std::fabs(h.error_ms));
        ok += std::fabs(h.error_ms) <= 1.0 ? 1 : 0;
    }
    r.mean_ms = sum / n;
    for (const HitError& h : r.hits) {
        const double d = h.error_ms - r.mean_ms;
        r.sd_ms += d * d;
        st += h.chart_time;
    }
    r.sd_ms = std::sqrt(r.sd_ms / n);
    const double tm = st / n;
    for (const HitError& h : r.hits) {
        stt += (h.chart_time - tm) * (h.chart_time - tm);
        se += (h.chart_time - tm) * (h.error_ms - r.mean_ms);
    }
    r.drift_ms_per_min = stt > 0 ? se / stt * 60.0 : 0.0;
    r.within_1ms = ok / n;
    return r;
}

Report analyse(const Inputs& in) {
    const Capture& c = *in.capture;
    const double rate = c.rate;
    const auto rec_len = static_cast<long long>(in.recording.size());

    // Where the effects bus starts a copy of the hit sound: sharp rises, confirmed by correlation
    // with the sound's first 10 ms.
    const int kWin = std::min<int>(480, static_cast<int>(in.hit.size()));
    double hit_energy = 0;
    for (int k = 0; k < kWin; ++k)
        hit_energy += in.hit[static_cast<std::size_t>(k)] * in.hit[static_cast<std::size_t>(k)];
    std::vector<long long> onsets;
    auto corr = [&](long long f) {
        double xy = 0, xx = 0;
        for (int k = 0; k < kWin && f + k < c.frames(); ++k) {
            const double x = c.at(f + k, in.sfx_channel);
            xy += x * in.hit[static_cast<std::size_t>(k)];
            xx += x * x;
        }
        return xx > 0 ? xy / std::sqrt(xx * hit_energy) : 0.0;
    };
    for (long long f = 32; f + kWin < c.frames(); ++f) {
        double before = 0, after = 0;
        // Cheap test first: most frames are not onsets.
        const float x = c.at(f, in.sfx_channel);
        if (x == 0.0f && c.at(f + 1, in.sfx_channel) == 0.0f) continue;
        for (int k = 1; k <= 32; ++k) {
            const double b = c.at(f - k, in.sfx_channel), a = c.at(f + k - 1, in.sfx_channel);
            before += b * b;
            after += a * a;
        }
        if (after < 8 * before + 1e-9) continue;
        // The best match within 2 ms of the rise.
        long long best = f;
        double best_c = -1;
        for (long long g = f - 96; g <= f + 96; ++g) {
            if (g < 0) continue;
            const double v = corr(g);
            if (v > best_c) best_c = v, best = g;
        }
        if (best_c > 0.8 && (onsets.empty() || best - onsets.back() > 240)) onsets.push_back(best);
        f = std::max(f, best + 240);
    }

    // Beats in chart order, where the music plays them; simultaneous entries of the two lanes
    // are one beat (their hit sounds start on the same frame).
    Report r;
    struct Beat {
        double t;
        long long frame;
    };
    std::vector<Beat> beats;
    long long d = 0;  // output frame minus recording frame, as last found
    bool have_d = false;
    for (double t : in.chart) {
        const auto src = static_cast<long long>(std::llround(t * rate));
        if (src >= rec_len) continue;
        if (!beats.empty() && t - beats.back().t < 0.001) continue;
        ++r.charted;
        // Holds (a pause, an underrun) only ever move the music later in the output.
        if (!have_d || !matches(c, in.music_channel, in.recording, src, d, 192)) {
            bool found = false;
            for (long long cand = have_d ? d : 0; src + cand < c.frames(); ++cand) {
                if (matches(c, in.music_channel, in.recording, src, cand, 192)) {
                    d = cand;
                    found = have_d = true;
                    break;
                }
            }
            if (!found) continue;
        }
        ++r.aligned;
        beats.push_back({t, src + d});
    }
    // The bot hits every note in order, so the n-th hit sound belongs to the n-th beat; this holds
    // however far the sounds have wandered from their beats. Sounds past the last beat belong to
    // beats after the captured span.
    std::vector<HitError> hits;
    if (onsets.size() == beats.size()) {
        for (std::size_t i = 0; i < beats.size(); ++i)
            hits.push_back(
                {beats[i].t, 1000.0 * static_cast<double>(onsets[i] - beats[i].frame) / rate});
    } else {
        // Some beat has no sound of its own (hits merged after a stall) or a sound is extra:
        // follow the error from beat to beat, each beat taking the unclaimed sound nearest to
        // where the last one lay, within half the distance to its neighbours.
        r.paired_in_order = false;
        std::vector<bool> used(onsets.size(), false);
        const auto reach = static_cast<long long>(in.search_seconds * rate);
        long long last = 0;
        for (std::size_t b = 0; b < beats.size(); ++b) {
            long long gap = reach;
            if (b > 0) gap = std::min(gap, beats[b].frame - beats[b - 1].frame);
            if (b + 1 < beats.size()) gap = std::min(gap, beats[b + 1].frame - beats[b].frame);
            const long long half = std::max<long long>(240, gap * 45 / 100);
            auto nearest = [&](long long want) -> long long {
                long long best = -1;
                const auto lo = std::lower_bound(onsets.begin(), onsets.end(), want - half);
                for (auto it = lo; it != onsets.end() && *it <= want + half; ++it) {
                    if (used[static_cast<std::size_t>(it - onsets.begin())]) continue;
                    if (best < 0 || std::llabs(*it - want) <
                                        std::llabs(onsets[static_cast<std::size_t>(best)] - want))
                        best = it - onsets.begin();
                }
                return best;
            };
            long long k = nearest(beats[b].frame + last);
            if (k < 0) k = nearest(beats[b].frame);
            if (k < 0) continue;
            used[static_cast<std::size_t>(k)] = true;
            last = onsets[static_cast<std::size_t>(k)] - beats[b].frame;
            hits.push_back({beats[b].t, 1000.0 * static_cast<double>(last) / rate});
        }
    }
    Report s = summarise(hits);
    s.charted = r.charted;
    s.aligned = r.aligned;
    s.onsets = static_cast<int>(onsets.size());
    s.paired_in_order = r.paired_in_order;
    return s;
}

}  // namespace lanefall::sync
