// A plain menu that stands in for the start screen until the real one exists: start (to the
// album screen), options and quit.
#pragma once

#include <vector>

#include "engine/ui/widgets.hpp"

namespace lf {
class Button;
}  // namespace lf

namespace lanefall {

class SongListScreen : public lf::Container {
  public:
    SongListScreen();

    void on_enter() override;

    // The controls, in the order Tab reaches them.
    const std::vector<lf::Button*>& buttons() const { return buttons_; }

  private:
    void build_start();

    std::vector<lf::Button*> buttons_;
};

}  // namespace lanefall
