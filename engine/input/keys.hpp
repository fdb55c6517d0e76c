// Key and button codes. Key values equal SDL's keycodes so the SDL backend passes them through.
#pragma once

#include <cstdint>

namespace lf::key {

using Code = std::int32_t;

constexpr Code scancode_key(int scancode) {
    return scancode | (1 << 30);
}

constexpr Code Backspace = 8;
constexpr Code Tab = 9;
constexpr Code Return = 13;
constexpr Code Escape = 27;
constexpr Code Space = 32;
constexpr Code A = 'a', D = 'd', F = 'f', J = 'j', R = 'r';
constexpr Code F11 = scancode_key(68);
constexpr Code F12 = scancode_key(69);
constexpr Code Home = scancode_key(74);
constexpr Code PageUp = scancode_key(75);
constexpr Code End = scancode_key(77);
constexpr Code PageDown = scancode_key(78);
constexpr Code Right = scancode_key(79);
constexpr Code Left = scancode_key(80);
constexpr Code Down = scancode_key(81);
constexpr Code Up = scancode_key(82);
constexpr Code KeypadEnter = scancode_key(88);

}  // namespace lf::key

namespace lf::pad {

// Gamepad buttons, numbered as SDL's game controller API numbers them.
using Code = std::int32_t;
constexpr Code A = 0;
constexpr Code B = 1;
constexpr Code X = 2;
constexpr Code Y = 3;
constexpr Code Start = 6;
constexpr Code LeftShoulder = 9;
constexpr Code RightShoulder = 10;
constexpr Code DpadUp = 11;
constexpr Code DpadDown = 12;
constexpr Code DpadLeft = 13;
constexpr Code DpadRight = 14;

}  // namespace lf::pad
