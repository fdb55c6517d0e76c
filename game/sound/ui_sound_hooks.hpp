// The interface-sound hooks for the engine's own controls (engine/ui).
#pragma once

#include "game/sound/sound_manager.hpp"

namespace lanefall {

// Standard buttons are lf::Button and kinds built on it (lf::ImageButton is a separate kind and
// gets nothing); sliders are lf::Slider of either orientation. Empty hooks while the build has
// no interface controls.
UiSoundHooks engine_ui_sound_hooks();

}  // namespace lanefall
