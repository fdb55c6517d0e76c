/*
 * Runs steps in sequence for tweens bound to a node. The runner advances its tweens on each
 * update, passes over those whose node is frozen, and drops those no longer running. A tween ends
 * after its last step or stops advancing once its node has gone.
 */
#include "engine/anim/tween.hpp"

#include <cassert>

namespace lf {

bool Tween::advance(double dt) {
    if (done_ || !bound_.alive()) return false;
    while (index_ < steps_.size()) {
        Step& s = steps_[index_];
        if (!began_) {
            began_ = true;
            elapsed_ = 0.0;
            if (s.begin) s.begin();
            if (!bound_.alive() || done_) return false;
        }
        const double remaining = s.duration - elapsed_;
        if (dt < remaining) {
            elapsed_ += dt;
            if (s.apply) s.apply(s.duration > 0 ? elapsed_ / s.duration : 1.0);
            return true;
        }
        // Leftover time goes to the next step: with durations 0.3 and 0.5, a first dt of 0.4 ends
        // one and leaves the other at 0.1 / 0.5 = 0.2.
        dt -= std::max(remaining, 0.0);
        if (s.apply) s.apply(1.0);
        if (!bound_.alive() || done_) return false;
        ++index_;
        began_ = false;
    }
    done_ = true;
    return false;
}

std::shared_ptr<Tween> TweenRunner::create(Node* bound) {
    auto t = std::make_shared<Tween>(bound);
    tweens_.push_back(t);
    return t;
}

void TweenRunner::update(double dt) {
    // Tweens made during this pass start next frame; index loop since callbacks may add more.
    const std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A copy, since a callback that creates a tween may reallocate the vector.
        std::shared_ptr<Tween> t = tweens_[i];
        Node* b = t->bound();
        if (!b || !t->is_running()) continue;
        if (b->is_frozen()) continue;
        t->advance(dt);
    }
    std::erase_if(tweens_, [](const std::shared_ptr<Tween>& t) { return !t->is_running(); });
}

std::shared_ptr<Tween> create_tween(Node* node) {
    assert(node && node->tree());
    return node->tree()->service<TweenRunner>().create(node);
}

}  // namespace lf
