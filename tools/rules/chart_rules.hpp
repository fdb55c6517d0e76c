// What a player meets in a chart, measured against the song's bars and drums: the figures every
// chart is held to, shared by the chart writers and the tests.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace lanefall::rules {

struct Bar {
    double t0 = 0, t1 = 0;
    std::string section;  // the name of the section it belongs to
};

// The song a chart is measured against: its bars and where its drums fall.
struct SongShape {
    std::vector<Bar> bars;
    std::vector<double> low_hits;  // the lowest drum (the kick)
    std::vector<double> backbeat;  // snare or clap on beats two and four
};

struct ChartFigures {
    size_t notes = 0;
    double first = 0, mean = 0;     // first note (s), notes a second over the charted stretch
    double thin_share = 0;          // bars (intro, outro and end aside) with one note or none
    double chorus_verse = 0;        // chorus notes a second over the verse's
    int uncharted = 0;              // sections of two bars or more with fewer notes than bars
    std::string first16;            // lanes of the first sixteen notes, "L" or "R"
    std::set<std::string> rhythms;  // sixteenth positions of each bar with two notes or more
    double low_left = 0, backbeat_right = 0;  // shares of the charted kicks and backbeats
    size_t low_charted = 0, backbeat_charted = 0;
    double felt = 0;  // density weighted by the speed of same-lane and alternating notes, over the
                      // busiest quarter of the song
};

// Both charts are in seconds, sorted.
ChartFigures measure_chart(const std::vector<double>& left, const std::vector<double>& right,
                           const SongShape& song);

// Limits every shipped chart keeps.
inline constexpr double kMaxThinShare = 0.20;
inline constexpr double kMaxChorusVerse = 2.5;
inline constexpr double kMinDrumLaneShare = 0.80;
inline constexpr size_t kMinCatalogueRhythms = 200;

// Felt difficulty of notes sorted by time with their lanes (0 left, 1 right).
double felt_difficulty(const std::vector<std::pair<double, int>>& notes);

// What a chart breaks of the limits above, one line each; empty when it keeps them all.
std::vector<std::string> chart_faults(const ChartFigures& f);

bool is_intro_or_outro(const std::string& section);

}  // namespace lanefall::rules

namespace lanefall::rules {

// One song of the catalogue as the catalogue-wide rules see it.
struct SongRecord {
    std::string id, album;
    ChartFigures chart;
    std::string instruments;  // drum kit and instrument patches
    std::string mix;          // mix settings
};

// Rules across the catalogue: openings, rhythms, difficulty order within each album, kits and
// mixes. Songs in album order.
std::vector<std::string> catalogue_faults(const std::vector<SongRecord>& songs);

}  // namespace lanefall::rules
