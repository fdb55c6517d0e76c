// One running game per data folder: an advisory lock held for the whole run.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace lanefall {

// Locks "<folder>/lanefall.lock" (flock, released by the system however the process ends). Only
// the holder writes into the folder: when the lock is taken, the temporary files that a killed
// run of this game left behind are removed, which is safe because no other game can be writing
// them. A game that finds the folder locked by another leaves every file alone, and tries again
// when it next wants to write (take()), so it takes over once the other game has quit.
class DataFolderLock {
  public:
    enum class State {
        Held,         // this game may write
        Busy,         // another running game holds it
        Unavailable,  // no lock can be had here (see why()): nobody can tell who writes
    };

    explicit DataFolderLock(const std::filesystem::path& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    bool busy() const { return state_ == State::Busy; }
    // For Unavailable: what stood in the way, such as "Permission denied".
    const std::string& why() const { return why_; }
    // Tries to take the lock when it is not held yet; true when it is held now. Cheap: one open
    // and one flock.
    bool take();
    // How many stale temporary files taking the lock removed.
    int removed_temporaries() const { return removed_; }

    static constexpr const char* kFileName = "lanefall.lock";

  private:
    std::filesystem::path folder_;
    int fd_ = -1;
    int removed_ = 0;
    State state_ = State::Unavailable;
    std::string why_;
};

// The names of the temporary files this game writes into its data folder and nothing else:
// ".data.sav.tmp-XXXXXX", ".config.ini.tmp-XXXXXX" and a screenshot's
// ".lanefall-YYYYmmdd-HHMMSS[-N].png.tmp-XXXXXX". A look-alike a player made stays.
bool is_own_temporary_name(std::string_view filename);

}  // namespace lanefall
