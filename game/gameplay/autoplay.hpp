// The demo bot: presses each lane as its oldest listed note reaches the hit point, and confirms
// the results two seconds after they appear.
#pragma once

#include "engine/core/node.hpp"

namespace lanefall {

class Autoplay : public lf::Node {
  public:
    static constexpr double kConfirmDelay = 2.0;

    Autoplay() : lf::Node("autoplay") {}
    void fixed_update(double step) override;
    void update(double dt) override;

  private:
    double results_time_ = 0.0;
    bool confirmed_ = false;
};

}  // namespace lanefall
