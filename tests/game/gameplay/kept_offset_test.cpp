// The audio offset the calibration kept moves the notes by that much; --audio-offset wins.
#include <gtest/gtest.h>

#include <optional>

#include "engine/testing/harness.hpp"
#include "game/gameplay/play_screen.hpp"
#include "game/records/world_scr.hpp"
#include "tests/game/records/records_fixture.hpp"

namespace lanefall {
namespace {

// Seconds of play until the first note appears, with `kept` in WorldScr and `flag` given.
double first_note_after(std::optional<double> kept_ms, std::optional<double> flag_s) {
    lf::Harness h;
    testing::ScratchDir dir;
    testing::FakeBuses buses;
    auto* world = h.root()->add<WorldScr>(dir.path(), buses);
    world->calibration_offset_ms = kept_ms;
    SongEntry e;
    e.music_name = "offset";
    e.a_value = {3.0};
    PlaySettings s;
    s.audio_offset_seconds = flag_s;
    auto* screen =
        static_cast<PlayScreen*>(h.root()->add_child(std::make_unique<PlayScreen>(e, s)));
    for (int i = 0; i < 1000 && h.tree().frozen(); ++i) h.step(0.001);
    while (screen->left_spawn->children().empty() && screen->time < 5) h.step(0.001);
    return screen->time;
}

TEST(KeptOffset, MovesTheNotesByThatMuchUnlessTheFlagSaysOtherwise) {
    const double none = first_note_after(std::nullopt, std::nullopt);
    EXPECT_NEAR(none, 1.7, 0.0015);
    EXPECT_NEAR(first_note_after(40.0, std::nullopt) - none, 0.040, 0.0015);
    EXPECT_NEAR(first_note_after(-25.0, std::nullopt) - none, -0.025, 0.0015);
    EXPECT_NEAR(first_note_after(40.0, 0.0) - none, 0.0, 0.0015);
    EXPECT_NEAR(first_note_after(std::nullopt, 0.010) - none, 0.010, 0.0015);
}

}  // namespace
}  // namespace lanefall
