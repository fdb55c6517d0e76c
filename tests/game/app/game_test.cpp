// The game on the null backends: its first screen and its services.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/app/game.hpp"

namespace lanefall {
namespace {

Options test_options(std::string screen) {
    Options o;
    o.data_dir = std::filesystem::temp_directory_path() / "lanefall-game-test";
    std::filesystem::create_directories(o.data_dir);
    o.assets_root = LANEFALL_TEST_CONTENT_DIR;
    o.mute = true;
    o.screen = std::move(screen);
    return o;
}

TEST(Game, OpensTheStartScreenFirstAndRefusesUnknownScreens) {
    Game game(test_options(""));
    EXPECT_EQ(game.first_screen_id(), "ui_bujian/start");
    ASSERT_TRUE(game.open_first_screen());
    EXPECT_EQ(game.tree().current_screen_id(), "ui_bujian/start");

    // The three services exist before the first screen, in this order.
    const lf::Node* root = game.tree().root();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < root->child_count(); ++i) names.push_back(root->child(i)->name());
    const auto at = [&](const char* n) {
        return std::find(names.begin(), names.end(), n) - names.begin();
    };
    EXPECT_LT(at("SoundManager"), at("WorldScr"));
    EXPECT_LT(at("WorldScr"), at("ZhuanchangWorld"));
    EXPECT_LT(at("ZhuanchangWorld"), static_cast<long>(names.size()));

    // Every song's play screen is registered under its id as written.
    for (const SongEntry& s : game.catalogue().songs)
        EXPECT_TRUE(game.screens().contains(s.play_screen)) << s.play_screen;

    Game other(test_options("scene/nowhere"));
    EXPECT_FALSE(other.open_first_screen());
    EXPECT_EQ(other.tree().current_screen(), nullptr);
}

}  // namespace
}  // namespace lanefall
