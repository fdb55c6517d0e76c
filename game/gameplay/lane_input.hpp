// The lanes' input actions and the keys and buttons that press them.
#pragma once

#include "engine/input/input_map.hpp"

namespace lanefall {

inline constexpr const char* kLeftLane = "a";
inline constexpr const char* kRightLane = "d";

// "a": A, F, Left, the gamepad's left shoulder and d-pad left; "d": D, J, Right, the right
// shoulder and d-pad right. Two keys per hand, so either finger layout works.
inline void bind_lane_actions(lf::InputMap& map) {
    for (lf::key::Code k : {lf::key::A, lf::key::F, lf::key::Left}) map.bind_key(kLeftLane, k);
    for (lf::key::Code k : {lf::key::D, lf::key::J, lf::key::Right}) map.bind_key(kRightLane, k);
    map.bind_gamepad(kLeftLane, lf::pad::LeftShoulder);
    map.bind_gamepad(kLeftLane, lf::pad::DpadLeft);
    map.bind_gamepad(kRightLane, lf::pad::RightShoulder);
    map.bind_gamepad(kRightLane, lf::pad::DpadRight);
}

}  // namespace lanefall
