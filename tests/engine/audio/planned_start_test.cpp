// Sounds planned at an output frame: they start on that very sample, and positions map back.
#include <gtest/gtest.h>

#include "tests/engine/audio/signals.hpp"

namespace lf {
namespace {

using test::level_sound;
using test::pulled_engine;

// The first non-silent output frame, or -1.
long first_sound(std::span<const float> out) {
    for (std::size_t i = 0; i < out.size(); i += 2)
        if (out[i] != 0.0f) return static_cast<long>(i / 2);
    return -1;
}

struct PlanCase {
    const char* name;
    long pulled_before;  // frames mixed before the start is asked for
    long at;             // planned output frame (-1: at once)
    long expect;         // first frame heard, counted from the start of the second pull
};

class PlannedStartTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlannedStartTest, StartsOnItsFrame) {
    const PlanCase c = GetParam();
    auto p = pulled_engine();
    p.pull(static_cast<int>(c.pulled_before));
    p.engine->start_voice(level_sound(0.25f, 48000), {.detached = true, .start_frame = c.at});
    EXPECT_EQ(first_sound(p.pull(4800)), c.expect) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Frames, PlannedStartTest,
                         ::testing::Values(PlanCase{"at once", 0, -1, 0},
                                           PlanCase{"inside the first block", 0, 123, 123},
                                           PlanCase{"blocks ahead, off the block grid", 1000, 3777,
                                                    2777},
                                           PlanCase{"already mixed: at once", 4800, 100, 0}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(PlannedStart, StoppedOrHeldBeforeItsFrameNeverSounds) {
    auto p = pulled_engine();
    const VoiceId stopped = p.engine->start_voice(level_sound(0.25f, 48000), {.start_frame = 2000});
    const VoiceId held = p.engine->start_voice(level_sound(0.25f, 48000), {.start_frame = 2000});
    p.pull(480);
    p.engine->release_voice(stopped);
    p.engine->set_voice_paused(held, true);
    EXPECT_EQ(first_sound(p.pull(4800)), -1);
    // Resumed, the held one still waits out the rest of its wait (less a fade's length, which
    // music held with it would have played on), then starts from its first sample.
    p.engine->set_voice_paused(held, false);
    p.pull(480);
    EXPECT_EQ(p.engine->voice_position(held), 0.0);
    p.pull(2000);
    const int waited = 2000 - 480 - AudioEngine::kFadeFrames;
    EXPECT_NEAR(p.engine->voice_position(held), (2480.0 - waited) / kSampleRate, 1e-9);
}

TEST(PlannedStart, HeldBeforeItsFrameItStillLandsOnTheMusicHeldWithIt) {
    // A sound planned on the music's sample 24000, then both held (a pause) and resumed.
    auto p = pulled_engine();
    const VoiceId music = p.engine->start_voice(level_sound(0.5f, 96000), {});
    p.pull(4800);
    const VoiceId hit = p.engine->start_voice(level_sound(0.25f, 4800), {.start_frame = 24000});
    p.pull(480);
    p.engine->set_voice_paused(music, true);
    p.engine->set_voice_paused(hit, true);
    p.pull(9600);
    p.engine->set_voice_paused(music, false);
    p.engine->set_voice_paused(hit, false);
    p.pull(480);
    const std::int64_t planned = p.engine->voice_output_frame(music, 0.5);
    const auto out = p.pull(48000);
    // The first frame louder than the music alone: the hit, on the music's planned sample.
    long first = -1;
    for (std::size_t i = 0; i < out.size(); i += 2)
        if (out[i] > 0.6f) {
            first = static_cast<long>(i / 2);
            break;
        }
    EXPECT_EQ(first + 5280 + 9600 + 480, planned);
}

TEST(PlannedStart, OutputFrameOfAPositionFollowsHoldsAndLatency) {
    auto p = pulled_engine(480);
    const VoiceId v = p.engine->start_voice(level_sound(0.5f, 96000), {.start_frame = 1000});
    EXPECT_EQ(p.engine->voice_output_frame(v, 0.5), -1);  // not taken up by the mixer yet
    p.pull(4800);
    EXPECT_EQ(p.engine->voice_output_frame(v, 0.5), 1000 + 24000);
    EXPECT_TRUE(p.engine->voice_heard_moving(v));
    p.engine->set_voice_paused(v, true);
    p.pull(4800);
    EXPECT_EQ(p.engine->voice_output_frame(v, 0.5), -1);  // held: nothing to plan by
    EXPECT_FALSE(p.engine->voice_heard_moving(v));
    p.engine->set_voice_paused(v, false);
    p.pull(240);
    // Held at 3800 + the fade, resumed at 9600: the rest of the sound plays that much later.
    const std::int64_t held_at = 3800 + AudioEngine::kFadeFrames;
    EXPECT_EQ(p.engine->voice_output_frame(v, 0.5), 9600 + (24000 - held_at));
    // The resume is heard only once the device's latency has passed.
    EXPECT_FALSE(p.engine->voice_heard_moving(v));
    p.pull(240);
    EXPECT_TRUE(p.engine->voice_heard_moving(v));
}

}  // namespace
}  // namespace lf
