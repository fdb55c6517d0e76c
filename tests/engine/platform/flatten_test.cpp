// Flattened groups on the SDL renderer in memory: the same pixels as drawn in place, drawn into
// their picture once while nothing in them changes, again when something does.
#include <gtest/gtest.h>

#include "engine/canvas/canvas.hpp"
#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/polyline.hpp"
#include "engine/canvas/text.hpp"
#include "engine/platform/font_lookup.hpp"
#include "engine/platform/sdl_renderer.hpp"

namespace lf {
namespace {

class Flatten : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto font = find_cjk_font();
        ASSERT_TRUE(font);
        std::string error;
        r_ = SdlRenderer::offscreen(320, 180, *font, error);
        ASSERT_TRUE(r_) << error;
    }
    Image frame(const Node& root) {
        DrawList list;
        build_draw_list(&root, list);
        r_->render(list, ContentScale::fit(r_->output_size()), Color(0.1f, 0.1f, 0.2f, 1));
        Image img;
        EXPECT_TRUE(r_->read_pixels(img));
        return img;
    }
    // The largest difference of any channel between two frames.
    static int difference(const Image& a, const Image& b) {
        int worst = 0;
        for (std::size_t i = 0; i < a.rgba.size(); ++i)
            if (i % 4 != 3) worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
        return worst;
    }
    std::unique_ptr<SdlRenderer> r_;
};

// Translucent layers over one another and over what lies under the group, text included.
CanvasItem* build(Node& root) {
    root.add<ColorRect>("under", Vec2{1280, 360}, Color(0.9f, 0.5f, 0.1f, 1));
    auto* group = root.add<CanvasItem>("group");
    group->add<ColorRect>("glass", Vec2{600, 500}, Color(0.2f, 0.4f, 1.0f, 0.5f))
        ->set_position({100, 100});
    auto* pill = group->add<ColorRect>("pill", Vec2{300, 80}, Color(1, 0.3f, 0.7f, 0.6f));
    pill->set_position({400, 200});
    pill->set_corner_radius(40);
    pill->set_edge(Color(1, 1, 1, 0.8f), 4);
    group->add<Polyline>("line", std::vector<Vec2>{{100, 650}, {1100, 620}}, 8.0,
                         Color(0.2f, 1, 0.9f, 0.7f));
    group->add<Text>("label", "连击 128", TextStyle{.size = 60})->set_position({700, 400});
    return group;
}

TEST_F(Flatten, LooksAsDrawnInPlace) {
    Node root("root");
    CanvasItem* group = build(root);
    r_->set_antialias(true);  // as flattened pictures are drawn
    const Image in_place = frame(root);
    group->set_flattened(true);
    const Image flat = frame(root);
    // Alpha is rounded once more in the picture: a step or two of 255 at most.
    EXPECT_LE(difference(in_place, flat), 3);
    EXPECT_EQ(r_->flattenings(), 1u);
}

TEST_F(Flatten, DrawsAgainOnlyWhenItsContentOrScaleChanges) {
    Node root("root");
    CanvasItem* group = build(root);
    group->set_flattened(true);
    frame(root);
    ASSERT_EQ(r_->flattenings(), 1u);

    // Moving and fading reuse the picture.
    group->set_position({13, -7});
    group->set_opacity(0.4);
    frame(root);
    EXPECT_EQ(r_->flattenings(), 1u);

    // A changed colour or text inside, or a new scale, draws it again.
    root.find_as<ColorRect>("group/glass")->set_color(Color(0, 1, 0, 0.5f));
    frame(root);
    EXPECT_EQ(r_->flattenings(), 2u);
    root.find_as<Text>("group/label")->set_text("连击 129");
    frame(root);
    EXPECT_EQ(r_->flattenings(), 3u);
    group->set_scale({1.5, 1.5});
    frame(root);
    EXPECT_EQ(r_->flattenings(), 4u);

    // Two groups that look alike share one picture.
    auto* twin = root.add<CanvasItem>("twin");
    twin->set_flattened(true);
    twin->add<ColorRect>("glass", Vec2{50, 50}, Color(1, 1, 1, 0.5f));
    twin->set_position({100, 100});
    auto* twin2 = root.add<CanvasItem>("twin2");
    twin2->set_flattened(true);
    twin2->add<ColorRect>("glass", Vec2{50, 50}, Color(1, 1, 1, 0.5f));
    twin2->set_position({300, 300});
    frame(root);
    EXPECT_EQ(r_->flattenings(), 5u);
}

