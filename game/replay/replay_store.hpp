// The replays folder in the data folder: each song's best run kept for good, other runs up to a
// limit (oldest dropped), every file replaced whole so a crash or a full disk never leaves half.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/replay/replay.hpp"

namespace lanefall {

class ReplayStore {
  public:
    static constexpr int kDefaultKeep = 100;
    // No run of a song makes anywhere near this many presses.
    static constexpr std::size_t kMaxReplayBytes = 8u << 20;

    // `keep`: runs kept besides the bests.
    explicit ReplayStore(const std::filesystem::path& data_dir, int keep = kDefaultKeep);

    const std::filesystem::path& folder() const { return folder_; }

    // Writes the run: as the song's best (replacing the one before) or as one more run, the
    // oldest runs beyond the limit then removed. The file written, or nothing when it could not
    // be (a full disk): then nothing else in the folder is touched either.
    std::optional<std::filesystem::path> save(const Replay& run, bool best);

    // The song's replays, its best first, then the newest first.
    std::vector<std::filesystem::path> of_song(const std::string& title) const;

    // The replay in `file`, or nothing with the reason in `why` (named with the file).
    static std::optional<Replay> load(const std::filesystem::path& file, std::string& why);

  private:
    void drop_oldest_runs() const;

    std::filesystem::path folder_;
    int keep_;
};

// The part of a replay's file name that stands for its song: titles may hold any character, so
// the name carries a hash of the title, never the title itself.
std::string song_key(const std::string& title);

}  // namespace lanefall
