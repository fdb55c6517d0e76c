// The SDL device under SDL's dummy driver: opens as asked and runs the mixer on its own thread.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <thread>

#include "engine/audio/sdl_audio_device.hpp"
#include "tests/support/signals.hpp"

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
    const VoiceId v =
        engine.start_voice(VorbisStream::from_memory(test::sine_ogg(440.0, 0.5, 0.3)), {});
    // The device runs in real time: wait (bounded) for it to play the stream through.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!engine.voice_finished(v) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(engine.voice_finished(v));
    EXPECT_GE(engine.mixed_frames(), 14400);
}

TEST(SdlDeviceTest, GameThreadWorksTheMixerWhileTheDevicePlays) {
    // Starting, holding, stopping and reading voices while the callback and the decoder thread run.
    auto dev = std::make_unique<SdlAudioDevice>(480, false);
    SdlAudioDevice* d = dev.get();
    AudioEngine engine(std::move(dev));
    if (&engine.device() != d) GTEST_SKIP() << "no SDL audio driver here";
    auto song = VorbisStream::from_memory(test::sine_ogg(220.0, 0.3, 1.0));
    auto click = test::level_sound(0.1f, 480);
    VoiceId music = engine.start_voice(song, {.bus = 2, .loop = true});
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    double last = 0.0;
    bool went_backwards = false;
    int dropped = 0;
    for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
        dropped += engine.start_voice(click, {.bus = 1, .detached = true}) ? 0 : 1;
        engine.set_bus_volume_db(1, -(i % 12));
        if (i % 50 == 25) engine.set_voice_paused(music, true);
        if (i % 50 == 49) engine.set_voice_paused(music, false);
        const double pos = engine.voice_position(music);
        went_backwards |= pos + 1e-9 < last && last - pos < 0.5;  // a loop wrap is no step back
        last = pos;
        engine.update(0.001);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    engine.release_voice(music);
    EXPECT_FALSE(went_backwards);
    EXPECT_EQ(dropped, 0);  // the clicks freed their voices themselves
    EXPECT_GT(engine.mixed_frames(), 0);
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
