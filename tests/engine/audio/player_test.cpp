// The stream player node: play, stop, position, freezing with the tree, ending with its node.
#include <gtest/gtest.h>

#include "engine/audio/audio_service.hpp"
#include "engine/audio/stream_player.hpp"
#include "engine/testing/harness.hpp"
#include "tests/engine/audio/signals.hpp"

namespace lf {
namespace {

using test::level_sound;

// Two clocks run apart here: audio.pull renders sound and h.step advances the tree. A freeze, a
// queued deletion or the end of a sound reaches the other side only when a step follows, so the
// order of the two calls is part of each test.
class PlayerTest : public ::testing::Test {
  protected:
    PlayerTest() : audio(test::pulled_engine()) {
        h.tree().service<AudioService>().attach(audio.engine);
    }
    // The tree owns the player and the returned pointer only borrows it, so it must not be used
    // after the node is freed. The bus is set before any play call.
    StreamPlayer* add_player(std::shared_ptr<const AudioStream> s, std::string bus = "Master") {
        auto* p = h.root()->add<StreamPlayer>("player", std::move(s));
        p->set_bus(std::move(bus));
        return p;
    }
    Harness h;
    test::PulledEngine audio;
};

TEST_F(PlayerTest, FrozenStreamResumesAtTheSameSample) {
    const auto ogg = test::sine_ogg(300.0, 0.5, 2.0);
    // The same data decoded in one go is the reference for the streamed output after the resume.
    auto whole = Sound::decode_vorbis(ogg);
    StreamPlayer* p = add_player(VorbisStream::from_memory(ogg));
    p->play();
    audio.pull(4800);
    h.tree().set_frozen(true);
    // Setting the flag is followed by a step, which lets the playing node act on it before the
    // next pull.
    h.step();
    const auto fading = audio.pull(4800);
    EXPECT_TRUE(p->is_playing());  // held, not stopped
    // After the short fade-out, nothing: the stream stands still.
    EXPECT_FLOAT_EQ(test::peak(fading.subspan(AudioEngine::kFadeFrames * 2)), 0.0f);
    const double held_at = p->playback_position();
    // The stream keeps advancing under the fade-out, so the hold falls kFadeFrames after frame
    // 4800 and not on it.
    EXPECT_DOUBLE_EQ(held_at, (4800.0 + AudioEngine::kFadeFrames) / kSampleRate);
    audio.pull(9600);
    EXPECT_DOUBLE_EQ(p->playback_position(), held_at);

    h.tree().set_frozen(false);
    h.step();
    const auto resumed = audio.pull(4800);
    // This is a frame index, doubled below to reach a stereo sample, while i already counts
    // samples. Output frame 0 therefore lines up with song frame `at`, and the fade-in consumes
    // song frames too.
    const auto at = static_cast<std::size_t>(held_at * kSampleRate);
    // Past the fade-in, the output is the song from exactly the sample where it stopped.
    for (std::size_t i = AudioEngine::kFadeFrames * 2; i < resumed.size(); ++i)
        ASSERT_FLOAT_EQ(resumed[i], whole->samples()[at * 2 + i]) << i;
    EXPECT_DOUBLE_EQ(p->playback_position(), held_at + 0.1);
}

TEST_F(PlayerTest, PlayerStartedWhileFrozenWaitsAtTheFirstSample) {
    h.tree().set_frozen(true);
    StreamPlayer* p = add_player(level_sound(0.5f, 48000));
    // No step runs between play and the pull, so play itself has to respect the freeze.
    p->play();
    EXPECT_FLOAT_EQ(test::peak(audio.pull(4800)), 0.0f);
    EXPECT_DOUBLE_EQ(p->playback_position(), 0.0);
    h.tree().set_frozen(false);
    h.step();
    audio.pull(4800);
    EXPECT_DOUBLE_EQ(p->playback_position(), 0.1);
}

TEST_F(PlayerTest, ExemptPlayerPlaysOnWhileTheTreeIsFrozen) {
    StreamPlayer* p = add_player(level_sound(0.5f, 48000));
    p->set_freeze_mode(FreezeMode::Exempt);
    p->play();
    h.tree().set_frozen(true);
    h.step();
    // The last frame of the block is read because a fade-out would have reached silence by then.
    EXPECT_FLOAT_EQ(audio.pull(480)[479 * 2], 0.5f);
}

TEST_F(PlayerTest, PlayStartsOverFromTheBeginning) {
    StreamPlayer* p = add_player(level_sound(0.5f, 48000));
    p->play();
    audio.pull(9600);
    EXPECT_DOUBLE_EQ(p->playback_position(), 0.2);
    p->play();
    audio.pull(480);
    // One block after the restart gives 480 / 48000 = 0.01. Carrying on would have given 0.21.
    EXPECT_DOUBLE_EQ(p->playback_position(), 0.01);
    EXPECT_TRUE(p->is_playing());
}

TEST_F(PlayerTest, StopSilencesAndResetsThePosition) {
    StreamPlayer* p = add_player(level_sound(0.5f, 48000));
    p->play();
    audio.pull(480);
    p->stop();
    EXPECT_FALSE(p->is_playing());
    // The position is zero straight away, without a step, although the fade is still to be
    // rendered.
    EXPECT_DOUBLE_EQ(p->playback_position(), 0.0);
    EXPECT_FLOAT_EQ(test::peak(audio.pull(480).subspan(AudioEngine::kFadeFrames * 2)), 0.0f);
}

TEST_F(PlayerTest, DestroyingThePlayerStopsItsSound) {
    StreamPlayer* p = add_player(level_sound(0.5f, 48000));
    p->play();
    audio.pull(480);
    p->queue_free();
    // The queued deletion is carried out in this step, and p is dangling from here on.
    h.step();
    EXPECT_FLOAT_EQ(test::peak(audio.pull(480).subspan(AudioEngine::kFadeFrames * 2)), 0.0f);
    // The pull has rendered the fade, and one more step runs before the voice is counted as free.
    h.step();
    EXPECT_EQ(audio.engine->active_voice_count(), 0);  // and its voice is free again
}

TEST_F(PlayerTest, EndOfTheSoundIsReportedOnce) {
    StreamPlayer* p = add_player(level_sound(0.5f, 1000));
    int ends = 0;
    p->finished.connect([&ends] { ++ends; });
    p->play();
    audio.pull(960);
    h.step();
    // 960 of 1000 frames are rendered, so 40 are left and the next pull passes the end.
    EXPECT_EQ(ends, 0);
    audio.pull(480);
    h.step();
    // The second step would raise the count to 2 if the end were signalled on every frame.
    h.step();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(p->is_playing());
    p->stop();
    h.step();
    EXPECT_EQ(ends, 1);  // stopping is no end
}

TEST_F(PlayerTest, BusIsFoundByNameAndUnknownNamesPlayOnMaster) {
    // Silencing SFX makes the route audible: 0 means the sound goes through SFX, 0.5 means it goes
    // straight to Master.
    audio.engine->set_bus_volume_db(1, -std::numeric_limits<double>::infinity());
    StreamPlayer* sfx = add_player(level_sound(0.5f, 48000), "SFX");
    EXPECT_EQ(sfx->bus_index(), 1);
    EXPECT_EQ(sfx->bus(), "SFX");
    sfx->play();
    audio.pull(480);
    EXPECT_FLOAT_EQ(audio.pull(480)[0], 0.0f);
    // The voice is already playing, so the change of bus must move it without a new play call. The
    // next block is thrown away to let the switch settle.
    sfx->set_bus("no such bus");
    EXPECT_EQ(sfx->bus_index(), 0);
    audio.pull(480);
    EXPECT_FLOAT_EQ(audio.pull(480)[0], 0.5f);
    sfx->set_bus_index(2);
    EXPECT_EQ(sfx->bus(), "MUSIC");
}

TEST_F(PlayerTest, OutsideATreeNothingPlays) {
    StreamPlayer loose("loose", level_sound(0.5f, 480));
    loose.play();
    EXPECT_FALSE(loose.is_playing());
    // Without a tree there is no service to look the name up in, and the index falls back to 0,
    // the master.
    EXPECT_EQ(loose.bus_index(), 0);
}

TEST(PlayerWithoutEngineTest, MutedStartKeepsTimeWithTheFrames) {
    Harness h;
    const auto& engine = h.tree().service<AudioService>().start(nullptr);
    EXPECT_STREQ(engine->device().name(), "null");
    auto* p = h.root()->add<StreamPlayer>("p", level_sound(0.5f, 48000));
    p->play();
    // Nothing pulls here; the three steps of 0.1 seconds alone move the sound to 0.3. One frame of
    // tolerance allows for rounding time to whole frames.
    h.step(0.1, 3);
    EXPECT_NEAR(p->playback_position(), 0.3, 1.0 / kSampleRate);
}

TEST(PlayerWithoutEngineTest, AMutedEngineFollowsTheFrames) {
    // A tree nobody gave an engine: sound runs silently in step with the frames, as under --mute.
    Harness h;
    auto* p = h.root()->add<StreamPlayer>("p", level_sound(0.5f, 48000));
    p->play();
    h.step(0.25);
    EXPECT_NEAR(p->playback_position(), 0.25, 1.0 / kSampleRate);
    // The steps add up to 1.25 seconds, past the sound's length of one second, so it has ended by
    // itself.
    h.step(1.0);
    EXPECT_FALSE(p->is_playing());
}

}  // namespace
}  // namespace lf
