// An audio device without output: pulled by hand in tests, or by the game's frames under --mute.
#pragma once

#include <span>
#include <vector>

#include "engine/audio/audio_device.hpp"

namespace lf {

class NullAudioDevice final : public AudioDevice {
  public:
    enum class Pacing {
        Manual,        // nothing plays until `pull` is called
        FollowFrames,  // each game frame renders (and discards) its `dt` worth of sound
    };
    explicit NullAudioDevice(Pacing pacing = Pacing::Manual, int latency_frames = 0,
                             int buffer_frames = 480);

    // Renders `frames` frames and returns them, interleaved stereo, valid until the next pull.
    // Streams are decoded ahead first, as the decoder thread would have done; `decode` false
    // leaves that out (to measure the callback's own work).
    std::span<const float> pull(int frames, bool decode = true);
    // The decoder thread's work alone: tops up every stream's ring.
    void decode_ahead();

    bool open(AudioRenderer& renderer, std::string* error) override;
    void close() override { renderer_ = nullptr; }
    const char* name() const override { return "null"; }
    int buffer_frames() const override { return buffer_frames_; }
    int latency_frames() const override { return latency_frames_; }
    std::int64_t heard_frame() const override;
    bool realtime() const override { return false; }
    void game_frame(double dt) override;

    Pacing pacing() const { return pacing_; }

  private:
    Pacing pacing_;
    int latency_frames_;
    int buffer_frames_;
    AudioRenderer* renderer_ = nullptr;
    std::vector<float> out_;
    double owed_frames_ = 0.0;
    std::int64_t rendered_ = 0;
};

}  // namespace lf
