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
#include "engine/physics/overlap_area.hpp"
#include "game/gameplay/note.hpp"
#include "game/gameplay/press.hpp"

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

    // Every assignment of the combo and the score goes through these.
    void set_ongoing_num(std::int64_t v);
    void set_score(std::int64_t v);

    // --- operations ------------------------------------------------------------------------
    // Creates one note at the lane's spawn point.
    void left_hit();
    void right_hit();
    void left_hited_press();
    void right_hited_press();

    // Judges one press at its moment: the lane's oldest listed note is hit. The player's keys,
    // a pointer on a lane's pad and a replay all come through here, so a replay fed the presses
    // a run judged scores that run again.
    void judge(const Press& p);
    // A press of the player's (keys, pads); ignored while a replay plays the lanes.
    void player_press(Lane l);
    // Told every judged press, in order (the play screen keeps them for the run's replay).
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

    // Lane input comes from the actions "a" and "d".
    void input(lf::InputEvent& e) override;

    // Wires the zones once the layout has built them.
    void connect_zones();

  private:
    struct LaneRefs {
        std::vector<lf::Handle<Note>>& notes;
        lf::CanvasItem* spawn;
        lf::AnimationPlayer* feedback;
        lf::ParticleEmitter* particles;
    };  // read fresh for each use, never kept
    LaneRefs lane(Lane l);
    // The moment on the song clock a press arriving now happened; 0 without a clock.
    virtual double press_moment() const { return 0.0; }
    void press(Lane l, double moment = -1.0);
    void spawn(Lane l);
    void on_zone_entered(Lane l, lf::OverlapArea* area);
    void on_zone_exited(Lane l, lf::OverlapArea* area);
    void on_kill_zone_entered(lf::OverlapArea* area);
};

}  // namespace lanefall
