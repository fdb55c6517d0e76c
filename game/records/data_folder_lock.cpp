// One running game per data folder: an advisory lock held for the whole run.
#include "game/records/data_folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "game/records/safe_file.hpp"

namespace lanefall {

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) {
    const int fd = ::open((folder / kFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    int rc;
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        busy_ = errno == EWOULDBLOCK;
        ::close(fd);
        return;
    }
    fd_ = fd;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        std::error_code kind;
        if (!is_temporary_name(e.path().filename().string()) || !e.is_regular_file(kind)) continue;
        std::error_code rm;
        if (std::filesystem::remove(e.path(), rm)) ++removed_;
    }
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace lanefall
