// The pause overlay: the pause button, and the pause panel with its back and continue buttons.
#pragma once

#include "engine/canvas/canvas_item.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/signal.hpp"
#include "game/gameplay/countdown_overlay.hpp"
#include "game/transition/screen_ids.hpp"

namespace lf {
class Button;
class ColorRect;
class Label;
class Panel;
}  // namespace lf

namespace lanefall {

class PauseOverlay : public lf::CanvasLayer {
  public:
    explicit PauseOverlay(CountdownOverlay* countdown);

    lf::Handle<lf::Button> pause_button;
    lf::Handle<lf::Panel> ui_pause;
    lf::Handle<lf::Button> back_button;
    lf::Handle<lf::Button> continue_button;
    lf::Handle<CountdownOverlay> countdown;
    // The retry key, during play, a countdown or on the pause panel (never once locked).
    lf::Signal<PauseOverlay> retry{this};

    void _on_pause_button_down();
    void _on_back_button_down();
    void _on_continue_button_down();
    // Leaving the window pauses at any moment of a run, a countdown included: the countdown
    // stops, and continue starts it again.
    void _on_window_focus_lost();

    // Once the song has ended or the screen has started to leave, no pause may begin: it would
    // freeze the results panel or outlive the screen. The pause button goes away.
    void lock();
    bool locked() const { return locked_; }

    // The key hint under the panel's buttons, as it reads now.
    const std::string& hint() const;

    void on_enter() override;
    // The pause button fades back while it cannot pause (a countdown runs).
    void update(double dt) override;
    // Keeps the overlay centred in a visible area other than the base one.
    void center_in(lf::Vec2 visible);
    // Escape presses the pause button, or continues while the panel shows; the window losing
    // focus pauses.
    void input(lf::InputEvent& e) override;

  private:
    void show_panel();
    void update_hint();

    lf::Handle<lf::ColorRect> veil_;
    lf::Handle<lf::Label> hint_;
    bool locked_ = false;
};

}  // namespace lanefall
