// The game as a whole: its scene tree, its table of screens and the options it was started with.
#pragma once

#include <string>

#include "engine/core/scene_tree.hpp"
#include "engine/core/screen_registry.hpp"
#include "engine/platform/paths.hpp"
#include "game/app/options.hpp"

namespace lanefall {

class Game {
  public:
    // The first screen when the command line names none.
    static constexpr const char* kDefaultScreen = "demo";

    // Builds the tree and registers every screen; opens none yet. Runs on the null backends too:
    // nothing here needs a window.
    explicit Game(Options options);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    lf::SceneTree& tree() { return tree_; }
    lf::ScreenRegistry& screens() { return screens_; }
    const Options& options() const { return options_; }
    const lf::Assets& assets() const { return assets_; }
    const std::filesystem::path& data_dir() const { return options_.data_dir; }

    std::string first_screen_id() const;
    // False, with nothing opened, when no screen has that id.
    bool open_first_screen();

  private:
    Options options_;
    lf::Assets assets_;
    lf::ScreenRegistry screens_;  // before the tree: the tree points at it until it is gone
    lf::SceneTree tree_;
};

}  // namespace lanefall
