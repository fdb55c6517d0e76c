// The options screen on the whole game: a silent entry with the first slider focused, and back.
#include <gtest/gtest.h>

#include "engine/audio/stream_player.hpp"
#include "game/records/volume_sliders.hpp"
#include "game/screens/options_screen.hpp"
#include "game/transition/screen_ids.hpp"
#include "game/sound/sound_manager.hpp"
#include "tests/game/screens/game_fixture.hpp"
#include "tests/game/sound/ui_sound_probe.hpp"

namespace lanefall {
namespace {

using testing::GameFixture;

// Takes the whole game into the options screen and out again, checking focus, sounds and what
// reaches config.ini. The first test visits twice: once to learn where a slider stands, then from
// the keyboard with the pointer already resting there. The second leaves by three ways and looks
// at the result one frame later. Sounds are read from a probe that is emptied before the steps
// whose sound matters.
VolumeSliderPanel* sliders(lf::SceneTree& tree) {
    auto* s = dynamic_cast<OptionsScreen*>(tree.current_screen());
    return s ? s->sliders() : nullptr;
}

lf::Vec2 centre_of(const lf::Control& c) {
    return c.global_transform().apply(c.size() * 0.5);
}

TEST_F(GameFixture, OptionsOpenInSilenceWithMasterFocusedThoughThePointerRestsOnMusic) {
    testing::UiSoundProbe probe(*SoundManager::of(tree().root()));
    // Where the music slider will stand, learnt from one visit.
    press("options_button");
    run(0.6);
    ASSERT_NE(sliders(tree()), nullptr);
    const lf::Vec2 music_at = centre_of(*sliders(tree())->h_scroll_bar_3);
    key(lf::key::Escape);
    ASSERT_EQ(screen(), screen_id::start);

    // The pointer rests there while the player opens the options from the keyboard.
    tree().push_input(lf::InputEvent::pointer_motion(music_at));
    run(1.0);
    // The result is dropped on purpose: sounds made while the start screen settled must not count
    // towards the next reading.
    probe.heard();
    key(lf::key::Down);  // from 开始 to 设置
    ASSERT_TRUE(button("options_button")->has_focus());
    probe.heard();
    key(lf::key::Return);
    EXPECT_EQ(probe.heard(), "press") << "the start screen's button clicks";
    // Stepping singly stops on the first frame the options are current, so the silence check below
    // covers the entry from its beginning.
    for (int frame = 0; frame < 60 && screen() != screen_id::options; ++frame)
        tree().step(lf::Harness::kFrame);
    ASSERT_EQ(screen(), screen_id::options);
    for (int frame = 0; frame < 40; ++frame) {
        tree().step(lf::Harness::kFrame);
        ASSERT_EQ(probe.heard(), "none") << "entry frame " << frame;
    }
    VolumeSliderPanel* panel = sliders(tree());
    EXPECT_TRUE(panel->master->has_focus());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "config.ini"));
    EXPECT_TRUE(find<lf::StreamPlayer>("music")->is_playing());

    for (int i = 0; i < 3; ++i) key(lf::key::Right);
    // Three presses from the default 0.5, at 0.05 each, make 0.65.
    EXPECT_NEAR(panel->master->value(), 0.65, 1e-9);
    // The keys moved the focused slider and not the one under the pointer.
    EXPECT_NEAR(panel->h_scroll_bar_3->value(), 1.0, 1e-9);
    EXPECT_EQ(probe.heard(), "press");
    EXPECT_NE(testing::read_text(dir.path() / "config.ini").find("master=0.65"), std::string::npos);

    // Moving the pointer onto the music slider now is a real arrival: it takes the focus.
    tree().push_input(lf::InputEvent::pointer_motion(music_at + lf::Vec2{2, 0}));
    tree().step(lf::Harness::kFrame);
    EXPECT_TRUE(panel->h_scroll_bar_3->has_focus());
    EXPECT_EQ(probe.heard(), "focus");
}

TEST_F(GameFixture, OptionsGoBackToTheStartScreenAtOnceByButtonEscapeOrGamepad) {
    for (auto way : {0, 1, 2}) {
        press("options_button");
        run(0.6);
        ASSERT_EQ(screen(), screen_id::options);
        if (way == 0) {
            press("back_button");
        } else if (way == 1) {
            tree().push_input(lf::InputEvent::key_press(lf::key::Escape));
        } else {
            tree().push_input(lf::InputEvent::gamepad_button(lf::pad::B, true));
            tree().push_input(lf::InputEvent::gamepad_button(lf::pad::B, false));
        }
        // One frame is all the way back gets, against 0.6 seconds for the way in, so a fade would
        // fail here.
        tree().step(lf::Harness::kFrame);
        EXPECT_EQ(screen(), screen_id::start) << "way " << way;
        EXPECT_NE(layer().state(), ZhuanchangWorld::State::Covering) << "no fade on the way back";
    }
}

}  // namespace
}  // namespace lanefall
