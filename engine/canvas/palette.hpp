// The game's colours: night indigo, cyan and magenta lanes, warm gold accents, off-white text.
#pragma once

#include "engine/math/math.hpp"

namespace lf::palette {

inline constexpr Color night = Color::hex(0x070918);
inline constexpr Color indigo = Color::hex(0x141A3C);
inline constexpr Color cyan = Color::hex(0x35E0FF);
inline constexpr Color magenta = Color::hex(0xFF4FA8);
inline constexpr Color gold = Color::hex(0xFFC857);
inline constexpr Color text = Color::hex(0xF2F4FF);
inline constexpr Color text_dim = Color::hex(0xA9B0D6);
// Panels: #101428 at 85 % with a one-unit light edge and rounded corners.
inline constexpr Color panel = Color::hex(0x101428, 0.85f);
inline constexpr Color panel_edge = Color::hex(0xC8D2FF, 0.22f);
inline constexpr double panel_radius = 12.0;
inline constexpr double panel_edge_width = 1.0;

}  // namespace lf::palette