TEST_F(Flatten, AtItsOwnSizeIsDrawnScaledWhileItsScaleChangesAndMadeOnceItSettles) {
    Node root("root");
    CanvasItem* group = build(root);
    r_->set_antialias(true);
    group->set_scale({0.8, 0.8});
    const Image in_place = frame(root);
    group->set_flattened_at_own_size(true);
    EXPECT_LE(difference(in_place, frame(root)), 3);
    ASSERT_EQ(r_->flattenings(), 1u);

    // Growing frame by frame: the picture at 0.8 stands in, drawn larger.
    for (double s : {0.85, 0.9, 0.95, 1.0}) {
        group->set_scale({s, s});
        frame(root);
    }
    EXPECT_EQ(r_->flattenings(), 1u);
    // Still for a frame: made at this size, then copied as it is; back at 0.8, the first one.
    const Image settled = frame(root);
    EXPECT_EQ(r_->flattenings(), 2u);
    group->set_flattened_at_own_size(false);
    EXPECT_LE(difference(frame(root), settled), 3);
    group->set_flattened_at_own_size(true);
    group->set_scale({0.8, 0.8});
    frame(root);
    frame(root);
    EXPECT_EQ(r_->flattenings(), 2u);
}

TEST_F(Flatten, AGroupLargerThanTheWindowKeepsOnlyWhatShows) {
    Node root("root");
    auto* group = root.add<CanvasItem>("group");
    group->set_flattened(true);
    group->add<ColorRect>("backdrop", Vec2{4000, 4000}, Color(0, 0.5f, 0, 1))
        ->set_position({-1000, -1000});
    const Image img = frame(root);
    EXPECT_EQ(img.rgba[1], 128);  // green from the first pixel on
    // Cut to the window, it is good only where it was made: moved, it is drawn again.
    group->set_position({-10, 0});
    frame(root);
    EXPECT_EQ(r_->flattenings(), 2u);
}

// A triangle shaded from clear to dark, as soft edges are drawn.
struct Shade : CanvasItem {
    void draw(DrawContext& ctx) const override {
        const Vertex2D v[] = {{{300, 0}, Color(0, 0, 0, 0), {}},
                              {{500, 0}, Color(0, 0, 0, 0.6f), {}},
                              {{500, 720}, Color(0, 0, 0, 0.6f), {}}};
        ctx.triangles(v);
    }
};

TEST_F(Flatten, AGroupOnAnOpaqueFillIsCopiedNotBlended) {
    Node root("root");
    auto* group = root.add<CanvasItem>("group");
    group->set_flattened(true);
    group->add<ColorRect>("fill", Vec2{1400, 800}, Color(0.1f, 0.1f, 0.3f, 1))
        ->set_position({-60, -40});
    // Translucent layers over it, one of them shaded: SDL's blending leaves their pixels' alpha
    // a step or so under opaque.
    group->add<ColorRect>("glass", Vec2{600, 500}, Color(0.2f, 0.4f, 1.0f, 0.62f))
        ->set_position({100, 100});
    group->add<Shade>();
    r_->set_antialias(true);
    group->set_flattened(false);
    const Image in_place = frame(root);
    group->set_flattened(true);
    const Image flat = frame(root);
    EXPECT_LE(difference(in_place, flat), 3);
    const auto& batches = r_->mesh().batches;
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].blend, BlendMode::Opaque);
}

}  // namespace
}  // namespace lf
