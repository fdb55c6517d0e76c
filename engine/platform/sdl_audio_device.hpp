// The SDL audio output: float stereo at kSampleRate, the mixer running in SDL's callback.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/audio/audio_device.hpp"

namespace lf {

class SdlAudioDevice final : public AudioDevice {
  public:
    explicit SdlAudioDevice(int requested_frames = 480, bool verbose = false);
    ~SdlAudioDevice() override;

    bool open(AudioRenderer& renderer, std::string* error) override;
    void start() override;
    void close() override;
    const char* name() const override { return "SDL"; }
    int buffer_frames() const override { return obtained_frames_; }
    // What SDL reports as its buffer: the block handed over in a callback is heard once the one
    // before it has played. When SDL re-blocks for a device that wakes less often (several
    // callbacks back to back), one wake's worth of frames is waiting instead.
    int latency_frames() const override;
    double wake_period_seconds() const override;
    // Between callbacks the steady clock carries the count on, up to one buffer.
    std::int64_t heard_frame() const override;
    bool realtime() const override { return true; }

  private:
    static void callback(void* self, std::uint8_t* stream, int len);

    int requested_frames_;
    bool verbose_;
    int obtained_frames_ = 0;
    std::uint32_t device_ = 0;
    bool subsystem_ = false;
    AudioRenderer* renderer_ = nullptr;
    // Frames rendered so far and when the last callback began, written together by the callback
    // (odd `clock_seq_` while it writes) so that a reader never pairs an old count with a new time.
    std::atomic<std::uint32_t> clock_seq_{0};
    std::atomic<std::int64_t> rendered_{0};
    std::atomic<std::int64_t> callback_ns_{0};
    // Audio thread: callbacks closer than a millisecond belong to one wake of the device.
    std::int64_t wake_began_ns_ = 0;
    int wake_frames_ = 0;
    std::int64_t last_end_ns_ = 0;
    std::atomic<int> largest_wake_{0};
    std::atomic<std::int64_t> wake_period_ns_{0};  // smoothed time between wakes
    std::atomic<long> audio_tid_{0};  // the thread SDL runs the callback on, woken to close
};

}  // namespace lf
