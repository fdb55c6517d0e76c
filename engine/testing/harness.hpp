// Headless test harness: a scene tree on null backends, stepped frame by frame by the test.
#pragma once

#include <string_view>

#include "engine/core/scene_tree.hpp"

namespace lf {

class Harness {
  public:
    static constexpr double kFrame = 1.0 / 60.0;

    SceneTree& tree() { return tree_; }
    Node* root() { return tree_.root(); }

    // Steps `frames` frames of `dt` seconds each.
    void step(double dt = kFrame, int frames = 1) {
        for (int i = 0; i < frames; ++i) tree_.step(dt);
    }
    // Steps whole frames until `seconds` have passed (the last frame may be shorter).
    void run_for(double seconds, double dt = kFrame) {
        while (seconds > 1e-12) {
            const double d = seconds < dt ? seconds : dt;
            tree_.step(d);
            seconds -= d;
        }
    }

    // A press and its release, delivered with the next frame.
    void tap_key(key::Code k, bool shift = false) {
        tree_.push_input(InputEvent::key_press(k, shift));
        tree_.push_input(InputEvent::key_release(k));
    }
    void push(InputEvent e) { tree_.push_input(std::move(e)); }

    Node* find(std::string_view path) { return tree_.root()->find(path); }
    template <class T>
    T* find_as(std::string_view path) {
        return tree_.root()->find_as<T>(path);
    }

  private:
    SceneTree tree_;
};

}  // namespace lf
