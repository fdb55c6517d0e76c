// Key and gamepad button names as settings files and key hints write them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/input/keys.hpp"

namespace lf {

// A key from its name: SDL's key names ("a", "Left", "Return", "`", "F5"), any case, plus
// "Comma" and "Semicolon" for the two keys a settings list cannot spell. Nothing for a name no
// key has.
std::optional<key::Code> key_from_name(std::string_view name);
// The name a settings file keeps for a key (lower-case letters, SDL's names otherwise, "Comma"
// and "Semicolon"); empty for a key without one.
std::string key_name(key::Code k);
// The key as a hint shows it: "A", "Left", "`", "Space".
std::string key_label(key::Code k);

// Gamepad buttons by SDL's game controller names ("a", "leftshoulder", "dpleft", ...).
std::optional<int> pad_from_name(std::string_view name);
std::string pad_name(int button);
// The button as a hint shows it: "LB", "RB", "◀", "A".
std::string pad_label(int button);

}  // namespace lf
