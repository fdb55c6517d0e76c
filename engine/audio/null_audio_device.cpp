// The null device renders on the caller's thread, so tests are deterministic.
#include "engine/audio/null_audio_device.hpp"

#include <algorithm>
#include <cmath>

namespace lf {

// Stands in for a sound card by calling the renderer on demand and keeping the samples in a
// buffer. Sound moves when pull is called, either directly or by game_frame, which turns elapsed
// time into frames. Counting the rendered frames gives the clock that heard_frame reports.
NullAudioDevice::NullAudioDevice(Pacing pacing, int latency_frames, int buffer_frames)
    : pacing_(pacing),
      latency_frames_(std::max(0, latency_frames)),
      buffer_frames_(std::max(1, buffer_frames)) {}

bool NullAudioDevice::open(AudioRenderer& renderer, std::string* /*error*/) {
    renderer_ = &renderer;
    return true;
}

void NullAudioDevice::decode_ahead() {
    if (renderer_) renderer_->feed();
}

std::span<const float> NullAudioDevice::pull(int frames, bool decode) {
    frames = std::max(0, frames);
    out_.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
    if (!renderer_) return out_;
    // In device-sized blocks, as a real device would ask for them.
    for (int done = 0; done < frames;) {
        // With 480-frame buffers, 1000 frames go out as 480, 480 and 40.
        const int n = std::min(buffer_frames_, frames - done);
        if (decode) renderer_->feed();
        renderer_->render(out_.data() + static_cast<std::size_t>(done) * 2, n);
        rendered_ += n;
        done += n;
    }
    return out_;
}

std::int64_t NullAudioDevice::heard_frame() const {
    // With a latency of 960, nothing is heard until more than 960 frames are rendered; at 1440 it
    // gives 480.
    return std::max<std::int64_t>(0, rendered_ - latency_frames_);
}

void NullAudioDevice::game_frame(double dt) {
    // Written as a negated test so that a NaN is turned away too.
    if (pacing_ != Pacing::FollowFrames || !(dt > 0.0)) return;
    owed_frames_ += std::min(dt, 1.0) * kSampleRate;
    const double whole = std::floor(owed_frames_);
    // The fraction is carried over: 484.8 owed frames pull 484 and leave 0.8 for the next call, so
    // the clock does not drift.
    owed_frames_ -= whole;
    pull(static_cast<int>(whole));
}

}  // namespace lf
