// F12 screenshots: PNG files written as jobs, one at a time, a few a second at most.
#include "engine/platform/screenshot_writer.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string_view>
#include <vector>

#include "engine/log/log.hpp"
#include "engine/platform/sdl_thread.hpp"

namespace lf {

namespace {

// PNG bytes collected in memory, so that the file is written (and every write checked) by code
// that sees each error: SDL_image's own file writer does not report a failed write or close.
struct Collected {
    std::string bytes;
};

size_t collect_write(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* out = static_cast<Collected*>(rw->hidden.unknown.data1);
    try {
        out->bytes.append(static_cast<const char*>(data), size * count);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return count;
}

Sint64 collect_size(SDL_RWops* rw) {
    return static_cast<Sint64>(static_cast<Collected*>(rw->hidden.unknown.data1)->bytes.size());
}

Sint64 collect_seek(SDL_RWops* rw, Sint64 offset, int whence) {
    // Only asked where it stands: writing always appends.
    if (offset == 0 && whence != RW_SEEK_SET) return collect_size(rw);
    return SDL_SetError("a PNG being written cannot seek");
}

int collect_close(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

bool encode_png(const Image& image, std::string& bytes, std::string& error) {
    Image opaque = image;
    // Screenshots are opaque whatever the back buffer's alpha holds.
    for (std::size_t i = 3; i < opaque.rgba.size(); i += 4) opaque.rgba[i] = 255;
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(opaque.rgba.data(), opaque.width, opaque.height, 32,
                                           opaque.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        error = SDL_GetError();
        return false;
    }
    Collected out;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        SDL_FreeSurface(s);
        error = SDL_GetError();
        return false;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = collect_size;
    rw->seek = collect_seek;
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = collect_write;
    rw->close = collect_close;
    rw->hidden.unknown.data1 = &out;
    const int rc = IMG_SavePNG_RW(s, rw, 1);
    SDL_FreeSurface(s);
    if (rc != 0) {
        error = IMG_GetError();
        return false;
    }
    bytes = std::move(out.bytes);
    return true;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Writes `bytes` as `file`, every write and the close checked. A regular file (or a new one) is
// written beside under a temporary name and renamed into place only when whole, so a full disk or
// a file-size limit leaves no cut picture under its name; anything else that exists (a device, a
// FIFO) is written as it is, never replaced.
bool write_checked(const std::filesystem::path& file, std::string_view bytes, std::string& error) {
    struct stat st {};
    const bool exists = ::stat(file.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        error = "it is a folder";
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
        bool ok = fd >= 0 && write_all(fd, bytes);
        if (!ok) error = std::strerror(errno);
        if (fd >= 0 && ::close(fd) != 0 && ok) {
            error = std::strerror(errno);
            ok = false;
        }
        return ok;
    }
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    std::string name = (folder / ("." + file.filename().string() + ".tmp-XXXXXX")).string();
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = ::fchmod(fd, 0644) == 0 && write_all(fd, bytes) && ::fsync(fd) == 0;
    if (!ok) error = std::strerror(errno);
    if (::close(fd) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    if (ok && ::rename(name.c_str(), file.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) ::unlink(name.c_str());
    return ok;
}

}  // namespace

bool write_png(const Image& image, const std::filesystem::path& file, std::string& error) {
    std::string bytes;
    return encode_png(image, bytes, error) && write_checked(file, bytes, error);
}

ScreenshotWriter::ScreenshotWriter(Config config) : config_(std::move(config)) {}

ScreenshotWriter::~ScreenshotWriter() {
    if (writing_.valid()) writing_.wait();
}

bool ScreenshotWriter::ready(double now) {
    std::lock_guard lock(mutex_);
    if (writing_.valid() && !writing_.ready()) return false;
    if (last_ && now - *last_ < config_.min_interval) return false;
    struct statvfs fs {};
    if (::statvfs(config_.folder.c_str(), &fs) == 0 &&
        std::uintmax_t(fs.f_bavail) * fs.f_frsize < config_.min_free_bytes) {
        if (!disk_full_reported_)
            log_error("no screenshot: the disk holding %s is nearly full", config_.folder.c_str());
        disk_full_reported_ = true;
        return false;
    }
    disk_full_reported_ = false;
    return true;
}

std::filesystem::path ScreenshotWriter::next_name() const {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::error_code ec;
    std::filesystem::path file;
    for (int n = 1; n < 1000; ++n) {
        file = config_.folder /
               (program_name() + "-" + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ".png");
        if (!std::filesystem::exists(file, ec)) break;
    }
    return file;
}

std::filesystem::path ScreenshotWriter::submit(Image frame, double now) {
    std::filesystem::path file = next_name();
    {
        std::lock_guard lock(mutex_);
        last_ = now;
    }
    writing_ = run_job("writing screenshot " + file.string(),
                       [image = std::move(frame), file, counts = counts_] {
                           const bool ok = write_shot(image, file);
                           ++(ok ? counts->written : counts->failed);
                           return ok;
                       });
    return file;
}

bool ScreenshotWriter::write_shot(const Image& image, const std::filesystem::path& file) {
    release_sdl_state_at_thread_exit();
    // Written beside under a temporary name and renamed when whole (write_png), so a killed
    // game or a full disk never leaves part of a picture under a screenshot's name.
    std::string error;
    const bool ok = write_png(image, file, error);
    if (!ok) {
        log_error("cannot write screenshot %s: %s", file.c_str(), error.c_str());
    } else {
        log_error("screenshot saved: %s", file.c_str());
    }
    return ok;
}

void ScreenshotWriter::wait_idle() {
    if (writing_.valid()) writing_.wait();
}

int ScreenshotWriter::written() const {
    return counts_->written;
}

int ScreenshotWriter::failed() const {
    return counts_->failed;
}

}  // namespace lf
