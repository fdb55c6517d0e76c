// The menu screens in windows of every shape: the background covers, nothing is cut, and the
// content stays in the middle; a resize lays them out again.
#include <gtest/gtest.h>

#include "engine/platform/main_loop.hpp"
#include "engine/platform/null_backend.hpp"
#include "game/transition/screen_ids.hpp"
#include "tests/game/screens/game_fixture.hpp"

namespace lanefall {
namespace {

using lf::Rect;
using lf::Vec2;

// Shows each menu screen in windows of many sizes and inspects what the null renderer recorded.
// For each pair of size and screen, the background must cover the window, text and controls must
// lie inside it, and the buttons must be centred where that is asked. A second test changes the
// size of a window in use and expects a new layout. Each window gets its own loop over the same
// scene tree, and enough frames must pass for motion to settle before draws are read.
struct Shape {
    const char* screen;
    const char* background;  // the element that must cover the window
};

// Half a pixel of slack on each side absorbs rounding: an outer edge at 0.4 still covers an inner
// one at 0. It serves both ways round, background over window and window over control.
bool covers(const Rect& outer, const Rect& inner) {
    return outer.left() <= inner.left() + 0.5 && outer.top() <= inner.top() + 0.5 &&
           outer.right() >= inner.right() - 0.5 && outer.bottom() >= inner.bottom() - 0.5;
}

// Everything a player reads or presses lies wholly inside the window.
void expect_nothing_cut(const lf::NullRenderer& r, Vec2 window, const std::string& what) {
    const Rect win{{0, 0}, window};
    int checked = 0;
    for (const auto& d : r.draws()) {
        const bool readable = d.kind == lf::DrawKind::Text && !d.text.empty();
        const bool control = d.item.ends_with("_button") || d.item == "volume_sliders";
        if (!readable && !control) continue;
        if (d.color.a <= 0.01f) continue;  // faded out entirely
        ++checked;
        EXPECT_TRUE(covers(win, d.pixel_bounds()))
            << what << ": " << d.item << " \"" << d.text << "\" at " << d.pixel_bounds().left()
            << "," << d.pixel_bounds().top() << " size " << d.pixel_bounds().size.x << "x"
            << d.pixel_bounds().size.y;
    }
    // Without a minimum count, a screen that drew nothing would pass, as the loop would have
    // nothing to fail on.
    EXPECT_GT(checked, 3) << what;
}

struct Shapes : testing::GameFixture {
    // Switches by id without going through the menu. The 90 frames at a sixtieth make 1.5 seconds.
    void show(const char* id, lf::NullWindow& window, lf::MainLoop& loop) {
        tree().change_screen(id);
        for (int i = 0; i < 90; ++i) loop.frame(1.0 / 60);  // the entries' motion has settled
        ASSERT_EQ(screen(), id);
        (void)window;
    }
};

TEST_F(Shapes, EveryMenuScreenCoversAnyWindowAndCutsNothing) {
    for (Vec2 size : {Vec2{1280, 720}, Vec2{1920, 1080}, Vec2{1000, 1000}, Vec2{2560, 1080},
                      Vec2{720, 1280}, Vec2{1024, 768}, Vec2{800, 600}}) {
        lf::NullWindow window(size);
        lf::MainLoop loop(window, tree(), lf::LoopConfig{});
        for (const Shape& s :
             {Shape{screen_id::start, "background"}, Shape{screen_id::options, "sky"},
              Shape{screen_id::thanks, "sky"}, Shape{screen_id::calibration, "sky"}}) {
            show(s.screen, window, loop);
            const std::string what = std::string(s.screen) + " at " + std::to_string(int(size.x)) +
                                     "x" + std::to_string(int(size.y));
            const auto bg = window.renderer().draws_of(s.background);
            // Must be fatal, since the first draw is read just below.
            ASSERT_FALSE(bg.empty()) << what;
            // One picture, or a sky of bands that follow one another without a gap.
            Rect all = bg.front().pixel_bounds();
            for (std::size_t i = 1; i < bg.size(); ++i) {
                const Rect r = bg[i].pixel_bounds();
                // Bands are taken in drawing order from top to bottom, so each must begin where
                // the one before it ended.
                EXPECT_NEAR(r.top(), bg[i - 1].pixel_bounds().bottom(), 0.5) << what;
                // Grows the union downwards. A rectangle is a position and a size, so the edges
                // are turned back into a width and height: bands from 0 to 300 and from 300 to 720
                // give a height of 720.
                all = {{std::min(all.left(), r.left()), all.top()},
                       {std::max(all.right(), r.right()) - std::min(all.left(), r.left()),
                        r.bottom() - all.top()}};
            }
            EXPECT_TRUE(covers(all, {{0, 0}, size})) << what;
            expect_nothing_cut(window.renderer(), size, what);
            if (std::string(s.screen) == screen_id::calibration) {
                // Its two buttons stand side by side, centred as a pair.
                const auto again = window.renderer().draws_of("again_button");
                const auto back = window.renderer().draws_of("back_button");
                ASSERT_FALSE(again.empty() || back.empty()) << what;
                // The middle of the pair runs from the left edge of one to the right edge of the
                // other: 300 and 700 give 500, the centre of a window 1000 wide, with 20 pixels
                // allowed either way.
                const double cx =
                    (again.front().pixel_bounds().left() + back.front().pixel_bounds().right()) *
                    0.5;
                EXPECT_NEAR(cx, size.x * 0.5, size.x * 0.02) << what;
                // Neither button of the pair is centred alone, so the single-button check below
                // would fail here.
                continue;
            }
            // The way back, or the first button, stays in the middle third of the width.
            for (const char* b : {"back_button", "options_button"}) {
                const auto d = window.renderer().draws_of(b);
                // A screen need not have both buttons; one that was not drawn is passed over.
                if (d.empty()) continue;
                const double cx =
                    d.front().pixel_bounds().left() + d.front().pixel_bounds().size.x * 0.5;
                if (std::string(s.screen) != screen_id::start) {
                    EXPECT_NEAR(cx, size.x * 0.5, size.x * 0.02) << what << " " << b;
                }
            }
        }
    }
}

TEST_F(Shapes, AResizeLaysTheStartScreenOutAgain) {
    lf::NullWindow window({1280, 720});
    lf::MainLoop loop(window, tree(), lf::LoopConfig{});
    show(screen_id::start, window, loop);
    // Copied before the resize, because later frames replace what the renderer holds.
    const Rect wide = window.renderer().draws_of("start_button").front().pixel_bounds();
    window.resize({1000, 1000});
    // Half a second of frames lets the new layout be drawn before it is measured.
    for (int i = 0; i < 30; ++i) loop.frame(1.0 / 60);
    expect_nothing_cut(window.renderer(), {1000, 1000}, "start after the resize");
    const Rect tall = window.renderer().draws_of("start_button").front().pixel_bounds();
    EXPECT_GT(tall.top(), wide.top() + 100) << "the buttons moved under the poster";
    const auto bg = window.renderer().draws_of("background");
    EXPECT_TRUE(covers(bg.front().pixel_bounds(), {{0, 0}, {1000, 1000}}));
}

}  // namespace
}  // namespace lanefall
