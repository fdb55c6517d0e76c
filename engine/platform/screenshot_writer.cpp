// F12 screenshots: PNG files written as jobs, one at a time, a few a second at most.
#include "engine/platform/screenshot_writer.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "engine/log/log.hpp"

namespace lf {

bool write_png(const Image& image, const std::filesystem::path& file, std::string& error) {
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
    const int rc = IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        error = IMG_GetError();
        return false;
    }
    return true;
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
    // Written beside under a temporary name and renamed when whole, so a killed game never
    // leaves half a picture under a screenshot's name.
    std::string error;
    const std::filesystem::path tmp =
        file.parent_path() / ("." + file.filename().string() + ".tmp-" +
                              std::to_string(::getpid() % 1000000 + 1000000).substr(1));
    bool ok = write_png(image, tmp, error);
    std::error_code ec;
    if (ok) std::filesystem::rename(tmp, file, ec);
    ok = ok && !ec;
    if (!ok) {
        std::filesystem::remove(tmp, ec);
        log_error("cannot write screenshot %s: %s", file.c_str(),
                  error.empty() ? "cannot rename it into place" : error.c_str());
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
