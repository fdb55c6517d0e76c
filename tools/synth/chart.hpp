// Chart writer: picks the onsets of a score that become notes in the left and right lanes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "score.hpp"

namespace lanefall::synth {

// Playability limits: one finger per lane, two fingers in all.
inline constexpr double kLaneGap = 0.1665;   // between distinct notes of one lane
inline constexpr double kCrossGap = 0.11;    // between notes of different lanes

struct Chart {
  std::vector<double> left, right;
};

// Throws std::runtime_error when the score has too few playable onsets for the counts it asks for.
Chart write_chart(const Score& score);

// Seconds as written into the catalogue: at most 15 significant digits and 14 decimals.
std::string format_time(double t);

// Builds assets/catalogue.json text from assets/albums.json and the compositions under assets/songs/.
std::string build_catalogue(const std::filesystem::path& assets_dir, bool verbose);

}  // namespace lanefall::synth
