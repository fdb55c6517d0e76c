// Builds the play screen's layout: lanes, zones, pads, feedback, combo and score labels, the
// progress bar overlay. Positions follow play_geometry.hpp.
#pragma once

#include <functional>
#include <string>

#include "engine/canvas/texture.hpp"
#include "game/gameplay/basic_scene.hpp"

namespace lanefall {

struct PlayLook {
    lf::TextureRef background;  // the song's picture, dimmed behind the lanes; may be null
    std::string title;          // shown small in the corner
    std::function<void(const Note&)> hit_sound;
    std::function<void()> miss_sound;
};

// Layers of a play screen, bottom to top.
namespace play_layers {
inline constexpr int stage = 0;
inline constexpr int hud = 10;
inline constexpr int progress = 20;
inline constexpr int countdown = 30;
inline constexpr int pause = 40;
inline constexpr int results = 50;
}  // namespace play_layers

void build_play_layout(basic_scene& scene, const PlayLook& look);

// Keeps the lanes centred and the picture covering a visible area wider or taller than the
// 1280x720 base (the window's shape); the score stays in the top-right corner.
void fit_play_layout(basic_scene& scene, lf::Vec2 visible);

}  // namespace lanefall
