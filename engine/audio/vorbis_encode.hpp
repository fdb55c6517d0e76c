// Encodes float samples as Ogg Vorbis: the content tools' recordings, the tests' signals.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace lf {

struct VorbisEncoding {
    float quality = 0.5f;  // vorbisenc's VBR quality, -0.1 to 1
    int serial = 1;  // the Ogg stream's number: fixed, so the same samples give the same bytes
    std::vector<std::pair<std::string, std::string>> tags;  // comment tags, such as ENCODER
};

// One span per channel, all of one length. Empty on failure.
std::vector<std::uint8_t> encode_vorbis(std::span<const std::span<const float>> channels, int rate,
                                        const VorbisEncoding& how);
// Interleaved samples.
std::vector<std::uint8_t> encode_vorbis(std::span<const float> interleaved, int channels, int rate,
                                        float quality = 0.5f);

}  // namespace lf
