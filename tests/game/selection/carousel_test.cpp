// The carousel: targets by distance, the row and the ellipse, clamping, ends, focus and switching.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/testing/harness.hpp"
#include "engine/ui/ui_manager.hpp"
#include "engine/ui/widgets.hpp"
#include "game/selection/carousel_container.hpp"

namespace lanefall {
namespace {

using lf::Vec2;

// Puts plain panels under a carousel in a small scene tree, steps it by set times and compares the
// cards' place, scale, opacity and layer with worked-out values. build() makes the tree and fills
// the shared pointers, so a test calls it first, then writes the carousel's fields and steps the
// frames that apply them. settle() is for final values, single steps for what happens on the way.
// Cards lie inside the box, so in the row it is the box that slides.
constexpr lf::Vec2 kCard{100, 60};

struct Carousel : ::testing::Test {
    std::unique_ptr<lf::Harness> hp;
    CarouselContainer* c = nullptr;
    lf::Control* box = nullptr;

    lf::Harness& h() { return *hp; }
    // A fresh tree with `n` cards of `card` size.
    void build(int n, bool ellipse = false, Vec2 card = kCard) {
        // Replacing hp destroys the previous harness, so c, box and card pointers taken before a
        // second build() are stale; c and box are set again below.
        hp = std::make_unique<lf::Harness>();
        h().tree().service<lf::UiManager>();
        c = h().root()->add<CarouselContainer>();
        box = c->add<lf::Container>("cards");
        c->position_offset_node = box->handle<lf::Control>();
        c->wraparound_enable = ellipse;
        for (int i = 0; i < n; ++i) {
            auto* k = box->add<lf::Panel>("card" + std::to_string(i), card);
            k->set_focus_mode(lf::FocusMode::All);
        }
    }
    lf::Control* card(int i) { return c->card(i); }
    // Measured inside the box and without the scale: the pivot is the card's middle, so scaling
    // leaves this point where it is.
    Vec2 centre(int i) { return card(i)->position() + card(i)->size() * 0.5; }
    // Long enough for every smoothed value to settle.
    void settle() { h().run_for(4.0); }
};

TEST_F(Carousel, TargetsByDistanceWithTheDefaults) {
    build(8);
    c->selected_index = 0;
    settle();
    struct Row {
        int d;
        double scale, opacity;
        int layer;
    };
    // Scale is 1 - 0.25d but at least 0.1, opacity 1 - 0.35d but at least 0. At d = 3 the opacity
    // would be -0.05 and is held at 0; at d = 4 the scale would be 0 and is held at 0.1. The layer
    // is -d, or 1 when selected.
    for (const Row r : {Row{0, 1, 1, 1},
                        {1, 0.75, 0.65, -1},
                        {2, 0.5, 0.3, -2},
                        {3, 0.25, 0, -3},
                        {4, 0.1, 0, -4},
                        {7, 0.1, 0, -7}}) {
        SCOPED_TRACE(r.d);
        EXPECT_NEAR(card(r.d)->scale().x, r.scale, 1e-6);
        EXPECT_NEAR(card(r.d)->scale().y, r.scale, 1e-6);
        EXPECT_NEAR(card(r.d)->opacity(), r.opacity, 1e-6);
        EXPECT_EQ(card(r.d)->z_index(), r.layer);
        EXPECT_EQ(card(r.d)->pivot(), kCard * 0.5);
    }
}

TEST_F(Carousel, SmoothingClosesTheGapBySpeedTimesDtAndIsNotLimitedToOne) {
    build(3);
    h().step(1.0 / 60);
    // From scale 1 toward 0.75: 6.5/60 of the gap.
    EXPECT_NEAR(card(1)->scale().x, 1 - 0.25 * 6.5 / 60, 1e-9);
    // A frame of 0.3 s has a weight of 1.95: it overshoots, as the rule says.
    h().step(0.3);
    const double before = 1 - 0.25 * 6.5 / 60;
    // The value before is about 0.9729, so this step lands near 0.538, past the target of 0.75. A
    // weight capped at 1 would stop at 0.75.
    EXPECT_NEAR(card(1)->scale().x, before + (0.75 - before) * 1.95, 1e-9);
}

TEST_F(Carousel, TheRowPlacesCardsAtOnceAndGlidesItsOffset) {
    build(3, false, {100, 60});
    c->spacing = 20;
    c->selected_index = 1;
    h().step(1.0 / 60);
    // Positions are assigned, not smoothed, hence the exact comparison after one frame. Width 100
    // plus spacing 20 gives steps of 120, and -30 is half the height, which centres the row on y =
    // 0.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(card(i)->position(), Vec2(i * 120.0, -30)) << i;
    // The offset has only started toward -(120 + 50).
    EXPECT_NEAR(box->position().x, -170 * 6.5 / 60, 1e-9);
    settle();
    EXPECT_NEAR(box->position().x, -170, 1e-6);
}

TEST_F(Carousel, OneCardSitsInTheMiddleInEitherLayout) {
    for (const bool ellipse : {false, true}) {
        SCOPED_TRACE(ellipse);
        build(1, ellipse);
        c->_left();
        c->_right();
        EXPECT_EQ(c->selected_index, 0);
        // Start away from the targets, so the checks below fail if a lone card is never updated.
        card(0)->set_scale({0.3, 0.3});
        card(0)->set_opacity(0.2);
        settle();
        EXPECT_NEAR(card(0)->scale().x, 1, 1e-6);
        EXPECT_NEAR(card(0)->opacity(), 1, 1e-6);
        EXPECT_EQ(card(0)->z_index(), 1);
        if (ellipse) {
            EXPECT_NEAR(centre(0).x, 0, 1e-6);
            EXPECT_NEAR(centre(0).y, 0, 1e-6);
        } else {
            EXPECT_EQ(card(0)->position().x, 0);
            EXPECT_NEAR(box->position().x, -50, 1e-6);
        }
    }
}

TEST_F(Carousel, EllipsePointsForEveryCardCount) {
    const double R = 300, H = 50, pi = std::numbers::pi;
    struct Case {
        int n, selected, k;
        double angle;  // radians, clamped to ±π
    };
    // The angle is (k - selected) * pi / ((n - 1) / 2), clamped. With 10 cards and 4 selected,
    // card 8 gets 4 * pi / 4.5. With 4 cards and 0 selected, card 2 would get 2 * pi / 1.5 and is
    // held at pi, on the same far point as card 3.
    const Case cases[] = {
        {2, 0, 1, pi},
        {3, 1, 0, -pi},
        {3, 1, 2, pi},
        {4, 0, 1, pi / 1.5},
        {4, 0, 2, pi},
        {4, 0, 3, pi},
        {10, 4, 5, pi / 4.5},
        {10, 4, 8, pi * 4 / 4.5},
        {10, 0, 9, pi},
        {12, 5, 6, pi / 5.5},
        {12, 5, 0, -pi * 5 / 5.5},
        {12, 0, 11, pi},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(::testing::Message() << t.n << " cards, " << t.k << " of " << t.selected);
        build(t.n, true);
        c->selected_index = t.selected;
        settle();
        EXPECT_NEAR(centre(t.k).x, std::sin(t.angle) * R, 1e-6);
        EXPECT_NEAR(centre(t.k).y, std::cos(t.angle) * H - H, 1e-6);
        EXPECT_NEAR(centre(t.selected).x, 0, 1e-6);
        EXPECT_NEAR(centre(t.selected).y, 0, 1e-6);
        EXPECT_NEAR(box->position().x, 0, 1e-6);
    }
    // Four cards, the first selected: the second at 120 degrees.
    EXPECT_NEAR(std::sin(pi / 1.5) * R, std::sin(120 * pi / 180) * R, 1e-9);
}

TEST_F(Carousel, EndsHoldAndOutOfRangeIndicesAreClampedAtTheNextUpdate) {
    for (const bool ellipse : {false, true}) {
        SCOPED_TRACE(ellipse);
        build(4, ellipse);
        c->_left();
        EXPECT_EQ(c->selected_index, 0);
        for (int i = 0; i < 6; ++i) c->_right();
        EXPECT_EQ(c->selected_index, 3);
        c->selected_index = 17;
        h().step();
        EXPECT_EQ(c->selected_index, 3);
        c->selected_index = -5;
        h().step();
        EXPECT_EQ(c->selected_index, 0);
    }
}

TEST_F(Carousel, WithoutCardsNothingMovesAndTheIndexStays) {
    build(0);
    c->selected_index = 7;
    h().step();
    // With no cards there is no valid range to clamp to, so even 7 is kept.
    EXPECT_EQ(c->selected_index, 7);
    c->selected_index = 0;
    c->_left();
    EXPECT_EQ(c->selected_index, 0);
    c->_right();
    EXPECT_EQ(c->selected_index, 0);
    c->position_offset_node.reset();
    c->_right();
    h().step();
    EXPECT_EQ(c->selected_index, 0);
}

TEST_F(Carousel, AFocusedCardIsSelectedInTheSameFrame) {
    build(5);
    c->follow_button_focus = true;
    h().step();
    card(3)->grab_focus();
    h().step();
    EXPECT_EQ(c->selected_index, 3);
    // The cards after it in the pass already used the new selection; those before, not yet.
    EXPECT_EQ(card(4)->z_index(), -1);
    // Cards are updated in child order, and card 3 takes its layer before its focus changes the
    // selection, so it still has -3, its distance from 0. Card 4 comes later and gets -(4 - 3).
    // Card 1 needs another frame to reach -2.
    EXPECT_EQ(card(3)->z_index(), -3);
    EXPECT_EQ(card(1)->z_index(), -1);
    h().step();
    EXPECT_EQ(card(1)->z_index(), -2);
    EXPECT_EQ(card(3)->z_index(), 1);

    c->follow_button_focus = false;
    card(0)->grab_focus();
    h().step();
    EXPECT_EQ(c->selected_index, 3);
}

TEST_F(Carousel, SwitchingLayoutsWhileRunning) {
    build(5);
    c->selected_index = 2;
    settle();
    ASSERT_NEAR(box->position().x, -(2 * 120.0 + 50), 1e-6);
    c->wraparound_enable = true;
    h().step();
    EXPECT_GT(box->position().x, -290.0);  // gliding back toward 0
    settle();
    EXPECT_NEAR(box->position().x, 0, 1e-6);
    EXPECT_NEAR(centre(2).x, 0, 1e-6);
    c->wraparound_enable = false;
    h().step();
    // The cards jump to their row slots in one frame, while the box, near 0 from the ellipse,
    // still has to glide to -290.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(card(i)->position(), Vec2(i * 120.0, -30));
    settle();
    EXPECT_NEAR(box->position().x, -290, 1e-6);
}

}  // namespace
}  // namespace lanefall
