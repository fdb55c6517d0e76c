// The demo bot: presses each lane as its oldest listed note reaches the hit point.
#pragma once

#include "engine/core/node.hpp"

namespace lanefall {

class basic_scene;

class Autoplay : public lf::Node {
public:
    Autoplay() : lf::Node("autoplay") {}
    void fixed_update(double step) override;
};

}  // namespace lanefall
