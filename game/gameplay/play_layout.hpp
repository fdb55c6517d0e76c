// Builds the play screen's layout: lanes, zones, pads, feedback, combo and score labels, the
// progress bar overlay. Positions follow play_geometry.hpp.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/canvas/texture.hpp"
#include "game/gameplay/basic_scene.hpp"
#include "game/gameplay/still_layer.hpp"

namespace lanefall {

struct PlayLook {
    lf::TextureRef background;  // the song's picture, dimmed behind the lanes; may be null
    std::string title;          // shown small in the corner
    std::string mark;           // beside the pause button: a replay, another rate; may be empty
    std::function<void(const Note&)> hit_sound;
    std::function<void()> miss_sound;
    std::shared_ptr<StillWork> still_work;  // the still layer's work started ahead; may be null
};

// What the still layer under the lanes is made from for a song's picture: its file, or the
// plain colour of one that could not be read, dimmed by the tint.
struct StillInput {
    std::filesystem::path file;
    std::optional<lf::Color> plain;
    lf::Color tint;
};
StillInput still_input(const lf::TextureRef& background);

// Layers of a play screen, bottom to top.
namespace play_layers {
inline constexpr int stage = 0;
inline constexpr int hud = 10;
inline constexpr int progress = 20;
inline constexpr int countdown = 30;
inline constexpr int pause = 40;
inline constexpr int results = 50;
}  // namespace play_layers

// Builds the layout at the base size; fit_play_layout lays it out for any other.
void build_play_layout(basic_scene& scene, const PlayLook& look);

// The field (lanes, zones, notes) drawn at `scale` from `origin`: scaled to fill a taller
// window's height and centred, never wider than the window.
struct FieldFit {
    double scale = 1.0;
    lf::Vec2 origin;
};
FieldFit field_fit(lf::Vec2 visible);

// Lays the screen out for a visible area (the window's shape, at least 1280x720): the picture
// covers it, the field fills its height and stays centred, the lanes' glass runs from top to
// bottom, the score stays in the top-right corner.
void fit_play_layout(basic_scene& scene, lf::Vec2 visible);

}  // namespace lanefall
