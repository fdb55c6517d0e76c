// The calibration page: what a run of taps says, and what the page keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/audio_service.hpp"
#include "engine/audio/null_audio_device.hpp"
#include "engine/audio/stream_player.hpp"
#include "engine/testing/harness.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/ui_manager.hpp"
#include "game/records/world_scr.hpp"
#include "game/screens/calibration_screen.hpp"
#include "game/screens/tap_offset.hpp"
#include "tests/support/records_fixture.hpp"

namespace lanefall {
namespace {

TEST(TapSummary, TypicalOffsetAndSpreadWithStraysLeftOut) {
    const struct {
        const char* name;
        std::vector<double> taps;
        double offset, spread;
        int counted;
    } cases[] = {
        {"steady on the click", {0, 0, 0, 0}, 0, 0, 4},
        {"late by 20", {18, 22, 20, 19, 21, 20}, 20, 1.4826, 6},
        {"early by 35", {-30, -40, -35, -33, -37}, -35, 2 * 1.4826, 5},
        // A doubled tap and one on the wrong click leave the answer where the rest put it.
        {"late with strays", {12, 10, 11, 9, 10, 240, -230, 10, 11}, 10, 1.4826, 7},
        {"one wild tap among few", {5, 6, 4, 5, 130}, 5, 1.4826 * 0.5, 4},
        {"nothing", {}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const TapSummary s = summarise_taps(c.taps);
        EXPECT_NEAR(s.offset_ms, c.offset, 1e-9) << c.name;
        EXPECT_NEAR(s.spread_ms, c.spread, 1e-9) << c.name;
        EXPECT_EQ(s.taps, c.counted) << c.name;
    }
}

TEST(TapSummary, DistanceIsToTheNearestClick) {
    EXPECT_NEAR(tap_distance_ms(10.02, 0.5), 20.0, 1e-6);
    EXPECT_NEAR(tap_distance_ms(10.48, 0.5), -20.0, 1e-6);
    EXPECT_NEAR(tap_distance_ms(0.25, 0.5), 250.0, 1e-6);  // half way counts as late
    EXPECT_NEAR(tap_distance_ms(0.26, 0.5), -240.0, 1e-6);
}

TEST(CalibrationPage, KeepsTheOffsetOnceEnoughTapsAreIn) {
    lf::Harness h;
    testing::ScratchDir dir;
    testing::FakeBuses buses;
    auto* world = h.root()->add<WorldScr>(dir.path(), buses);
    auto* page = h.root()->add<CalibrationScreen>();
    for (int i = 0; i < CalibrationScreen::kTapsNeeded - 1; ++i) page->tap_at(i * 0.5 + 0.031);
    EXPECT_FALSE(world->calibration_offset_ms);
    page->tap_at(100.5 + 0.031);
    ASSERT_TRUE(world->calibration_offset_ms);
    EXPECT_NEAR(*world->calibration_offset_ms, 31.0, 1e-9);
    EXPECT_NE(testing::read_text(world->CONFIG_PATH).find("[calibration]\noffset_ms=31.0"),
              std::string::npos);
    // Again starts over and keeps the old offset until enough new taps are in.
    page->_on_again_button_down();
    page->tap_at(0.49);
    EXPECT_TRUE(page->taps().size() == 1);
    EXPECT_NEAR(*world->calibration_offset_ms, 31.0, 1e-9);
}

// Taps placed at known moments inside frames, on a device that has played each frame's share by
// the time the frame reads it: the page keeps their median, not where the frames fell.
TEST(CalibrationPage, TapsBetweenFramesKeepTheirMedian) {
    lf::Harness h;
    h.tree().input_map().bind_key("a", lf::key::A);
    auto dev = std::make_unique<lf::NullAudioDevice>(lf::NullAudioDevice::Pacing::Manual, 480);
    lf::NullAudioDevice* device = dev.get();
    h.tree().service<lf::AudioService>().attach(std::make_shared<lf::AudioEngine>(std::move(dev)));
    testing::ScratchDir dir;
    testing::FakeBuses buses;
    auto* world = h.root()->add<WorldScr>(dir.path(), buses);
    auto* page = h.root()->add<CalibrationScreen>();
    // Late and early of the click, by amounts no frame boundary rounds to.
    const std::vector<double> wanted_ms{23.4, 27.9, 19.2, 31.7, 24.1, 22.6, 26.3, 18.8,
                                        25.5, 29.4, 21.3, 24.9, 28.2, 20.7, 23.8, 26.9};
    std::vector<double> sorted = wanted_ms;
    std::sort(sorted.begin(), sorted.end());
    const double median = (sorted[7] + sorted[8]) / 2;  // 24.5
    const double dt = 1.0 / 60;
    const double period = CalibrationScreen::kPeriod;
    std::size_t next = 0;
    for (int frame = 0; frame < 60 * 30 && next < wanted_ms.size(); ++frame) {
        // This frame covers what is heard from here to a frame later.
        const double heard = page->click->playback_position();
        if (page->click->playback_moving() && frame > 60) {
            const double phase = std::fmod(heard, period);
            const double target = std::fmod(wanted_ms[next] / 1000.0 + period, period);
            const double ahead = std::fmod(target - phase + period, period);
            if (ahead < dt) {
                lf::InputEvent tap = lf::InputEvent::key_press(lf::key::A);
                tap.time = h.tree().input_clock() + ahead;
                h.push(tap);
                h.push(lf::InputEvent::key_release(lf::key::A));
                ++next;
            }
        }
        device->pull(static_cast<int>(dt * lf::kSampleRate));
        h.step(dt);
    }
    ASSERT_EQ(next, wanted_ms.size());
    ASSERT_EQ(page->taps().size(), wanted_ms.size());
    for (std::size_t i = 0; i < wanted_ms.size(); ++i)
        EXPECT_NEAR(page->taps()[i], wanted_ms[i], 0.05) << i;
    ASSERT_TRUE(world->calibration_offset_ms);
    EXPECT_NEAR(*world->calibration_offset_ms, median, 0.5);
}

}  // namespace
}  // namespace lanefall

namespace lanefall {
namespace {

// The page opens with the way back focused, so Enter at once never throws taps away.
TEST(CalibrationPage, OpensWithTheWayBackFocused) {
    lf::Harness h;
    h.tree().service<lf::UiManager>();
    testing::ScratchDir dir;
    testing::FakeBuses buses;
    h.root()->add<WorldScr>(dir.path(), buses);
    auto* page = h.root()->add<CalibrationScreen>();
    h.step();
    EXPECT_TRUE(page->back_button->has_focus());
    EXPECT_FALSE(page->again_button->has_focus());
}

}  // namespace
}  // namespace lanefall
