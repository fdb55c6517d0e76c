// Rendered content: every file the catalogue names exists, and every chart entry falls on a heard
// onset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <kissfft/kiss_fftr.h>
#include <vorbis/vorbisfile.h>

#include "game/catalogue/catalogue.hpp"

namespace lanefall {
namespace {

// Decodes the rendered Ogg Vorbis audio and measures it against the catalogue: named files exist,
// previews keep to their length, peaks stay under a ceiling and chart times land on audible
// onsets. decode turns a file into mid and side samples, spectral_flux turns the mid samples into
// a curve of rising energy, and onset_near searches that curve around one chart time. The per-song
// tests take an index into the catalogue, which is loaded once and shared.
std::filesystem::path content_dir() {
    // The build tree's folder unless the environment points elsewhere.
    const char* d = std::getenv("LANEFALL_CONTENT_DIR");
    return d ? d : LANEFALL_TEST_CONTENT_DIR;
}

// The local static is loaded on the first call and lives until the program ends, so references to
// its songs stay valid throughout a test.
const Catalogue& catalogue() {
    static const Catalogue cat = load_catalogue(content_dir() / content::catalogue);
    return cat;
}

struct Decoded {
    int rate = 0;
    // Half the sum and half the difference of the two channels, so left is mono + side and right
    // is mono - side.
    std::vector<float> mono, side;
    float peak = 0;
    double rms_db = -200;
};

// A file that cannot be opened records a failure and returns empty samples with a rate of 0, so
// callers must guard before dividing by the rate or analysing the samples.
Decoded decode(const std::filesystem::path& file) {
    Decoded d;
    OggVorbis_File vf;
    if (ov_fopen(file.c_str(), &vf) != 0) {
        ADD_FAILURE() << "cannot decode " << file;
        return d;
    }
    d.rate = static_cast<int>(vf.vi->rate);
    EXPECT_EQ(vf.vi->channels, 2) << file;
    EXPECT_EQ(d.rate, 48000) << file;
    double sq = 0;
    size_t n_all = 0;
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        // Zero marks the end of the stream and a negative value an error. Both end the loop,
        // keeping what was decoded so far.
        if (n <= 0) break;
        for (long i = 0; i < n; ++i) {
            float l = pcm[0][i], r = vf.vi->channels > 1 ? pcm[1][i] : l;
            // The peak is taken from the separate channels because mixing can cancel: 0.9 and -0.9
            // average to 0 in mono.
            d.peak = std::max({d.peak, std::fabs(l), std::fabs(r)});
            sq += 0.5 * (double(l) * l + double(r) * r);
            d.mono.push_back(0.5f * (l + r));
            d.side.push_back(0.5f * (l - r));
        }
        n_all += static_cast<size_t>(n);
    }
    ov_clear(&vf);
    // The floor of 1e-20 keeps log10 finite for pure silence and gives -200 dB, the same as the
    // default for no samples.
    if (n_all) d.rms_db = 10 * std::log10(std::max(sq / n_all, 1e-20));
    return d;
}

// Spectral flux on 512-sample Hann frames every 120 samples (2.5 ms), log-compressed magnitudes.
struct Flux {
    // Frame i is timed at its centre, not its start. At 48000 Hz the hop is 0.0025 s and the
    // offset 256 / 48000, about 0.0053 s, so frame 4 sits near 0.0153 s.
    double hop_s, offset_s;
    std::vector<float> v;
    double time(size_t i) const { return offset_s + i * hop_s; }
};

Flux spectral_flux(const Decoded& d) {
    constexpr int N = 512, H = 120;
    Flux f{static_cast<double>(H) / d.rate, static_cast<double>(N) / 2 / d.rate, {}};
    kiss_fftr_cfg cfg = kiss_fftr_alloc(N, 0, nullptr, nullptr);
    std::vector<float> win(N), frame(N), prev(N / 2 + 1, 0.f), cur(N / 2 + 1);
    std::vector<kiss_fft_cpx> spec(N / 2 + 1);
    for (int i = 0; i < N; ++i) win[i] = 0.5f - 0.5f * std::cos(2 * M_PI * i / N);
    // Only whole frames are analysed, so a recording shorter than 512 samples gives an empty
    // curve.
    for (size_t start = 0; start + N <= d.mono.size(); start += H) {
        for (int i = 0; i < N; ++i) frame[i] = d.mono[start + i] * win[i];
        kiss_fftr(cfg, frame.data(), spec.data());
        float flux = 0;
        for (int k = 1; k <= N / 2; ++k) {
            cur[k] = std::log1p(100.f * std::hypot(spec[k].r, spec[k].i));
            // Only rises count, so a decaying note adds nothing and an attack stands out. The sum
            // starts at bin 1 and leaves out the constant offset.
            flux += std::max(0.f, cur[k] - prev[k]);
        }
        // Swapping avoids a copy. The old values left in cur do no harm, as each bin that is read
        // is rewritten in the next frame.
        prev.swap(cur);
        f.v.push_back(flux);
    }
    kiss_fftr_free(cfg);
    return f;
}

// An onset is heard at t when the flux peaks within 15 ms of t well above its surroundings
// (the median flux of the second around it).
bool onset_near(const Flux& f, double t, double* strength) {
    auto index = [&](double s) {
        return static_cast<long>(std::llround((s - f.offset_s) / f.hop_s));
    };
    // The curve must not be empty: with n at 0 the upper clamp limit would fall below the lower
    // one, which is undefined.
    const long n = static_cast<long>(f.v.size());
    // For t = 1.0 at 48000 Hz the frames run from 392 to 404. Clamping shortens the window at
    // either end of the recording.
    long a = std::clamp(index(t - 0.015), 0L, n - 1), b = std::clamp(index(t + 0.015), 0L, n - 1);
    long ca = std::clamp(index(t - 0.5), 0L, n - 1), cb = std::clamp(index(t + 0.5), 0L, n - 1);
    std::vector<float> around(f.v.begin() + ca, f.v.begin() + cb + 1);
    // Places just the middle element, which is cheaper than a full sort. It reorders its range,
    // hence the copy that leaves the curve in time order.
    std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
    const float median = around[around.size() / 2];
    float peak = *std::max_element(f.v.begin() + a, f.v.begin() + b + 1);
    *strength = peak / std::max(median, 1e-6f);
    // The ratio alone would accept faint noise in near silence, where the median is almost 0, so
    // the peak must also pass a fixed floor.
    return peak > 1.5f * median && peak > 1.f;
}

TEST(RenderedContent, EveryNamedFileExists) {
    std::vector<std::string> files = {content::ui_press,    content::ui_focus,     content::hit,
                                      content::miss,        content::tick,         content::tick_go,
                                      content::start_music, content::options_music};
    for (size_t i = 0; i < content::start_background_count; ++i)
        files.push_back(content::start_background(i));
    for (const char* ui :
         {"note", "lane_button_left", "lane_button_right", "hit_zone_left", "hit_zone_right",
          "ring_outer", "ring_inner", "particle", "panel_frame", "panel_frame_small"})
        files.push_back(content::ui_picture(ui));
    for (const auto& a : catalogue().albums) {
        files.push_back(a.picture);
        files.push_back(a.preview);
    }
    for (const auto& s : catalogue().songs) {
        files.push_back(s.music);
        files.push_back(s.preview);
        files.push_back(s.picture);
    }
    for (const auto& f : files)
        EXPECT_TRUE(std::filesystem::is_regular_file(content_dir() / f)) << f;
}

TEST(RenderedContent, PreviewsAndScreenMusicAreShortAndSafe) {
    for (const auto& s : catalogue().songs) {
        Decoded d = decode(content_dir() / s.preview);
        // After a failed decode the rate is 0. The guard avoids dividing by it, and the resulting
        // length of 0 fails the next check.
        double len = static_cast<double>(d.mono.size()) / std::max(d.rate, 1);
        EXPECT_GE(len, 20.0) << s.preview;
        EXPECT_LE(len, 30.0) << s.preview;
        // A limit of -1 dB means a largest sample below about 0.891 of full scale.
        EXPECT_LT(20 * std::log10(d.peak), -1.0) << s.preview;
    }
    for (const char* f : {content::start_music, content::options_music}) {
        Decoded d = decode(content_dir() / f);
        EXPECT_LT(20 * std::log10(d.peak), -1.0) << f;
    }
}

class SongRecording : public ::testing::TestWithParam<int> {};

TEST_P(SongRecording, ChartEntriesFallOnHeardOnsets) {
    const SongEntry& s = catalogue().songs.at(GetParam());
    Decoded d = decode(content_dir() / s.music);
    ASSERT_FALSE(d.mono.empty());
    const double length = static_cast<double>(d.mono.size()) / d.rate;
    EXPECT_LT(20 * std::log10(d.peak), -1.0) << "peaks must stay below -1 dBFS";

    Flux f = spectral_flux(d);
    int misses = 0;
    for (int lane = 0; lane < 2; ++lane) {
        for (double t : lane ? s.b_value : s.a_value) {
            // onset_near compares with the half second on either side, so an entry needs that much
            // recording after it, not just a later end.
            ASSERT_LT(t + 0.5, length) << "chart entry after the recording ends";
            double strength = 0;
            if (!onset_near(f, t, &strength)) {
                ++misses;
                ADD_FAILURE() << (lane ? "right" : "left") << " entry " << t
                              << " s has no onset within 15 ms (strength " << strength << ")";
            }
            // Stops after the eleventh miss, counted over both lanes, so a badly misaligned song
            // does not flood the log.
            if (misses > 10) return;
        }
    }
}

// The mix a player hears on headphones: a stereo image, presence above 2 kHz, and sections that
// differ in loudness.
TEST_P(SongRecording, MixIsWideBrightAndBreathes) {
    const SongEntry& s = catalogue().songs.at(GetParam());
    Decoded d = decode(content_dir() / s.music);
    ASSERT_FALSE(d.mono.empty());
    // Left/right correlation from mid and side power: (M - S) / (M + S).
    double mid = 0, side = 0;
    for (size_t i = 0; i < d.mono.size(); ++i) {
        mid += double(d.mono[i]) * d.mono[i];
        side += double(d.side[i]) * d.side[i];
    }
    // Identical channels have no side power and give 1. Staying under 0.92 needs side power above
    // roughly 4.2% of mid power.
    EXPECT_LT((mid - side) / (mid + side), 0.92) << "left and right are nearly the same";

    // Power above 2 kHz, from a second-order high-pass (bilinear, Butterworth).
    const double w = std::tan(M_PI * 2000.0 / d.rate), k = 1 / (1 + std::sqrt(2.0) * w + w * w);
    const double b0 = k, b1 = -2 * k, a1 = 2 * (w * w - 1) * k,
                 a2 = (1 - std::sqrt(2.0) * w + w * w) * k;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0, high = 0;
    for (float x : d.mono) {
        // The third input coefficient equals the first in this high-pass, so b0 serves for both.
        double y = b0 * x + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
        // The older value must be moved first; setting x1 before x2 would lose a sample of
        // history.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        high += y * y;
    }
    // Both sums cover the same samples, so their ratio is a power ratio without dividing by the
    // count.
    EXPECT_GT(high / mid, 0.025) << "too little presence above 2 kHz";

    // Loudness over three-second windows: the loud tenth against the quiet tenth.
    std::vector<double> windows;
    const size_t win = 3 * static_cast<size_t>(d.rate);
    // Windows overlap by half: at 48000 Hz each holds 144000 samples and starts 72000 after the
    // last. A partial window at the end is dropped.
    for (size_t a = 0; a + win <= d.mono.size(); a += win / 2) {
        double e = 0;
        for (size_t i = a; i < a + win; ++i) e += double(d.mono[i]) * d.mono[i];
        windows.push_back(10 * std::log10(std::max(e / win, 1e-12)));
    }
    std::erase_if(windows, [](double db) { return db < -50; });  // the silence after the end
    ASSERT_GE(windows.size(), 10u);
    std::sort(windows.begin(), windows.end());
    // With 20 sorted windows this is element 18 minus element 2, so a single extreme window at
    // either end does not set the range.
    const double range = windows[windows.size() * 9 / 10] - windows[windows.size() / 10];
    EXPECT_GT(range, 5.0) << "sections barely differ in loudness";
}

// The end is exclusive, giving indices 0 to 21. The range must follow the song count: at() throws
// if there are fewer songs, and extra ones would go untested.
INSTANTIATE_TEST_SUITE_P(AllSongs, SongRecording, ::testing::Range(0, 22));

}  // namespace
}  // namespace lanefall
