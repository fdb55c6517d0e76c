// Compiled with vectorisation on (see CMakeLists.txt).
#include "engine/platform/pixel_blend.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lf {

namespace {

std::uint32_t blend_one(std::uint32_t d, std::uint32_t src, std::uint32_t keep) {
    // Two channels at a time in one word: red and blue, then alpha and green.
    std::uint32_t rb = (d & 0x00FF00FFu) * keep + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = ((d >> 8) & 0x00FF00FFu) * keep + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return (ag | rb) + src;
}

}  // namespace

void blend_span(std::uint32_t* pixels, int n, std::uint32_t src, std::uint32_t keep) {
    int x = 0;
#if defined(__SSE2__)
    // Four pixels a step, each channel in a 16-bit lane: the same sums as blend_one (a channel
    // times keep plus 128 stays under 65536), so the result is the same to the bit.
    const __m128i k = _mm_set1_epi16(static_cast<short>(keep));
    const __m128i half = _mm_set1_epi16(128);
    const __m128i s = _mm_set1_epi32(static_cast<int>(src));
    const __m128i zero = _mm_setzero_si128();
    auto scale = [&](__m128i c) {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(c, k), half);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    for (; x + 4 <= n; x += 4) {
        auto* p = reinterpret_cast<__m128i*>(pixels + x);
        const __m128i d = _mm_loadu_si128(p);
        const __m128i lo = scale(_mm_unpacklo_epi8(d, zero));
        const __m128i hi = scale(_mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(p, _mm_add_epi32(_mm_packus_epi16(lo, hi), s));
    }
#endif
    for (; x < n; ++x) pixels[x] = blend_one(pixels[x], src, keep);
}

void blend_premultiplied(std::uint32_t* pixels, const std::uint32_t* src, int n, std::uint32_t fade) {
    const auto scale = [](std::uint32_t p, std::uint32_t k) {
        std::uint32_t rb = (p & 0x00FF00FFu) * k + 0x00800080u;
        rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        std::uint32_t ag = ((p >> 8) & 0x00FF00FFu) * k + 0x00800080u;
        ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
        return ag | rb;
    };
    for (int x = 0; x < n; ++x) {
        const std::uint32_t s = fade == 255 ? src[x] : scale(src[x], fade);
        pixels[x] = scale(pixels[x], 255 - (s >> 24)) + s;
    }
}

}  // namespace lf
