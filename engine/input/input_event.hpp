// One input event as the tree delivers it, with the named actions it stands for.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/keys.hpp"
#include "engine/math/math.hpp"

namespace lf {

enum class InputType {
    Key,
    PointerMotion,
    PointerButton,
    PointerWheel,
    GamepadButton,
    FocusLost,
    FocusGained
};

struct InputEvent {
    InputType type = InputType::Key;
    bool pressed = false;  // key or button went down (false: released)
    bool echo = false;     // key repeat
    bool shift = false;
    key::Code key = 0;                 // Key events
    int button = 0;                    // PointerButton (1 = left) and GamepadButton
    Vec2 pos;                          // pointer events, in canvas coordinates
    double wheel = 0.0;                // PointerWheel: positive is up
    std::vector<std::string> actions;  // filled by the input map when the tree receives it
    bool handled = false;              // a receiver took it; later receivers do not see it
    // When it happened: steady-clock nanoseconds as the window received it (0: not stamped),
    // and the moment on the tree's input clock the loop made of that (SceneTree::input_clock;
    // < 0: the frame's start). The loop keeps `time` inside the frame that delivers the event
    // and never before an earlier event of that frame.
    std::int64_t arrived_ns = 0;
    double time = -1.0;

    // True only for the press itself: holding, repeating or releasing an action does nothing.
    bool is_action_pressed(std::string_view action) const {
        return pressed && !echo && has_action(action);
    }
    bool has_action(std::string_view action) const {
        return std::find(actions.begin(), actions.end(), action) != actions.end();
    }

    static InputEvent key_press(key::Code k, bool shift = false) {
        InputEvent e;
        e.type = InputType::Key;
        e.pressed = true;
        e.key = k;
        e.shift = shift;
        return e;
    }
    static InputEvent key_release(key::Code k) {
        InputEvent e;
        e.type = InputType::Key;
        e.key = k;
        return e;
    }
    static InputEvent pointer_button(Vec2 p, bool down, int button = 1) {
        InputEvent e;
        e.type = InputType::PointerButton;
        e.pressed = down;
        e.button = button;
        e.pos = p;
        return e;
    }
    static InputEvent pointer_motion(Vec2 p) {
        InputEvent e;
        e.type = InputType::PointerMotion;
        e.pos = p;
        return e;
    }
    static InputEvent gamepad_button(int b, bool down) {
        InputEvent e;
        e.type = InputType::GamepadButton;
        e.button = b;
        e.pressed = down;
        return e;
    }
    static InputEvent focus_lost() {
        InputEvent e;
        e.type = InputType::FocusLost;
        return e;
    }
    static InputEvent focus_gained() {
        InputEvent e;
        e.type = InputType::FocusGained;
        return e;
    }
};

}  // namespace lf
