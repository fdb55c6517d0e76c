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
    // The block being rendered plus the one the device is playing.
    int latency_frames() const override { return obtained_frames_ * 2; }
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
};

}  // namespace lf
