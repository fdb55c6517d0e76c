// The animated image button's hover and press scales, driven by real pointer input.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/screen_registry.hpp"
#include "engine/testing/harness.hpp"
#include "engine/ui/ui_manager.hpp"
#include "game/effects/anima_button.hpp"

namespace lanefall {
namespace {

using lf::InputEvent;
using lf::Vec2;

constexpr double kDt = 0.01;
constexpr lf::Rect kRect{{100, 100}, {200, 60}};
constexpr Vec2 kInside{200, 130};
constexpr Vec2 kOutside{600, 600};

struct AnimaButton : ::testing::Test {
    lf::Harness h;
    anima_button* b = nullptr;

    AnimaButton() {
        h.tree().service<lf::UiManager>();
        b = h.root()->add<anima_button>("button");
        b->set_rect(kRect);
        h.step(kDt);
    }
    void move(Vec2 p) { h.push(InputEvent::pointer_motion(p)); }
    void click() {
        h.push(InputEvent::pointer_button(kInside, true));
        h.push(InputEvent::pointer_button(kInside, false));
    }
    // Frames of kDt, counted from the frame an event is delivered in.
    void frames(int n) { h.step(kDt, n); }
};

void expect_scale(Vec2 got, Vec2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
}

struct Bounce : AnimaButton {
    void TestBody() override {}
};

TEST(AnimaButtonTable, WhereTheScaleEndsAfterHoverPressAndLeave) {
    // Frames are 0.01 s; the press bounce takes 0.06 + 0.12 s, a hover step 0.1 s.
    struct Case {
        const char* what;
        int leave_after_press;  // frames after the activation; -1: the pointer stays
        Vec2 end;
    };
    const Vec2 hover{1.1, 1.1};
    for (const Case& c : std::vector<Case>{
             {"a press with the pointer over the button ends at the hover scale", -1, hover},
             {"leaving 0.05 s after the press: the bounce ends last", 5, hover},
             {"leaving 0.07 s after the press: still the bounce", 7, hover},
             {"leaving 0.09 s after the press: the leave ends last", 9, {1, 1}},
             {"leaving 0.12 s after the press", 12, {1, 1}},
         }) {
        Bounce t;
        t.move(kInside);
        t.frames(30);
        expect_scale(t.b->scale(), hover, c.what);
        t.click();
        if (c.leave_after_press >= 0) {
            t.frames(c.leave_after_press);
            t.move(kOutside);
        }
        t.frames(40);
        expect_scale(t.b->scale(), c.end, c.what);
    }
}

TEST_F(AnimaButton, ThePressDipsToThePressedScaleThenRisesInStatedTimes) {
    move(kInside);
    frames(30);
    click();
    std::vector<double> xs;
    for (int i = 0; i < 20; ++i) {
        frames(1);
        xs.push_back(b->scale().x);
    }
    // xs[k] is the scale 0.01 * (k + 1) s after the activation.
    EXPECT_NEAR(xs[5], 0.9, 1e-6);  // the bottom at 0.06 s
    EXPECT_LT(xs[2], 1.1);
    EXPECT_GT(xs[2], 0.9);          // on its way down, from the hover scale
    EXPECT_LT(xs[16], 1.1 - 1e-6);  // still rising at 0.17 s
    EXPECT_DOUBLE_EQ(xs[18], 1.1);  // at rest by 0.19 s
    // Sine in and out: slow at both ends of the dip, fastest in the middle.
    EXPECT_LT(xs[0] - xs[1], xs[2] - xs[3]);
    EXPECT_LT(xs[4] - xs[5], xs[2] - xs[3]);
}

TEST_F(AnimaButton, ScalesSetOnOneInstanceChangeOnlyItsTargets) {
    auto* other = h.root()->add<anima_button>("other");
    other->set_rect({{100, 300}, {200, 60}});
    b->hover_scale = {1.3, 1.2};
    b->pressed_scale = {0.7, 0.8};
    h.step(kDt);

    move(kInside);
    frames(9);
    EXPECT_LT(b->scale().x, 1.3);  // the hover still takes 0.1 s
    frames(2);
    expect_scale(b->scale(), {1.3, 1.2}, "custom hover");
    click();
    frames(6);
    expect_scale(b->scale(), {0.7, 0.8}, "custom press, reached at 0.06 s");
    frames(13);
    expect_scale(b->scale(), {1.3, 1.2}, "the bounce ends at the custom hover");

    move({200, 330});
    frames(20);
    expect_scale(other->scale(), {1.1, 1.1}, "the other button keeps the defaults");
}

TEST_F(AnimaButton, ThePivotIsTheCentreAtTheEndOfTheCreationFrameAndStays) {
    auto* late = h.root()->add<anima_button>("late");
    late->set_rect({{400, 100}, {100, 40}});
    EXPECT_EQ(late->pivot(), (Vec2{0, 0}));  // not before the frame ends
    late->set_size({240, 80});               // resized within the creation frame: counts
    h.step(kDt);
    EXPECT_EQ(late->pivot(), (Vec2{120, 40}));

    late->set_size({400, 100});
    move({450, 130});
    frames(20);
    EXPECT_EQ(late->pivot(), (Vec2{120, 40}));
    // Scaled about the old centre: that point stays put while the new centre moves.
    const lf::Transform2D t = late->global_transform();
    const Vec2 old_centre = t.apply({120, 40});
    EXPECT_NEAR(old_centre.x, 520, 1e-9);
    EXPECT_NEAR(old_centre.y, 140, 1e-9);
    EXPECT_GT(t.apply({200, 50}).x, 600 + 1);
}

// A button built with a screen during a screen switch, after the frame's deferred calls, still
// gets its pivot in that frame: a resize arriving with the next frame's input must not move it.
TEST(AnimaButtonSwitch, AButtonBuiltDuringAScreenSwitchGetsItsPivotInThatFrame) {
    lf::Harness h;
    lf::ScreenRegistry reg;
    reg.add("screen", [] {
        auto screen = std::make_unique<lf::Node>("screen");
        auto* b = screen->add<anima_button>("button");
        b->set_rect({{0, 0}, {100, 40}});
        return screen;
    });
    h.tree().set_screen_registry(&reg);
    h.tree().change_screen("screen");
    h.step(kDt);
    auto* b = h.find_as<anima_button>("screen/button");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->pivot(), (Vec2{50, 20}));
    b->set_size({300, 100});  // what a layout does with the next frame's resize
    h.step(kDt);
    EXPECT_EQ(b->pivot(), (Vec2{50, 20}));
}

}  // namespace
}  // namespace lanefall
