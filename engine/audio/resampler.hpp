// Streaming sample-rate conversion of interleaved stereo by 4-point Hermite interpolation.
#pragma once

#include <cstddef>
#include <vector>

namespace lf {

class Resampler {
  public:
    Resampler(int in_rate, int out_rate);

    bool passthrough() const { return in_rate_ == out_rate_; }
    // Appends input frames; `finish()` after the last chunk lets the tail out too.
    void push(const float* frames, std::size_t count);
    void finish();
    // Moves every output frame that can be produced so far to the end of `out`.
    void pull(std::vector<float>& out);
    // Forgets everything (a new start from the beginning).
    void reset();

  private:
    int in_rate_;
    int out_rate_;
    // Read position in `in_`: frame `index_` plus `phase_` / out_rate. Whole numbers keep long
    // streams exact: the output length never drifts by a frame.
    std::size_t index_ = 1;
    long long phase_ = 0;
    bool finished_ = false;
    std::vector<float> in_;
};

// Output length in frames of `in_frames` converted from `in_rate` to `out_rate`.
long long resampled_length(long long in_frames, int in_rate, int out_rate);

}  // namespace lf
