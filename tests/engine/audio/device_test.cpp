// The SDL device under SDL's dummy driver: opens as asked and runs the mixer on its own thread.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <thread>

#include "engine/audio/sdl_audio_device.hpp"
#include "tests/engine/audio/signals.hpp"

namespace lf {
namespace {

TEST(SdlDeviceTest, OpensAtTheMixerRateAndCallsBack) {
    auto dev = std::make_unique<SdlAudioDevice>(480, false);
    SdlAudioDevice* d = dev.get();
    AudioEngine engine(std::move(dev));
    if (&engine.device() != d) GTEST_SKIP() << "no SDL audio driver here";
    EXPECT_TRUE(d->realtime());
    EXPECT_GT(d->buffer_frames(), 0);
    EXPECT_EQ(d->latency_frames(), 2 * d->buffer_frames());
    const VoiceId v = engine.start_voice(VorbisStream::from_memory(test::sine_ogg(440.0, 0.5, 0.3)), {});
    // The device runs in real time: wait (bounded) for it to play the stream through.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!engine.voice_finished(v) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(engine.voice_finished(v));
    EXPECT_GE(engine.mixed_frames(), 14400);
}

TEST(SdlDeviceTest, CreateFallsBackToSilenceWithoutADriver) {
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto engine = AudioEngine::create(AudioBackend::Sdl);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_STREQ(engine->device().name(), "null");
    EXPECT_FALSE(engine->device().realtime());
}

}  // namespace
}  // namespace lf
