// Ogg Vorbis writer for rendered audio.
#pragma once

#include <filesystem>

#include "render.hpp"

namespace lanefall::synth {

// Encodes 48 kHz stereo at the given VBR quality; writes through a temporary file so a failed run
// never leaves a half-written file behind. Throws std::runtime_error naming the file on failure.
void write_ogg(const std::filesystem::path& file, const Audio& audio, float quality = 0.6f);

// True peak of the decoded file in dBTP (what a player will hear).
double decoded_peak_db(const std::filesystem::path& file);

// Encodes, then checks the decoded peak: lossy coding overshoots on sharp transients, so a file
// that would peak above max_peak_db is mastered again under a lower ceiling (same loudness) and
// encoded again.
void write_ogg_limited(const std::filesystem::path& file, const Audio& audio, double lufs,
                       double max_peak_db);

}  // namespace lanefall::synth
