// Shapes into pixels: where the triangles land at a given content scale.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/canvas/canvas.hpp"
#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/polyline.hpp"
#include "engine/canvas/sprite.hpp"
#include "engine/canvas/tessellator.hpp"
#include "engine/canvas/text.hpp"

namespace lf {
namespace {

struct Bounds {
    double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
};

// Extent of the vertices that carry any alpha, so anti-aliasing fringes do not count.
Bounds solid_bounds(const Mesh& m) {
    Bounds b;
    for (const MeshVertex& v : m.vertices) {
        if (v.a == 0) continue;
        b.x0 = std::min<double>(b.x0, v.x);
        b.x1 = std::max<double>(b.x1, v.x);
        b.y0 = std::min<double>(b.y0, v.y);
        b.y1 = std::max<double>(b.y1, v.y);
    }
    return b;
}

Mesh tessellate(const Node& root, Vec2 window) {
    DrawList list;
    build_draw_list(&root, list);
    EstimatedGlyphs glyphs;
    Mesh mesh;
    Tessellator().run(list, ContentScale::fit(window), glyphs, mesh);
    return mesh;
}

TEST(Tessellator, RectanglesScaleWithTheWindowAndKeepAFringe) {
    Node root("root");
    root.add<ColorRect>("r", Vec2{200, 100}, Color(1, 0, 0, 1))->set_position({100, 100});
    for (double s : {1.0, 1.5, 0.78125}) {
        const Mesh m = tessellate(root, {1280 * s, 720 * s});
        const Bounds b = solid_bounds(m);
        // Solid vertices sit half a pixel inside the outline, the clear ones half a pixel out.
        EXPECT_NEAR(b.x0, 100 * s + 0.5, 1e-3);
        EXPECT_NEAR(b.x1, 300 * s - 0.5, 1e-3);
        EXPECT_NEAR(b.y0, 100 * s + 0.5, 1e-3);
        EXPECT_NEAR(b.y1, 200 * s - 0.5, 1e-3);
        ASSERT_EQ(m.batches.size(), 1u);
        EXPECT_EQ(m.batches[0].texture, nullptr);
    }
}

TEST(Tessellator, RoundedPanelWithEdgeStaysInsideItsOutline) {
    Node root("root");
    auto panel = ColorRect::panel("p", {300, 120});
    panel->set_position({10, 20});
    root.add_child(std::move(panel));
    const Mesh m = tessellate(root, {1920, 1080});
    const Bounds b = solid_bounds(m);
    EXPECT_NEAR(b.x0, 15.5, 1e-3);
    EXPECT_NEAR(b.y1, 210 - 0.5, 1e-3);
    // Corners are cut: no solid vertex near the exact corner.
    for (const MeshVertex& v : m.vertices)
        if (v.a > 0) {
            EXPECT_FALSE(v.x < 17 && v.y < 32) << v.x << "," << v.y;
        }
}

TEST(Tessellator, RotatedSpriteCornersFollowTheTransform) {
    Image img(4, 2);
    Node root("root");
    auto* s = root.add<Sprite>("s", Texture::from_image(img));
    s->set_size({100, 50});
    s->set_position({200, 200});
    s->set_pivot({50, 25});
    s->set_rotation_degrees(90);
    const Mesh m = tessellate(root, {1920, 1080});
    ASSERT_EQ(m.vertices.size(), 4u);
    // Turned a quarter about its centre (250, 225): the top-left corner goes to the top-right.
    EXPECT_NEAR(m.vertices[0].x, (250 + 25) * 1.5, 1e-3);
    EXPECT_NEAR(m.vertices[0].y, (225 - 50) * 1.5, 1e-3);
    EXPECT_FLOAT_EQ(m.vertices[2].u, 1.f);
    EXPECT_FLOAT_EQ(m.vertices[2].v, 1.f);
    ASSERT_EQ(m.batches.size(), 1u);
    EXPECT_EQ(m.batches[0].count, 6u);
}

TEST(Tessellator, SpritesOfOneTextureShareABatch) {
    auto tex = Texture::from_image(Image(2, 2));
    auto other = Texture::from_image(Image(2, 2));
    Node root("root");
    for (int i = 0; i < 5; ++i) root.add<Sprite>("s", tex);
    root.add<Sprite>("o", other);
    root.add<Sprite>("s", tex);
    const Mesh m = tessellate(root, {1280, 720});
    EXPECT_EQ(m.batches.size(), 3u);
    EXPECT_EQ(m.batches[0].count, 30u);
}

TEST(Tessellator, PolylineWidthIsInCanvasUnits) {
    Node root("root");
    root.add<Polyline>("l", std::vector<Vec2>{{100, 100}, {300, 100}}, 4.0, Color(1, 1, 1, 1));
    for (double s : {1.0, 1.5}) {
        const Mesh m = tessellate(root, {1280 * s, 720 * s});
        const Bounds b = solid_bounds(m);
        EXPECT_NEAR(b.y1 - b.y0, 4 * s - 1, 1e-3);  // core of the stroke, fringes excluded
        EXPECT_NEAR(b.x0, 100 * s, 1e-3);
        EXPECT_NEAR(b.x1, 300 * s, 1e-3);
    }
}

TEST(Tessellator, PolylineJoinsAndDegeneratePoints) {
    Node root("root");
    // A right-angle join, a repeated point and a closed square: nothing explodes.
    auto* l = root.add<Polyline>("l", std::vector<Vec2>{{0, 0}, {100, 0}, {100, 0}, {100, 100}},
                                 10.0, Color(1, 1, 1, 1));
    auto* sq = root.add<Polyline>("sq", std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 2.0,
                                  Color(1, 1, 1, 1));
    sq->set_closed(true);
    root.add<Polyline>("dot", std::vector<Vec2>{{5, 5}, {5, 5}}, 2.0, Color(1, 1, 1, 1));
    const Mesh m = tessellate(root, {1280, 720});
    for (const MeshVertex& v : m.vertices) {
        EXPECT_GT(v.x, -20);
        EXPECT_LT(v.x, 120);
        EXPECT_GT(v.y, -20);
        EXPECT_LT(v.y, 120);
    }
    // The mitred corner reaches the outer corner of the stroke.
    const Bounds b = solid_bounds(m);
    EXPECT_NEAR(b.x1, 104.5, 1e-3);
    (void)l;
}

TEST(Tessellator, TextIsAlignedInItsBoxAndLandsOnWholePixels) {
    Node root("root");
    TextStyle st;
    st.size = 20;
    st.h_align = HAlign::Center;
    st.v_align = VAlign::Center;
    auto* t = root.add<Text>("t", "中文", st);
    t->set_box_size({200, 100});
    t->set_position({10.3, 0});
    const Mesh m = tessellate(root, {1280, 720});
    // Two wide glyphs of 20 px each, centred in 200: from 90 to 130, less the estimated inset.
    ASSERT_EQ(m.vertices.size(), 8u);
    const Bounds b = solid_bounds(m);
    EXPECT_NEAR((b.x0 + b.x1) / 2, 10.3 + 100, 1.0);
    EXPECT_DOUBLE_EQ(b.x0, std::round(b.x0));
    EXPECT_GT(b.y0, 30);
    EXPECT_LT(b.y1, 70);
}

}  // namespace
}  // namespace lf

