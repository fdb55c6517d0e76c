// Biquad coefficients after the RBJ audio-EQ cookbook; the compressor works on a linear envelope.
#include "engine/audio/effects.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lf {

// Filters and compresses interleaved stereo blocks in place. Both effects take the sample rate in
// prepare, then read their atomic settings once at the start of each process call, so a change
// takes hold at the next block. Filter memory and envelope carry over from block to block, which
// keeps the sound continuous across the seams.
BiquadFilter::BiquadFilter(Mode mode, float cutoff_hz, float q)
    : mode_(mode), cutoff_(cutoff_hz), q_(q) {}

void BiquadFilter::prepare(int sample_rate, int /*max_frames*/) {
    rate_ = static_cast<float>(sample_rate);
    // The coefficients depend on the rate, so the stored cutoff is spoilt to make the next process
    // design them anew.
    designed_cutoff_ = -1.0f;
}

void BiquadFilter::design(float cutoff, float q) {
    // Keeps the cutoff below half the sample rate, where the formulas hold: at 48000 the ceiling
    // is 23520 Hz. The floor on q keeps the division for alpha away from zero.
    cutoff = std::clamp(cutoff, 10.0f, rate_ * 0.49f);
    q = std::max(q, 0.05f);
    const float w = 2.0f * std::numbers::pi_v<float> * cutoff / rate_;
    const float cw = std::cos(w);
    const float alpha = std::sin(w) / (2.0f * q);
    const float a0 = 1.0f + alpha;
    if (mode_ == Mode::LowPass) {
        b0_ = (1.0f - cw) * 0.5f / a0;
        b1_ = (1.0f - cw) / a0;
    } else {
        // b0 + b1 + b2 comes to 0 here, so a constant offset is removed; in the low-pass branch
        // the sums make it pass at gain 1.
        b0_ = (1.0f + cw) * 0.5f / a0;
        b1_ = -(1.0f + cw) / a0;
    }
    b2_ = b0_;
    a1_ = -2.0f * cw / a0;
    a2_ = (1.0f - alpha) / a0;
}

void BiquadFilter::process(float* frames, int count) {
    const float cutoff = cutoff_.load(std::memory_order_relaxed);
    const float q = q_.load(std::memory_order_relaxed);
    if (cutoff != designed_cutoff_ || q != designed_q_) {
        design(cutoff, q);
        // The settings are remembered as given, not as clamped; otherwise an out-of-range cutoff
        // would be designed again every block.
        designed_cutoff_ = cutoff;
        designed_q_ = q;
    }
    for (int c = 0; c < 2; ++c) {
        float z1 = z1_[c], z2 = z2_[c];
        for (int i = 0; i < count; ++i) {
            float& x = frames[i * 2 + c];
            // Transposed direct form II: two state values per channel.
            const float y = b0_ * x + z1;
            z1 = b1_ * x - a1_ * y + z2;
            z2 = b2_ * x - a2_ * y;
            x = y;
        }
        z1_[c] = z1;
        z2_[c] = z2;
    }
}

Compressor::Compressor(float threshold_db, float ratio, float attack_ms, float release_ms,
                       float makeup_db)
    : threshold_db_(threshold_db),
      ratio_(ratio),
      makeup_db_(makeup_db),
      attack_ms_(attack_ms),
      release_ms_(release_ms) {}

void Compressor::prepare(int sample_rate, int /*max_frames*/) {
    // The share of the gap to the level that is left after one frame. 5 ms at 48000 is 240 frames,
    // so exp(-1/240), about 0.996; after 240 frames some 37% of the gap remains.
    const auto coef = [sample_rate](float ms) {
        return std::exp(-1.0f / (std::max(ms, 0.01f) * 0.001f * static_cast<float>(sample_rate)));
    };
    attack_coef_ = coef(attack_ms_);
    release_coef_ = coef(release_ms_);
}

void Compressor::process(float* frames, int count) {
    const float threshold = std::pow(10.0f, threshold_db_.load(std::memory_order_relaxed) / 20.0f);
    const float ratio = std::max(ratio_.load(std::memory_order_relaxed), 1.0f);
    const float makeup = std::pow(10.0f, makeup_db_.load(std::memory_order_relaxed) / 20.0f);
    // Above the threshold the output level is threshold · (level / threshold)^(1/ratio).
    const float exponent = 1.0f / ratio - 1.0f;
    float env = envelope_;
    for (int i = 0; i < count; ++i) {
        const float level = std::max(std::fabs(frames[i * 2]), std::fabs(frames[i * 2 + 1]));
        const float coef = level > env ? attack_coef_ : release_coef_;
        env = level + coef * (env - level);
        float gain = makeup;
        // With ratio 4 the exponent is -0.75: an envelope 16 times the threshold gives a gain of
        // 1/8, so the level ends at twice the threshold. Ratio 1 gives exponent 0 and no
        // reduction.
        if (env > threshold) gain *= std::pow(env / threshold, exponent);
        frames[i * 2] *= gain;
        frames[i * 2 + 1] *= gain;
    }
    envelope_ = env;
}

}  // namespace lf
