// Blending a colour or a picture into rows of 32-bit pixels, as SDL's software renderer does,
// but fast.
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

// `n` straight-alpha ARGB pixels of a picture copied 1:1 over `dst`, each channel of the picture
// multiplied by the matching channel of `tint` (ARGB; 255 keeps a channel as it is) first: SDL's
// blend of a colour- and alpha-modulated picture, with the same arithmetic.
void blend_pixels(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t tint);
// The same pixels added to `dst`, weighted by their alpha; `dst` keeps its own alpha.
void add_pixels(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t tint);

}  // namespace lf
