// From a press to its hit sound being heard, on SDL's dummy audio driver, for device buffers of
// 128 to 2048 frames at 48 kHz. A press's frame runs as it arrives and asks for the sound at once;
// what follows is the audio's part: the command waits for the device's next wake, is mixed at the
// start of that block and is heard a latency later. The time is that of each iteration (mean);
// the counters give the spread.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "engine/audio/audio_engine.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/platform/sdl_audio_device.hpp"

namespace {

using clock_type = std::chrono::steady_clock;

std::shared_ptr<const lf::Sound> blip() {
    std::vector<float> pcm(2 * 2400, 0.25f);
    return lf::Sound::from_stereo(std::move(pcm));
}

void PressToSound(benchmark::State& state) {
    const int buffer = static_cast<int>(state.range(0));
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto device = std::make_unique<lf::SdlAudioDevice>(buffer);
    const lf::SdlAudioDevice* dev = device.get();
    lf::AudioEngine engine(std::move(device));
    if (dev->buffer_frames() != buffer) {
        state.SkipWithError("the dummy driver did not open with that buffer");
        return;
    }
    const auto sound = blip();
    // Let the device settle into its rhythm.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    engine.update(0.0);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> phase_us(0, 1'000'000 * buffer / lf::kSampleRate);
    std::vector<double> ms;
    for (auto _ : state) {
        // Presses come at any moment of the device's cycle.
        std::this_thread::sleep_for(std::chrono::microseconds(phase_us(rng)));
        const auto pressed = clock_type::now();
        const lf::VoiceId id = engine.start_voice(sound, {});
        engine.update(0.0);  // the end of the press's frame sends what it asked for
        std::int64_t at = -1;
        for (;;) {
            if (at < 0) at = engine.voice_output_frame(id, 0.0);
            if (at >= 0 && engine.heard_frame() >= at) break;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            engine.update(0.0);
        }
        const auto heard = clock_type::now();
        const double seconds = std::chrono::duration<double>(heard - pressed).count();
        state.SetIterationTime(seconds);
        ms.push_back(1000.0 * seconds);
        engine.release_voice(id);
        engine.update(0.0);
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["min_ms"] = ms.front();
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["max_ms"] = ms.back();
    }
    state.counters["buffer_ms"] = 1000.0 * buffer / lf::kSampleRate;
}

BENCHMARK(PressToSound)
    ->Arg(128)
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Arg(2048)
    ->Iterations(60)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
