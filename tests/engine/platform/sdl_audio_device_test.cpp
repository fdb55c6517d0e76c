// The SDL device under SDL's dummy driver: opens as asked and runs the mixer on its own thread.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <thread>

#include <cmath>
#include <numbers>
#include <vector>
#include "engine/platform/sdl_audio_device.hpp"

#include "engine/audio/audio_engine.hpp"
#include "engine/audio/vorbis_encode.hpp"

namespace lf {
namespace {

std::shared_ptr<VorbisStream> sine_stream(double hz, double seconds) {
    const auto frames = static_cast<int>(seconds * kSampleRate);
    std::vector<float> pcm(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i)
        pcm[static_cast<std::size_t>(i) * 2] = pcm[static_cast<std::size_t>(i) * 2 + 1] =
            static_cast<float>(0.3 * std::sin(2.0 * std::numbers::pi * hz * i / kSampleRate));
    return VorbisStream::from_memory(encode_vorbis(pcm, 2, kSampleRate, 0.6f));
}

TEST(SdlDeviceTest, OpensAtTheMixerRateAndCallsBack) {
    auto dev = std::make_unique<SdlAudioDevice>(480, false);
    SdlAudioDevice* d = dev.get();
    AudioEngine engine(std::move(dev));
    if (&engine.device() != d) GTEST_SKIP() << "no SDL audio driver here";
    EXPECT_TRUE(d->realtime());
    EXPECT_GT(d->buffer_frames(), 0);
    // What SDL reports, until the callbacks show the device waking for more at a time.
    EXPECT_GE(d->latency_frames(), d->buffer_frames());
    const VoiceId v = engine.start_voice(sine_stream(440.0, 0.3), {});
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
    auto song = sine_stream(220.0, 1.0);
    auto click = Sound::from_stereo(std::vector<float>(960, 0.1f));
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
    auto engine = std::make_shared<AudioEngine>(std::make_unique<SdlAudioDevice>());
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_STREQ(engine->device().name(), "null");
    EXPECT_FALSE(engine->device().realtime());
}

}  // namespace
}  // namespace lf
