// Compiled with vectorisation on (see CMakeLists.txt).
#include "engine/platform/picture_blend.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lf {

namespace {

// x / 255 rounded down for x up to 255 * 255, as SDL's integer division, without dividing.
inline std::uint32_t div255(std::uint32_t x) {
    return (x + 1 + (x >> 8)) >> 8;
}

// The picture's pixel with the tint and its own alpha applied: the colour channels premultiplied,
// the alpha in the top byte, each as SDL rounds it.
struct Source {
    std::uint32_t a, r, g, b;
};
inline Source tinted(std::uint32_t s, std::uint32_t tint) {
    const std::uint32_t a = div255((s >> 24) * (tint >> 24));
    return {a, div255(div255(((s >> 16) & 255) * ((tint >> 16) & 255)) * a),
            div255(div255(((s >> 8) & 255) * ((tint >> 8) & 255)) * a),
            div255(div255((s & 255) * (tint & 255)) * a)};
}

inline std::uint32_t blend_one(std::uint32_t d, std::uint32_t s, std::uint32_t tint) {
    const Source c = tinted(s, tint);
    const std::uint32_t keep = 255 - c.a;
    return ((c.a + div255(keep * (d >> 24))) << 24) |
           ((c.r + div255(keep * ((d >> 16) & 255))) << 16) |
           ((c.g + div255(keep * ((d >> 8) & 255))) << 8) | (c.b + div255(keep * (d & 255)));
}

inline std::uint32_t add_one(std::uint32_t d, std::uint32_t s, std::uint32_t tint) {
    const Source c = tinted(s, tint);
    auto sat = [](std::uint32_t v) { return v > 255 ? 255u : v; };
    return (d & 0xFF000000u) | (sat(c.r + ((d >> 16) & 255)) << 16) |
           (sat(c.g + ((d >> 8) & 255)) << 8) | sat(c.b + (d & 255));
}

#if defined(__SSE2__)
// Two pixels, one channel a 16-bit lane (blue, green, red, alpha each), and the same arithmetic:
// every product stays under 65536.
inline __m128i div255(__m128i x) {
    // x * 32897 / 2^23 rounds down to x / 255 for every x up to 255 * 255.
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}
inline __m128i alphas(__m128i t) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(t, _MM_SHUFFLE(3, 3, 3, 3)),
                               _MM_SHUFFLE(3, 3, 3, 3));
}

// `add`: the picture's weighted colour is added to `dst`, whose alpha stays; otherwise blended.
template <bool add>
void run(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t tint) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i m = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(tint)), zero);
    // The alpha lane of each pixel, for the weights: blending keeps the alpha itself (x 255),
    // adding drops it (x 0).
    const __m128i alpha_lane = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i full = _mm_set1_epi16(255);
    int x = 0;
    auto two = [&](__m128i s, __m128i d) {
        const __m128i t = div255(_mm_mullo_epi16(s, m));
        const __m128i a = alphas(t);
        const __m128i w =
            add ? _mm_andnot_si128(alpha_lane, a)
                : _mm_or_si128(_mm_andnot_si128(alpha_lane, a), _mm_and_si128(alpha_lane, full));
        const __m128i c = div255(_mm_mullo_epi16(t, w));
        if (add) return _mm_add_epi16(c, d);
        return _mm_add_epi16(c, div255(_mm_mullo_epi16(_mm_sub_epi16(full, a), d)));
    };
    for (; x + 4 <= n; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        auto* p = reinterpret_cast<__m128i*>(dst + x);
        const __m128i d = _mm_loadu_si128(p);
        const __m128i lo = two(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = two(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(p, _mm_packus_epi16(lo, hi));
    }
    for (; x < n; ++x)
        dst[x] = add ? add_one(dst[x], src[x], tint) : blend_one(dst[x], src[x], tint);
}
#endif

}  // namespace

void blend_pixels(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t tint) {
#if defined(__SSE2__)
    run<false>(dst, src, n, tint);
#else
    for (int x = 0; x < n; ++x) dst[x] = blend_one(dst[x], src[x], tint);
#endif
}

void add_pixels(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t tint) {
#if defined(__SSE2__)
    run<true>(dst, src, n, tint);
#else
    for (int x = 0; x < n; ++x) dst[x] = add_one(dst[x], src[x], tint);
#endif
}

}  // namespace lf
