// Ordinary bus effects: a biquad filter and a compressor. Settings may change while sound plays.
#pragma once

#include <atomic>

#include "engine/audio/audio_effect.hpp"

namespace lf {

// Holds the state of two effects that work on stereo blocks in place. The setters store relaxed
// atomics that process picks up at its next block, so they may be called from another thread. The
// remaining members are plain and belong to whoever runs prepare and process, so those two must
// not overlap.
class BiquadFilter final : public AudioEffect {
  public:
    enum class Mode { LowPass, HighPass };
    explicit BiquadFilter(Mode mode = Mode::LowPass, float cutoff_hz = 2000.0f, float q = 0.7071f);

    void set_cutoff_hz(float hz) { cutoff_.store(hz, std::memory_order_relaxed); }
    float cutoff_hz() const { return cutoff_.load(std::memory_order_relaxed); }
    void set_q(float q) { q_.store(q, std::memory_order_relaxed); }

    void prepare(int sample_rate, int max_frames) override;
    void process(float* frames, int count) override;

  private:
    void design(float cutoff, float q);

    // Plain and without a setter, as process may be reading it on another thread.
    Mode mode_;
    // Cutoff and q are stored separately, so a block may see one new and the other still old.
    std::atomic<float> cutoff_;
    std::atomic<float> q_;
    float rate_ = 48000.0f;
    // The settings the current coefficients were made from; -1 means none yet.
    float designed_cutoff_ = -1.0f;
    float designed_q_ = -1.0f;
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    // Filter memory, one value per channel.
    float z1_[2] = {0, 0};
    float z2_[2] = {0, 0};
};

// Stereo-linked peak compressor with attack and release.
class Compressor final : public AudioEffect {
  public:
    Compressor(float threshold_db = -12.0f, float ratio = 4.0f, float attack_ms = 5.0f,
               float release_ms = 120.0f, float makeup_db = 0.0f);

    void set_threshold_db(float db) { threshold_db_.store(db, std::memory_order_relaxed); }
    void set_ratio(float r) { ratio_.store(r, std::memory_order_relaxed); }
    void set_makeup_db(float db) { makeup_db_.store(db, std::memory_order_relaxed); }

    void prepare(int sample_rate, int max_frames) override;
    void process(float* frames, int count) override;

  private:
    std::atomic<float> threshold_db_;
    std::atomic<float> ratio_;
    std::atomic<float> makeup_db_;
    // Read in prepare alone, so the times are fixed from then on.
    float attack_ms_;
    float release_ms_;
    float attack_coef_ = 0.0f;
    float release_coef_ = 0.0f;
    // Linear level, not decibels, carried between blocks.
    float envelope_ = 0.0f;
};

}  // namespace lf
