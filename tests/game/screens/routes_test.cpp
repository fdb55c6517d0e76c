// The ways between the game's screens, on the whole game built on the null backends.
#include <gtest/gtest.h>

#include "engine/testing/harness.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/slider.hpp"
#include "game/app/game.hpp"
#include "game/gameplay/play_screen.hpp"
#include "game/selection/wutai.hpp"
#include "game/transition/screen_ids.hpp"
#include "game/transition/zhuanchang_world.hpp"
#include "tests/game/screens/game_fixture.hpp"

namespace lanefall {
namespace {

using testing::GameFixture;

// Walks between the screens by buttons and keys, and checks the lane bindings and the options'
// first write on the way. Screen ids and songs come from the game's own catalogue, so the route
// follows its data. Waits of a second let fades finish, while a single step is used where the
// switch must be immediate.
TEST_F(GameFixture, FromTheStartScreenToAnAlbumAndASongAndBack) {
    EXPECT_EQ(screen(), screen_id::start);
    ZhuanchangWorld* layer = tree().root()->find_as<ZhuanchangWorld>(ZhuanchangWorld::kName);
    EXPECT_EQ(layer->state(), ZhuanchangWorld::State::Clear);

    press("start_button");
    run(1.0);
    ASSERT_EQ(screen(), screen_id::albums);
    press("CarouselContainer/cards/album_0/card_button");
    run(1.0);
    EXPECT_EQ(screen(), game->catalogue().albums[0].stage);
    auto* stage = dynamic_cast<wutai*>(tree().current_screen());
    ASSERT_NE(stage, nullptr);
    const auto songs = game->catalogue().songs_of(screen());
    // One card for each song is also what lets a song's index serve as its card number below.
    EXPECT_EQ(stage->card_box()->child_count(), songs.size());

    // A song that opens by direct switch is there in the same frame, revealing itself.
    std::size_t direct = 0;
    while (direct < songs.size() && songs[direct]->opening != Opening::direct) ++direct;
    // With no direct song the index would equal the size, and reading the song there would run
    // past the end.
    ASSERT_LT(direct, songs.size());
    button("CarouselContainer/cards/card_" + std::to_string(direct) + "/card_button")
        ->button_down.emit();
    tree().step(lf::Harness::kFrame);
    // If the third song is the first direct one, the index is 2 and card_2 was pressed.
    EXPECT_EQ(screen(), songs[direct]->play_screen);
    EXPECT_NE(dynamic_cast<PlayScreen*>(tree().current_screen()), nullptr);
    EXPECT_TRUE(tree().frozen());

    // Pause, back: the start screen, unfrozen.
    run(3.0);
    tree().push_input(lf::InputEvent::key_press(lf::key::Escape));
    run(0.1);
    button("pause/ui_pause/back_button")->button_down.emit();
    run(0.1);
    EXPECT_EQ(screen(), screen_id::start);
    EXPECT_FALSE(tree().frozen());
}

TEST_F(GameFixture, TheGameBindsTheLaneKeys) {
    for (auto [key, action] :
         {std::pair{lf::key::F, "a"}, {lf::key::Left, "a"}, {lf::key::J, "d"}}) {
        lf::InputEvent e = lf::InputEvent::key_press(key);
        // Resolving by hand fills in the event's actions without any screen reacting to the key.
        tree().input_map().resolve(e);
        EXPECT_TRUE(e.is_action_pressed(action)) << key;
    }
}

TEST_F(GameFixture, OptionsShowTheVolumesAndWriteNothingUntilMoved) {
    press("options_button");
    run(1.0);
    ASSERT_EQ(screen(), screen_id::options);
    auto* master = tree().current_screen()->find_descendant("master");
    ASSERT_NE(dynamic_cast<lf::Slider*>(master), nullptr);
    // No config.ini exists yet, so this is the default volume.
    EXPECT_NEAR(dynamic_cast<lf::Slider*>(master)->value(), 0.5, 1e-6);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "config.ini"));
    dynamic_cast<lf::Slider*>(master)->set_value(0.3);
    // No frame runs in between: the file is written within the call that moves the slider.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "config.ini"));
    tree().push_input(lf::InputEvent::key_press(lf::key::Escape));
    run(0.1);
    EXPECT_EQ(screen(), screen_id::start);
}

}  // namespace
}  // namespace lanefall
