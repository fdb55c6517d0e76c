// Compiled with vectorisation on (see CMakeLists.txt).
#include "engine/platform/pixel_blend.hpp"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LF_PICTURE_BLEND_AVX2 1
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

// --- pictures copied 1:1 ------------------------------------------------------------------------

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

inline std::uint32_t picture_blend_one(std::uint32_t d, std::uint32_t s, std::uint32_t tint) {
    const Source c = tinted(s, tint);
    const std::uint32_t keep = 255 - c.a;
    return ((c.a + div255(keep * (d >> 24))) << 24) |
           ((c.r + div255(keep * ((d >> 16) & 255))) << 16) |
           ((c.g + div255(keep * ((d >> 8) & 255))) << 8) | (c.b + div255(keep * (d & 255)));
}

inline std::uint32_t picture_add_one(std::uint32_t d, std::uint32_t s, std::uint32_t tint) {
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
    // A pixel whose alpha times the tint's rounds to nothing leaves `dst` as it is: soft
    // pictures are mostly such pixels at their edges.
    const __m128i faint = _mm_set1_epi32(tint >> 24 ? static_cast<int>(254 / (tint >> 24)) : 255);
    for (; x + 4 <= n; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        if (_mm_movemask_epi8(_mm_cmpgt_epi32(_mm_srli_epi32(s, 24), faint)) == 0) continue;
        auto* p = reinterpret_cast<__m128i*>(dst + x);
        const __m128i d = _mm_loadu_si128(p);
        const __m128i lo = two(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = two(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(p, _mm_packus_epi16(lo, hi));
    }
    for (; x < n; ++x)
        dst[x] =
            add ? picture_add_one(dst[x], src[x], tint) : picture_blend_one(dst[x], src[x], tint);
}
#endif

#if defined(LF_PICTURE_BLEND_AVX2)
// The same, eight pixels a step, on processors that have AVX2 (chosen when the program runs).
#define LF_AVX2 __attribute__((target("avx2")))
LF_AVX2 inline __m256i div255_8(__m256i x) {
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))),
                             7);
}

template <bool add>
LF_AVX2 inline __m256i four(__m256i s, __m256i d, __m256i m, __m256i keep_alpha, __m256i full) {
    const __m256i t = div255_8(_mm256_mullo_epi16(s, m));
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(t, _MM_SHUFFLE(3, 3, 3, 3)),
                                             _MM_SHUFFLE(3, 3, 3, 3));
    const __m256i alpha_lane = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
    const __m256i w = _mm256_or_si256(_mm256_andnot_si256(alpha_lane, a), keep_alpha);
    const __m256i c = div255_8(_mm256_mullo_epi16(t, w));
    if (add) return _mm256_add_epi16(c, d);
    return _mm256_add_epi16(c, div255_8(_mm256_mullo_epi16(_mm256_sub_epi16(full, a), d)));
}

template <bool add>
LF_AVX2 void run8(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t tint) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i m = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(tint)), zero);
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i keep_alpha =
        add ? zero : _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0);
    const __m256i faint =
        _mm256_set1_epi32(tint >> 24 ? static_cast<int>(254 / (tint >> 24)) : 255);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
        if (_mm256_movemask_epi8(_mm256_cmpgt_epi32(_mm256_srli_epi32(s, 24), faint)) == 0)
            continue;
        auto* p = reinterpret_cast<__m256i*>(dst + x);
        const __m256i d = _mm256_loadu_si256(p);
        const __m256i lo = four<add>(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero),
                                     m, keep_alpha, full);
        const __m256i hi = four<add>(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero),
                                     m, keep_alpha, full);
        _mm256_storeu_si256(p, _mm256_packus_epi16(lo, hi));
    }
    run<add>(dst + x, src + x, n - x, tint);
}

bool has_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

