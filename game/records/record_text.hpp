// Records as decimal texts: conversions to and from counts, and the record bootstrap rule.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace lanefall {

using RecordMap = std::map<std::string, std::string>;

// The longest decimal text a count can have (a 64-bit count). A stored text beyond it is no score
// the game could have written: it reads as "0" on load, so a hand-made huge value is never shown.
inline constexpr std::size_t kMaxRecordDigits = 19;

// The count a stored text stands for. Anything but a non-empty run of ASCII digits (a hand-edited
// file), or a number beyond 64 bits, reads as 0 so that any real run beats it.
std::int64_t count_from_text(std::string_view text);

// Decimal text of a count: digits only, no sign, no leading zero. Negative counts never occur in
// play; they are written as "0" so that the stored text stays a decimal.
std::string count_to_text(std::int64_t count);

// True for a non-empty text of ASCII digits only, at most kMaxRecordDigits long.
bool is_digit_text(std::string_view text);

// If `map` lacks `title`, stores `fallback` under it and returns `fallback`; otherwise returns the
// stored value and changes nothing. Only keys are tested, never values.
std::string bootstrap_record(RecordMap& map, const std::string& title,
                             const std::string& fallback = "0");

}  // namespace lanefall
