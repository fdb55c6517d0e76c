// The audio output: a device that asks a renderer for float stereo frames at kSampleRate.
#pragma once

#include <cstdint>
#include <string>

#include "engine/audio/audio_stream.hpp"

namespace lf {

class AudioRenderer {
  public:
    virtual ~AudioRenderer() = default;
    // Real-time side: fills `frames` interleaved stereo frames. Never allocates, locks or blocks.
    virtual void render(float* out, int frames) = 0;
    // Decoding work that keeps streams ahead of `render`; a device that is pulled by hand calls it
    // before each render, a real-time device leaves it to the renderer's own thread.
    virtual void feed() = 0;
};

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;

    // Opens for float stereo at kSampleRate; false, with a reason, when there is no output.
    virtual bool open(AudioRenderer& renderer, std::string* error) = 0;
    virtual void start() {}
    // After this returns the renderer is never called again.
    virtual void close() = 0;

    virtual const char* name() const = 0;
    // Frames per device callback, as obtained.
    virtual int buffer_frames() const = 0;
    // Frames already rendered but not yet heard.
    virtual int latency_frames() const = 0;
    // The output frame being heard now, counted from the first frame rendered. Any thread.
    virtual std::int64_t heard_frame() const = 0;
    // Seconds between the device's wakes as measured (0 when not known yet).
    virtual double wake_period_seconds() const { return 0.0; }
    // True when the device pulls on a thread of its own.
    virtual bool realtime() const = 0;
    // Game thread, once per frame of `dt` seconds.
    virtual void game_frame(double /*dt*/) {}
};

}  // namespace lf
