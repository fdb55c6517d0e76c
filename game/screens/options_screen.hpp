// The options screen: the three volume sliders, its own music, and the way back.
#pragma once

#include "engine/ui/widgets.hpp"

namespace lf {
class Assets;
class Button;
class StreamPlayer;
}  // namespace lf

namespace lanefall {

class OptionsScreen : public lf::Container {
  public:
    explicit OptionsScreen(const lf::Assets& assets);

    void on_enter() override;
    void input(lf::InputEvent& e) override;
    void _on_back_button_down();

    lf::Button* back_button = nullptr;
    lf::StreamPlayer* music = nullptr;

  private:
    const lf::Assets& assets_;
};

}  // namespace lanefall
