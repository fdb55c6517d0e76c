// The game on the null backends: its first screen, and the demo screen's elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/canvas/canvas.hpp"
#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/particles.hpp"
#include "engine/platform/main_loop.hpp"
#include "engine/platform/null_backend.hpp"
#include "engine/ui/ui.hpp"
#include "game/app/game.hpp"
#include "game/screens/demo_screen.hpp"

namespace lanefall {
namespace {

Options test_options(std::string screen = DemoScreen::kId) {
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

TEST(DemoScreen, ShowsEveryKindOfElementWithChineseText) {
    Game game(test_options());
    lf::NullWindow window({1920, 1080});
    lf::LoopConfig config;
    config.step_dt = 1.0 / 60;
    config.frames = 30;
    lf::MainLoop loop(window, game.tree(), config);
    ASSERT_TRUE(game.open_first_screen());
    EXPECT_EQ(loop.run(), 0);

    std::set<lf::DrawKind> kinds;
    std::set<std::string> texts;
    for (const auto& d : window.renderer().draws()) {
        kinds.insert(d.kind);
        if (d.kind == lf::DrawKind::Text) texts.insert(d.text);
    }
    EXPECT_EQ(kinds.size(), 5u);  // rectangles, images, text, polylines, triangles
    for (const char* t : {"连击", "得分:", "“节奏”，就是心跳。", "128", "开始 Start"})
        EXPECT_TRUE(texts.count(t)) << t;

    auto* screen = game.tree().current_screen();
    auto* start = screen->find_as<lf::Button>("buttons/start");
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->has_focus());
    auto* sparks = screen->find_as<lf::ParticleEmitter>("buttons/sparks");
    ASSERT_NE(sparks, nullptr);
    EXPECT_GT(sparks->alive_count(), 0u);
    // The progress bar stands where the window test looks for it, scaled by 1.5.
    const auto bar = window.renderer().draws_of("progress");
    ASSERT_EQ(bar.size(), 2u);
    const lf::Rect px = bar[1].pixel_bounds();
    EXPECT_NEAR(px.left(), DemoScreen::kProgress.left() * 1.5, 1e-6);
    EXPECT_NEAR(px.size.x, DemoScreen::kProgress.size.x * DemoScreen::kProgressValue * 1.5, 1e-6);
}

TEST(DemoScreen, FillsATallWindowAndAnswersTheKeyboard) {
    Game game(test_options());
    lf::NullWindow window({1000, 1000});
    lf::MainLoop loop(window, game.tree(), lf::LoopConfig{});
    ASSERT_TRUE(game.open_first_screen());
    loop.frame(1.0 / 60);
    const auto bg = window.renderer().draws_of("background");
    ASSERT_FALSE(bg.empty());
    const lf::Rect px = bg.front().xform.apply(lf::Rect{{0, 0}, {1280, 1280}});
    EXPECT_NEAR(px.right(), 1000, 1e-6);
    EXPECT_NEAR(px.bottom(), 1000, 1e-6);
    auto* bgrect = game.tree().current_screen()->find_as<lf::ColorRect>("background");
    EXPECT_EQ(bgrect->size(), lf::Vec2(1280, 1280));

    auto* options = game.tree().current_screen()->find_as<lf::Button>("buttons/options");
    window.push(lf::InputEvent::key_press(lf::key::Right));
    window.push(lf::InputEvent::key_release(lf::key::Right));
    loop.frame(1.0 / 60);
    EXPECT_TRUE(options->has_focus());
}

}  // namespace
}  // namespace lanefall
