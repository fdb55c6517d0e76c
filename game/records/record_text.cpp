// Records as decimal texts: conversions to and from counts, and the record bootstrap rule.
#include "game/records/record_text.hpp"

#include <charconv>

namespace lanefall {

// Turns stored texts into counts and back, with unusable input becoming zero; the digit check here
// runs before any parsing.
bool is_digit_text(std::string_view text) {
    if (text.empty() || text.size() > kMaxRecordDigits) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::int64_t count_from_text(std::string_view text) {
    if (!is_digit_text(text)) return 0;
    std::int64_t value = 0;
    // Nineteen digits can still overflow: 9999999999999999999 passes the digit check, but
    // from_chars reports it out of range and the result is 0.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

std::string count_to_text(std::int64_t count) {
    return count < 0 ? std::string("0") : std::to_string(count);
}

std::string bootstrap_record(RecordMap& map, const std::string& title,
                             const std::string& fallback) {
    // `first` points at the entry whether it was just added or already there.
    return map.try_emplace(title, fallback).first->second;
}

}  // namespace lanefall