// The widest loop the processor runs, for blending or adding.
template <bool add>
void copy_row(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t tint) {
#if defined(LF_PICTURE_BLEND_AVX2)
    if (has_avx2()) return run8<add>(dst, src, n, tint);
#endif
#if defined(__SSE2__)
    run<add>(dst, src, n, tint);
#else
    for (int x = 0; x < n; ++x)
        dst[x] =
            add ? picture_add_one(dst[x], src[x], tint) : picture_blend_one(dst[x], src[x], tint);
#endif
}

}  // namespace

void blend_pixels(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t tint) {
    copy_row<false>(dst, src, n, tint);
}

void add_pixels(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t tint) {
    copy_row<true>(dst, src, n, tint);
}

std::uint32_t rgba_to_argb(std::uint32_t* dst, const std::uint32_t* src, int n) {
    std::uint32_t alpha = 0xFF000000u;
    // Word by word, so that the compiler runs it several pixels a step.
    for (int x = 0; x < n; ++x) {
        std::uint32_t p;
        std::memcpy(&p, src + x, 4);
        if constexpr (std::endian::native == std::endian::big) p = __builtin_bswap32(p);
        alpha &= p;
        dst[x] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
    }
    return alpha & 0xFF000000u;
}

StretchTap stretch_tap(int src_n, int dst_n, int i) {
    const std::int64_t step = (std::int64_t{src_n} << 16) / dst_n;
    const std::int64_t fp = (std::int64_t{1 << 15} * src_n) / dst_n - (1 << 15) + step * i;
    if (fp < 0) return {0, 0, 0};
    const int index = static_cast<int>(fp >> 16);
    if (index > src_n - 2) return {src_n - 1, src_n - 1, 0};
    return {index, index + 1, static_cast<int>((fp >> 9) & 127)};
}

namespace {

// Two channels at a time in 16-bit halves: 255 x 128 stays under 65536.
inline std::uint32_t mix(std::uint32_t p, std::uint32_t q, std::uint32_t w) {
    const std::uint32_t k = 128 - w;
    const std::uint32_t lo = (((p & 0xFF00FFu) * k + (q & 0xFF00FFu) * w) >> 7) & 0xFF00FFu;
    const std::uint32_t hi =
        ((((p >> 8) & 0xFF00FFu) * k + ((q >> 8) & 0xFF00FFu) * w) >> 7) & 0xFF00FFu;
    return lo | (hi << 8);
}

}  // namespace

void mix_rows(std::uint32_t* out, const std::uint32_t* top, const std::uint32_t* bottom, int n,
              int weight) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i wt = _mm_set1_epi16(static_cast<short>(128 - weight));
    const __m128i wb = _mm_set1_epi16(static_cast<short>(weight));
    const auto half = [&](__m128i t, __m128i b) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(t, wt), _mm_mullo_epi16(b, wb)), 7);
    };
    for (; x + 4 <= n; x += 4) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + x));
        const __m128i lo = half(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < n; ++x) out[x] = mix(top[x], bottom[x], static_cast<std::uint32_t>(weight));
}

void sample_row(std::uint32_t* out, const std::uint32_t* row, const StretchTap* taps, int n) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(128);
    // Two pixels a half: both texels of each in 16-bit lanes, their weights beside them.
    const auto half = [&](const StretchTap& a, const StretchTap& b) {
        const __m128i p =
            _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(row[a.index])),
                                                 _mm_cvtsi32_si128(static_cast<int>(row[b.index]))),
                              zero);
        const __m128i q =
            _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(row[a.next])),
                                                 _mm_cvtsi32_si128(static_cast<int>(row[b.next]))),
                              zero);
        const __m128i w = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(a.weight)),
                                             _mm_set1_epi16(static_cast<short>(b.weight)));
        return _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(p, _mm_sub_epi16(one, w)), _mm_mullo_epi16(q, w)), 7);
    };
    for (; x + 4 <= n; x += 4)
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out + x),
            _mm_packus_epi16(half(taps[x], taps[x + 1]), half(taps[x + 2], taps[x + 3])));
#endif
    for (; x < n; ++x) {
        const StretchTap& t = taps[x];
        out[x] = mix(row[t.index], row[t.next], static_cast<std::uint32_t>(t.weight));
    }
}

}  // namespace lf
