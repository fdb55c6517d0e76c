// The mixer: bus routing and volumes, voices, the command path.
#include <gtest/gtest.h>

#include <limits>

#include "engine/audio/decibel.hpp"
#include "engine/audio/spectrum_analyzer.hpp"
#include "tests/support/signals.hpp"

namespace lf {
namespace {

using test::level_sound;
using test::pulled_engine;

// Minus infinity decibels is a linear gain of zero. It is a legal volume to set, and it is also
// what bus_volume_db answers for an index that has no bus.
constexpr double kNoSound = -std::numeric_limits<double>::infinity();

// The indices checked here are the ones other tests pass as plain numbers, so a new bus order
// would break those too. An unknown name gives -1, and an effect slot past the end gives null.
TEST(MixerTest, StandardLayoutHasTheThreeBusesAndTheAnalyzer) {
    auto p = pulled_engine();
    ASSERT_EQ(p.engine->bus_count(), 3);
    EXPECT_EQ(p.engine->bus_index("Master"), 0);
    EXPECT_EQ(p.engine->bus_index("SFX"), 1);
    EXPECT_EQ(p.engine->bus_index("MUSIC"), 2);
    EXPECT_EQ(p.engine->bus_index("nope"), -1);
    EXPECT_NE(dynamic_cast<SpectrumAnalyzer*>(p.engine->bus_effect(2, 0)), nullptr);
    EXPECT_EQ(p.engine->bus_effect(2, 1), nullptr);
    EXPECT_EQ(p.engine->bus_effect(0, 0), nullptr);
}

// The bus must be 1 or 2. With 0, the test's second volume call would overwrite the first, yet the
// expected value would still multiply both gains.
struct RouteCase {
    int bus;
    double bus_db;
    double master_db;
};

class RoutingTest : public ::testing::TestWithParam<RouteCase> {};

// A voice on bus 1 or 2 is heard through bus 0 at the product of the gains.
TEST_P(RoutingTest, VoiceIsHeardAtTheProductOfTheGains) {
    const RouteCase rc = GetParam();
    auto p = pulled_engine();
    p.engine->set_bus_volume_db(rc.bus, rc.bus_db);
    p.engine->set_bus_volume_db(0, rc.master_db);
    VoiceParams vp;
    vp.bus = rc.bus;
    // The sound lasts 48000 frames, so it outlives both pulls and cannot end inside the measured
    // block.
    ASSERT_TRUE(p.engine->start_voice(level_sound(0.5f, 48000), vp));
    p.pull(480);  // volume changes glide over the first block
    const auto out = p.pull(480);
    // For bus 1 at gain 0.5 and master at 0.25, a level of 0.5 comes out as 0.5 * 0.5 * 0.25 =
    // 0.0625. Either gain at minus infinity makes the product zero.
    const double expected = 0.5 * db_to_linear(rc.bus_db) * db_to_linear(rc.master_db);
    for (float s : out) ASSERT_NEAR(s, expected, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Buses, RoutingTest,
    ::testing::Values(RouteCase{1, 0.0, 0.0}, RouteCase{1, linear_to_db(0.5), linear_to_db(0.25)},
                      RouteCase{2, linear_to_db(0.8), linear_to_db(0.5)},
                      RouteCase{2, linear_to_db(2.0), linear_to_db(0.25)},
                      RouteCase{1, kNoSound, 0.0}, RouteCase{2, 0.0, kNoSound}),
    [](const ::testing::TestParamInfo<RouteCase>& i) {
        // Several cases share a bus, so the index is what keeps the test names unique, as gtest
        // requires.
        return "bus" + std::to_string(i.param.bus) + "_case" + std::to_string(i.index);
    });

TEST(MixerTest, BusVolumeReadsBackWhatWasSetAndRefusesNonsense) {
    auto p = pulled_engine();
    p.engine->set_bus_volume_db(1, -6.0);
    EXPECT_DOUBLE_EQ(p.engine->bus_volume_db(1), -6.0);
    // NaN and plus infinity are ignored and the earlier -6 stays, while minus infinity is accepted
    // below because it means silence.
    p.engine->set_bus_volume_db(1, std::numeric_limits<double>::quiet_NaN());
    p.engine->set_bus_volume_db(1, std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(p.engine->bus_volume_db(1), -6.0);
    p.engine->set_bus_volume_db(1, kNoSound);
    EXPECT_EQ(p.engine->bus_volume_db(1), kNoSound);
    p.engine->set_bus_volume_db(7, 0.0);  // no such bus: nothing happens
    EXPECT_EQ(p.engine->bus_volume_db(7), kNoSound);
    EXPECT_EQ(p.engine->bus_name(7), "");
}

TEST(MixerTest, VoicesOnSeveralBusesAddUp) {
    auto p = pulled_engine();
    p.engine->set_bus_volume_db(2, linear_to_db(0.5));
    VoiceParams sfx;
    sfx.bus = 1;
    VoiceParams music;
    music.bus = 2;
    // A voice's own volume is a third factor, beside its bus and the master. This one gives 0.5 *
    // 0.5 * 0.5 = 0.125, and with the 0.25 from the other bus the sum is 0.375.
    music.volume_db = linear_to_db(0.5);
    p.engine->start_voice(level_sound(0.25f, 4800), sfx);
    p.engine->start_voice(level_sound(0.5f, 4800), music);
    p.pull(480);
    for (float s : p.pull(480)) ASSERT_NEAR(s, 0.25 + 0.5 * 0.5 * 0.5, 1e-6);
}

TEST(MixerTest, OutputIsClampedToFullScale) {
    auto p = pulled_engine();
    // A gain of 4 on a level of 0.5 would be 2.0, so the limit of 1.0 shows clearly once the
    // volume has settled.
    p.engine->set_bus_volume_db(0, linear_to_db(4.0));
    p.engine->start_voice(level_sound(0.5f, 4800), {});
    p.pull(480);
    for (float s : p.pull(480)) ASSERT_FLOAT_EQ(s, 1.0f);
}

TEST(MixerTest, ReleasedVoiceFadesOutQuicklyAndIsNoLongerPlaying) {
    auto p = pulled_engine();
    const VoiceId v = p.engine->start_voice(level_sound(0.5f, 48000), {});
    // The voice has to be sounding before it is released, or there would be no fade to measure.
    p.pull(480);
    EXPECT_TRUE(p.engine->voice_playing(v));
    p.engine->release_voice(v);
    // The answer changes at once on the game side, before the mixer has rendered the fade in the
    // next pull.
    EXPECT_FALSE(p.engine->voice_playing(v));
    const auto out = p.pull(480);
    // A short ramp down, not a cut: no click, and silence well within the block.
    EXPECT_GT(out[0], 0.4f);
    // The very first frame is already below full level, so the ramp starts without a delay.
    EXPECT_LT(out[0], 0.5f);
    // Output is interleaved stereo, so frame n sits at index n * 2. This is the first frame after
    // the fade.
    EXPECT_FLOAT_EQ(out[AudioEngine::kFadeFrames * 2], 0.0f);
    EXPECT_FLOAT_EQ(test::peak(out.subspan(AudioEngine::kFadeFrames * 2)), 0.0f);
}

TEST(MixerTest, ShortSoundEndsByItselfAtItsLength) {
    auto p = pulled_engine();
    const VoiceId v = p.engine->start_voice(level_sound(0.5f, 700), {});
    const auto out = p.pull(960);
    // Frame 699 is the last of 700 and still at full level, with no fade before a natural end.
    EXPECT_FLOAT_EQ(out[699 * 2], 0.5f);
    EXPECT_FLOAT_EQ(out[700 * 2], 0.0f);
    EXPECT_FALSE(p.engine->voice_playing(v));
    EXPECT_TRUE(p.engine->voice_finished(v));
    // A finished voice keeps its end position instead of going back to zero.
    EXPECT_DOUBLE_EQ(p.engine->voice_position(v), 700.0 / kSampleRate);
}

TEST(MixerTest, LoopingSoundPlaysOnAndItsPositionWraps) {
    auto p = pulled_engine();
    VoiceParams vp;
    vp.loop = true;
    const VoiceId v = p.engine->start_voice(level_sound(0.5f, 300), vp);
    const auto out = p.pull(1000);
    // The pull returns 2000 samples, so this looks at the last five frames, well past the third
    // wrap.
    EXPECT_FLOAT_EQ(test::peak(out.subspan(1990)), 0.5f);
    EXPECT_TRUE(p.engine->voice_playing(v));
    // 1000 frames make three rounds of 300 and leave 100, which is the position within the loop.
    EXPECT_DOUBLE_EQ(p.engine->voice_position(v), 100.0 / kSampleRate);
}

TEST(MixerTest, PositionIsWhatIsHeardWithTheDeviceLatencyTakenOff) {
    // The argument is the device latency in frames: 480 / 48000 gives the 0.01 seconds checked at
    // the end.
    auto p = pulled_engine(480);
    const VoiceId v = p.engine->start_voice(level_sound(0.5f, 48000), {});
    EXPECT_DOUBLE_EQ(p.engine->voice_position(v), 0.0);  // not yet taken up by the callback
    p.pull(480);
    EXPECT_DOUBLE_EQ(p.engine->voice_position(v), 0.0);  // rendered, not yet heard
    p.pull(960);
    // 1440 frames are rendered by now, and taking off the latency of 480 leaves 960.
    EXPECT_DOUBLE_EQ(p.engine->voice_position(v), 960.0 / kSampleRate);
    EXPECT_DOUBLE_EQ(p.engine->output_latency_seconds(), 0.01);
}

TEST(MixerTest, CommandsBeyondTheQueueAreKeptInOrder) {
    auto p = pulled_engine();
    // Far more than the queue holds, with nothing pulled in between: the last one must win.
    for (int i = 0; i < 5000; ++i) p.engine->set_bus_volume_db(1, -40.0 + i % 7);
    p.engine->set_bus_volume_db(1, linear_to_db(0.5));
    p.engine->start_voice(level_sound(0.5f, 48000), {.bus = 1});
    // Pulling and updating in turn gives the commands that did not fit repeated chances to reach
    // the mixer.
    for (int i = 0; i < 8; ++i) {
        p.pull(480);
        p.engine->update(0.01);
    }
    // Any of the earlier volumes, -40 to -34 dB, would leave the output below 0.01, so 0.25 shows
    // that the last one won and that the voice started.
    EXPECT_NEAR(p.pull(480)[0], 0.25, 1e-6);
}

TEST(MixerTest, VoicesAreReusedOnceReleasedAndDone) {
    AudioEngineOptions opt;
    opt.max_voices = 2;
    auto dev = std::make_unique<NullAudioDevice>();
    // The engine takes ownership of the device, so the raw pointer is taken before the move and is
    // good only while the engine lives.
    NullAudioDevice* d = dev.get();
    AudioEngine engine(std::move(dev), BusLayout::standard(), opt);
    auto snd = level_sound(0.5f, 48000);
    const VoiceId a = engine.start_voice(snd, {});
    const VoiceId b = engine.start_voice(snd, {});
    EXPECT_TRUE(a && b);
    EXPECT_FALSE(engine.start_voice(snd, {}));  // all busy: dropped, nothing breaks
    engine.release_voice(a);
    // Releasing alone is not relied on to free the slot: the mixer first gets a block in which to
    // finish the fade.
    d->pull(480);
    const VoiceId c = engine.start_voice(snd, {});
    ASSERT_TRUE(c);
    // Slots are reused, so a slot number alone does not identify a playback. The old id must
    // differ from the new one in something else.
    EXPECT_EQ(c.slot, a.slot);
    // The stale id does not reach the new playback.
    engine.release_voice(a);
    EXPECT_TRUE(engine.voice_playing(c));
}

TEST(MixerTest, DetachedVoicesFreeThemselvesWhenDone) {
    AudioEngineOptions opt;
    // With a single voice, the second and third starts succeed only if the one before has freed
    // itself. A sound of 100 frames ends inside each pull of 480, and neither release_voice nor
    // update is called.
    opt.max_voices = 1;
    auto dev = std::make_unique<NullAudioDevice>();
    NullAudioDevice* d = dev.get();
    AudioEngine engine(std::move(dev), BusLayout::standard(), opt);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(engine.start_voice(level_sound(0.5f, 100), {.detached = true})) << i;
        d->pull(480);
    }
}

}  // namespace
}  // namespace lf
