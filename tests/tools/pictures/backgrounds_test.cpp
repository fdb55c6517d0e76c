// The nine rendered start backgrounds are nine places, not one picture nine times: every pair
// differs in how much of each colour it holds, measured on a coarse colour histogram.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/image_file.hpp"

namespace lf {
namespace {

std::filesystem::path content_dir() {
    const char* d = std::getenv("LANEFALL_CONTENT_DIR");
    return d ? d : LANEFALL_TEST_CONTENT_DIR;
}

// Share of the pixels in each of 4 x 4 x 4 colour bins (each channel cut into quarters).
using Histogram = std::array<double, 64>;
Histogram histogram(const Image& im) {
    Histogram h{};
    const size_t n = static_cast<size_t>(im.width) * im.height;
    for (size_t i = 0; i < n; ++i) {
        const std::uint8_t* p = &im.rgba[i * 4];
        h[(p[0] / 64) * 16 + (p[1] / 64) * 4 + p[2] / 64] += 1.0 / n;
    }
    return h;
}

// L1 distance of two histograms: 0 for the same mix of colours, 2 for no colour in common.
double distance(const Histogram& a, const Histogram& b) {
    double d = 0;
    for (size_t k = 0; k < a.size(); ++k) d += std::fabs(a[k] - b[k]);
    return d;
}

TEST(StartBackgrounds, NineScenesDifferPairwise) {
    // Nine variations of one skyline had pairs as close as 0.12; the nine places are 0.2 apart
    // or more.
    constexpr double kMinDistance = 0.18;
    std::vector<Histogram> hs;
    for (int i = 0; i < 9; ++i) {
        const auto file =
            content_dir() / "pictures" / "backgrounds" / ("start_" + std::to_string(i) + ".png");
        Image im;
        std::string why;
        ASSERT_TRUE(read_png(file, im, &why)) << file << ": " << why;
        EXPECT_EQ(im.width, 1920) << file;
        EXPECT_EQ(im.height, 1080) << file;
        hs.push_back(histogram(im));
    }
    for (int i = 0; i < 9; ++i)
        for (int j = i + 1; j < 9; ++j)
            EXPECT_GT(distance(hs[i], hs[j]), kMinDistance)
                << "start_" << i << " and start_" << j << " hold nearly the same colours";
}

TEST(StartBackgrounds, HistogramDistanceOnKnownPictures) {
    Image black(8, 4), white(8, 4), half(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 3; ++c) {
                const size_t i = (static_cast<size_t>(y) * 8 + x) * 4 + c;
                white.rgba[i] = 255;
                half.rgba[i] = x < 4 ? 255 : 0;  // left half white
            }
    EXPECT_DOUBLE_EQ(distance(histogram(black), histogram(black)), 0.0);
    EXPECT_DOUBLE_EQ(distance(histogram(black), histogram(white)), 2.0);
    EXPECT_DOUBLE_EQ(distance(histogram(black), histogram(half)), 1.0);
    // Shifting the same pixels around changes nothing: the measure is of colour, not layout.
    Image flipped(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 4; ++c)
                flipped.rgba[(static_cast<size_t>(y) * 8 + x) * 4 + c] =
                    half.rgba[(static_cast<size_t>(y) * 8 + (7 - x)) * 4 + c];
    EXPECT_DOUBLE_EQ(distance(histogram(half), histogram(flipped)), 0.0);
}

}  // namespace
}  // namespace lf
