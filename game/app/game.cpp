#include "game/app/game.hpp"

#include "engine/canvas/canvas.hpp"
#include "engine/ui/ui_manager.hpp"
#include "game/screens/demo_screen.hpp"

namespace lanefall {

Game::Game(Options options) : options_(std::move(options)), assets_(options_.assets_root) {
    tree_.set_screen_registry(&screens_);
    // Engine services first, so that they see input before anything the game adds.
    tree_.service<lf::Canvas>();
    tree_.service<lf::UiManager>();

    screens_.add(DemoScreen::kId, [this] { return std::make_unique<DemoScreen>(*this); });
}

Game::~Game() = default;

std::string Game::first_screen_id() const {
    return options_.screen.empty() ? std::string(kDefaultScreen) : options_.screen;
}

bool Game::open_first_screen() {
    const std::string id = first_screen_id();
    if (!screens_.contains(id)) return false;
    return tree_.change_screen_now(id);
}

}  // namespace lanefall
