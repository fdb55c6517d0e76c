// The game's short sounds: interface clicks, hit, miss and countdown ticks.
#pragma once

#include <filesystem>

namespace lanefall::synth {

// Writes ui_press, ui_focus, hit, miss, tick and tick_go (.ogg) into dir.
void render_sounds(const std::filesystem::path& dir);

}  // namespace lanefall::synth
