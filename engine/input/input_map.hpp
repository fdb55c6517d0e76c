// Named input actions mapped from keys and gamepad buttons.
#pragma once

#include <string>
#include <vector>

#include "engine/input/input_event.hpp"

namespace lf {

// Interface actions that controls answer.
namespace action {
inline constexpr const char* ui_accept = "ui_accept";
inline constexpr const char* ui_cancel = "ui_cancel";
inline constexpr const char* ui_focus_next = "ui_focus_next";
inline constexpr const char* ui_focus_prev = "ui_focus_prev";
inline constexpr const char* ui_left = "ui_left";
inline constexpr const char* ui_right = "ui_right";
inline constexpr const char* ui_up = "ui_up";
inline constexpr const char* ui_down = "ui_down";
}  // namespace action

class InputMap {
  public:
    // Tab and the arrows navigate, Enter and Space activate, Escape cancels.
    static InputMap with_interface_actions();

    void bind_key(const std::string& action, key::Code k, bool shift = false);
    void bind_gamepad(const std::string& action, int button);
    void clear(const std::string& action);

    // Fills `e.actions` from the bindings that match the event.
    void resolve(InputEvent& e) const;

  private:
    struct Binding {
        std::string action;
        InputType type;
        int code;
        bool shift;
    };
    std::vector<Binding> bindings_;
};

}  // namespace lf
