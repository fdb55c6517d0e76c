// The menu's caption button: glass with a coloured mark, a caption and a small latin word beside
// it; it grows a little under the pointer and bounces when pressed.
#pragma once

#include <string>

#include "engine/ui/button.hpp"
#include "game/effects/anima_button.hpp"

namespace lanefall {

// A standard button underneath, so the interface sounds reach it like any other.
class MenuButton : public ScaleAnimated<lf::Button> {
  public:
    MenuButton(std::string name, std::string caption, std::string latin, lf::Color accent);

    const std::string& latin() const { return latin_; }
    lf::Color accent() const { return accent_; }

    void draw(lf::DrawContext& ctx) const override;

  private:
    std::string latin_;
    lf::Color accent_;
};

}  // namespace lanefall
