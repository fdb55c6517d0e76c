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
    int frames_since_callback() const override;
    bool realtime() const override { return true; }

private:
    static void callback(void* self, std::uint8_t* stream, int len);

    int requested_frames_;
    bool verbose_;
    int obtained_frames_ = 0;
    std::uint32_t device_ = 0;
    bool subsystem_ = false;
    AudioRenderer* renderer_ = nullptr;
    std::atomic<std::int64_t> last_callback_ns_{0};
};

}  // namespace lf
