// F12 screenshots: PNG files written as jobs, one at a time, a few a second at most.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/canvas/texture.hpp"
#include "engine/jobs/jobs.hpp"

namespace lf {

class ScreenshotWriter {
  public:
    struct Config {
        std::filesystem::path folder;
        // Shots closer together than this (in loop seconds) are dropped: a held or flooded key
        // makes a few files, not hundreds.
        double min_interval = 0.25;
        // Below this much free space in the folder no shot is written: a full disk would cost
        // the player more than a screenshot is worth.
        std::uintmax_t min_free_bytes = std::uintmax_t{512} << 20;
    };

    explicit ScreenshotWriter(Config config);
    // Finishes the shot being written, so the last file is whole.
    ~ScreenshotWriter();
    ScreenshotWriter(const ScreenshotWriter&) = delete;
    ScreenshotWriter& operator=(const ScreenshotWriter&) = delete;

    // Whether a shot asked for at `now` would be taken: none is being written, the last was
    // long enough ago and the disk has room. Cheap enough to ask on every press.
    bool ready(double now);
    // Hands a frame to a writing job and returns the file it will be written to. Call only
    // after ready(now) said yes.
    std::filesystem::path submit(Image frame, double now);

    // Blocks until nothing is being written (tests).
    void wait_idle();
    int written() const;
    int failed() const;

  private:
    // Writes one shot (on a job's thread); false when it failed, logged.
    static bool write_shot(const Image& image, const std::filesystem::path& file);
    std::filesystem::path next_name() const;

    Config config_;
    mutable std::mutex mutex_;
    bool disk_full_reported_ = false;
    std::optional<double> last_;
    struct Counts {
        std::atomic<int> written{0}, failed{0};
    };
    std::shared_ptr<Counts> counts_ = std::make_shared<Counts>();
    Job<bool> writing_;  // the shot being written
};

// Writes `image` as an opaque PNG; false with a reason on failure.
bool write_png(const Image& image, const std::filesystem::path& file, std::string& error);

}  // namespace lf
