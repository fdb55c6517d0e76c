// Encodes interleaved float samples as Ogg Vorbis (content tools, tests).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace lf {

// `quality` is vorbisenc's VBR quality, −0.1 to 1. Empty on failure.
std::vector<std::uint8_t> encode_vorbis(std::span<const float> interleaved, int channels, int rate,
                                        float quality = 0.5f);

}  // namespace lf
