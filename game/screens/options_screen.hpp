// The options screen: the three volume sliders, its own music, and the way back.
#pragma once

#include "engine/ui/widgets.hpp"

namespace lf {
class Button;
class StreamPlayer;
}  // namespace lf

namespace lanefall {

class Game;

class OptionsScreen : public lf::Container {
  public:
    explicit OptionsScreen(Game& game);

    void on_enter() override;
    void input(lf::InputEvent& e) override;
    void _on_back_button_down();

    lf::Button* back_button = nullptr;
    lf::StreamPlayer* music = nullptr;

  private:
    Game& game_;
};

}  // namespace lanefall
