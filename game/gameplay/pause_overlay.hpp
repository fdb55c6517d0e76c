// The pause overlay: the pause button, and the pause panel with its back and continue buttons.
#pragma once

#include "engine/canvas/canvas_item.hpp"
#include "engine/core/handle.hpp"
#include "game/gameplay/countdown_overlay.hpp"
#include "game/transition/screen_ids.hpp"

namespace lf {
class Button;
class Panel;
}  // namespace lf

namespace lanefall {

class PauseOverlay : public lf::CanvasLayer {
  public:
    explicit PauseOverlay(CountdownOverlay* countdown);

    lf::Button* pause_button = nullptr;
    lf::Panel* ui_pause = nullptr;
    lf::Button* back_button = nullptr;
    lf::Button* continue_button = nullptr;
    lf::Handle<CountdownOverlay> countdown;

    void _on_pause_button_down();
    void _on_back_button_down();
    void _on_continue_button_down();

    // Once the screen has started to leave, no pause may begin: it would outlive the screen.
    void lock() { locked_ = true; }
    bool locked() const { return locked_; }

    void on_enter() override;
    // Keeps the overlay centred in a visible area other than the base one.
    void center_in(lf::Vec2 visible);
    // Escape and the window losing focus press the pause button.
    void input(lf::InputEvent& e) override;

  private:
    bool locked_ = false;
};

}  // namespace lanefall
