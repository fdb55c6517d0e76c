// Time-stretch cost: one second of stretched 48 kHz stereo from a music-like source, on one core
// (the decoder thread's), at the rates a player can choose.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>

#include "engine/audio/time_stretch.hpp"

namespace {

// A chord with overtones, a walking bass and noisy hats on every quarter of a second, looped
// without end so the stretcher never runs out.
class MusicSource final : public lf::StreamSource {
  public:
    MusicSource() {
        const std::size_t frames = 4 * lf::kSampleRate;
        pcm_.resize(frames * 2);
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        const double chord[] = {261.63, 329.63, 392.0, 493.88};
        for (std::size_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / lf::kSampleRate;
            double v = 0.0;
            for (double f : chord)
                for (int h = 1; h <= 4; ++h)
                    v += 0.04 / h * std::sin(2.0 * std::numbers::pi * f * h * t + h);
            v += 0.15 * std::sin(2.0 * std::numbers::pi *
                                 (55.0 + 27.5 * (static_cast<int>(t * 2) % 4)) * t);
            v += 0.12 * std::exp(-std::fmod(t, 0.25) * 60.0) * noise(rng);
            pcm_[i * 2] = static_cast<float>(v);
            pcm_[i * 2 + 1] = static_cast<float>(v * 0.9 + 0.02 * noise(rng));
        }
    }
    bool decode_some(std::vector<float>& out) override {
        const std::size_t n = 1024 * 2;
        out.insert(out.end(), pcm_.begin() + static_cast<std::ptrdiff_t>(at_),
                   pcm_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ = (at_ + n) % pcm_.size();
        return true;
    }
    bool rewind() override { return seek(0); }
    bool seek(std::int64_t) override {
        at_ = 0;
        return true;
    }

  private:
    std::vector<float> pcm_;
    std::size_t at_ = 0;
};

// Percent of real time: wall time over the audio time made, times 100 (Google Benchmark prints
// the inverted rate with an "s" after it; the number is the percentage). Under 100 is faster
// than real time on one core.
void BM_Stretch(benchmark::State& state) {
    const double rate = static_cast<double>(state.range(0)) / 100.0;
    lf::TimeStretch stretch(std::make_unique<MusicSource>(), rate);
    std::vector<float> out;
    out.reserve(lf::kSampleRate * 2 + 4096);
    std::int64_t frames = 0;
    for (auto _ : state) {
        out.clear();
        while (out.size() < static_cast<std::size_t>(lf::kSampleRate) * 2) stretch.decode_some(out);
        frames += static_cast<std::int64_t>(out.size() / 2);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["share_of_real_time"] =
        benchmark::Counter(static_cast<double>(frames) / lf::kSampleRate / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Stretch)->Arg(50)->Arg(75)->Arg(125)->Arg(150)->Unit(benchmark::kMillisecond);

}  // namespace
