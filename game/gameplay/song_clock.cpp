#include "game/gameplay/song_clock.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_service.hpp"
#include "game/gameplay/chart_feed.hpp"
#include "game/gameplay/note.hpp"

namespace lanefall {

SongClock::SongClock(lf::Handle<lf::StreamPlayer> recording, double note_offset)
    : lf::Node("song_clock"), recording_(std::move(recording)), note_offset_(note_offset) {}

void SongClock::on_enter() {
    tree()->set_frame_steer(this, [this](double dt) { return steer(dt); });
}

lf::SceneTree::FrameSteer SongClock::steer(double dt) {
    lf::StreamPlayer* rec = recording_.get();
    // A frame that follows frozen ones (the countdown, a pause) starts the clock again: it lines
    // up with the music on the first frame that hears it move.
    const std::uint64_t frame = tree()->frame_count();
    if (frame != last_frame_ + 1) resync_ = true;
    last_frame_ = frame;
    // Without a recording, or once it has ended, the clock counts frame time (the song's end
    // still runs on).
    if (!rec || !rec->is_playing() || is_frozen()) return {dt, false};
    // Notes that have fallen behind the clock (a long frame the step cap could not cover) catch
    // up in this frame.
    const bool notes_behind = time_ - motion_ > 2 * lf::SceneTree::kFixedStep;
    if (!rec->playback_moving()) {
        // Started or resumed but not heard yet, or the decoder fell behind: the clock waits for
        // the music, so both start again from the same sample.
        waited_ += dt;
        if (waited_ < kDeafAfter) return {0.0, notes_behind};
        return {dt, notes_behind};
    }
    const double heard = rec->playback_position();
    unchanged_ = heard == last_heard_ ? unchanged_ + dt : 0.0;
    last_heard_ = heard;
    if (unchanged_ >= kDeafAfter) return {dt, notes_behind};
    waited_ = 0.0;
    const double error = heard - (time_ + dt);
    if (resync_ || std::fabs(error) > kSnap) {
        resync_ = false;
        return {std::max(0.0, heard - time_), true};
    }
    return {dt + kSlew * error, notes_behind};
}

void SongClock::place(Note& note, double entry, double lead) const {
    note.chart_time = entry;
    const double start = entry + note_offset_ - lead;
    note.set_position({note.position().x, (motion_ - start) * note.speed});
}

std::int64_t SongClock::output_frame_of(double seconds) const {
    const lf::StreamPlayer* rec = recording_.get();
    return rec ? rec->output_frame_at(seconds) : -1;
}

double SongClock::plan_lead() const {
    double ahead = 0.0;
    if (auto* svc = lf::AudioService::of(this); svc && svc->has_engine()) {
        const auto& e = svc->engine();
        ahead = (e->output_latency_seconds() * lf::kSampleRate + 2.0 * e->device_buffer_frames()) /
                lf::kSampleRate;
    }
    // Presses are judged at fixed steps, so a plan may be made up to a step late; one more step
    // and a little spare cover a frame that comes late on a busy machine. Still well inside the
    // 100 ms early window.
    return ahead + 2 * lf::SceneTree::kFixedStep + 0.005;
}

}  // namespace lanefall
