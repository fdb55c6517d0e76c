// Renders a score to a mastered stereo buffer: instruments, drum kits, effects, loudness and
// limiting.
#pragma once

#include <vector>

#include "score.hpp"

namespace lanefall::synth {

struct Audio {
    std::vector<float> l, r;
    size_t frames() const { return l.size(); }
    void resize(size_t n) {
        l.assign(n, 0.f);
        r.assign(n, 0.f);
    }
};

// Loudness targets shared by every song so they sit at one level.
inline constexpr double kSongRmsDb = -17.0;
inline constexpr double kPreviewRmsDb = -16.0;
inline constexpr double kCeilingDb = -3.5;
// Highest peak allowed in a written file, after decoding.
inline constexpr double kMaxPeakDb = -1.3;

Audio render_score(const Score& score);

// Scales to the RMS target and limits peaks under the ceiling.
void master(Audio& a, double rms_db, double ceiling_db);
double rms_db(const Audio& a, size_t from = 0, size_t to = static_cast<size_t>(-1));

// The card preview: 20-30 s from the section marked "preview" (or the loudest stretch), faded at
// both ends.
Audio cut_preview(const Audio& song, const Score& score);

void fade(Audio& a, double in_s, double out_s);

}  // namespace lanefall::synth
