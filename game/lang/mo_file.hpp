// A gettext .mo catalogue read into a table of texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lanefall {

using TextTable = std::unordered_map<std::string, std::string>;

// The entries of a .mo file's bytes, or nothing when they are not one. Every offset is checked
// against the data, so a damaged file is refused, never read past. The header entry (an empty
// original) is left out, and so are entries with an empty translation.
std::optional<TextTable> parse_mo(std::string_view bytes);

}  // namespace lanefall
