// Pictures copied 1:1 into rows of 32-bit ARGB pixels, blended or added, as SDL's software
// renderer draws a colour- and alpha-modulated picture, with the same arithmetic, but fast.
#pragma once

#include <cstdint>

namespace lf {

// `n` straight-alpha ARGB pixels of a picture over `dst`, each channel of the picture multiplied
// by the matching channel of `tint` (ARGB; 255 keeps a channel as it is) first.
void blend_pixels(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t tint);
// The same pixels added to `dst`, weighted by their alpha; `dst` keeps its own alpha.
void add_pixels(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t tint);

}  // namespace lf
