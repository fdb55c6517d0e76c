// The real binary in a real window under Xvfb: the options screen's picture, checked by regions.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/canvas/palette.hpp"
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
    // The pointer goes to a corner first, clear of every control.
    const Result r =
        run_game("--screen scene/options --mute --window " + std::to_string(w) + "x" +
                     std::to_string(h) + " --step-dt 0.0166667 --frames 45 --data-dir '" +
                     (dir / "data").string() + "' --screenshot '" + png.string() + "' " +
                     input_script(dir, "1 move 4 4\n10 move 6 6\n"),
                 true);
    Shot shot;
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(load_png(png, shot.img)) << png << "\n" << r.output;
    shot.scale = std::min(w / 1280.0, h / 720.0);
    return shot;
}

// Where the options screen puts things at the base size, in canvas units.
constexpr Rect kMasterFill{{480, 255}, {150, 4}};   // the filled half of the master slider
constexpr Rect kMasterEmpty{{720, 255}, {120, 4}};  // the rest of its track
constexpr Rect kMusicFill{{480, 383}, {360, 4}};    // the music slider, full
constexpr Rect kTitle{{540, 55}, {200, 64}};        // 设置
constexpr Rect kBackFace{{600, 567}, {60, 12}};     // inside the back button, beside its caption

// The same checks at both sizes: if the content were drawn at 1280x720 and stretched, the
// regions would still match, but the text's edges would blur, which the last check sees.
void check_options(const Shot& s, int w, int h, double& text_sharpness) {
    ASSERT_EQ(s.img.width, w);
    ASSERT_EQ(s.img.height, h);

    // Night low on the left, clear of every element.
    const Stats bg = s.mean({{30, 560}, {60, 40}});
    EXPECT_LT(std::max({bg.r, bg.g, bg.b}), 60) << "background";
    EXPECT_GT(bg.b, bg.r) << "background is indigo";

    // The volumes as the sliders show them: master at half, music full, in the lane cyan.
    expect_colour(s.mean(kMasterFill), lf::palette::cyan, 14, "master fill");
    EXPECT_LT(s.mean(kMasterEmpty).g, 90) << "master's empty track";
    expect_colour(s.mean(kMusicFill), lf::palette::cyan, 14, "music fill");

    // The back button's glass: dark and blue.
    const Stats b = s.mean(kBackFace);
    EXPECT_LT(std::max({b.r, b.g, b.b}), 70) << "button face";
    EXPECT_GT(b.b, b.r + 10) << "button face";

    // The Chinese title: ink shaped like text, neither missing nor a solid block.
    const double area = kTitle.size.x * kTitle.size.y * s.scale * s.scale;
    const int inked = s.brighter(kTitle, 90);
    EXPECT_GT(inked, area * 0.08) << "title";
    EXPECT_LT(inked, area * 0.5) << "title";
    text_sharpness = double(s.brighter(kTitle, 150)) / std::max(inked, 1);
}

TEST(RealWindow, OptionsScreenAtBaseSizeAndScaledUp) {
    double sharp_small = 0, sharp_big = 0;
    const Shot small = capture("window_1280", 1280, 720);
    if (small.img.width > 0) check_options(small, 1280, 720, sharp_small);
    const Shot big = capture("window_1920", 1920, 1080);
    if (big.img.width > 0) check_options(big, 1920, 1080, sharp_big);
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

// A resize far past what can be drawn (an input script's, like a window manager gone wrong)
// leaves a window the game can draw in one piece; the game plays on and draws it whole.
TEST(RealWindow, AResizePastWhatCanBeDrawnIsHeldToTheLargestPicture) {
    const auto dir = scratch_dir("huge_resize");
    const auto png = dir / "after.png";
    const Result r =
        run_game("--mute --step-dt 0.05 --frames 10 --screen scene/options --data-dir '" +
                     (dir / "data").string() + "' " +
                     input_script(dir,
                                  "2 resize 2147483647 2147483647\n"
                                  "5 resize 32768 32768\n"
                                  "7 screenshot " +
                                      png.string() + "\n"),
                 true);
    EXPECT_EQ(r.status, 0) << r.output;
    for (const char* sign : {"terminate", "bad_alloc", "Segmentation", "Sanitizer"})
        EXPECT_EQ(r.output.find(sign), std::string::npos) << r.output;
    Shot shot;
    ASSERT_TRUE(load_png(png, shot.img)) << r.output;
    EXPECT_EQ(shot.img.width, 8192);
    EXPECT_EQ(shot.img.height, 8192);
    // Drawn whole: the night fills the far corner as it does the near one.
    shot.scale = 8192 / 1280.0;
    const Stats far = shot.mean({{1270, 1270}, {8, 8}});
    EXPECT_GT(far.b, far.r) << "the far corner is the night's indigo";
}

// A screenshot is reported written only when every byte reached the file: a full device fails
// the run, and under a file-size limit F12 keeps nothing, cut or whole, and says it failed.
TEST(Screenshots, AFailedWriteIsReportedAndLeavesNothingCut) {
    const std::string env = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ";
    const std::string game = "'" + std::string(LANEFALL_BIN) + "' --mute --step-dt 0.05 ";
    const auto dir = scratch_dir("shot_fails");
    Result r =
        run_command(game + "--frames 3 --data-dir '" + dir.string() + "' --screenshot /dev/full");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("cannot write screenshot /dev/full"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("screenshot written"), std::string::npos) << r.output;

    r = run_command(env + "prlimit --fsize=1024 " + game + "--frames 20 --data-dir '" +
                    dir.string() + "' " + input_script(dir, "5 key F12\n"));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("cannot write screenshot"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("screenshot saved"), std::string::npos) << r.output;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().string().find(".png"), std::string::npos) << e.path();
}

}  // namespace
}  // namespace lanefall::e2e
