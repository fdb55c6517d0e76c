#include "game/gameplay/pause_overlay.hpp"

#include "engine/canvas/palette.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_map.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/widgets.hpp"
#include "game/gameplay/play_layout.hpp"

namespace lanefall {

using lf::Vec2;

PauseOverlay::PauseOverlay(CountdownOverlay* countdown_overlay)
    : lf::CanvasLayer("pause", play_layers::pause) {
    set_freeze_mode(lf::FreezeMode::Exempt);
    if (countdown_overlay) countdown = countdown_overlay->handle<CountdownOverlay>();

    pause_button = add<lf::Button>("pause_button", "II");
    pause_button->set_rect({{40, 84}, {64, 52}});
    // Reached by Escape, not by Tab: during play the arrows belong to the lanes.
    pause_button->set_focus_mode(lf::FocusMode::None);
    pause_button->button_down.connect(this, &PauseOverlay::_on_pause_button_down);

    ui_pause = add<lf::Panel>("ui_pause", Vec2{460, 300});
    ui_pause->set_position({640 - 230, 360 - 150});
    auto* title = ui_pause->add<lf::Label>("title", "暂停",
                                           lf::TextStyle{.size = 44,
                                                         .color = lf::palette::text,
                                                         .h_align = lf::HAlign::Center,
                                                         .v_align = lf::VAlign::Center,
                                                         .letter_spacing = 6});
    title->set_rect({{0, 30}, {460, 70}});
    continue_button = ui_pause->add<lf::Button>("continue_button", "继续");
    continue_button->set_rect({{40, 150}, {180, 64}});
    continue_button->set_focus_mode(lf::FocusMode::All);
    continue_button->button_down.connect(this, &PauseOverlay::_on_continue_button_down);
    back_button = ui_pause->add<lf::Button>("back_button", "返回");
    back_button->set_rect({{240, 150}, {180, 64}});
    back_button->set_focus_mode(lf::FocusMode::All);
    back_button->button_down.connect(this, &PauseOverlay::_on_back_button_down);
    auto* hint = ui_pause->add<lf::Label>(
        "hint", "Enter 继续 · Tab 切换",
        lf::TextStyle{.size = 18, .color = lf::palette::text_dim, .h_align = lf::HAlign::Center});
    hint->set_rect({{0, 240}, {460, 30}});
}

void PauseOverlay::on_enter() {
    ui_pause->hide();
}

void PauseOverlay::_on_pause_button_down() {
    if (locked_ || !tree() || tree()->frozen()) return;
    tree()->set_frozen(true);
    ui_pause->show();
    continue_button->grab_focus();
}

void PauseOverlay::_on_back_button_down() {
    // The flag outlives the screen; the start screen must not open frozen.
    tree()->set_frozen(false);
    tree()->change_screen(screen_id::start);
}

void PauseOverlay::_on_continue_button_down() {
    ui_pause->hide();
    continue_button->release_focus();
    if (CountdownOverlay* c = countdown.get()) c->pause();
}

void PauseOverlay::input(lf::InputEvent& e) {
    if (e.is_action_pressed(lf::action::ui_cancel) || e.type == lf::InputType::FocusLost) {
        if (!ui_pause->visible()) _on_pause_button_down();
        if (e.type != lf::InputType::FocusLost) e.handled = true;
    }
}

void PauseOverlay::center_in(lf::Vec2 visible) {
    ui_pause->set_position({visible.x / 2 - 230, visible.y / 2 - 150});
}

}  // namespace lanefall
