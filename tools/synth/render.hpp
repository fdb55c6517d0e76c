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

// Loudness as heard (EBU R128 integrated), shared by every song so they sit at one level; the
// limiter's sample ceiling leaves room for the peaks between samples and the encoder's overshoot.
// Mastered a tenth over −14 LUFS: a file whose encoded peaks come out too high is written again a
// few tenths quieter.
inline constexpr double kSongLufs = -13.9;
inline constexpr double kPreviewLufs = -13.9;
inline constexpr double kCeilingDb = -2.3;
// Highest true peak allowed in a written file, after decoding.
inline constexpr double kMaxPeakDb = -1.2;
// Tone: at most this share of the power under 250 Hz, at least this share above 2 kHz.
inline constexpr double kLowShare = 0.62, kHighShare = 0.11;

Audio render_score(const Score& score);

// Scales to the loudness target (LUFS) and limits peaks under the ceiling.
void master(Audio& a, double lufs, double ceiling_db);
double rms_db(const Audio& a, size_t from = 0, size_t to = static_cast<size_t>(-1));

// The card preview: 20-30 s from the section marked "preview" (or the loudest stretch), faded at
// both ends.
Audio cut_preview(const Audio& song, const Score& score);

void fade(Audio& a, double in_s, double out_s);

}  // namespace lanefall::synth
