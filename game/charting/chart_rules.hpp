// The chart writer's rules, shared by the built-in songs' writer (tools/synth) and the player's
// own songs (game/library): which heard onsets become notes, and in which lane.
//
// Notes go on heard onsets, the strongest first, never closer than two hands can play, at most
// `max_2s` in any two seconds; stretches of more than `max_silence` seconds with the music playing
// and no note are filled from the strongest onset left in them; no more than `max_run` notes in a
// row in one lane; low onsets go left and high ones right where the spacing allows. The three
// difficulties differ in density only: easy's notes are some of normal's, normal's some of hard's.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lanefall::charting {

enum class Difficulty { easy, normal, hard };
inline constexpr std::array<Difficulty, 3> kDifficulties{Difficulty::easy, Difficulty::normal,
                                                         Difficulty::hard};
inline constexpr Difficulty kDefaultDifficulty = Difficulty::normal;
// "easy", "normal", "hard": the names kept files use.
std::string_view difficulty_name(Difficulty d);
std::optional<Difficulty> difficulty_from_name(std::string_view name);

// One heard onset: when (seconds), how strongly it stands out (any positive scale: only the order
// counts), and how high its sound lies, from 0 (all low) to 1 (all high).
struct Onset {
    double t = 0;
    float strength = 0;
    float height = 0.5f;
};

// A stretch of the recording where music is heard.
struct Span {
    double t0 = 0, t1 = 0;
};

struct Rules {
    double lane_gap = 0.1665;  // between notes of one lane (one finger)
    double note_gap = 0.11;    // between any two notes (two hands); at least half of lane_gap
    int max_2s = 16;           // notes in any two seconds
    double max_silence = 4.0;  // longest stretch of playing music without a note
    int max_run = 8;           // notes in a row in one lane
    double first_at = 0.0;     // no note before this time
};
Rules rules_for(Difficulty d);

struct Chart {
    std::vector<double> left, right;  // seconds, ascending
    std::size_t size() const { return left.size() + right.size(); }
};

// Picks the notes of one chart. `onsets` in any order; `playing` where the silence rule holds.
Chart write_chart(std::span<const Onset> onsets, std::span<const Span> playing, const Rules& rules);

// The three difficulties in kDifficulties order: hard from the onsets, normal from hard's notes,
// easy from normal's, each under its own rules.
std::array<Chart, 3> write_charts(std::span<const Onset> onsets, std::span<const Span> playing);

// What a player meets in a chart.
struct Stats {
    std::size_t notes = 0;
    int peak_2s = 0;             // most notes in any two seconds
    double longest_silence = 0;  // longest stretch of playing music without a note
    int longest_run = 0;         // most notes in a row in one lane
    double smallest_lane_gap = 1e9, smallest_note_gap = 1e9;
};
Stats chart_stats(const Chart& chart, std::span<const Span> playing);

// One line for each rule the chart breaks; empty when it keeps them all.
std::vector<std::string> rule_faults(const Chart& chart, std::span<const Span> playing,
                                     const Rules& rules);

}  // namespace lanefall::charting
