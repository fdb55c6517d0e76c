// Ogg Vorbis writer for rendered audio.
#pragma once

#include <filesystem>

#include "render.hpp"

namespace lanefall::synth {

// Encodes 48 kHz stereo at the given VBR quality; writes through a temporary file so a failed run
// never leaves a half-written file behind. Throws std::runtime_error naming the file on failure.
void write_ogg(const std::filesystem::path& file, const Audio& audio, float quality = 0.4f);

}  // namespace lanefall::synth
