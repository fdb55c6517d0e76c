// A plain menu that stands in for the start screen and the album stages until the carousel and
// the stage screens exist: albums on the start screen, an album's songs on its stage.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/widgets.hpp"

namespace lf {
class Assets;
class Button;
}  // namespace lf

namespace lanefall {

struct Catalogue;
struct SongEntry;

class SongListScreen : public lf::Container {
  public:
    // `stage` is an album stage's id, or empty for the start screen.
    SongListScreen(const lf::Assets& assets, const Catalogue& catalogue, std::string stage);

    void on_enter() override;
    void input(lf::InputEvent& e) override;

    // The controls, in the order Tab reaches them.
    const std::vector<lf::Button*>& buttons() const { return buttons_; }

  private:
    void build_start();
    void build_stage();
    void open_song(const SongEntry& song);
    void _on_back_button_down();

    const lf::Assets& assets_;
    const Catalogue& catalogue_;
    std::string stage_;
    std::vector<lf::Button*> buttons_;
};

}  // namespace lanefall
