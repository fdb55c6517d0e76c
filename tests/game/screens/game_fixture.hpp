// The whole game on the null backends, opened on its first screen, stepped by the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/testing/harness.hpp"
#include "engine/ui/button.hpp"
#include "game/app/game.hpp"
#include "game/transition/zhuanchang_world.hpp"
#include "tests/game/records/records_fixture.hpp"

namespace lanefall::testing {

struct GameFixture : ::testing::Test {
    ScratchDir dir;
    std::unique_ptr<Game> game;

    void SetUp() override { open(); }
    // Builds the game anew over the same data folder; `before` runs before the first screen.
    template <class F = void (*)(Game&)>
    void open(F before = [](Game&) {}) {
        game.reset();
        Options o;
        o.data_dir = dir.path();
        o.assets_root = LANEFALL_TEST_CONTENT_DIR;
        o.mute = true;
        game = std::make_unique<Game>(o);
        before(*game);
        ASSERT_TRUE(game->open_first_screen());
    }
    lf::SceneTree& tree() { return game->tree(); }
    void run(double seconds) {
        for (double t = 0; t < seconds; t += lf::Harness::kFrame) tree().step(lf::Harness::kFrame);
    }
    const std::string& screen() { return tree().current_screen_id(); }
    template <class T = lf::Node>
    T* find(const std::string& path) {
        return tree().current_screen()->find_as<T>(path);
    }
    lf::BaseButton* button(const std::string& name) { return find<lf::BaseButton>(name); }
    // A press-down on the named button of the current screen, as its screen acts on it.
    void press(const std::string& name) {
        lf::BaseButton* b = button(name);
        ASSERT_NE(b, nullptr) << name << " on " << screen();
        b->button_down.emit();
    }
    void key(lf::key::Code k) {
        tree().push_input(lf::InputEvent::key_press(k));
        tree().push_input(lf::InputEvent::key_release(k));
        tree().step(lf::Harness::kFrame);
    }
    ZhuanchangWorld& layer() { return *ZhuanchangWorld::of(tree().root()); }
};

}  // namespace lanefall::testing
