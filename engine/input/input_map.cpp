/*
 * Translates key and gamepad button events into action names through one flat list of bindings.
 * Binding calls append to the list, and resolving scans it in that order to fill the event's
 * actions. SceneTree::push_input resolves each event before queueing it, so later binding changes
 * do not affect events already waiting.
 */
#include "engine/input/input_map.hpp"

#include <algorithm>

namespace lf {

InputMap InputMap::with_interface_actions() {
    InputMap m;
    m.bind_key(action::ui_accept, key::Return);
    m.bind_key(action::ui_accept, key::KeypadEnter);
    m.bind_key(action::ui_accept, key::Space);
    m.bind_key(action::ui_cancel, key::Escape);
    m.bind_key(action::ui_focus_next, key::Tab);
    m.bind_key(action::ui_focus_prev, key::Tab, true);
    m.bind_key(action::ui_left, key::Left);
    m.bind_key(action::ui_right, key::Right);
    m.bind_key(action::ui_up, key::Up);
    m.bind_key(action::ui_down, key::Down);
    m.bind_gamepad(action::ui_accept, pad::A);
    m.bind_gamepad(action::ui_cancel, pad::B);
    m.bind_gamepad(action::ui_left, pad::DpadLeft);
    m.bind_gamepad(action::ui_right, pad::DpadRight);
    m.bind_gamepad(action::ui_up, pad::DpadUp);
    m.bind_gamepad(action::ui_down, pad::DpadDown);
    return m;
}

void InputMap::bind_key(const std::string& action, key::Code k, bool shift) {
    bindings_.push_back({action, InputType::Key, k, shift});
}

void InputMap::bind_gamepad(const std::string& action, int button) {
    bindings_.push_back({action, InputType::GamepadButton, button, false});
}

// Drops the action's key and gamepad bindings alike; an unknown name changes nothing.
void InputMap::clear(const std::string& action) {
    std::erase_if(bindings_, [&](const Binding& b) { return b.action == action; });
}

// Presses, repeats and releases all get their actions, since `pressed` and `echo` are not
// consulted here.
void InputMap::resolve(InputEvent& e) const {
    e.actions.clear();
    if (e.type != InputType::Key && e.type != InputType::GamepadButton) return;
    const int code = e.type == InputType::Key ? e.key : e.button;
    for (const Binding& b : bindings_) {
        // Keys and pad buttons share the `code` field, so equal numbers must not match across
        // types.
        if (b.type != e.type || b.code != code) continue;
        // Shift+Tab is its own action; a plain binding matches with or without shift otherwise.
        if (b.shift != e.shift && (b.shift || e.type != InputType::Key || b.code == key::Tab))
            continue;
        // An action bound to one key both plain and with shift matches twice on a shifted press,
        // but is listed once.
        if (std::find(e.actions.begin(), e.actions.end(), b.action) == e.actions.end())
            e.actions.push_back(b.action);
    }
}

}  // namespace lf
