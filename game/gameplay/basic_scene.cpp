#include "game/gameplay/basic_scene.hpp"

#include <algorithm>

#include "engine/canvas/particles.hpp"
#include "engine/canvas/text.hpp"
#include "game/gameplay/combo_rules.hpp"
#include "game/gameplay/lane_input.hpp"
#include "game/gameplay/results_panel.hpp"
#include "game/transition/zhuanchang_world.hpp"

namespace lanefall {

basic_scene::basic_scene() : lf::Node("basic_scene") {
    HIT = [](Lane) { return std::make_unique<Note>(); };
}

basic_scene::LaneRefs basic_scene::lane(Lane l) {
    if (l == Lane::left)
        return {left_hited, left_spawn.get(), hit_left_anima.get(), left_particles.get()};
    return {right_hited, right_spawn.get(), hit_right_anima.get(), right_particles.get()};
}

void basic_scene::on_enter() {
    if (auto* world = ZhuanchangWorld::of(this)) world->play_show();
}

void basic_scene::anima_end_play(const std::string& his_score, const std::string& his_hit,
                                 const std::string& now_score, const std::string& now_hit) {
    if (anima_end) anima_end->animation(his_score, his_hit, now_score, now_hit);
}

void basic_scene::set_ongoing_num(std::int64_t v) {
    if (high_hited < v) high_hited = v;
    ongoing_num = v;
    if (v >= 5) {
        ongoing_reward = reward_after_combo(v, ongoing_reward);
        if (ongoing_label) ongoing_label->set_text("连击" + std::to_string(v));
        // Runs on when already running: the label pulses once per burst, not once per hit.
        if (ongoing_animation_player) ongoing_animation_player->play("label_anima");
    } else if (v == 0) {
        if (ongoing_label) ongoing_label->hide();
        ongoing_reward = 10;
    }
}

void basic_scene::set_score(std::int64_t v) {
    score = v;
    if (score_label) score_label->set_text("得分:" + std::to_string(v));
}

void basic_scene::left_hit() {
    spawn(Lane::left);
}
void basic_scene::right_hit() {
    spawn(Lane::right);
}
void basic_scene::left_hited_press() {
    press(Lane::left);
}
void basic_scene::right_hited_press() {
    press(Lane::right);
}

void basic_scene::spawn(Lane l) {
    LaneRefs r = lane(l);
    if (!r.spawn || !HIT) return;
    r.spawn->add_child(HIT(l));
}

void basic_scene::judge(const Press& p) {
    press(p.lane, p.moment);
    if (on_judged) on_judged(p);
}

void basic_scene::player_press(Lane l) {
    if (lanes_from_player) judge({l, press_moment()});
}

void basic_scene::press(Lane l, double moment) {
    LaneRefs r = lane(l);
    if (r.notes.empty()) return;
    Note* head = r.notes.front().get();
    if (!head) {
        // A note that no longer exists spends the press and nothing else.
        r.notes.erase(r.notes.begin());
        return;
    }
    if (r.feedback) {
        r.feedback->stop();
        r.feedback->play("GOOD");
    }
    set_score(score + ongoing_reward);
    head->hit_moment = moment;
    head->hited();
    r.notes.erase(r.notes.begin());
    set_ongoing_num(ongoing_num + 1);
    if (r.particles) r.particles->restart();
}

void basic_scene::input(lf::InputEvent& e) {
    if (e.is_action_pressed(kLeftLane)) player_press(Lane::left);
    if (e.is_action_pressed(kRightLane)) player_press(Lane::right);
}

void basic_scene::connect_zones() {
    if (left_zone) {
        left_zone->area_entered.connect(
            this, [this](lf::OverlapArea* a) { on_zone_entered(Lane::left, a); });
        left_zone->area_exited.connect(
            this, [this](lf::OverlapArea* a) { on_zone_exited(Lane::left, a); });
    }
    if (right_zone) {
        right_zone->area_entered.connect(
            this, [this](lf::OverlapArea* a) { on_zone_entered(Lane::right, a); });
        right_zone->area_exited.connect(
            this, [this](lf::OverlapArea* a) { on_zone_exited(Lane::right, a); });
    }
    if (kill_zone) {
        kill_zone->area_entered.connect(this,
                                        [this](lf::OverlapArea* a) { on_kill_zone_entered(a); });
    }
}

void basic_scene::on_zone_entered(Lane l, lf::OverlapArea* area) {
    if (Note* n = Note::of_body(area)) lane(l).notes.push_back(n->handle<Note>());
}

void basic_scene::on_zone_exited(Lane l, lf::OverlapArea* area) {
    Note* n = Note::of_body(area);
    if (!n) return;
    auto& notes = lane(l).notes;
    auto it =
        std::find_if(notes.begin(), notes.end(), [n](const auto& h) { return h.refers_to(n); });
    if (it == notes.end()) return;  // already hit
    set_ongoing_num(0);
    lf::AnimationPlayer* feedback = lane(l).feedback;
    if (feedback) {
        feedback->stop();
        feedback->play("MISS");
    }
    // Only the left lane's miss plays the note's "easer"; a right note falls on as it is.
    if (l == Lane::left) n->easer_audio();
    notes.erase(it);
}

void basic_scene::on_kill_zone_entered(lf::OverlapArea* area) {
    if (Note* n = Note::of_body(area)) n->_die();
}

}  // namespace lanefall
