// Keys and buttons to named actions; only the press itself counts as an action press.
#include <gtest/gtest.h>

#include "engine/input/input_map.hpp"

namespace lf {
namespace {

TEST(InputMap, ResolvesActionsFromKeysAndButtons) {
    InputMap m = InputMap::with_interface_actions();
    // Starts from the interface bindings, so Left carries both "a" and ui_left below, and Tab
    // turns into ui_focus_next or ui_focus_prev depending on shift.
    m.bind_key("a", key::A);
    m.bind_key("a", key::Left);
    m.bind_gamepad("a", pad::LeftShoulder);

    struct Case {
        InputEvent e;
        const char* action;
        bool pressed;
    };
    // A key repeat is the same press event with the echo flag set; it must not count as a new
    // action press.
    InputEvent echo = InputEvent::key_press(key::A);
    echo.echo = true;
    const Case cases[] = {
        {InputEvent::key_press(key::A), "a", true},
        {InputEvent::key_release(key::A), "a", false},
        {echo, "a", false},
        {InputEvent::key_press(key::Left), "a", true},
        {InputEvent::key_press(key::Left), action::ui_left, true},
        {InputEvent::gamepad_button(pad::LeftShoulder, true), "a", true},
        {InputEvent::key_press(key::Tab), action::ui_focus_next, true},
        {InputEvent::key_press(key::Tab, true), action::ui_focus_prev, true},
        {InputEvent::key_press(key::Tab, true), action::ui_focus_next, false},
        {InputEvent::key_press(key::A, true), "a", true},  // shift does not hide a letter
        {InputEvent::key_press(key::D), "a", false},
    };
    // Taken by value because resolve writes the matching actions into the event. It has to run
    // before is_action_pressed, which reads what resolve stored.
    for (Case c : cases) {
        m.resolve(c.e);
        EXPECT_EQ(c.e.is_action_pressed(c.action), c.pressed) << c.action << " key " << c.e.key;
    }
}

}  // namespace
}  // namespace lf
