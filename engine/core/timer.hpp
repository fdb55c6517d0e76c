// A countdown node: fires `timeout` after its wait time, once or repeatedly; freezes with the tree.
#pragma once

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"

namespace lf {

class Timer : public Node {
  public:
    explicit Timer(std::string name = "Timer", double wait_time = 1.0, bool one_shot = true);

    double wait_time() const { return wait_time_; }
    void set_wait_time(double t) { wait_time_ = t; }
    bool one_shot() const { return one_shot_; }
    void set_one_shot(bool v) { one_shot_ = v; }
    void set_autostart(bool v) { autostart_ = v; }

    // Starts, or restarts with the full delay when already running.
    void start(double wait_time = -1.0);
    void stop();
    bool is_stopped() const { return !running_; }
    double time_left() const { return running_ ? left_ : 0.0; }

    Signal<Timer> timeout{this};

    void on_enter() override;
    void update(double dt) override;

  private:
    double wait_time_;
    bool one_shot_;
    bool autostart_ = false;
    bool running_ = false;
    double left_ = 0.0;
};

}  // namespace lf
