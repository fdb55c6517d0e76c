// The still layer's picture: the song's picture covering any window shape, dimmed as SDL
// modulates, a plain colour or the night where there is none, the lanes over it.
#include <gtest/gtest.h>

#include <array>

#include "engine/canvas/content_scale.hpp"
#include "engine/canvas/palette.hpp"
#include "game/gameplay/play_geometry.hpp"
#include "game/gameplay/still_layer.hpp"

namespace lanefall {
namespace {

std::array<int, 3> at(const lf::Image& img, int x, int y) {
    const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
    return {p[0], p[1], p[2]};
}

// Red on the left half, blue on the right, in the pictures' own 16:9 shape.
std::shared_ptr<const lf::Image> halves() {
    auto img = std::make_shared<lf::Image>(16, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 16; ++x)
            img->set(x, y, x < 8 ? lf::Color(1, 0, 0) : lf::Color(0, 0, 1));
    return img;
}

TEST(StillLayer, ThePictureCoversAnyWindowCentredAndDimmed) {
    const lf::Color half(0.5f, 0.5f, 0.5f);  // 128 of 255: 255 x 128 / 255 = 128
    // Wide: stretched to the width; square: cropped at both sides.
    for (const lf::Vec2 window : {lf::Vec2{1280, 720}, lf::Vec2{1000, 1000}, lf::Vec2{2560, 720}}) {
        SCOPED_TRACE(window.x);
        const auto view = lf::ContentScale::fit(window);
        const lf::Image img = compose_still({halves(), std::nullopt, half}, view);
        ASSERT_EQ(img.width, int(window.x));
        ASSERT_EQ(img.height, int(window.y));
        const int bottom = img.height - 1;
        EXPECT_EQ(at(img, 0, 0), (std::array<int, 3>{128, 0, 0}));
        EXPECT_EQ(at(img, img.width - 1, bottom), (std::array<int, 3>{0, 0, 128}));
        // Away from the well, which covers the middle.
        const lf::Image plain = compose_still({nullptr, lf::Color(0, 1, 0), half}, view);
        EXPECT_EQ(at(plain, 0, bottom), (std::array<int, 3>{0, 128, 0}));
        const lf::Image none = compose_still({nullptr, std::nullopt, half}, view);
        const lf::Color n = lf::palette::night;
        EXPECT_EQ(
            at(none, 0, bottom),
            (std::array<int, 3>{int(n.r * 255 + .5f), int(n.g * 255 + .5f), int(n.b * 255 + .5f)}));
    }
}

TEST(StillLayer, TheHitLinesLieOnTheLanesAtAnyScale) {
    for (const lf::Vec2 window : {lf::Vec2{1280, 720}, lf::Vec2{1920, 1080}, lf::Vec2{700, 900}}) {
        SCOPED_TRACE(window.x);
        const auto view = lf::ContentScale::fit(window);
        const lf::Image img = compose_still({nullptr, std::nullopt, {}}, view);
        // Opaque lines in the lanes' colours, where the field's hit line falls in pixels.
        int lines = 0;
        for (const StillShape& s : still_shapes(view)) {
            if (!s.hard_x) continue;
            ++lines;
            const int x = int(s.rect.pos.x + s.rect.size.x / 2),
                      y = int(s.rect.pos.y + s.rect.size.y / 2);
            const auto px = at(img, x, y);
            const lf::Color c = s.color;
            EXPECT_NEAR(px[0], c.r * 255, 2);
            EXPECT_NEAR(px[1], c.g * 255, 2);
            EXPECT_NEAR(px[2], c.b * 255, 2);
        }
        EXPECT_EQ(lines, 2);
    }
}

}  // namespace
}  // namespace lanefall
