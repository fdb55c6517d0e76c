// Mixing cost: one 480-frame block (10 ms) with a streamed song, a preview and effects on the
// buses.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>

#include "engine/audio/audio_engine.hpp"
#include "engine/audio/null_audio_device.hpp"
#include "engine/audio/spectrum_analyzer.hpp"
#include "engine/audio/vorbis_encode.hpp"

namespace {

constexpr int kBlock = 480;
constexpr int kMusic = 2;

// Something with the density of music: a chord with overtones, a bass line, noisy hats, so the
// decoder has real work to do.
std::vector<std::uint8_t> music_ogg(double seconds, int rate, unsigned seed) {
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> pcm(frames * 2);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    const double chord[] = {261.63, 329.63, 392.0, 493.88};
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = 0.0;
        for (double f : chord)
            for (int h = 1; h <= 4; ++h)
                v += 0.04 / h * std::sin(2.0 * std::numbers::pi * f * h * t + h);
        v += 0.15 *
             std::sin(2.0 * std::numbers::pi * (55.0 + 27.5 * (static_cast<int>(t * 2) % 4)) * t);
        const double beat = std::fmod(t, 0.25);
        v += 0.12 * std::exp(-beat * 60.0) * noise(rng);
        pcm[i * 2] = static_cast<float>(v);
        pcm[i * 2 + 1] = static_cast<float>(v * 0.9 + 0.02 * noise(rng));
    }
    return lf::encode_vorbis(pcm, 2, rate, 0.5f);
}

struct Scene {
    lf::NullAudioDevice* device = nullptr;
    std::unique_ptr<lf::AudioEngine> engine;
    lf::SpectrumAnalyzer* analyzer = nullptr;
};

// The game's own layout, the analyzer on the music bus. A song (48 kHz) and a card preview
// (44.1 kHz, so resampled) play on the music bus, both looping so the measurement never runs out
// of song.
Scene& scene() {
    static Scene s = [] {
        Scene sc;
        lf::BusLayout layout = lf::BusLayout::standard();
        auto dev = std::make_unique<lf::NullAudioDevice>();
        sc.device = dev.get();
        sc.engine = std::make_unique<lf::AudioEngine>(std::move(dev), std::move(layout));
        sc.analyzer = dynamic_cast<lf::SpectrumAnalyzer*>(sc.engine->bus_effect(kMusic, 0));
        static const auto song = lf::VorbisStream::from_memory(music_ogg(12.0, 48000, 1));
        static const auto preview = lf::VorbisStream::from_memory(music_ogg(6.0, 44100, 2));
        sc.engine->start_voice(song, {.bus = kMusic, .loop = true});
        sc.engine->start_voice(preview, {.bus = kMusic, .volume_db = -6.0, .loop = true});
        sc.device->pull(48000);  // past the start, rings full
        return sc;
    }();
    return s;
}

// Percent of the block's 10 ms: wall time over audio time, times 100. (Google Benchmark prints an
// inverted rate with an "s" after it; the number is the percentage.)
benchmark::Counter share_of_block(benchmark::State& state, int blocks_per_iteration) {
    const double audio_seconds =
        static_cast<double>(state.iterations()) * blocks_per_iteration * kBlock / 48000.0;
    return benchmark::Counter(audio_seconds / 100.0,
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The callback's own work: mixing, effects, the analyzer's window. The rings are topped up
// outside the timing, as the decoder thread does it on another core.
void BM_MixBlockCallback(benchmark::State& state) {
    Scene& s = scene();
    constexpr int kBlocks = 24;  // 11520 frames: fits in a stream's ring
    for (auto _ : state) {
        state.PauseTiming();
        s.device->decode_ahead();
        state.ResumeTiming();
        for (int i = 0; i < kBlocks; ++i)
            benchmark::DoNotOptimize(s.device->pull(kBlock, false).data());
    }
    state.counters["share_of_10ms_%"] = share_of_block(state, kBlocks);
    state.SetLabel("per iteration: 24 blocks of 480 frames");
}
BENCHMARK(BM_MixBlockCallback);

// Everything a block costs, decoding both streams included.
void BM_MixBlockWithDecoding(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) benchmark::DoNotOptimize(s.device->pull(kBlock).data());
    state.counters["share_of_10ms_%"] = share_of_block(state, 1);
}
BENCHMARK(BM_MixBlockWithDecoding);

// The game thread's side: one frame's transform and the visualizer's 16 band queries.
void BM_AnalyzerGameFrame(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        state.PauseTiming();
        s.device->pull(800);  // one 60 Hz frame of sound
        s.engine->update(0.0);
        state.ResumeTiming();
        double sum = 0.0;
        for (int band = 0; band < 16; ++band)
            sum += s.analyzer->magnitude_for_frequency_range(band * 60.0, band * 60.0 + 60.0).right;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_AnalyzerGameFrame);

}  // namespace
