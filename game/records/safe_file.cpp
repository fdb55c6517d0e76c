// Whole-file reads and crash-safe whole-file replacement (POSIX).
#include "game/records/safe_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace lanefall {

namespace {

bool write_all(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool sync_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

ReadResult read_whole_file(const std::filesystem::path& path, std::size_t max_bytes) {
    ReadResult out;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        out.status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable;
        out.why = std::strerror(errno);
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        out.status = ReadStatus::Unreadable;
        out.why = "not a regular file";
        return out;
    }
    out.status = ReadStatus::Ok;
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            out.why = std::strerror(errno);
            out.status = ReadStatus::Unreadable;
            break;
        }
        if (n == 0) break;
        // Checked as it grows too: the file may be growing while it is read.
        if (out.bytes.size() + static_cast<std::size_t>(n) > max_bytes) {
            out.why = "larger than " + std::to_string(max_bytes) + " bytes";
            out.status = ReadStatus::Unreadable;
            break;
        }
        out.bytes.append(buf, static_cast<std::size_t>(n));
    }
    if (out.status != ReadStatus::Ok) out.bytes.clear();
    ::close(fd);
    return out;
}

bool replace_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // A unique name per save, so two writers never share a temporary file.
    std::string tmpl = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    const std::filesystem::path tmp(name.data());

    // mkostemp creates the file private; a settings or save file is an ordinary user file.
    bool ok = ::fchmod(fd, 0644) == 0;
    ok = ok && write_all(fd, bytes);
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename is in place; syncing the folder makes it survive a power cut.
    return sync_folder(folder);
}

bool is_temporary_name(std::string_view name) {
    // ".<target>.tmp-" and mkostemp's six letters and digits.
    constexpr std::size_t kTail = 5 + 6;
    if (name.size() < 2 + kTail || name.front() != '.') return false;
    const std::string_view tail = name.substr(name.size() - kTail);
    return tail.starts_with(".tmp-") && std::all_of(tail.begin() + 5, tail.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
           });
}

std::optional<std::filesystem::path> keep_aside(const std::filesystem::path& path) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
    const std::string base = path.string() + ".bad-" + stamp;
    for (int n = 1; n <= 1000; ++n) {
        const std::string to = n == 1 ? base : base + "-" + std::to_string(n);
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return std::filesystem::path(to);
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return std::nullopt;
        // A file system without no-replace renames: the data folder's lock keeps other copies of
        // the game out, so looking first is enough.
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(to, ec))) continue;
        if (::rename(path.c_str(), to.c_str()) == 0) return std::filesystem::path(to);
        return std::nullopt;
    }
    return std::nullopt;
}

void ignore_file_size_signal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace lanefall
