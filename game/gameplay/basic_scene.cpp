#include "game/gameplay/basic_scene.hpp"

#include <algorithm>
#include <cmath>

#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/particles.hpp"
#include "engine/canvas/text.hpp"
#include "game/gameplay/combo_rules.hpp"
#include "game/gameplay/lane_input.hpp"
#include "game/gameplay/play_geometry.hpp"
#include "game/gameplay/results_panel.hpp"
#include "game/lang/lang.hpp"
#include "game/transition/zhuanchang_world.hpp"

namespace lanefall {

basic_scene::basic_scene() : lf::Node("basic_scene") {
    HIT = [](Lane) { return std::make_unique<Note>(); };
}

basic_scene::LaneRefs basic_scene::lane(Lane l) {
    if (l == Lane::left)
        return {left_hited, left_waiting, left_spawn.get(), hit_left_anima.get(),
                left_particles.get()};
    return {right_hited, right_waiting, right_spawn.get(), hit_right_anima.get(),
            right_particles.get()};
}

void basic_scene::on_enter() {
    if (auto* world = ZhuanchangWorld::of(this)) world->play_show();
}

void basic_scene::anima_end_play(const std::string& his_score, const std::string& his_hit,
                                 const std::string& now_score, const std::string& now_hit) {
    // The run is over: the combo leaves the field rather than show through the panel.
    if (ongoing_animation_player) ongoing_animation_player->stop();
    if (ongoing_label) ongoing_label->hide();
    if (anima_end) anima_end->animation(his_score, his_hit, now_score, now_hit);
}

void basic_scene::set_ongoing_num(std::int64_t v) {
    if (high_hited < v) high_hited = v;
    ongoing_num = v;
    if (v >= 5) {
        ongoing_reward = reward_after_combo(v, ongoing_reward);
        if (ongoing_label) ongoing_label->set_text(tr("连击") + std::to_string(v));
        // Runs on when already running: the label pulses once per burst, not once per hit.
        if (ongoing_animation_player) ongoing_animation_player->play("label_anima");
    } else if (v == 0) {
        if (ongoing_label) ongoing_label->hide();
        ongoing_reward = 10;
    }
}

void basic_scene::set_score(std::int64_t v) {
    score = v;
    if (score_label) score_label->set_text(tr("得分:") + std::to_string(v));
}

void basic_scene::left_hit() {
    spawn(Lane::left);
}
void basic_scene::right_hit() {
    spawn(Lane::right);
}
void basic_scene::left_hited_press() {
    judge({Lane::left, lane_clock()});
}
void basic_scene::right_hited_press() {
    judge({Lane::right, lane_clock()});
}

void basic_scene::spawn(Lane l) {
    LaneRefs r = lane(l);
    if (!r.spawn || !HIT) return;
    auto note = HIT(l);
    if (!note) return;
    note->speed = note_speed();
    // Made at the spawn point, it reaches its line once it has fallen the hit distance; the
    // play screen's notes come with their chart moment instead.
    if (note->chart_time < 0) note->line_time = lane_clock() + geometry::kHitDistance / note->speed;
    r.waiting.push_back(note->handle<Note>());
    r.spawn->add_child(std::move(note));
}

double basic_scene::note_speed() const {
    return geometry::kHitDistance / note_time_;
}

void basic_scene::set_note_time(double seconds) {
    using namespace geometry;
    note_time_ = seconds > 0 ? seconds : 1.3;
    const double v = note_speed();
    // The zone reaches as far as the note falls in the window's time, less half its body.
    const double top = kHitDistance - kEarlySeconds * v + kBodyHeight / 2;
    const double bottom = kHitDistance + kLateSeconds * v - kBodyHeight / 2;
    for (lf::OverlapArea* zone : {left_zone.get(), right_zone.get()}) {
        if (!zone) continue;
        lf::Rect r = zone->rect();
        zone->set_rect({{r.pos.x, top}, {r.size.x, bottom - top}});
        // Its mark on screen (the play layout's) shows the same extent.
        if (auto* field = dynamic_cast<lf::CanvasItem*>(zone->parent()))
            for (const char* side : {"zone_mark_left", "zone_mark_right"})
                if (auto* mark = field->find_as<lf::ColorRect>(side);
                    mark &&
                    std::abs(mark->position().x + mark->size().x / 2 - zone->position().x) < 1) {
                    mark->set_position({mark->position().x, zone->position().y + top});
                    mark->set_size({mark->size().x, bottom - top});
                }
    }
    // The kill zone keeps its distance in time below the zones.
    if (lf::OverlapArea* kill = kill_zone.get()) {
        const double k = v / kNoteSpeed;
        lf::Rect r = kill->rect();
        kill->set_rect(
            {{r.pos.x, bottom + (kKillTop - kZoneBottom) * k}, {r.size.x, kKillHeight * k}});
    }
}

namespace {

// A millionth of a millisecond either way: a press exactly at the zone's edge is inside.
constexpr double kEdge = 1e-9;

}  // namespace

void basic_scene::player_press(Lane l, double moment) {
    if (lanes_from_player) judge({l, kept_moment(moment)});
}

void basic_scene::judge(const Press& p) {
    if (on_judged) on_judged(p);
    // A note of either lane whose reach ended before this press was missed before it came, so
    // hits and misses follow the moments they happened at, whatever frames delivered them.
    judge_misses(p.song_time);
    LaneRefs r = lane(p.lane);
    if (r.waiting.empty()) return;
    Note* head = r.waiting.front().get();
    if (!head) {
        // A note that no longer exists spends the press and nothing else.
        r.waiting.erase(r.waiting.begin());
        if (auto gone =
                std::find_if(r.notes.begin(), r.notes.end(), [](const auto& h) { return !h; });
            gone != r.notes.end())
            r.notes.erase(gone);
        return;
    }
    // Too early for the oldest note: the press reaches nothing and costs nothing, unless the
    // judgement is strict and that note is due soon: then it is taken as a miss.
    if (p.song_time + kEdge < head->line_time - geometry::kEarlySeconds) {
        if (judgement == Judgement::strict && strict_takes(head->line_time - p.song_time))
            miss(p.lane, *head);
        return;
    }
    hit(p.lane, *head, p.song_time - head->line_time);
}

void basic_scene::judge_misses(double now) {
    for (Lane l : {Lane::left, Lane::right}) {
        auto& waiting = lane(l).waiting;
        while (!waiting.empty()) {
            Note* n = waiting.front().get();
            if (!n || !(n->line_time + geometry::kLateSeconds + kEdge < now)) break;
            miss(l, *n);
        }
    }
}

void basic_scene::hit(Lane l, Note& head, double offset) {
    LaneRefs r = lane(l);
    if (r.feedback) {
        r.feedback->stop();
        r.feedback->play("GOOD");
    }
    set_score(score + ongoing_reward);
    head.judged = true;
    ++hits;
    head.hited();
    std::erase_if(r.waiting, [&](const auto& h) { return h.refers_to(&head); });
    std::erase_if(r.notes, [&](const auto& h) { return h.refers_to(&head); });
    set_ongoing_num(ongoing_num + 1);
    if (r.particles) r.particles->restart();
    on_judged_hit(l, head, offset);
}

void basic_scene::miss(Lane l, Note& n) {
    n.judged = true;
    ++misses;
    LaneRefs r = lane(l);
    std::erase_if(r.waiting, [&](const auto& h) { return h.refers_to(&n); });
    std::erase_if(r.notes, [&](const auto& h) { return h.refers_to(&n); });
    set_ongoing_num(0);
    if (r.feedback) {
        r.feedback->stop();
        r.feedback->play("MISS");
    }
    // Only the left lane's miss plays the note's "easer"; a right note falls on as it is.
    if (l == Lane::left) n.easer_audio();
    on_judged_miss(l, n);
    note_missed.emit(l, &n);
}

double basic_scene::press_moment(const lf::InputEvent& e) const {
    const lf::SceneTree* t = tree();
    if (!t) return lane_clock();
    return lane_clock() + t->frame_fraction(e) * t->frame_dt();
}

void basic_scene::input(lf::InputEvent& e) {
    if (e.is_action_pressed(kLeftLane)) player_press(Lane::left, press_moment(e));
    if (e.is_action_pressed(kRightLane)) player_press(Lane::right, press_moment(e));
}

void basic_scene::update(double /*dt*/) {
    judge_misses(lane_clock());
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
    Note* n = Note::of_body(area);
    if (!n) return;
    // Only a note still waiting for its judgement is listed (one judged early is not).
    const auto& waiting = lane(l).waiting;
    if (std::any_of(waiting.begin(), waiting.end(), [n](const auto& h) { return h.refers_to(n); }))
        lane(l).notes.push_back(n->handle<Note>());
}

void basic_scene::on_zone_exited(Lane l, lf::OverlapArea* area) {
    // The note's reach in time decides its miss (judge_misses); the zone only lists it.
    if (Note* n = Note::of_body(area))
        std::erase_if(lane(l).notes, [n](const auto& h) { return h.refers_to(n); });
}

void basic_scene::on_kill_zone_entered(lf::OverlapArea* area) {
    if (Note* n = Note::of_body(area)) n->_die();
}

}  // namespace lanefall
