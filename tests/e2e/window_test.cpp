// The real binary in a real window under Xvfb: the demo screen's picture, checked by regions.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/canvas/palette.hpp"
#include "game/screens/demo_screen.hpp"
#include "tests/e2e/run.hpp"

namespace lanefall::e2e {
namespace {

using lf::Color;
using lf::Image;
using lf::Rect;

void expect_colour(const Stats& s, Color c, double tol, const char* what) {
    EXPECT_NEAR(s.r, c.r * 255, tol) << what;
    EXPECT_NEAR(s.g, c.g * 255, tol) << what;
    EXPECT_NEAR(s.b, c.b * 255, tol) << what;
}

Shot capture(const std::string& name, int w, int h) {
    const auto dir = scratch_dir(name);
    const auto png = dir / "shot.png";
    const Result r =
        run_game("--screen demo --window " + std::to_string(w) + "x" + std::to_string(h) +
                     " --step-dt 0.0166667 --frames 30 --data-dir '" + (dir / "data").string() +
                     "' --screenshot '" + png.string() + "'",
                 true);
    Shot shot;
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(load_png(png, shot.img)) << png << "\n" << r.output;
    shot.scale = std::min(w / 1280.0, h / 720.0);
    return shot;
}

// The same checks at both sizes: if the content were drawn at 1280x720 and stretched, the
// regions would still match, but the text's edges would blur, which the last check sees.
void check_demo(const Shot& s, int w, int h, double& text_sharpness) {
    ASSERT_EQ(s.img.width, w);
    ASSERT_EQ(s.img.height, h);

    // Night background low on the right, clear of every element.
    const Stats bg = s.mean({{1100, 600}, {60, 40}});
    EXPECT_LT(std::max({bg.r, bg.g, bg.b}), 45) << "background";
    EXPECT_GT(bg.b, bg.r) << "background is indigo";

    // The filled part of the progress bar is the lane cyan.
    const Rect fill{DemoScreen::kProgress.pos + lf::Vec2{12, 4}, {200, 6}};
    expect_colour(s.mean(fill), lf::palette::cyan, 12, "progress fill");
    // Past the fill, the empty track is dark.
    const Rect empty{{DemoScreen::kProgress.left() + DemoScreen::kProgress.size.x * 0.8,
                      DemoScreen::kProgress.top() + 4},
                     {60, 6}};
    EXPECT_LT(s.mean(empty).g, 60) << "empty track";

    // The picture's gold centre.
    const Rect centre{DemoScreen::kArtCentre - lf::Vec2{8, 8}, {16, 16}};
    const Stats c = s.mean(centre);
    EXPECT_GT(c.r, 220) << "art centre";
    EXPECT_GT(c.g, 170) << "art centre";
    EXPECT_LT(c.b, 190) << "art centre";

    // The gold combo count: plenty of gold ink, on a dark panel.
    const Rect combo = DemoScreen::kComboValue;
    const double area = combo.size.x * combo.size.y * s.scale * s.scale;
    const int gold = s.matching(combo, lf::palette::gold, 40);
    EXPECT_GT(gold, area * 0.05) << "combo digits";
    EXPECT_LT(gold, area * 0.4) << "combo digits";

    // The Chinese subtitle: ink shaped like text, neither missing nor a solid block.
    const Rect sub = DemoScreen::kSubtitle;
    const double sub_area = sub.size.x * sub.size.y * s.scale * s.scale;
    const int inked = s.brighter(sub, 90);
    EXPECT_GT(inked, sub_area * 0.08) << "subtitle";
    EXPECT_LT(inked, sub_area * 0.5) << "subtitle";
    text_sharpness = double(s.brighter(sub, 150)) / std::max(inked, 1);

    // The focused start button shows its lit panel.
    const Rect inside{DemoScreen::kStartButton.pos + lf::Vec2{10, 10}, {16, 10}};
    const Stats b = s.mean(inside);
    EXPECT_NEAR(b.b, 0x50 * 0.9 + 30 * 0.1, 16) << "button face";
    EXPECT_GT(b.b, b.r + 25) << "button face";
}

TEST(RealWindow, DemoScreenAtBaseSizeAndScaledUp) {
    double sharp_small = 0, sharp_big = 0;
    const Shot small = capture("window_1280", 1280, 720);
    if (small.img.width > 0) check_demo(small, 1280, 720, sharp_small);
    const Shot big = capture("window_1920", 1920, 1080);
    if (big.img.width > 0) check_demo(big, 1920, 1080, sharp_big);
    // Text drawn at the window's resolution keeps as large a share of fully lit pixels.
    EXPECT_GT(sharp_big, sharp_small * 0.92);  // stretched 1280x720 text measures about 0.8 of it
}

TEST(RealWindow, F12SavesAScreenshotInTheDataFolder) {
    const auto dir = scratch_dir("f12");
    const Result r = run_game("--mute --step-dt 0.0166667 --frames 30 --data-dir '" + dir.string() +
                                  "' " + input_script(dir, "10 key F12\n"),
                              true);
    EXPECT_EQ(r.status, 0) << r.output;
    int pngs = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().extension() != ".png") continue;
        ++pngs;
        Image img;
        EXPECT_TRUE(load_png(e.path(), img));
        EXPECT_EQ(img.width, 1280);
    }
    EXPECT_EQ(pngs, 1) << r.output;
}

// Scripted keys reach the game the way the window's own do, on a real window and without one,
// and --verbose names every screen the journey passes.
TEST(RealWindow, ScriptedInputDrivesTheGameAndVerboseNamesEachScreen) {
    for (const bool display : {true, false}) {
        const auto dir = scratch_dir(display ? "script_x11" : "script_dummy");
        const Result r = run_game(
            "--mute --verbose --step-dt 0.0166667 --frames 200 --window 640x360 --screen "
            "scene/options --data-dir '" +
                dir.string() + "' " + input_script(dir, "20 key Escape\n120 close\n"),
            display);
        EXPECT_EQ(r.status, 0) << r.output;
        const auto first = r.output.find("screen: scene/options\n");
        const auto back = r.output.find("screen: ui_bujian/start\n");
        EXPECT_NE(first, std::string::npos) << r.output;
        EXPECT_NE(back, std::string::npos) << r.output;
        EXPECT_LT(first, back) << r.output;
    }
}

}  // namespace
}  // namespace lanefall::e2e
