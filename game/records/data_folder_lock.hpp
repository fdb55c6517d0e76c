// One running game per data folder: an advisory lock held for the whole run.
#pragma once

#include <filesystem>

namespace lanefall {

// Locks "<folder>/lanefall.lock" (flock, released by the system however the process ends). Only
// the holder writes into the folder: when the lock is taken, the temporary files that a killed
// run left behind are removed, which is safe because no other game can be writing them. A game
// that finds the folder locked by another leaves every file alone.
class DataFolderLock {
  public:
    explicit DataFolderLock(const std::filesystem::path& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Another process holds the lock. Neither held nor busy: the lock file could not be made (a
    // folder that cannot be written), so there is nothing to share and nothing to clear.
    bool busy() const { return busy_; }
    // How many stale temporary files taking the lock removed.
    int removed_temporaries() const { return removed_; }

    static constexpr const char* kFileName = "lanefall.lock";

  private:
    int fd_ = -1;
    int removed_ = 0;
    bool busy_ = false;
};

}  // namespace lanefall
