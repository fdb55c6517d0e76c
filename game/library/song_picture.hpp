// The picture of an own song without a cover, painted from the song itself: its colours from its
// spectrum (lows deep, highs bright), its waves' rhythm from its tempo, in the look of our cards
// (night sky, soft light, rain).
#pragma once

#include <array>
#include <cstdint>

#include "engine/canvas/texture.hpp"
#include "game/library/analysis.hpp"

namespace lanefall {

inline constexpr int kSongPictureWidth = 960, kSongPictureHeight = 540;

lf::Image paint_song_picture(const std::array<float, kSpectrumBands>& spectrum, double bpm,
                             std::uint64_t seed);

}  // namespace lanefall
