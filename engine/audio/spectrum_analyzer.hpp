// Spectrum analyzer effect: passes sound through unchanged, answers band magnitudes per channel.
#pragma once

#include <atomic>
#include <vector>

#include "engine/audio/audio_effect.hpp"

namespace lf {

struct StereoMagnitude {
    double left = 0.0;
    double right = 0.0;
    // 0 is the left channel, 1 the right.
    double operator[](int channel) const { return channel == 0 ? left : right; }
};

class SpectrumAnalyzer final : public AudioEffect {
  public:
    enum class Mode { Max, Average };

    // `window_frames` of the latest sound are transformed, zero-padded to `fft_size` (even).
    explicit SpectrumAnalyzer(int window_frames = 2048, int fft_size = 4096);
    ~SpectrumAnalyzer() override;

    // Game thread. Linear magnitude of the range [from_hz, to_hz] in each channel; a sine of
    // amplitude A reads about A in the range holding its frequency. The transform runs at most
    // once per game frame, on the first query after new sound arrived.
    StereoMagnitude magnitude_for_frequency_range(double from_hz, double to_hz,
                                                  Mode mode = Mode::Max);

    int window_frames() const { return window_; }
    int fft_size() const { return fft_size_; }
    // How many times the transform has run (diagnostics and tests).
    long long transform_count() const { return transforms_; }

    void prepare(int sample_rate, int max_frames) override;
    void process(float* frames, int count) override;
    void on_game_frame() override { stale_ = true; }

  private:
    void refresh();

    int window_;
    int fft_size_;
    double rate_ = 48000.0;

    // Audio thread: the latest window, circular.
    std::vector<float> history_[2];
    int write_pos_ = 0;
    int back_ = 0;

    // Three snapshots of the window (left then right, oldest first) handed over without a lock:
    // the audio thread fills one, the game thread reads another, the third waits in between.
    std::vector<float> slots_[3];
    std::atomic<int> middle_{1};  // index of the waiting slot | kFresh when it holds new sound
    static constexpr int kFresh = 4;

    // Game thread.
    int front_ = 2;
    bool stale_ = true;
    long long transforms_ = 0;
    std::vector<float> window_fn_;
    double window_sum_ = 1.0;
    std::vector<float> fft_in_;
    std::vector<float> fft_out_;  // interleaved complex, fft_size/2 + 1 bins
    std::vector<float> magnitudes_[2];
    void* fft_cfg_ = nullptr;
};

}  // namespace lf
