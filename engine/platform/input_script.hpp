// Input read from a file and delivered at chosen frames, so the real program can be driven
// without a person or a clock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/platform/window.hpp"

namespace lf {

// One line of a script: `<frame> <action> [args]`, frames counted from 0. A fractional frame
// (`120.4`) places the input that far into the frame's time: delivered with frame 120, at its
// moment 0.4 of the way through it.
struct ScriptStep {
    std::uint64_t frame = 0;
    double fraction = 0.0;       // 0 <= fraction < 1
    WindowInput input;           // what the window is handed, unless this is a screenshot
    std::filesystem::path shot;  // non-empty: a PNG of that frame, nothing injected
};

class InputScript {
  public:
    // Reads a whole script; on a bad line returns nothing and sets `error` to
    // "<name>:<line>: <what is wrong>". Blank lines and `#` comments are skipped.
    static std::optional<InputScript> parse(std::istream& in, const std::string& name,
                                            std::string& error);
    static std::optional<InputScript> load(const std::filesystem::path& file, std::string& error);

    // The steps of one frame, in the order the file gives them.
    std::span<const ScriptStep> at(std::uint64_t frame) const;
    const std::vector<ScriptStep>& steps() const { return steps_; }

  private:
    std::vector<ScriptStep> steps_;  // sorted by frame, stable
};

}  // namespace lf
