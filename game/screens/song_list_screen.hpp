// A plain menu that stands in for the start screen until the real one exists: start (to the
// album screen), options and quit.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/widgets.hpp"

namespace lf {
class Button;
}

namespace lanefall {

class Game;

class SongListScreen : public lf::Container {
  public:
    explicit SongListScreen(Game& game);

    void on_enter() override;

    // The controls, in the order Tab reaches them.
    const std::vector<lf::Button*>& buttons() const { return buttons_; }

  private:
    void build_start();

    Game& game_;
    std::vector<lf::Button*> buttons_;
};

}  // namespace lanefall
