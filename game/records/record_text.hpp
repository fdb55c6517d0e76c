// Records as decimal texts: conversions to and from counts, and the record bootstrap rule.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace lanefall {

using RecordMap = std::map<std::string, std::string>;

// The count a stored text stands for. Anything but a non-empty run of ASCII digits (a hand-edited
// file), or a number beyond 64 bits, reads as 0 so that any real run beats it.
std::int64_t count_from_text(std::string_view text);

// Decimal text of a count: digits only, no sign, no leading zero. Negative counts never occur in
// play; they are written as "0" so that the stored text stays a decimal.
std::string count_to_text(std::int64_t count);

// True for a non-empty text of ASCII digits only.
bool is_digit_text(std::string_view text);

// If `map` lacks `title`, stores `fallback` under it and returns `fallback`; otherwise returns the
// stored value and changes nothing. Only keys are tested, never values.
std::string bootstrap_record(RecordMap& map, const std::string& title,
                             const std::string& fallback = "0");

}  // namespace lanefall
