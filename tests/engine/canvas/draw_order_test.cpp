// Drawing order, transforms, tint and visibility as the draw list records them.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/canvas/canvas.hpp"
#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/content_scale.hpp"
#include "engine/canvas/text.hpp"
#include "engine/testing/harness.hpp"

namespace lf {
namespace {

ColorRect* rect(Node* parent, const std::string& name, int z = 0) {
    // Opaque, because a fully transparent shape gives no command and would drop out of order().
    auto* r = parent->add<ColorRect>(name, Vec2{10, 10}, Color(1, 1, 1, 1));
    r->set_z_index(z);
    return r;
}

std::vector<std::string> order(const Node* root) {
    DrawList list;
    build_draw_list(root, list);
    std::vector<std::string> out;
    for (const DrawCmd& c : list.commands) out.push_back(c.source->name());
    return out;
}

// The expected scales are the smaller of height / 720 and width / 960. For 1000x1000 that is
// min(1.389, 1.042), so the width decides and 960x960 units show; for 2560x1080 it is min(1.5,
// 2.667), so the height decides and the extra width shows.
TEST(ContentScale, FillsTheHeightOrA4By3WidthAndGrowsTheVisibleArea) {
    struct Case {
        Vec2 window;
        double scale;
        Vec2 visible;
    } cases[] = {
        {{1280, 720}, 1.0, {1280, 720}},          {{1920, 1080}, 1.5, {1280, 720}},
        {{1000, 1000}, 1000 / 960.0, {960, 960}}, {{2560, 1080}, 1.5, {2560 / 1.5, 720}},
        {{640, 720}, 640 / 960.0, {960, 1080}},   {{3840, 2160}, 3.0, {1280, 720}},
        {{800, 600}, 600 / 720.0, {960, 720}},    {{1280, 1024}, 1280 / 960.0, {960, 768}},
    };
    for (const Case& c : cases) {
        const ContentScale v = ContentScale::fit(c.window);
        EXPECT_DOUBLE_EQ(v.scale, c.scale) << c.window.x << "x" << c.window.y;
        EXPECT_NEAR(v.visible.x, c.visible.x, 1e-6);
        EXPECT_NEAR(v.visible.y, c.visible.y, 1e-6);
        // The visible area fills the window exactly: no bars on either side.
        EXPECT_NEAR(v.to_pixels(v.visible).x, c.window.x, 1e-9);
        EXPECT_NEAR(v.to_pixels(v.visible).y, c.window.y, 1e-9);
        EXPECT_GE(v.visible.x, 960 - 1e-9);
        EXPECT_GE(v.visible.y, 720 - 1e-9);
        const Vec2 p{123, 456};
        EXPECT_NEAR(v.to_canvas(v.to_pixels(p)).x, p.x, 1e-9);
    }
}

// No window's worth of pixels is made larger than one picture can be, whatever size is asked.
TEST(ContentScale, AWindowLargerThanOnePictureIsDrawnWithinIt) {
    struct Case {
        lf::Vec2 asked, drawn;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {{1280, 720}, {1280, 720}},
        {{8192, 8192}, {8192, 8192}},
        {{2147483647, 2147483647}, {8192, 8192}},
        {{32768, 1024}, {8192, 256}},
        {{1000, 40000}, {204, 8192}},
        {{0, nan}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked.x);
        // Both sides shrink by one factor and fractions are dropped: 32768x1024 is divided by 4 to
        // 8192x256, and 1000x40000 times 0.2048 gives 204.8, so 204. Zero and NaN come out as 1.
        const lf::Vec2 got = lf::bounded_pixels(c.asked);
        EXPECT_EQ(got.x, c.drawn.x);
        EXPECT_EQ(got.y, c.drawn.y);
        // fit() applies the same bound itself, so a caller need not do it first.
        EXPECT_EQ(lf::ContentScale::fit(c.asked).window.x, c.drawn.x);
    }
}

TEST(Canvas, ViewChangesAreAnnouncedOnce) {
    Harness h;
    Canvas& canvas = h.tree().service<Canvas>();
    int changes = 0;
    canvas.view_changed.connect([&] { ++changes; });
    canvas.set_window_size({1000, 1000});
    canvas.set_window_size({1000, 1000});
    // The second call sets the size already held and must not emit, so a listener does no work for
    // an unchanged view.
    EXPECT_EQ(changes, 1);
    EXPECT_NEAR(canvas.visible_size().y, 960, 1e-6);
}

struct Hints : EstimatedGlyphs {
    std::vector<std::pair<std::string, int>> asked;
    void ask_ahead(std::string_view text, int px) override { asked.emplace_back(text, px); }
};
using Asked = std::vector<std::pair<std::string, int>>;

TEST(Canvas, TextIsAskedAheadAtTheSizeItWillBeDrawnAt) {
    // Declared before the harness so that it is destroyed after the canvas that is given its
    // address.
    Hints hints;
    Harness h;
    Canvas& canvas = h.tree().service<Canvas>();
    canvas.set_glyphs(&hints);
    canvas.set_window_size({1920, 1080});  // scale 1.5
    // A screen not yet in the tree: what it would draw, hidden parts left out.
    Node screen("screen");
    screen.add<Text>("title", "标题", TextStyle{.size = 40, .tabular_digits = false});
    screen.add<Text>("hidden", "不见", TextStyle{.size = 40})->set_visible(false);
    screen.add<Text>("count", "12", TextStyle{.size = 20});
    // Sizes reach the glyph source in window pixels: 40 * 1.5 is 60 and 20 * 1.5 is 30. The digits
    // follow "12" because its style leaves tabular_digits at the default; the title switches it
    // off. Building the screen outside the tree asks for nothing, so the entries come from this
    // call.
    canvas.ask_ahead_under(screen);
    EXPECT_EQ(hints.asked, (Asked{{"标题", 60}, {"12", 30}, {"0123456789", 30}}));
}

TEST(Canvas, TextAsksAheadAsItJoinsATreeAndAsItChanges) {
    Hints hints;
    Harness h;
    h.tree().service<Canvas>().set_glyphs(&hints);
    const TextStyle style{.size = 30, .tabular_digits = false};
    // Joining the tree sends the hint, without a draw in between; the window is still at its
    // initial scale of 1, so 30 stays 30.
    auto* early = h.root()->add<Text>("early", "先", style);
    EXPECT_EQ(hints.asked, (Asked{{"先", 30}}));
    early->set_text("先");  // unchanged: nothing new to make
    early->set_text("后");
    Node loose("loose");
    loose.add<Text>("t", "外", style)->set_text("外面");  // in no tree: nobody to ask
    EXPECT_EQ(hints.asked, (Asked{{"先", 30}, {"后", 30}}));
}

TEST(DrawOrder, LayersByNumberThenTreeOrderWithZAmongSiblings) {
    Node root("root");
    // Added in the order 5, -1, 0, so neither insertion order nor its reverse gives the expected
    // result.
    auto* top = root.add<CanvasLayer>("top", 5);
    auto* back = root.add<CanvasLayer>("back", -1);
    auto* zero = root.add<CanvasLayer>("zero", 0);
    rect(top, "top_a");
    rect(back, "back_a");
    rect(zero, "zero_a");
    auto* free_item = rect(&root, "free");  // under no layer: layer 0, before layers numbered 0
    rect(free_item, "free_child_high", 2);
    // z sorts among the children of one parent: -1 puts this one before its siblings, yet still
    // after "free" itself.
    rect(free_item, "free_child_low", -1);
    rect(free_item, "free_child_mid");
    EXPECT_EQ(order(&root),
              (std::vector<std::string>{"back_a", "free", "free_child_low", "free_child_mid",
                                        "free_child_high", "zero_a", "top_a"}));
}

TEST(DrawOrder, NestedLayerDrawsInItsOwnPassAndHiddenThingsAreSkipped) {
    Node root("root");
    auto* base = root.add<CanvasLayer>("base", 1);
    auto* holder = rect(base, "holder");
    // The overlay sits under layer 1 but draws as number 3, so its rect comes after
    // "after_overlay", which follows it in the tree.
    auto* overlay = holder->add<CanvasLayer>("overlay", 3);
    rect(overlay, "in_overlay");
    rect(holder, "after_overlay");
    auto* hidden = rect(base, "hidden");
    rect(hidden, "hidden_child");
    hidden->hide();
    auto* hidden_layer = root.add<CanvasLayer>("hidden_layer", 2);
    rect(hidden_layer, "in_hidden_layer");
    hidden_layer->set_visible(false);
    EXPECT_EQ(order(&root), (std::vector<std::string>{"holder", "after_overlay", "in_overlay"}));
}

TEST(DrawOrder, TransformAndTintFollowTheTree) {
    Node root("root");
    auto* parent = root.add<ColorRect>("parent", Vec2{100, 50}, Color(0, 0, 1, 1));
    parent->set_modulate(Color(1, 0.5f, 1, 0.5f));  // its own fill colour stays its own
    parent->set_position({100, 100});
    parent->set_pivot({50, 25});
    parent->set_rotation_degrees(90);
    parent->set_scale({2, 2});
    auto* child = parent->add<ColorRect>("child", Vec2{10, 10}, Color(1, 1, 1, 1));
    child->set_position({10, 0});
    child->set_modulate(Color(0.5f, 1, 1, 0.5f));

    DrawList list;
    build_draw_list(&root, list);
    ASSERT_EQ(list.size(), 2u);
    const DrawCmd& c = list.commands[1];
    // The child's origin through the parent's rotation and scale about its pivot.
    const Vec2 expect = parent->global_transform().apply(Vec2{10, 0});
    // Measured from the pivot, (10, 0) is (-40, -25); doubled it is (-80, -50); turned a quarter,
    // (50, -80). With the pivot at (150, 125) in the root this lands at (200, 45).
    EXPECT_NEAR(c.xform.apply({0, 0}).x, expect.x, 1e-9);
    EXPECT_NEAR(c.xform.apply({0, 0}).y, expect.y, 1e-9);
    EXPECT_NEAR(expect.x, 100 + 50 + 25 * 2, 1e-9);  // pivot x + (25 down from pivot) turned right
    EXPECT_FLOAT_EQ(c.color.a, 0.25f);               // the parent's opacity times the child's
    // Red is 1 * 0.5 and green 0.5 * 1, from the two tints. The parent's fill has no red or green,
    // so if it were passed down both would be 0.
    EXPECT_FLOAT_EQ(c.color.r, 0.5f);
    EXPECT_FLOAT_EQ(c.color.g, 0.5f);
}

TEST(DrawOrder, TransparentShapesAreNotEmitted) {
    Node root("root");
    auto* r = root.add<ColorRect>("clear", Vec2{10, 10}, Color(1, 1, 1, 1));
    // The fill keeps alpha 1; the node's opacity alone is enough to drop the command.
    r->set_opacity(0);
    EXPECT_TRUE(order(&root).empty());
}

}  // namespace
}  // namespace lf
