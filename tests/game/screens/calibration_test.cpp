// The calibration page: what a run of taps says, and what the page keeps.
#include <gtest/gtest.h>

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
