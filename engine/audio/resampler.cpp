// Hermite resampling: smooth enough for music and sounds, cheap enough for a decoder thread.
#include "engine/audio/resampler.hpp"

#include <algorithm>
#include <cmath>

namespace lf {

Resampler::Resampler(int in_rate, int out_rate) : in_rate_(in_rate), out_rate_(out_rate) {
    reset();
}

void Resampler::reset() {
    in_.clear();
    // One frame of silence before the start so the first output frame has a left neighbour.
    in_.assign(2, 0.0f);
    index_ = 1;
    phase_ = 0;
    finished_ = false;
}

void Resampler::push(const float* frames, std::size_t count) {
    in_.insert(in_.end(), frames, frames + count * 2);
}

void Resampler::finish() {
    if (finished_) return;
    finished_ = true;
    // Two frames of silence after the end give the last frames their right neighbours.
    in_.insert(in_.end(), 4, 0.0f);
}

static float hermite(float x0, float x1, float x2, float x3, float t) {
    const float c1 = 0.5f * (x2 - x0);
    const float c2 = x0 - 2.5f * x1 + 2.0f * x2 - 0.5f * x3;
    const float c3 = 0.5f * (x3 - x0) + 1.5f * (x1 - x2);
    return ((c3 * t + c2) * t + c1) * t + x1;
}

void Resampler::pull(std::vector<float>& out) {
    const std::size_t frames = in_.size() / 2;
    const float inv = 1.0f / static_cast<float>(out_rate_);
    // Each output frame needs two input frames to its right; once finished, the padding supplies
    // them.
    while (index_ + 2 < frames) {
        const std::size_t i = index_;
        const float t = static_cast<float>(phase_) * inv;
        for (std::size_t c = 0; c < 2; ++c) {
            out.push_back(hermite(in_[(i - 1) * 2 + c], in_[i * 2 + c], in_[(i + 1) * 2 + c],
                                  in_[(i + 2) * 2 + c], t));
        }
        phase_ += in_rate_;
        index_ += static_cast<std::size_t>(phase_ / out_rate_);
        phase_ %= out_rate_;
    }
    // Keep one frame left of the read position; drop the rest.
    const std::size_t keep_from = std::min(index_ - 1, frames);
    if (keep_from > 0) {
        in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(keep_from * 2));
        index_ -= keep_from;
    }
}

long long resampled_length(long long in_frames, int in_rate, int out_rate) {
    if (in_rate == out_rate) return in_frames;
    return static_cast<long long>(std::ceil(static_cast<double>(in_frames) * out_rate / in_rate));
}

}  // namespace lf