namespace lf {
namespace {

// Counts the glyphs asked for, the work of laying text out.
struct CountingGlyphs : EstimatedGlyphs {
    std::size_t asked = 0;
    const GlyphInfo& glyph(int px, char32_t cp) override {
        ++asked;
        return EstimatedGlyphs::glyph(px, cp);
    }
    // Texts hinted, with how many glyphs had been asked for when each came.
    std::vector<std::pair<std::string, std::size_t>> ahead;
    void ask_ahead(std::string_view text, int) override { ahead.emplace_back(text, asked); }
};

TEST(Tessellator, TextIsLaidOutOnlyWhenItOrItsSizeChanges) {
    Node root("root");
    auto* label = root.add<Text>("t", "连击 42", TextStyle{.size = 30});
    auto* twin = root.add<Text>("u", "连击 42", TextStyle{.size = 30});
    twin->set_position({0, 100});
    Tessellator tess;
    CountingGlyphs glyphs;
    DrawList list;
    Mesh mesh;
    auto frames = [&](int n, Vec2 window = {1280, 720}) {
        for (int i = 0; i < n; ++i) {
            build_draw_list(&root, list);
            tess.run(list, ContentScale::fit(window), glyphs, mesh);
        }
    };
    frames(30);
    EXPECT_EQ(tess.text_layouts(), 1u);  // both labels, every frame: one layout
    // New text is hinted before any of it is laid out, and only while it is new.
    ASSERT_FALSE(glyphs.ahead.empty());
    EXPECT_EQ(glyphs.ahead.front(), (std::pair<std::string, std::size_t>{"连击 42", 0}));
    const std::size_t hints = glyphs.ahead.size();
    const std::size_t asked = glyphs.asked;
    frames(30);
    EXPECT_EQ(glyphs.asked, asked);
    EXPECT_EQ(glyphs.ahead.size(), hints);

    label->set_text("连击 43");
    frames(2);
    EXPECT_EQ(tess.text_layouts(), 2u);
    EXPECT_EQ(glyphs.ahead[hints].first, "连击 43");
    label->style().color = Color(1, 0, 0);  // colour is not layout
    frames(2);
    EXPECT_EQ(tess.text_layouts(), 2u);
    frames(2, {1920, 1080});  // a new raster size
    EXPECT_EQ(tess.text_layouts(), 4u);
}

TEST(Tessellator, AVeryLongLineCostsOnlyWhatShows) {
    Node root("root");
    root.add<Text>("title", std::string(100000, 'W'), TextStyle{.size = 24});
    const Mesh m = tessellate(root, {1280, 720});
    // About 1280 / (0.55 x 24) glyphs fit the window, four corners each.
    EXPECT_LT(m.vertices.size(), 4u * 110);
    EXPECT_GT(m.vertices.size(), 4u * 90);
}

}  // namespace
}  // namespace lf
