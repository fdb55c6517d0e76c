// A score as the chart rules see it: its bars with their sections, its kicks and backbeats, its
// kit and mix.
#pragma once

#include <string>

#include "score.hpp"
#include "tools/rules/chart_rules.hpp"

namespace lanefall::synth {

rules::SongShape shape_of(const Score& sc);
// The drum kit with its tweaks, and the mix settings, as comparable text.
std::string kit_of(const Score& sc);
std::string mix_of(const Score& sc);

}  // namespace lanefall::synth
