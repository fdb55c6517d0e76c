// Blending a colour over a row of 32-bit pixels, as SDL's software renderer does, but fast.
#pragma once

#include <cstdint>

namespace lf {

// a*b/255, rounded.
inline std::uint32_t mul255(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Each of the `n` pixels (8 bits a channel, any order) becomes `src` + pixel x keep / 255, where
// `src` is the colour with its alpha applied and `keep` is 255 - alpha.
void blend_span(std::uint32_t* pixels, int n, std::uint32_t src, std::uint32_t keep);

// Each of the `n` pixels becomes the source pixel (colour times alpha), faded by `fade` / 255,
// over it.
void blend_premultiplied(std::uint32_t* pixels, const std::uint32_t* src, int n, std::uint32_t fade);

}  // namespace lf
