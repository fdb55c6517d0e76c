// The lanes' input actions and the keys and buttons that press them.
#pragma once

#include "engine/input/input_map.hpp"
#include "game/records/game_settings.hpp"

namespace lanefall {

// The default keys until the settings are read: "a": A, F, Left, the gamepad's left shoulder
// and d-pad left; "d": D, J, Right, the right shoulder and d-pad right; "retry": `. Two keys per
// hand, so either finger layout works. The player's own come from WorldScr's settings.
inline void bind_lane_actions(lf::InputMap& map) {
    bind_controls(map, ControlSettings{});
}

}  // namespace lanefall
