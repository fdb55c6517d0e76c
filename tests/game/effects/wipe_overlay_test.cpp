// The wipe overlay's one run of `progress`, and what its light draws.
#include <gtest/gtest.h>

#include "engine/canvas/canvas.hpp"
#include "engine/testing/harness.hpp"
#include "game/effects/wipe_overlay.hpp"

namespace lanefall {
namespace {

TEST(WipeOverlay, ReachesOneExactlyOneSecondAfterCreationFromAnyStart) {
    // Frames of 1/64 s add up to one second exactly.
    constexpr double dt = 1.0 / 64;
    for (double start : {0.0, 0.25, 0.5, 0.999, 1.0, -0.5, 1.75}) {
        lf::Harness h;
        h.step(dt);
        auto overlay =
            std::make_unique<WipeOverlay>("wipe", lf::Vec2{1280, 720}, lf::palette::gold);
        overlay->shader().set_progress(start);
        auto* w = static_cast<WipeOverlay*>(h.root()->add_child(std::move(overlay)));
        EXPECT_EQ(w->shader().progress(), start);

        h.step(dt, 32);
        EXPECT_NEAR(w->shader().progress(), start + (1.0 - start) * 0.5, 1e-12)
            << "a constant rate, from " << start;
        h.step(dt, 31);
        if (start != 1.0) {
            EXPECT_NE(w->shader().progress(), 1.0) << "early, from " << start;
        }
        h.step(dt);
        EXPECT_EQ(w->shader().progress(), 1.0) << "from " << start;
        h.step(dt, 64);
        EXPECT_EQ(w->shader().progress(), 1.0) << "it runs once and stays, from " << start;
    }
}

TEST(WipeOverlay, TheLightCrossesOnceAndStaysInsideItsRectangle) {
    const lf::Rect r{{0, 0}, {1280, 720}};
    for (double scale : {1.0, 1.5}) {
        auto draw_at = [&](double p) {
            lf::ShaderMaterial m(wipe_light_shader);
            m.set_progress(p);
            m.set_param("pixels_per_unit", scale);
            lf::DrawList list;
            lf::DrawContext ctx(list, {}, {}, nullptr);
            wipe_light_shader(m, ctx, r, lf::palette::gold);
            return list;
        };
        EXPECT_EQ(draw_at(0.0).size(), 0u);
        EXPECT_EQ(draw_at(1.0).size(), 0u);  // the band has left: nothing stays over the screen
        double last_x = -1e9;
        for (double p : {0.2, 0.5, 0.8}) {
            const lf::DrawList list = draw_at(p);
            ASSERT_GT(list.size(), 0u) << p;
            double weighted = 0, total = 0, rows = 0;
            for (const lf::DrawCmd& c : list.commands) {
                ASSERT_EQ(c.kind, lf::DrawKind::Image);
                EXPECT_EQ(c.blend, lf::BlendMode::Add);
                // Inside the rectangle, on whole pixels, one texel a pixel.
                EXPECT_GE(c.rect.left(), r.left() - 1e-9);
                EXPECT_LE(c.rect.right(), r.right() + 1e-9);
                EXPECT_GE(c.rect.top(), r.top() - 1e-9);
                EXPECT_LE(c.rect.bottom(), r.bottom() + 1e-9);
                EXPECT_NEAR(c.rect.left() * scale, std::round(c.rect.left() * scale), 1e-6);
                EXPECT_NEAR(c.rect.size.x * scale, c.src.size.x, 1e-6);
                EXPECT_NEAR(c.rect.size.y * scale, c.src.size.y, 1e-6);
                // Each piece's own share of the light: the brighter texels, by where they land.
                const lf::Image& img = *c.texture->image();
                for (int y = 0; y < static_cast<int>(c.src.size.y); ++y)
                    for (int x = 0; x < static_cast<int>(c.src.size.x); ++x) {
                        const int a =
                            img.rgba[((y + int(c.src.top())) * img.width + x + int(c.src.left())) *
                                         4 +
                                     3];
                        EXPECT_LE(a, 0.21 * 255);
                        weighted += (c.rect.left() + x / scale) * a;
                        total += a;
                    }
                rows += c.rect.size.y;
            }
            // Halfway, the band crosses every row of the rectangle, and the pieces cover each once.
            if (p == 0.5) {
                EXPECT_NEAR(rows, r.size.y, 1e-6);
            }
            ASSERT_GT(total, 0) << p;
            EXPECT_GT(weighted / total, last_x) << "moves right as progress grows";
            last_x = weighted / total;
        }
    }
}

}  // namespace
}  // namespace lanefall
