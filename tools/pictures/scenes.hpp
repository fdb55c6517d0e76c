// Scenes of the picture generator: start backgrounds, album and song pictures, interface sprites.
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "raster.hpp"

namespace lanefall::pictures {

Canvas start_background(int index);              // 1920x1080, index 0..8
Canvas album_picture(const std::string& which);  // "up" (cool) or "no" (warm), 1280x720
Canvas song_picture(const nlohmann::json& art);  // 1280x720: motif, palette, seed
void write_ui_sprites(const std::filesystem::path& dir);
Canvas app_icon(int size);  // square application icon, size x size

}  // namespace lanefall::pictures
