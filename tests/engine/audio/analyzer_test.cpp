// The spectrum analyzer on the music bus: normalised band magnitudes per channel.
#include <gtest/gtest.h>

#include <limits>

#include "engine/audio/spectrum_analyzer.hpp"
#include "tests/support/signals.hpp"

namespace lf {
namespace {

using test::pulled_engine;
using test::sine_sound;

constexpr int kMusic = 2;

SpectrumAnalyzer& analyzer_of(AudioEngine& e) {
    auto* a = dynamic_cast<SpectrumAnalyzer*>(e.bus_effect(kMusic, 0));
    EXPECT_NE(a, nullptr);
    return *a;
}

// Plays `sound` on the music bus long enough to fill the window, then starts a new game frame.
StereoMagnitude play_and_measure(const std::shared_ptr<Sound>& sound, double from, double to,
                                 double music_db = 0.0) {
    auto p = pulled_engine();
    p.engine->set_bus_volume_db(kMusic, music_db);
    p.engine->start_voice(sound, {.bus = kMusic});
    p.pull(4800);
    p.engine->update(0.0);
    return analyzer_of(*p.engine).magnitude_for_frequency_range(from, to);
}

TEST(AnalyzerTest, SineOfAmplitudeQuarterReadsAQuarterInItsBandAndNothingFarAway) {
    auto sound = sine_sound(300.0, 0.25, 48000);
    auto p = pulled_engine();
    p.engine->start_voice(sound, {.bus = kMusic});
    p.pull(4800);
    p.engine->update(0.0);
    SpectrumAnalyzer& a = analyzer_of(*p.engine);
    const StereoMagnitude in = a.magnitude_for_frequency_range(240.0, 360.0);
    EXPECT_NEAR(in.left, 0.25, 0.015);
    EXPECT_NEAR(in.right, 0.25, 0.015);
    const StereoMagnitude far = a.magnitude_for_frequency_range(600.0, 660.0);
    EXPECT_LT(far.left, 0.002);
    EXPECT_LT(far.right, 0.002);
}

struct ToneCase {
    double hz;
    double amplitude;
    double from, to;  // a visualizer band holding the tone
};

class AnalyzerToneTest : public ::testing::TestWithParam<ToneCase> {};

// The normalisation holds wherever the tone falls between bins.
TEST_P(AnalyzerToneTest, ReadsTheAmplitude) {
    const ToneCase t = GetParam();
    const StereoMagnitude m = play_and_measure(sine_sound(t.hz, t.amplitude, 48000), t.from, t.to);
    EXPECT_NEAR(m.right, t.amplitude, t.amplitude * 0.06);
    EXPECT_NEAR(m.left, t.amplitude, t.amplitude * 0.06);
}

INSTANTIATE_TEST_SUITE_P(Tones, AnalyzerToneTest,
                         ::testing::Values(ToneCase{90.0, 0.1, 60.0, 120.0},
                                           ToneCase{441.0, 0.5, 420.0, 480.0},
                                           ToneCase{905.5, 0.05, 900.0, 960.0},
                                           ToneCase{3000.0, 0.8, 2950.0, 3050.0}),
                         [](const ::testing::TestParamInfo<ToneCase>& i) {
                             return std::to_string(static_cast<int>(i.param.hz)) + "Hz";
                         });

TEST(AnalyzerTest, LeftOnlySoundReadsZeroOnTheRight) {
    const StereoMagnitude m =
        play_and_measure(sine_sound(300.0, 0.25, 48000, true, false), 240.0, 360.0);
    EXPECT_NEAR(m.left, 0.25, 0.015);
    EXPECT_EQ(m.right, 0.0);
    EXPECT_EQ(m[1], 0.0);
}

TEST(AnalyzerTest, SeesTheBusBeforeItsVolume) {
    // The music bus silenced still shows its music: effects run before the bus volume.
    const StereoMagnitude m = play_and_measure(sine_sound(300.0, 0.25, 48000), 240.0, 360.0,
                                               -std::numeric_limits<double>::infinity());
    EXPECT_NEAR(m.right, 0.25, 0.015);
}

TEST(AnalyzerTest, PassesTheSoundThroughUnchanged) {
    auto sound = sine_sound(300.0, 0.25, 4800);
    auto p = pulled_engine();
    p.engine->start_voice(sound, {.bus = kMusic});
    const auto out = p.pull(4800);
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], sound->samples()[i]);
}

TEST(AnalyzerTest, TransformsAtMostOncePerGameFrame) {
    auto p = pulled_engine();
    SpectrumAnalyzer& a = analyzer_of(*p.engine);
    const VoiceId v = p.engine->start_voice(sine_sound(300.0, 0.25, 48000), {.bus = kMusic});
    p.pull(4800);
    p.engine->update(0.0);
    for (int band = 0; band < 16; ++band)
        a.magnitude_for_frequency_range(band * 60.0, band * 60.0 + 60.0);
    EXPECT_EQ(a.transform_count(), 1);

    // New sound within the same frame does not show until the next frame begins.
    p.engine->release_voice(v);
    p.pull(4800);
    EXPECT_NEAR(a.magnitude_for_frequency_range(240.0, 360.0).right, 0.25, 0.015);
    p.engine->update(0.0);
    EXPECT_LT(a.magnitude_for_frequency_range(240.0, 360.0).right, 1e-6);
    EXPECT_EQ(a.transform_count(), 2);

    // A frame with no new sound keeps the last answer without transforming again.
    p.engine->update(0.0);
    a.magnitude_for_frequency_range(240.0, 360.0);
    EXPECT_EQ(a.transform_count(), 2);
}

TEST(AnalyzerTest, SilenceAndOddRangesReadZero) {
    auto p = pulled_engine();
    p.pull(4800);
    p.engine->update(0.0);
    SpectrumAnalyzer& a = analyzer_of(*p.engine);
    EXPECT_EQ(a.magnitude_for_frequency_range(0.0, 60.0).left, 0.0);
    // Backwards, narrower than a bin, above Nyquist, not a number: answers, never a crash.
    EXPECT_EQ(a.magnitude_for_frequency_range(360.0, 240.0).left, 0.0);
    EXPECT_EQ(a.magnitude_for_frequency_range(300.0, 300.5).left, 0.0);
    EXPECT_EQ(a.magnitude_for_frequency_range(30000.0, 40000.0).left, 0.0);
    EXPECT_EQ(a.magnitude_for_frequency_range(std::numeric_limits<double>::quiet_NaN(), 10.0).left,
              0.0);
}

TEST(AnalyzerTest, AverageModeIsBelowThePeakForAPureTone) {
    auto p = pulled_engine();
    p.engine->start_voice(sine_sound(300.0, 0.25, 48000), {.bus = kMusic});
    p.pull(4800);
    p.engine->update(0.0);
    SpectrumAnalyzer& a = analyzer_of(*p.engine);
    const double avg =
        a.magnitude_for_frequency_range(0.0, 960.0, SpectrumAnalyzer::Mode::Average).left;
    EXPECT_GT(avg, 0.0);
    EXPECT_LT(avg, a.magnitude_for_frequency_range(0.0, 960.0).left / 4);
}

}  // namespace
}  // namespace lf
