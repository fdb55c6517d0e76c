// Reading INI text (config.ini): sections, keys and values, lines of any length.
#pragma once

#include <functional>
#include <string_view>

namespace lanefall {

// One `key = value` line as read: the section it stands under (the last `[name]` above it, empty
// before any), its key and its value, white space around each taken off. Views into the text.
struct IniEntry {
    std::string_view section;
    std::string_view key;
    std::string_view value;
    int line = 0;  // counted from 1
};

// Calls `each` for every entry, in the text's order; the caller decides what its sections and
// keys mean (a later line for the same key simply comes later). The rules:
// - lines end at "\n" (a "\r" before it is dropped) and may be of any length; a UTF-8 byte order
//   mark at the start is skipped;
// - a line whose first non-blank character is ';' or '#' is a comment, so is a blank line;
// - "[name]" starts a section (text after the ']' is ignored); a '[' line without ']' is
//   malformed and leaves the section as it was;
// - "key = value" or "key : value" is an entry; in a value, ';' after white space starts a comment;
// - any other line is malformed and loses only itself.
void read_ini(std::string_view text, const std::function<void(const IniEntry&)>& each);

}  // namespace lanefall
