// Tweens: sequential property steps bound to a node; they freeze and die with it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/easing.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/scene_tree.hpp"

namespace lf {

class Tween {
  public:
    explicit Tween(Node* bound) : bound_(bound->handle()) {}

    // A step from the value `get` returns when the step begins to `target` over `duration`.
    template <class T>
    Tween& property(std::function<T()> get, std::function<void(const T&)> set, T target,
                    double duration, Ease ease = Ease::Linear) {
        auto from = std::make_shared<T>();
        Step s;
        s.duration = duration;
        s.begin = [get, from] { *from = get(); };
        s.apply = [set, from, target, curve = ease](double u) {
            if constexpr (Blendable<T>)
                set(lerp(*from, target, lf::ease(curve, u)));
            else
                set(u >= 1.0 ? target : *from);
        };
        steps_.push_back(std::move(s));
        return *this;
    }
    Tween& interval(double duration) {
        Step s;
        s.duration = duration;
        steps_.push_back(std::move(s));
        return *this;
    }
    Tween& callback(std::function<void()> fn) {
        Step s;
        s.begin = std::move(fn);
        steps_.push_back(std::move(s));
        return *this;
    }

    void kill() { done_ = true; }
    bool is_running() const { return !done_ && bound_.alive(); }
    Node* bound() const { return bound_.get(); }

    // Advances by dt; returns false once finished or once the bound node is gone.
    bool advance(double dt);

  private:
    struct Step {
        double duration = 0.0;
        std::function<void()> begin;
        std::function<void(double)> apply;
    };
    Handle<Node> bound_;
    std::vector<Step> steps_;
    std::size_t index_ = 0;
    double elapsed_ = 0.0;
    bool began_ = false;
    bool done_ = false;
};

// Runs every tween after the nodes' updates; a tween whose node is frozen stands still.
class TweenRunner : public TreeService {
  public:
    explicit TweenRunner(SceneTree&) {}
    std::shared_ptr<Tween> create(Node* bound);
    void update(double dt) override;
    std::size_t active_count() const { return tweens_.size(); }

  private:
    std::vector<std::shared_ptr<Tween>> tweens_;
};

// The usual way to start a tween: bound to `node`, run by its tree.
std::shared_ptr<Tween> create_tween(Node* node);

}  // namespace lf
