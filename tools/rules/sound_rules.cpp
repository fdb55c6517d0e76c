// Loudness as heard (libebur128), power by band from a windowed spectrum, channels and edges.
#include "sound_rules.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include <ebur128.h>
#include <kissfft/kiss_fftr.h>
#include <vorbis/vorbisfile.h>

namespace lanefall::rules {

namespace {

// Integrated loudness, and the true peak when asked for.
double meter(const std::vector<float>& l, const std::vector<float>& r, int rate,
             double* true_peak_db) {
    // True-peak metering adds oversampling work, so it is switched on only when the caller passes
    // somewhere to put the result.
    ebur128_state* st =
        ebur128_init(2, static_cast<unsigned long>(rate),
                     true_peak_db ? EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK : EBUR128_MODE_I);
    if (!st) throw std::runtime_error("loudness meter: out of memory");
    std::vector<float> buf;
    constexpr size_t kBlock = 1 << 16;
    // The library takes interleaved frames, so the channels are woven together in blocks of 65536
    // to keep the copy small. The length comes from l alone, so r must be at least as long.
    for (size_t a = 0; a < l.size(); a += kBlock) {
        const size_t n = std::min(kBlock, l.size() - a);
        buf.resize(2 * n);
        for (size_t i = 0; i < n; ++i) {
            buf[2 * i] = l[a + i];
            buf[2 * i + 1] = r[a + i];
        }
        ebur128_add_frames_float(st, buf.data(), n);
    }
    // When nothing passes the loudness gate the result is minus infinity. It is replaced below by
    // -70, the gate's absolute threshold, so callers get a finite number.
    double g = -HUGE_VAL, p0 = 0, p1 = 0;
    ebur128_loudness_global(st, &g);
    if (true_peak_db) {
        // The louder channel decides the peak. It is an amplitude, hence 20 times the logarithm,
        // and the 1e-9 floor puts silence at -180 dB.
        ebur128_true_peak(st, 0, &p0);
        ebur128_true_peak(st, 1, &p1);
        *true_peak_db = 20 * std::log10(std::max({p0, p1, 1e-9}));
    }
    ebur128_destroy(&st);
    return std::isfinite(g) ? g : -70.0;
}

}  // namespace

void loudness(const std::vector<float>& l, const std::vector<float>& r, int rate, double* lufs,
              double* true_peak_db) {
    *lufs = meter(l, r, rate, true_peak_db);
}

double integrated_lufs(const std::vector<float>& l, const std::vector<float>& r, int rate) {
    // The null pointer makes meter() leave out the true peak.
    return meter(l, r, rate, nullptr);
}

void band_shares(const std::vector<float>& l, const std::vector<float>& r, int rate, double* low,
                 double* high) {
    // Every other 8192-sample Hann frame.
    constexpr int N = 8192;
    // A real transform of N samples yields N / 2 + 1 bins, which sets the size of spec.
    kiss_fftr_cfg cfg = kiss_fftr_alloc(N, 0, nullptr, nullptr);
    std::vector<float> win(N), frame(N);
    std::vector<kiss_fft_cpx> spec(N / 2 + 1);
    for (int i = 0; i < N; ++i)
        win[i] = 0.5f - 0.5f * static_cast<float>(std::cos(2 * M_PI * i / N));
    // Limits as bin numbers, rounded down. At 48 kHz a bin is about 5.86 Hz wide, so k_low is 42
    // and k_high 341: bins 1 to 41 count as low, and 341 upwards as high.
    const int k_low = static_cast<int>(250.0 * N / rate),
              k_high = static_cast<int>(2000.0 * N / rate);
    double e_all = 0, e_low = 0, e_high = 0;
    // Steps two frames at a time and ignores a tail shorter than a frame. A recording under 8192
    // samples gives no frame at all, and both shares come out as 0.
    for (size_t a = 0; a + N <= l.size(); a += 2 * N) {
        // Averages the channels first, so sound in opposite phase on the two sides cancels and
        // isn't counted.
        for (int i = 0; i < N; ++i) frame[i] = 0.5f * (l[a + i] + r[a + i]) * win[i];
        kiss_fftr(cfg, frame.data(), spec.data());
        // Starts at bin 1 to keep a constant offset out of the total.
        for (int k = 1; k <= N / 2; ++k) {
            const double p = double(spec[k].r) * spec[k].r + double(spec[k].i) * spec[k].i;
            e_all += p;
            if (k < k_low) e_low += p;
            if (k >= k_high) e_high += p;
        }
    }
    kiss_fftr_free(cfg);
    *low = e_all > 0 ? e_low / e_all : 0;
    *high = e_all > 0 ? e_high / e_all : 0;
}

SoundFigures measure_sound(const std::vector<float>& l, const std::vector<float>& r, int rate) {
    SoundFigures f;
    loudness(l, r, rate, &f.lufs, &f.true_peak_db);
    band_shares(l, r, rate, &f.low_share, &f.high_share);
    double el = 0, er = 0;
    for (size_t i = 0; i < l.size(); ++i) {
        el += double(l[i]) * l[i];
        er += double(r[i]) * r[i];
    }
    // A ratio of energies, hence 10 times the logarithm: twice the amplitude on the left reads
    // about +6 dB. The floors make two silent channels read 0 dB and keep one silent channel
    // finite.
    f.balance_db = 10 * std::log10(std::max(el, 1e-20) / std::max(er, 1e-20));
    // Mean power of both channels over samples a to b, in dB. An empty range divides by 1 instead
    // of 0, and the 1e-12 floor makes silence -120 dB.
    auto level = [&](size_t a, size_t b) {
        double s = 0;
        for (size_t i = a; i < b; ++i) s += 0.5 * (double(l[i]) * l[i] + double(r[i]) * r[i]);
        return 10 * std::log10(std::max(s / std::max<double>(1, double(b - a)), 1e-12));
    };
    // 50 ms, or 2400 samples at 48 kHz. The min matters for shorter recordings, where l.size() -
    // edge would otherwise wrap around.
    const size_t edge = std::min(l.size(), static_cast<size_t>(rate / 20));
    f.head_db = level(0, edge);
    f.tail_db = level(l.size() - edge, l.size());
    return f;
}

void decode_ogg(const std::filesystem::path& file, std::vector<float>* l, std::vector<float>* r,
                int* rate) {
    OggVorbis_File vf;
    if (ov_fopen(file.c_str(), &vf) != 0)
        throw std::runtime_error(file.string() + ": cannot decode");
    *rate = static_cast<int>(vf.vi->rate);
    const int channels = vf.vi->channels;
    l->clear();
    r->clear();
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        // The decoder hands out one array per channel. They belong to vf and last until the next
        // call, so the samples are copied out at once.
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n <= 0) break;
        l->insert(l->end(), pcm[0], pcm[0] + n);
        // A mono file fills both sides with its single channel, so l and r end up the same length.
        r->insert(r->end(), pcm[channels > 1 ? 1 : 0], pcm[channels > 1 ? 1 : 0] + n);
    }
    ov_clear(&vf);
}

