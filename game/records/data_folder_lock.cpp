// One running game per data folder: an advisory lock held for the whole run.
#include "game/records/data_folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "game/records/safe_file.hpp"

namespace lanefall {

namespace {

// The lock file for reading and writing, or else for reading only: flock takes no notice of the
// open mode, so a lock file another user owns (left by a run as root) or a folder of that name
// still locks. O_NONBLOCK: a FIFO of that name must not hold the game up.
int open_lock_file(const std::filesystem::path& file, std::string& why) {
    // Never made through a link: a link in the folder must not make the game create a file
    // wherever it points. A link to an existing file still locks it, opened for reading.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0644);
    if (fd >= 0) return fd;
    const int rw_errno = errno;
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        why = errno == ENOENT && rw_errno == ELOOP
                  ? "it is a link to nothing"
                  : std::strerror(errno == ENOENT ? rw_errno : errno);
    return fd;
}

bool all_digits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "lanefall-YYYYmmdd-HHMMSS[-N].png": the name an F12 screenshot is written under.
bool is_screenshot_name(std::string_view name) {
    constexpr std::string_view head = "lanefall-", tail = ".png";
    if (!name.starts_with(head) || !name.ends_with(tail)) return false;
    name = name.substr(head.size(), name.size() - head.size() - tail.size());
    if (name.size() < 15 || name[8] != '-' || !all_digits(name.substr(0, 8)) ||
        !all_digits(name.substr(9, 6)))
        return false;
    name.remove_prefix(15);
    return name.empty() || (name.front() == '-' && name.size() <= 4 && all_digits(name.substr(1)));
}

int remove_own_temporaries(const std::filesystem::path& folder) {
    int removed = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        std::error_code kind;
        if (!is_own_temporary_name(e.path().filename().string()) || !e.is_regular_file(kind) ||
            e.is_symlink(kind))
            continue;
        std::error_code rm;
        if (std::filesystem::remove(e.path(), rm)) ++removed;
    }
    return removed;
}

}  // namespace

bool is_own_temporary_name(std::string_view name) {
    if (!is_temporary_name(name)) return false;
    const std::string_view target = name.substr(1, name.size() - 1 - 11);
    return target == "data.sav" || target == "config.ini" || is_screenshot_name(target);
}

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) : folder_(folder) {
    take();
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool DataFolderLock::take() {
    if (state_ == State::Held) return true;
    why_.clear();
    const int fd = open_lock_file(folder_ / kFileName, why_);
    if (fd < 0) {
        state_ = State::Unavailable;
        return false;
    }
    int rc;
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // EWOULDBLOCK is another game; anything else (ENOLCK, EOPNOTSUPP: a file system without
        // flock) leaves nothing to tell two games apart.
        state_ = errno == EWOULDBLOCK ? State::Busy : State::Unavailable;
        if (state_ == State::Unavailable) why_ = std::strerror(errno);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    state_ = State::Held;
    removed_ = remove_own_temporaries(folder_);
    return true;
}

}  // namespace lanefall
