// Composition model and its expansion into a timed score of notes, drum hits and chart candidates.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lanefall::synth {

inline constexpr int kRate = 48000;

enum class Role { melody, bass, chords, arp, drums };

enum class Drum {
    kick,
    snare,
    clap,
    hat,
    ohat,
    ride,
    crash,
    tom_hi,
    tom_mid,
    tom_lo,
    rim,
    shaker,
    count
};

struct Track {
    std::string name;
    Role role = Role::melody;
    std::string patch;         // instrument preset, or the kit for drums
    nlohmann::json overrides;  // per-track tweaks of the preset
    int octave = 4;
    float gain = 0.5f, pan = 0.f, reverb = 0.15f, delay = 0.f;
    float chart = 0.f;      // weight of its onsets as chart candidates
    bool duck = true;       // follows the kick's sidechain pump
    float width = 0.f;      // stereo chorus depth: 0 leaves the track as panned
    bool offbeats = false;  // its off-beat onsets lead the groove and chart as strongly as beats
};

struct Note {
    int track;
    double t, dur;
    double midi;
    float vel;
};

struct Hit {
    int track;
    Drum voice;
    double t;
    float vel;
};

struct Candidate {
    double t;
    float weight;
    int lane;  // preferred lane: 0 left, 1 right
    int bar, step;
};

struct Forced {
    double t;
    int left = 0, right = 0;  // notes forced into each lane at t
};

struct SectionSpan {
    std::string name;
    double t0, t1;
    float chart;
    bool preview;
};

struct Score {
    std::string id;  // file stem
    nlohmann::json meta;
    double bpm = 120, offset = 0;
    uint64_t seed = 1;
    std::vector<Track> tracks;
    std::vector<Note> notes;
    std::vector<Hit> hits;
    std::vector<Candidate> candidates;
    std::vector<Forced> forced;
    std::vector<SectionSpan> sections;
    double end_time = 0;  // last musical event; the recording adds a tail
    double length = 0;    // recording length in seconds
    nlohmann::json mix;   // reverb, delay, duck, lofi settings
    int chart_left = 0, chart_right = 0;
    double fade_out = 0;  // pieces: fade at the end, mastered like previews
    double chart_from = 1.3;
    double right_from = 0;
    uint64_t chart_seed = 1;   // varies the chart's choices among equally strong onsets     // the
                               // right lane joins here: notes before it go left
    double first_by = 10.0;    // each lane has a note by then, so no chart opens on a long silence
    int max_2s = 24;           // most notes in any two seconds: keeps easy songs easy
    double lane_gap = 0.1665;  // between distinct notes of one lane (at least the playable limit)
};

// Reads a composition file and expands it; throws std::runtime_error naming the file on a fault.
Score load_score(const std::filesystem::path& file);
Score expand(const nlohmann::json& comp, const std::string& id);

const char* drum_name(Drum d);

}  // namespace lanefall::synth
