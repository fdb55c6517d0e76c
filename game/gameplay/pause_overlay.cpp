/*
 * Turns the pause button, Escape, the gamepad's Start and a lost window focus into one frozen
 * pause state, and leads out of it again. Requests arrive through input() or the button signals,
 * pass a guard and end in show_panel(), which freezes the scene tree and raises the veil and
 * panel. Continuing hides both and hands over to the countdown, while going back lifts the freeze
 * and changes the screen. The tree's frozen flag, the panel's visibility and locked_ are the state
 * that decides which requests count.
 */
#include "game/gameplay/pause_overlay.hpp"

#include <algorithm>

#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/content_scale.hpp"
#include "engine/canvas/palette.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_map.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/widgets.hpp"
#include "game/gameplay/play_geometry.hpp"
#include "game/gameplay/play_layout.hpp"
#include "game/lang/lang.hpp"
#include "game/records/game_settings.hpp"

namespace lanefall {

using lf::Color;
using lf::Vec2;
using namespace layout;

PauseOverlay::PauseOverlay(CountdownOverlay* countdown_overlay)
    : lf::CanvasLayer("pause", play_layers::pause) {
    // The overlay itself must keep running under the freeze it sets, or its buttons and keys could
    // not end the pause.
    set_freeze_mode(lf::FreezeMode::Exempt);
    // A null countdown leaves the handle empty; the places that use it test get() first.
    if (countdown_overlay) countdown = countdown_overlay->handle<CountdownOverlay>();

    // The pause icon: two rounded bars on the button's panel.
    auto* button = add<lf::Button>("pause_button", "");
    button->set_rect(kPauseButton);
    // Reached by Escape, not by Tab: during play the arrows belong to the lanes.
    button->set_focus_mode(lf::FocusMode::None);
    button->button_down.connect(this, &PauseOverlay::_on_pause_button_down);
    const Vec2 bar{7, 22};
    for (double x : {-7.5, 7.5}) {
        auto* b = button->add<lf::ColorRect>(x < 0 ? "bar_a" : "bar_b", bar, lf::palette::text);
        // Centres each bar on its x offset: in the 56x52 button the bars span 17..24 and 32..39
        // across, and both start 15 down.
        b->set_position(kPauseButton.size / 2 + Vec2{x - bar.x / 2, -bar.y / 2});
        b->set_corner_radius(2.5);
    }
    pause_button = button->handle<lf::Button>();

    // While paused the field is dimmed so the panel reads at a glance.
    auto* veil = add<lf::ColorRect>("veil", lf::ContentScale::kBase, kPauseVeil);
    veil->hide();
    veil_ = veil->handle<lf::ColorRect>();

    const Vec2 size = kPausePanelSize;
    auto* panel = add<lf::Panel>("ui_pause", size);
    auto* title = panel->add<lf::Label>("title", tr("暂停"),
                                        lf::TextStyle{.size = 44,
                                                      .color = lf::palette::text,
                                                      .h_align = lf::HAlign::Center,
                                                      .v_align = lf::VAlign::Center,
                                                      .letter_spacing = 6});
    title->set_rect({{0, 36}, {size.x, 70}});
    const Vec2 button_size{190, 64};
    auto* cont = panel->add<lf::Button>("continue_button", tr("继续"));
    // The two buttons sit 12 either side of the middle: on the 480-wide panel this one spans
    // 38..228 and the back button 252..442.
    cont->set_rect({{size.x / 2 - 12 - button_size.x, 156}, button_size});
    cont->set_focus_mode(lf::FocusMode::All);
    cont->button_down.connect(this, &PauseOverlay::_on_continue_button_down);
    cont->focus_entered.connect(this, &PauseOverlay::update_hint);
    cont->focus_exited.connect(this, &PauseOverlay::update_hint);
    continue_button = cont->handle<lf::Button>();
    auto* back = panel->add<lf::Button>("back_button", tr("返回"));
    back->set_rect({{size.x / 2 + 12, 156}, button_size});
    back->set_focus_mode(lf::FocusMode::All);
    back->button_down.connect(this, &PauseOverlay::_on_back_button_down);
    back->focus_entered.connect(this, &PauseOverlay::update_hint);
    back->focus_exited.connect(this, &PauseOverlay::update_hint);
    back_button = back->handle<lf::Button>();
    auto* hint = panel->add<lf::Label>(
        "hint", "",
        lf::TextStyle{.size = 20, .color = lf::palette::text_dim, .h_align = lf::HAlign::Center});
    hint->set_rect({{0, 252}, {size.x, 30}});
    hint_ = hint->handle<lf::Label>();
    ui_pause = panel->handle<lf::Panel>();
    // Must come after hint_ is set, otherwise the label would stay empty until the first focus
    // change.
    update_hint();
}

// The constructor hides the veil but not the panel, and later guards read the panel's visibility
// as "already paused".
void PauseOverlay::on_enter() {
    ui_pause->hide();
}

void PauseOverlay::update(double dt) {
    const double target = tree() && tree()->frozen() ? 0.4 : 1.0;
    const double now = pause_button->opacity();
    // Closes a share of the remaining gap per frame: at dt 1/60 a step from 1.0 towards 0.4 gives
    // 0.92. The cap at 1 makes a frame of 0.125 s or longer land on the target instead of
    // overshooting.
    pause_button->set_opacity(now + (target - now) * std::min(1.0, dt * 8));
}

// One-way: nothing in this class clears the flag. It blocks new pauses and retry, but does not
// close a panel that is already open.
void PauseOverlay::lock() {
    locked_ = true;
    pause_button->hide();
}

void PauseOverlay::show_panel() {
    tree()->set_frozen(true);
    veil_->show();
    ui_pause->show();
    // Gives Enter a target at once, with no Tab needed first.
    continue_button->grab_focus();
    update_hint();
}

void PauseOverlay::_on_pause_button_down() {
    // A frozen tree covers both an open panel and a running countdown, so neither can be paused
    // again from here.
    if (locked_ || !tree() || tree()->frozen()) return;
    show_panel();
}

void PauseOverlay::_on_window_focus_lost() {
    // Tests the panel rather than the freeze, because a countdown must still be interrupted when
    // the window loses focus.
    if (locked_ || !tree() || ui_pause->visible()) return;
    if (CountdownOverlay* c = countdown.get()) c->halt();
    show_panel();
}

void PauseOverlay::_on_back_button_down() {
    // The flag outlives the screen; the start screen must not open frozen.
    tree()->set_frozen(false);
    tree()->change_screen(screen_id::start);
}

void PauseOverlay::_on_continue_button_down() {
    ui_pause->hide();
    veil_->hide();
    continue_button->release_focus();
    // The freeze is not lifted here; control passes to the countdown with the tree still frozen.
    if (CountdownOverlay* c = countdown.get()) c->pause();
}

void PauseOverlay::input(lf::InputEvent& e) {
    if (e.type == lf::InputType::FocusLost) {
        _on_window_focus_lost();
    } else if (e.is_action_pressed(kRetryAction)) {
        // Exempt from the freeze, so the key works on the panel and under a countdown too.
        if (!locked_) {
            e.handled = true;
            retry.emit();
        }
    } else if (e.is_action_pressed(lf::action::ui_cancel) ||
               (e.type == lf::InputType::GamepadButton && e.pressed && !e.echo &&
                e.button == lf::pad::Start)) {
        // Escape, the gamepad's east button or its Start: pause, and continue from the panel.
        if (ui_pause->visible())
            _on_continue_button_down();
        else
            _on_pause_button_down();
        // Consumed even when the guard refused the pause, so the key does not travel further.
        e.handled = true;
    }
}

const std::string& PauseOverlay::hint() const {
    return hint_->text();
}

// Reads the current focus instead of the signal that fired, so the order of one button's exit and
// the other's entry does not matter.
void PauseOverlay::update_hint() {
    // Enter presses whichever button has the focus; Escape always continues.
    std::string text = tr("Esc 继续 · Tab 切换");
    if (back_button && back_button->has_focus())
        text = tr("Enter 返回 · Esc 继续 · Tab 切换");
    else if (continue_button && continue_button->has_focus())
        text = tr("Enter / Esc 继续 · Tab 切换");
    if (hint_) hint_->set_text(text);
}

void PauseOverlay::center_in(lf::Vec2 visible) {
    veil_->set_size(visible);
    // For a 1280x720 area the 480x320 panel lands at 400, 200.
    ui_pause->set_position(visible / 2 - kPausePanelSize / 2);
}

}  // namespace lanefall
