// A recording of what the mixer produced, written to a WAV file: the master output and each other
// bus as a mono channel, so a checker can tell the music from the effects sample by sample.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lf {

class AudioCapture {
  public:
    // Float WAV of `channels` channels at `rate`; the file is complete once the capture is closed.
    AudioCapture(std::filesystem::path file, int channels, int rate);
    ~AudioCapture();
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    int channels() const { return channels_; }

    // Audio thread: appends interleaved frames. Never blocks or allocates; frames that find the
    // buffer full are dropped and counted.
    void push(const float* frames, int count);
    std::int64_t dropped_frames() const { return dropped_.load(std::memory_order_relaxed); }

    // Stops the writer and finishes the file; after this `push` must not be called.
    void close();

  private:
    void writer_loop();
    void drain();

    std::filesystem::path file_;
    int channels_;
    int rate_;
    bool ok_ = false;
    std::string error_;
    std::FILE* out_ = nullptr;
    std::int64_t written_frames_ = 0;

    std::vector<float> ring_;  // a power of two of frames
    std::size_t capacity_frames_ = 0;
    alignas(64) std::atomic<std::size_t> write_{0};
    alignas(64) std::atomic<std::size_t> read_{0};
    std::atomic<std::int64_t> dropped_{0};

    std::thread writer_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool quit_ = false;
};

}  // namespace lf
