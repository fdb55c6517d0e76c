// The spectrum visualizer over a real analyzer on the music bus, fed by a hand-pulled device.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_service.hpp"
#include "engine/testing/harness.hpp"
#include "game/selection/spectrum_visualizer.hpp"
#include "tests/support/signals.hpp"

namespace lanefall {
namespace {

// Feeds test tones into the music bus, steps the scene and reads how far the bars have grown.
// Audio and scene advance separately: audio.pull() moves the sound, h.step() moves the bars.
// play() and silence() therefore pull at once, and the frames stepped after them work on a
// spectrum that stands still. SetUp() attaches the engine before a test adds its visualizer.
constexpr int kMusic = 2;

struct Visualizer : ::testing::Test {
    lf::Harness h;
    lf::test::PulledEngine audio = lf::test::pulled_engine();
    // The voice started last. A second play() overwrites the id, and silence() can then no longer
    // reach the earlier voice.
    lf::VoiceId voice;

    void SetUp() override { h.tree().service<lf::AudioService>().attach(audio.engine); }
    SpectrumVisualizer* add() { return h.root()->add<SpectrumVisualizer>(); }
    // Sound on the music bus, long enough to fill the analyzer's window.
    void play(std::shared_ptr<lf::Sound> sound) {
        voice = audio.engine->start_voice(std::move(sound), {.bus = kMusic});
        audio.pull(4800);
    }
    void silence() {
        // Release first, then pull: until silence has gone through the analyzer's window, the bars
        // would still aim at the old tone.
        audio.engine->release_voice(voice);
        audio.pull(4800);
    }
    static std::shared_ptr<lf::Sound> tone(double hz, double amp, bool left = true,
                                           bool right = true) {
        return lf::test::sine_sound(hz, amp, 48000 * 4, left, right);
    }
    static double tallest(const SpectrumVisualizer& v) {
        double m = 0;
        for (std::size_t i = 0; i < v.lines_up.size(); ++i) m = std::max(m, v.bar_height(i));
        return m;
    }
};

TEST_F(Visualizer, EntryBuildsSixteenBasePointsAndTwoBarsEach) {
    SpectrumVisualizer* v = add();
    ASSERT_EQ(v->point_count(), 16u);
    EXPECT_EQ(v->points()[1], lf::Vec2(20, 0));
    EXPECT_EQ(v->points()[15], lf::Vec2(300, 0));
    ASSERT_EQ(v->lines_up.size(), 16u);
    ASSERT_EQ(v->lines_down.size(), 16u);
    EXPECT_NE(v->audio_instance, nullptr);
    // Lower bars first, the upper ones after and so over them.
    EXPECT_LT(v->lines_down[0]->index_in_parent(), v->lines_up[0]->index_in_parent());
    EXPECT_EQ(v->lines_up[3]->width(), 10);
    // Point 0 is the bar's foot on the base line, point 1 its moving tip.
    EXPECT_EQ(v->lines_up[3]->points()[0], v->points()[3]);
}

TEST_F(Visualizer, AMagnitudeOfFiveHundredthsAimsFiftyPixelsEachWay) {
    SpectrumVisualizer* v = add();
    play(tone(330, 0.05));  // band 5: 300 to 360 Hz
    h.step(1.0 / 60, 200);
    // After 200 frames only 0.9^200 of the way is left, so the tip practically stands at its aim.
    EXPECT_NEAR(v->bar_height(5), 50, 3);
    EXPECT_NEAR(v->lines_down[5]->points()[1].y, 50, 3);
    EXPECT_NEAR(v->lines_up[5]->points()[1].x, v->points()[5].x, 1e-12);
    // Far from the tone the bars stay down; the height factor scales every bar.
    EXPECT_LT(v->bar_height(14), 1.0);
    v->a_variant_can_restrict_height = 0.5;
    h.step(1.0 / 60, 200);
    EXPECT_NEAR(v->bar_height(5), 25, 2);
}

TEST_F(Visualizer, TipsMoveATenthOfTheWayEachFrameWhateverItsLength) {
    SpectrumVisualizer* v = add();
    play(tone(330, 0.05));
    h.step(1.0 / 60, 300);
    // The height is measured here, so the decay below is checked as a ratio, whatever the analyzer
    // made of the tone.
    const double full = v->bar_height(5);
    struct Case {
        const char* name;
        bool switch_off;  // can_show false instead of silence
    };
    for (const Case c : {Case{"silence", false}, Case{"switched off", true}}) {
        SCOPED_TRACE(c.name);
        if (c.switch_off)
            v->can_show = false;
        else
            silence();
        h.step(1.0 / 60, 10);
        EXPECT_NEAR(v->bar_height(5), full * std::pow(0.9, 10), 1e-6 * full);
        EXPECT_NEAR(v->bar_height(5) / full, 0.35, 0.01);
        // That makes 44 frames in all: 0.9^44 is about 0.0097, just under the hundredth, while
        // 0.9^43 would be about 0.0108.
        h.step(0.25, 34);  // long frames sink no faster
        EXPECT_LT(v->bar_height(5), full * 0.01);
        // Back up for the next case.
        v->can_show = true;
        play(tone(330, 0.05));
        h.step(1.0 / 60, 300);
    }
}

TEST_F(Visualizer, SoundTheBarsDoNotShow) {
    struct Case {
        const char* name;
        double hz;
        bool left, right;
    };
    // The 16 bands of 60 Hz end at 960 Hz, so a tone at 1500 Hz falls outside them.
    for (const Case c :
         {Case{"left channel only", 330, true, false}, Case{"above 960 Hz", 1500, true, true}}) {
        SCOPED_TRACE(c.name);
        // A tree and an engine for each case, so the first case's voice is not on the bus in the
        // second.
        lf::Harness fresh_tree;
        auto fresh = lf::test::pulled_engine();
        fresh_tree.tree().service<lf::AudioService>().attach(fresh.engine);
        auto* v = fresh_tree.root()->add<SpectrumVisualizer>();
        fresh.engine->start_voice(tone(c.hz, 0.3, c.left, c.right), {.bus = kMusic});
        fresh.pull(4800);
        fresh_tree.step(1.0 / 60, 120);
        EXPECT_LT(tallest(*v), 1.0);
    }
}

TEST_F(Visualizer, EveryVisualizerThatIsOnShowsTheSameBars) {
    SpectrumVisualizer* a = add();
    SpectrumVisualizer* b = add();
    SpectrumVisualizer* off = add();
    off->can_show = false;
    play(tone(200, 0.1));
    h.step(1.0 / 60, 30);
    EXPECT_GT(tallest(*a), 20);
    for (std::size_t i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(a->bar_height(i), b->bar_height(i));
    // Exactly 0: with its aim at 0 from the first frame, a bar that starts flat never leaves the
    // base line.
    EXPECT_EQ(tallest(*off), 0);
}

}  // namespace
}  // namespace lanefall
