// Keeps the play screen's time with the recording as it is heard: steers every frame of the tree
// by the audio device's position of the recording, and tells at which output sample a moment of
// the recording plays, so hit sounds can be planned to land on it.
#pragma once

#include <cstdint>

#include "engine/audio/stream_player.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"

namespace lanefall {

class Note;

class SongClock : public lf::Node {
  public:
    // Share of a small error closed in one frame: a few frames slew it out without a visible
    // jerk, and a device that runs a few per cent fast or slow stays well within a millisecond.
    static constexpr double kSlew = 0.5;
    // Errors beyond this (a stall, a device hiccup, a resume) are closed at once.
    static constexpr double kSnap = 0.025;
    // A recording that is meant to play but is not heard moving for this long (a device that
    // stopped) no longer holds the clock: it runs on frame time.
    static constexpr double kDeafAfter = 0.5;

    // `note_offset`: seconds the notes are late against the recording (the player's correction).
    SongClock(lf::Handle<lf::StreamPlayer> recording, double note_offset);

    // The play screen's time as this clock has seen it pass (the sum of the steered frames).
    double time() const { return time_; }
    // The time the notes have fallen: the fixed steps run while the screen was not frozen.
    double motion_time() const { return motion_; }
    double note_offset() const { return note_offset_; }
    void set_note_offset(double seconds) { note_offset_ = seconds; }

    // Where a new note for chart entry `entry` starts so that it crosses its line exactly when
    // the motion time reaches `entry + note_offset`, however late in a frame it was spawned.
    // `lead`: how long before its moment the note appears (it falls at kHitDistance / lead).
    void place(Note& note, double entry, double lead) const;

    // The output frame at which the recording plays `seconds`, -1 when that cannot be known now
    // (no recording, or it is held).
    std::int64_t output_frame_of(double seconds) const;
    // How long before its moment a sound must be asked for to start on its planned sample: the
    // mixer runs ahead of what is heard, and a command waits for the next callback.
    double plan_lead() const;

    void on_enter() override;
    void update(double dt) override { time_ += dt; }
    void fixed_update(double step) override { motion_ += step; }

  private:
    lf::SceneTree::FrameSteer steer(double dt);

    lf::Handle<lf::StreamPlayer> recording_;
    double note_offset_;
    double time_ = 0.0;
    double motion_ = 0.0;
    double waited_ = 0.0;  // frame time spent waiting for the recording to be heard moving
    double last_heard_ = -1.0;
    double unchanged_ = 0.0;  // frame time the heard position has not moved while it should
    bool resync_ = true;      // the next frame that hears the music moving lines up exactly
    std::uint64_t last_frame_ = 0;
};

}  // namespace lanefall
