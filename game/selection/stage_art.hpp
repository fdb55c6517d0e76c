// Pictures the selection screens draw in code: the arrow buttons' faces.
#pragma once

#include "engine/canvas/texture.hpp"

namespace lanefall {

enum class ArrowState { Normal, Hover, Pressed };

// A round arrow face pointing right (or left), drawn at twice its shown size so it stays sharp
// on large windows. Made once per run.
lf::TextureRef arrow_texture(bool right, ArrowState state);

}  // namespace lanefall
