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

// `n` RGBA32 pixels (bytes R G B A) as ARGB8888 words; gives the AND of their alphas (top byte).
std::uint32_t rgba_to_argb(std::uint32_t* dst, const std::uint32_t* src, int n);

// SDL's bilinear stretch of `src_n` texels over `dst_n` pixels samples pixel `i` between texels
// `index` and `next`, `next` weighing `weight` of 128 (SDL's 16.16 steps and 7-bit weights, so
// that a picture stretched here looks as SDL stretches it).
struct StretchTap {
    int index, next, weight;
};
StretchTap stretch_tap(int src_n, int dst_n, int i);
// `n` texels each mixed with the one under it: top x (128 - weight) + bottom x weight, / 128.
void mix_rows(std::uint32_t* out, const std::uint32_t* top, const std::uint32_t* bottom, int n,
              int weight);
// `n` pixels sampled from `row` through `taps` (indices into `row`), mixed the same way.
void sample_row(std::uint32_t* out, const std::uint32_t* row, const StretchTap* taps, int n);

}  // namespace lf
