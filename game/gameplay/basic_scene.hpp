// The base of every play screen: two lanes, notes, judgement, score, combo and reward.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation.hpp"
#include "engine/canvas/canvas_item.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/signal.hpp"
#include "engine/physics/overlap_area.hpp"
#include "game/gameplay/note.hpp"
#include "game/gameplay/press.hpp"
#include "game/records/game_settings.hpp"

namespace lf {
class Text;
class ProgressBar;
class ParticleEmitter;
class BaseButton;
}  // namespace lf

namespace lanefall {

class ResultsPanel;

class basic_scene : public lf::Node {
  public:
    basic_scene();

    // --- the run ---------------------------------------------------------------------------
    std::int64_t high_hited = 0;       // best combo of this run
    std::int64_t ongoing_reward = 10;  // what the next hit pays
    std::int64_t ongoing_num = 0;      // the combo
    std::int64_t score = 0;
    std::vector<lf::Handle<Note>> left_hited;  // notes in the left zone, oldest first
    std::vector<lf::Handle<Note>> right_hited;
    // Notes of each lane not yet hit or missed, oldest first: the ones a press may still reach.
    std::vector<lf::Handle<Note>> left_waiting;
    std::vector<lf::Handle<Note>> right_waiting;

    // Every assignment of the combo and the score goes through these.
    void set_ongoing_num(std::int64_t v);
    void set_score(std::int64_t v);

    // --- operations ------------------------------------------------------------------------
    // Creates one note at the lane's spawn point.
    void left_hit();
    void right_hit();
    // A press of the lane now (at the lanes' clock as it stands).
    void left_hited_press();
    void right_hited_press();
    // Judges one press at its own moment: the oldest waiting note of its lane whose moment lies
    // within the hit zone's reach of the press (kEarlySeconds before it to kLateSeconds after)
    // is hit; notes of either lane whose reach ended before the press are missed first. A press
    // that reaches no note costs nothing.
    void judge(const Press& p);
    // Misses every waiting note whose reach has ended by `now` on the lanes' clock.
    void judge_misses(double now);

    // The clock notes and presses are timed on. Here the notes' own fixed-step time; the play
    // screen's is its song clock.
    virtual double lane_clock() const { return motion_time_; }
    // Where on the lanes' clock the press `e` happened: its place in the frame that delivers it,
    // on the frame's time from the clock as the frame began. Never beyond the frame's end.
    double press_moment(const lf::InputEvent& e) const;

    // How long a note is in sight before it reaches its line (the player's note speed). Notes
    // fall faster or slower, and the zones stretch with them, so the hit window stays 100 ms
    // each way and the moments notes are judged do not move.
    void set_note_time(double seconds);
    // Standard: a press with no note in its zone costs nothing. Strict: it takes the lane's next
    // note, when that is due within kStrictReach, as a miss.
    Judgement judgement = Judgement::standard;
    // Every note judged a miss, its lane and the note (whose chart time the run's log keeps).
    lf::Signal<basic_scene, Lane, Note*> note_missed{this};
    // Hits and misses of this run.
    std::int64_t hits = 0;
    std::int64_t misses = 0;
    double note_time() const { return note_time_; }
    double note_speed() const;

    // A press of the player's (keys, pads) at `moment` on the lanes' clock; ignored while a
    // replay plays the lanes. The player's keys, a pointer on a lane's pad and a replay all
    // reach judge, so a replay fed the presses a run judged scores that run again.
    void player_press(Lane l, double moment);
    // Told every press judge is given, in order, whether it hit, missed or reached nothing (the
    // play screen keeps them for the run's replay; a strict run's stray presses count too).
    std::function<void(const Press&)> on_judged;
    // While false the player's presses do not reach the lanes (a replay presses them).
    bool lanes_from_player = true;

    // The note prefab; the lane picks its colour.
    std::function<std::unique_ptr<Note>(Lane)> HIT;

    // --- layout elements (built by the play layout; held weakly, they belong to the screen) --
    lf::Handle<lf::CanvasItem> left_spawn;
    lf::Handle<lf::CanvasItem> right_spawn;
    lf::Handle<lf::OverlapArea> left_zone;
    lf::Handle<lf::OverlapArea> right_zone;
    lf::Handle<lf::OverlapArea> kill_zone;
    lf::Handle<lf::BaseButton> left_button;  // a pointer press on it presses the lane
    lf::Handle<lf::BaseButton> right_button;
    lf::Handle<lf::ParticleEmitter> left_particles;
    lf::Handle<lf::ParticleEmitter> right_particles;
    lf::Handle<lf::AnimationPlayer> hit_left_anima;  // "GOOD" and "MISS"
    lf::Handle<lf::AnimationPlayer> hit_right_anima;
    lf::Handle<lf::Text> ongoing_label;
    lf::Handle<lf::AnimationPlayer> ongoing_animation_player;  // "label_anima"
    lf::Handle<lf::Text> score_label;
    lf::Handle<lf::CanvasLayer> bar_health;
    lf::Handle<lf::ProgressBar> jindu_bar;
    lf::Handle<ResultsPanel> anima_end;

    // Entry step: asks the transition layer for the reveal.
    void on_enter() override;
    // Hands the four figures, unchanged and in this order, to the results panel.
    void anima_end_play(const std::string& his_score, const std::string& his_hit,
                        const std::string& now_score, const std::string& now_hit);

    // Lane input comes from the actions "a" and "d", each press at its own moment.
    void input(lf::InputEvent& e) override;
    void fixed_update(double step) override { motion_time_ += step; }
    // Misses the notes whose reach has ended by the end of this frame.
    void update(double dt) override;

  protected:
    // What a judgement leaves besides the score: a hit `offset` seconds after the note's moment
    // (negative: early), a note missed. The play screen shows and logs them.
    virtual void on_judged_hit(Lane, const Note&, double /*offset*/) {}
    virtual void on_judged_miss(Lane, const Note&) {}
    // The moment a player's press is judged at: on a play screen rounded to what a replay keeps,
    // so the run and its replay judge the very same moments.
    virtual double kept_moment(double t) const { return t; }

  public:
    // Wires the zones once the layout has built them.
    void connect_zones();

  private:
    double note_time_ = 1.3;
    struct LaneRefs {
        std::vector<lf::Handle<Note>>& notes;
        std::vector<lf::Handle<Note>>& waiting;
        lf::CanvasItem* spawn;
        lf::AnimationPlayer* feedback;
        lf::ParticleEmitter* particles;
    };  // read fresh for each use, never kept
    LaneRefs lane(Lane l);
    void hit(Lane l, Note& head, double offset);
    void miss(Lane l, Note& n);
    void spawn(Lane l);
    void on_zone_entered(Lane l, lf::OverlapArea* area);
    void on_zone_exited(Lane l, lf::OverlapArea* area);
    void on_kill_zone_entered(lf::OverlapArea* area);

    double motion_time_ = 0.0;  // the fixed steps run while not frozen
};

}  // namespace lanefall