// Returns one line for each limit broken, and an empty list when all are kept. Values exactly on a
// limit pass.
std::vector<std::string> sound_faults(const SoundFigures& f) {
    std::vector<std::string> out;
    char buf[160];
    if (std::fabs(f.lufs - kTargetLufs) > kLufsTolerance) {
        std::snprintf(buf, sizeof buf, "%.2f LUFS integrated (%.0f ± %.1f)", f.lufs, kTargetLufs,
                      kLufsTolerance);
        out.push_back(buf);
    }
    if (f.true_peak_db > kMaxTruePeakDb) {
        std::snprintf(buf, sizeof buf, "true peak %.2f dBTP (at most %.0f)", f.true_peak_db,
                      kMaxTruePeakDb);
        out.push_back(buf);
    }
    if (f.low_share > kMaxLowShare) {
        std::snprintf(buf, sizeof buf, "%.0f %% of the power under 250 Hz (at most %.0f %%)",
                      100 * f.low_share, 100 * kMaxLowShare);
        out.push_back(buf);
    }
    if (f.high_share < kMinHighShare) {
        std::snprintf(buf, sizeof buf, "%.1f %% of the power above 2 kHz (at least %.0f %%)",
                      100 * f.high_share, 100 * kMinHighShare);
        out.push_back(buf);
    }
    if (std::fabs(f.balance_db) > kMaxBalanceDb) {
        std::snprintf(buf, sizeof buf, "left %+.2f dB against right (within %.1f)", f.balance_db,
                      kMaxBalanceDb);
        out.push_back(buf);
    }
    // Either end alone is enough to fail, and the message gives both levels.
    if (f.head_db > kMaxEdgeDb || f.tail_db > kMaxEdgeDb) {
        std::snprintf(buf, sizeof buf, "first/last 50 ms at %.0f/%.0f dB (faded under %.0f)",
                      f.head_db, f.tail_db, kMaxEdgeDb);
        out.push_back(buf);
    }
    return out;
}

}  // namespace lanefall::rules
