// The command line read into what the program was asked to do, every bad flag as one readable line.
#pragma once

#include <optional>
#include <string>

#include "engine/platform/input_script.hpp"
#include "game/app/options.hpp"

namespace lanefall {

inline constexpr int kUsageError = 2;
// Exit status after a fault of the program itself (an exception nothing else caught).
inline constexpr int kInternalError = 3;

struct Launch {
    Options options;         // data_dir and assets_root not yet resolved
    std::string data_dir;    // --data-dir as given
    std::string assets_dir;  // --assets as given
    lf::InputScript script;  // --input-script, read and checked
    bool list_screens = false;
    bool scan_songs = false;         // --scan-songs: scan the player's library headless and quit
    std::string renderer = "auto";   // --renderer: auto, software or gpu
    bool print_first_frame = false;  // --print-first-frame, for start-up timing
};

// The launch the flags describe; nothing when the program should stop now, with `status` its exit
// status: 0 after --help or --version, kUsageError after a bad flag (its message printed).
std::optional<Launch> parse_command_line(int argc, char** argv, int& status);

// The options --help lists, as the man page's roff (.TP entries), from the same table.
std::string options_as_roff();

}  // namespace lanefall
