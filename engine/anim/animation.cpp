/*
 * Keeps animations by name and moves one playhead through the current one. Each update sets the
 * tracks at the new position first and then fires the call keys it passed, so callbacks see the
 * values already applied. Callbacks may stop or restart the player, and update returns at once
 * when fire reports that.
 */
#include "engine/anim/animation.hpp"

namespace lf {

namespace {
// Below every key time, so that a key at 0 fires on the first advance.
constexpr double kBeforeStart = -std::numeric_limits<double>::infinity();
}  // namespace

Animation& AnimationPlayer::add(Animation anim) {
    std::string key = anim.name();
    // emplace leaves an existing entry alone, so the old one must go first for a repeated name to
    // replace it.
    anims_.erase(key);
    return anims_.emplace(key, std::move(anim)).first->second;
}

const Animation* AnimationPlayer::get(const std::string& name) const {
    auto it = anims_.find(name);
    return it == anims_.end() ? nullptr : &it->second;
}

double AnimationPlayer::length() const {
    const Animation* a = get(current_);
    return a ? a->length() : 0.0;
}

void AnimationPlayer::play(const std::string& name) {
    const Animation* a = get(name);
    if (!a) return;
    if (playing_ && current_ == name) return;
    start(*a);
}

void AnimationPlayer::start(const Animation& a) {
    current_ = a.name();
    pos_ = 0.0;
    fired_to_ = kBeforeStart;
    playing_ = true;
    stopped_ = false;
    ++run_;
    a.apply(0.0);
}

void AnimationPlayer::stop() {
    playing_ = false;
    stopped_ = true;
}

void AnimationPlayer::resume() {
    const Animation* a = get(current_);
    if (!a || playing_) return;
    if (stopped_ && pos_ >= a->length()) return start(*a);
    if (pos_ >= a->length()) return start(*a);
    playing_ = true;
    stopped_ = false;
}

// The token is taken before any callback because a callback may destroy the player; it is tested
// before the members are read. The run number catches a restart of even the same animation.
bool AnimationPlayer::fire(const Animation& a, double from, double to, unsigned run) {
    const auto alive = life_token();
    for (const auto& key : a.calls()) {
        if (key.time <= from || key.time > to) continue;
        key.fn();
        if (!alive->node || run != run_ || !playing_) return false;
    }
    return true;
}

void AnimationPlayer::update(double dt) {
    if (!playing_) return;
    const Animation* a = get(current_);
    if (!a) {
        playing_ = false;
        return;
    }
    const unsigned run = run_;
    const double len = a->length();
    double next = pos_ + dt * speed_;

    if (a->loop() && len > 0) {
        // With length 2, position 1.5 and a step of 1, keys up to 2 fire, then those up to 0.5,
        // including one at 0.
        while (next >= len) {
            pos_ = len;
            a->apply(len);
            if (!fire(*a, fired_to_, len, run)) return;
            next -= len;
            fired_to_ = kBeforeStart;
        }
        pos_ = next;
        a->apply(pos_);
        if (!fire(*a, fired_to_, pos_, run)) return;
        fired_to_ = pos_;
        return;
    }

    const bool ends = next >= len;
    pos_ = ends ? len : next;
    a->apply(pos_);
    const double from = fired_to_;
    fired_to_ = pos_;
    if (!fire(*a, from, pos_, run)) return;
    if (ends) {
        // Cleared before the signal so that a handler can play the same name again.
        playing_ = false;
        finished.emit(current_);
    }
}

}  // namespace lf
