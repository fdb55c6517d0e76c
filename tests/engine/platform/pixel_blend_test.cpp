// The software renderer's blending loop: four pixels a step must give what one at a time gives.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/platform/pixel_blend.hpp"

namespace lf {
namespace {

// One channel at a time: the pixel times keep / 255, rounded, plus the source, as one word.
std::uint32_t reference(std::uint32_t d, std::uint32_t src, std::uint32_t keep) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) out |= mul255((d >> shift) & 255, keep) << shift;
    return out + src;
}

TEST(PixelBlend, EveryAlphaOverAnyPixelsAndAnyLength) {
    std::mt19937 rng(7);
    std::vector<std::uint32_t> start(37);
    for (auto& p : start) p = rng();
    start[0] = 0xFFFFFFFFu;
    start[1] = 0;
    for (std::uint32_t a = 0; a <= 255; ++a) {
        const std::uint32_t keep = 255 - a, c = rng();
        const std::uint32_t src = (a << 24) | (mul255((c >> 16) & 255, a) << 16) |
                                  (mul255((c >> 8) & 255, a) << 8) | mul255(c & 255, a);
        for (int n : {0, 1, 3, 4, 5, 37}) {
            std::vector<std::uint32_t> px(start.begin(), start.begin() + n);
            blend_span(px.data(), n, src, keep);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(px[i], reference(start[i], src, keep)) << "alpha " << a << " at " << i;
        }
    }
}

// Pictures made in code are reordered for the software renderer and their opacity learnt in one
// pass: one translucent pixel anywhere, the last included, makes the row translucent.
TEST(PixelBlend, ReorderingLearnsOpacity) {
    const std::uint8_t bytes[] = {1, 2, 3, 255, 10, 20, 30, 255, 7, 8, 9, 255, 4, 5, 6, 254};
    std::uint32_t src[4], dst[4];
    std::memcpy(src, bytes, sizeof src);
    EXPECT_EQ(rgba_to_argb(dst, src, 3), 0xFF000000u);
    EXPECT_EQ(dst[0], 0xFF010203u);
    EXPECT_EQ(dst[1], 0xFF0A141Eu);
    EXPECT_EQ(rgba_to_argb(dst, src, 4), 0xFE000000u);
    EXPECT_EQ(dst[3], 0xFE040506u);
}

}  // namespace
}  // namespace lf
