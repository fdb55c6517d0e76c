// Hann-windowed real FFT (kissfft) of the latest window, done lazily on the game thread.
#include "engine/audio/spectrum_analyzer.hpp"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace lf {

// window_ must be declared before fft_size_, whose initialiser uses it. An odd transform size is
// rounded up by one and then raised to the window if smaller, so 2048 and 4095 give 4096.
SpectrumAnalyzer::SpectrumAnalyzer(int window_frames, int fft_size)
    : window_(std::max(16, window_frames)),
      fft_size_(std::max(window_, fft_size + (fft_size & 1))) {
    for (auto& h : history_) h.assign(static_cast<std::size_t>(window_), 0.0f);
    for (auto& s : slots_) s.assign(static_cast<std::size_t>(window_) * 2, 0.0f);
    window_fn_.resize(static_cast<std::size_t>(window_));
    window_sum_ = 0.0;
    for (int i = 0; i < window_; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (window_ - 1));
        window_fn_[static_cast<std::size_t>(i)] = static_cast<float>(w);
        // The sum of the weights, 1023.5 for 2048 frames, is what refresh() divides by to undo the
        // window's loss of level.
        window_sum_ += w;
    }
    // The part past window_ is never written again, so these zeros are the transform's padding.
    fft_in_.assign(static_cast<std::size_t>(fft_size_), 0.0f);
    fft_out_.assign(static_cast<std::size_t>(fft_size_ / 2 + 1) * 2, 0.0f);
    for (auto& m : magnitudes_) m.assign(static_cast<std::size_t>(fft_size_ / 2 + 1), 0.0f);
    fft_cfg_ = kiss_fftr_alloc(fft_size_, 0, nullptr, nullptr);
}

SpectrumAnalyzer::~SpectrumAnalyzer() {
    kiss_fftr_free(fft_cfg_);
}

void SpectrumAnalyzer::prepare(int sample_rate, int /*max_frames*/) {
    rate_ = sample_rate;
}

void SpectrumAnalyzer::process(float* frames, int count) {
    // The signal passes untouched; only its latest window is kept.
    int pos = write_pos_;
    for (int i = 0; i < count; ++i) {
        history_[0][static_cast<std::size_t>(pos)] = frames[i * 2];
        history_[1][static_cast<std::size_t>(pos)] = frames[i * 2 + 1];
        if (++pos == window_) pos = 0;
    }
    write_pos_ = pos;

    // Unrolls the circular history so that the oldest sample comes first. With a window of 16 and
    // pos at 5, samples 5 to 15 are copied before 0 to 4.
    float* dst = slots_[back_].data();
    const std::size_t tail = static_cast<std::size_t>(window_ - pos);
    for (int c = 0; c < 2; ++c) {
        const float* h = history_[c].data();
        std::memcpy(dst, h + pos, tail * sizeof(float));
        std::memcpy(dst + tail, h, static_cast<std::size_t>(pos) * sizeof(float));
        dst += window_;
    }
    // Publishes the filled slot and takes the waiting one to fill next, so neither thread touches
    // the other's slot. From back_ 0 and middle_ 1, middle_ becomes 4 and back_ 1; the mask strips
    // the fresh flag.
    back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & 3;
}

void SpectrumAnalyzer::refresh() {
    if (!stale_) return;
    // Cleared even if no new sound is waiting, so later queries in the same game frame reuse the
    // same magnitudes.
    stale_ = false;
    if (!(middle_.load(std::memory_order_acquire) & kFresh)) return;  // nothing new since last time
    // The old front slot goes back without kFresh, which marks it as already seen.
    front_ = middle_.exchange(front_, std::memory_order_acq_rel) & 3;

    const std::size_t bins = static_cast<std::size_t>(fft_size_ / 2 + 1);
    const auto* out = reinterpret_cast<const kiss_fft_cpx*>(fft_out_.data());
    // One-sided spectrum: a sine's energy splits between ±f, so inner bins count twice.
    const double inner = 2.0 / window_sum_;
    // The first and last bins, 0 Hz and half the sample rate, have no mirrored twin and so count
    // once.
    const double edge = 1.0 / window_sum_;
    for (int c = 0; c < 2; ++c) {
        const float* src =
            slots_[front_].data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(window_);
        for (int i = 0; i < window_; ++i)
            fft_in_[static_cast<std::size_t>(i)] = src[i] * window_fn_[static_cast<std::size_t>(i)];
        kiss_fftr(static_cast<kiss_fftr_cfg>(fft_cfg_), fft_in_.data(),
                  reinterpret_cast<kiss_fft_cpx*>(fft_out_.data()));
        for (std::size_t k = 0; k < bins; ++k) {
            const double scale = (k == 0 || k == bins - 1) ? edge : inner;
            magnitudes_[c][k] =
                static_cast<float>(std::sqrt(out[k].r * out[k].r + out[k].i * out[k].i) * scale);
        }
    }
    ++transforms_;
}

StereoMagnitude SpectrumAnalyzer::magnitude_for_frequency_range(double from_hz, double to_hz,
                                                                Mode mode) {
    refresh();
    if (!std::isfinite(from_hz) || !std::isfinite(to_hz)) return {};
    if (from_hz > to_hz) std::swap(from_hz, to_hz);
    if (from_hz > rate_ * 0.5) return {};
    // At 48000 Hz and 4096 points a bin is about 11.72 Hz wide, so 20 to 100 Hz covers bins 2 to
    // 8. A range of 50 to 55 Hz holds no bin centre and falls back to bin 4, the nearest to its
    // middle.
    const double bin_hz = rate_ / fft_size_;
    const long last = fft_size_ / 2;
    long k0 = static_cast<long>(std::ceil(from_hz / bin_hz));
    long k1 = static_cast<long>(std::floor(to_hz / bin_hz));
    if (k0 > k1) k0 = k1 = std::lround((from_hz + to_hz) * 0.5 / bin_hz);  // narrower than a bin
    // Negative frequencies land on bin 0 and those past the top on the last bin, which keeps the
    // scan inside the array.
    k0 = std::clamp(k0, 0L, last);
    k1 = std::clamp(k1, 0L, last);
    double r[2] = {0.0, 0.0};
    for (int c = 0; c < 2; ++c) {
        const float* m = magnitudes_[c].data();
        if (mode == Mode::Max) {
            r[c] = *std::max_element(m + k0, m + k1 + 1);
        } else {
            double sum = 0.0;
            for (long k = k0; k <= k1; ++k) sum += m[k];
            r[c] = sum / static_cast<double>(k1 - k0 + 1);
        }
    }
    return {r[0], r[1]};
}

}  // namespace lf
