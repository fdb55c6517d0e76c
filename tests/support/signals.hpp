// Test signals and a pulled-by-hand audio engine, for every test that plays sound.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <span>
#include <vector>

#include "engine/audio/audio_engine.hpp"
#include "engine/audio/null_audio_device.hpp"
#include "engine/audio/vorbis_encode.hpp"

namespace lf::test {

// Interleaved, `channels` wide; a silent channel is all zeros.
inline std::vector<float> sine(double hz, double amplitude, int frames, int channels = 2,
                               int rate = kSampleRate, bool left = true, bool right = true) {
    std::vector<float> out(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    for (int i = 0; i < frames; ++i) {
        const auto v =
            static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * i / rate));
        for (int c = 0; c < channels; ++c) {
            // Mono ignores left and right, since its one channel has to carry the tone. In wider
            // layouts channel 0 follows left and the others follow right.
            const bool on = channels == 1 || (c == 0 ? left : right);
            out[static_cast<std::size_t>(i * channels + c)] = on ? v : 0.0f;
        }
    }
    return out;
}

inline std::vector<std::uint8_t> sine_ogg(double hz, double amplitude, double seconds,
                                          int channels = 2, int rate = kSampleRate) {
    // The fraction of a frame is cut off: 0.5 seconds at a rate of 48000 gives 24000 frames. The
    // same rate goes to sine and to the encoder, so the tone keeps its pitch.
    const auto frames = static_cast<int>(seconds * rate);
    return encode_vorbis(sine(hz, amplitude, frames, channels, rate), channels, rate, 0.6f);
}

inline std::shared_ptr<Sound> sine_sound(double hz, double amplitude, int frames, bool left = true,
                                         bool right = true) {
    return Sound::from_stereo(sine(hz, amplitude, frames, 2, kSampleRate, left, right));
}

// A constant level makes gains easy to read off the output.
inline std::shared_ptr<Sound> level_sound(float value, int frames) {
    return Sound::from_stereo(std::vector<float>(static_cast<std::size_t>(frames) * 2, value));
}

// device is a plain pointer to an object handed over to the engine, so it must not be deleted
// through here, and pull needs engine to be still alive.
struct PulledEngine {
    NullAudioDevice* device = nullptr;
    std::shared_ptr<AudioEngine> engine;
    std::span<const float> pull(int frames) { return device->pull(frames); }
};

inline PulledEngine pulled_engine(int latency_frames = 0,
                                  BusLayout layout = BusLayout::standard()) {
    auto dev = std::make_unique<NullAudioDevice>(NullAudioDevice::Pacing::Manual, latency_frames);
    PulledEngine p;
    // Take the pointer before the move, which leaves dev null.
    p.device = dev.get();
    p.engine = std::make_shared<AudioEngine>(std::move(dev), std::move(layout));
    return p;
}

// Reads the samples as interleaved stereo: channel 0 takes the even indexes, 1 the odd ones, and a
// negative value takes both. Empty input gives 0.
inline float peak(std::span<const float> s, int channel = -1) {
    float m = 0.0f;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (channel < 0 || static_cast<int>(i % 2) == channel) m = std::max(m, std::fabs(s[i]));
    return m;
}

}  // namespace lf::test
