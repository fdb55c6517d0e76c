#include "engine/core/timer.hpp"

namespace lf {

Timer::Timer(std::string name, double wait_time, bool one_shot)
    : Node(std::move(name)), wait_time_(wait_time), one_shot_(one_shot) {}

void Timer::on_enter() {
    if (autostart_ && !running_) start();
}

void Timer::start(double wait_time) {
    if (wait_time > 0) wait_time_ = wait_time;
    left_ = wait_time_;
    running_ = true;
}

void Timer::stop() {
    running_ = false;
}

void Timer::update(double dt) {
    if (!running_) return;
    left_ -= dt;
    if (left_ > 1e-9) return;
    if (one_shot_) {
        running_ = false;
    } else {
        // Keep the overshoot so a repeating timer does not drift; at most one timeout a frame.
        left_ += wait_time_;
        if (left_ <= 0) left_ = wait_time_;
    }
    timeout.emit();
}

}  // namespace lf
