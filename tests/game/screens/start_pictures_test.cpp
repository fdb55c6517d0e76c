// The start screen's pictures as made up on a worker: the dimmed, shaded backdrop and the poster
// under its glass.
#include <gtest/gtest.h>

#include "engine/canvas/palette.hpp"
#include "game/screens/start_pictures.hpp"

namespace lanefall {
namespace {

lf::Image plain(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    lf::Image img(w, h);
    for (std::size_t i = 0; i < img.rgba.size(); i += 4)
        img.rgba[i] = r, img.rgba[i + 1] = g, img.rgba[i + 2] = b, img.rgba[i + 3] = 255;
    return img;
}

const std::uint8_t* at(const lf::Image& img, int x, int y) {
    return &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
}

TEST(StartBackdrop, DimsTheMiddleShadesTheEdgesAndIsOpaque) {
    // A white picture of another shape than the window: covered, never stretched out of shape.
    const lf::Image out = start_backdrop(plain(300, 100, 255, 255, 255), 200, 120);
    ASSERT_EQ(out.width, 200);
    ASSERT_EQ(out.height, 120);
    for (std::size_t i = 3; i < out.rgba.size(); i += 4) ASSERT_EQ(out.rgba[i], 255) << i;

    // Right of the side shade and between the floor's two: the picture only dimmed.
    const std::uint8_t* clear = at(out, 180, 50);
    EXPECT_NEAR(clear[0], 158, 1);  // 0.62 of white
    EXPECT_NEAR(clear[1], 158, 1);
    EXPECT_NEAR(clear[2], 184, 1);  // 0.72: a bluer night

    // The left edge is mostly night, and the foot darker than the head.
    const lf::Color night = lf::palette::night;
    const std::uint8_t* left = at(out, 0, 50);
    EXPECT_LT(left[0], 0.2 * 158 + night.r * 255 + 2);
    EXPECT_LT(at(out, 180, 119)[0], at(out, 180, 0)[0]);
    EXPECT_LT(at(out, 180, 0)[0], clear[0]);
}

TEST(StartPoster, CoversItsSizeUnderALightTopAndADarkerFoot) {
    const lf::Image out = start_poster(plain(160, 90, 100, 100, 100), 80, 45);
    ASSERT_EQ(out.width, 80);
    ASSERT_EQ(out.height, 45);
    EXPECT_GT(at(out, 40, 0)[0], 100) << "light at the top";
    EXPECT_EQ(at(out, 40, 20)[0], 100) << "clear by the middle";
    EXPECT_LT(at(out, 40, 44)[0], 100) << "shadow at the foot";
    EXPECT_EQ(at(out, 40, 44)[3], 255);
}

TEST(StartBackdrop, AnEmptyPictureGivesNothing) {
    EXPECT_EQ(start_backdrop(lf::Image{}, 64, 36).width, 0);
}

}  // namespace
}  // namespace lanefall
