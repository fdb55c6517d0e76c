// The readers under fuzzing. Each target takes one input, runs the game's own reader over it and
// checks what the reader promises; a broken promise aborts with a message. libFuzzer calls them
// through libfuzzer_main.cpp (`make fuzz`), and the test suite replays their corpora.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lanefall::fuzz {

int save(const std::uint8_t* data, std::size_t size);
int settings(const std::uint8_t* data, std::size_t size);
int catalogue(const std::uint8_t* data, std::size_t size);
int vorbis(const std::uint8_t* data, std::size_t size);
int mo(const std::uint8_t* data, std::size_t size);

// Aborts with `what` when `ok` is false: libFuzzer keeps the input, a replay test fails.
void require(bool ok, const char* what);

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace lanefall::fuzz
