// Bus effects: transform a bus's signal in the audio callback, before the bus volume.
#pragma once

#include <atomic>

namespace lf {

class AudioEffect {
  public:
    virtual ~AudioEffect() = default;

    // Game thread, once, before the mixer first runs.
    virtual void prepare(int /*sample_rate*/, int /*max_frames*/) {}
    // Audio thread: transforms `frames` interleaved stereo frames in place. Must not allocate,
    // lock or block.
    virtual void process(float* frames, int count) = 0;
    // Game thread, once per game frame.
    virtual void on_game_frame() {}

    // A disabled effect is skipped; its state is kept.
    void set_enabled(bool on) { enabled_.store(on, std::memory_order_relaxed); }
    bool enabled() const { return enabled_.load(std::memory_order_relaxed); }

  private:
    std::atomic<bool> enabled_{true};
};

}  // namespace lf
