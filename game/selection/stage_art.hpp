// Pictures the selection screens draw in code: the arrow buttons' faces.
#pragma once

#include "engine/canvas/texture.hpp"

namespace lanefall {

enum class ArrowState { Normal, Hover, Pressed, Dead };

// A round arrow face pointing right (or left), drawn at twice its shown size so it stays sharp
// on large windows. Made once per run.
lf::TextureRef arrow_texture(bool right, ArrowState state);

// A soft dark shadow of a rounded card, to be stretched over the card's rectangle grown by a
// sixth of the picture on every side. One image costs two triangles on any renderer.
lf::TextureRef card_shadow_texture();
// How far the shadow reaches past the card, as a share of the drawn image's size.
inline constexpr double kShadowMargin = 1.0 / 6;

}  // namespace lanefall
