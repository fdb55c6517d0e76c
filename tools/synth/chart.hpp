// Chart writer: picks the onsets of a score that become notes in the left and right lanes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "render.hpp"
#include "score.hpp"

namespace lanefall::synth {

// Playability limits: one finger per lane, two fingers in all.
inline constexpr double kLaneGap = 0.1665;  // between distinct notes of one lane
inline constexpr double kCrossGap = 0.11;   // between notes of different lanes

struct Chart {
    std::vector<double> left, right;
};

// Onset strength at each time: the spectral-flux peak within 15 ms over the median flux of the
// second around it. Charts keep only onsets that stand out clearly in the rendered mix.
std::vector<float> onset_strengths(const Audio& mix, const std::vector<double>& times);
inline constexpr float kMinOnsetStrength = 2.2f;

// Throws std::runtime_error when the score has too few playable onsets for the counts it asks for.
Chart write_chart(const Score& score, const Audio& mix);

// What a player meets in a chart: notes a second over the charted stretch and over its busiest two
// seconds, the longest silence after the first note, the longest run in one lane.
struct ChartStats {
    size_t notes = 0;
    double mean = 0, peak_2s = 0, longest_gap = 0;
    int longest_run = 0;
};
ChartStats chart_stats(const Chart& ch);

// Seconds as written into the catalogue: at most 15 significant digits and 14 decimals.
std::string format_time(double t);

// Builds assets/catalogue.json text from assets/albums.json and the compositions under
// assets/songs/.
std::string build_catalogue(const std::filesystem::path& assets_dir, bool verbose);

}  // namespace lanefall::synth
