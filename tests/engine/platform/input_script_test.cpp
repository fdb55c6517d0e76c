// Scripted input: what a script line means, its errors, and delivery at its frame through the loop.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/canvas/canvas.hpp"
#include "engine/platform/input_script.hpp"
#include "engine/platform/main_loop.hpp"
#include "engine/platform/null_backend.hpp"
#include "engine/testing/harness.hpp"

namespace lf {
namespace {

std::optional<InputScript> parse(const std::string& text, std::string& error) {
    std::istringstream in(text);
    return InputScript::parse(in, "run.txt", error);
}

TEST(InputScript, BadLinesNameTheFileAndLine) {
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"x key a", "run.txt:1: expected a frame number 0 or more, got \"x\""},
        {"-1 key a", "run.txt:1: expected a frame number"},
        {"# fine\n\n3", "run.txt:3: expected an action after the frame number"},
        {"0 key a\n1 jump", "run.txt:2: unknown action \"jump\""},
        {"0 key", "run.txt:1: \"key\" takes one SDL key name"},
        {"0 key NoSuchKey", "run.txt:1: no key named \"NoSuchKey\""},
        {"0 down a b", "run.txt:1: \"down\" takes one SDL key name"},
        {"0 click 10", "run.txt:1: \"click\" takes x and y"},
        {"0 move -3 4", "run.txt:1: \"move\" takes whole pixels"},
        {"0 move 1.5 4", "run.txt:1: \"move\" takes whole pixels"},
        {"0 wheel 0", "run.txt:1: \"wheel\" takes a number other than 0"},
        {"0 wheel up", "run.txt:1: \"wheel\" takes a number"},
        {"0 pad z", "run.txt:1: no gamepad button named \"z\""},
        {"0 resize 0 600", "run.txt:1: \"resize\" takes whole pixels 1 or more"},
        {"0 close now", "run.txt:1: \"close\" takes nothing"},
        {"0 screenshot", "run.txt:1: \"screenshot\" takes the path"},
        {"0 key \"Left Shift", "run.txt:1: a quote is not closed"},
        {"0 key \"Left Shift\"x", "run.txt:1: a quoted word must end at a space"},
        {"0 key Left Shift", "run.txt:1: \"key\" takes one SDL key name"},
        {"1. key a", "run.txt:1: expected a frame number"},
        {"1.5e1 key a", "run.txt:1: expected a frame number"},
        {".5 key a", "run.txt:1: expected a frame number"},
        {"1.-5 key a", "run.txt:1: expected a frame number"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c.text, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << "\n" << error;
    }
    std::string error;
    EXPECT_FALSE(InputScript::load("/nonexistent/run.txt", error));
    EXPECT_NE(error.find("/nonexistent/run.txt"), std::string::npos);
}

TEST(InputScript, LinesBecomeWindowInputAtTheirFrames) {
    using K = WindowInput::Kind;
    std::string error;
    const auto s = parse(
        "# a comment\n"
        "5 key Return   # after a comment mark, nothing counts\n"
        "2 click 30 40\n"
        "2 pad leftshoulder\n"
        "5 down A\n"
        "7 screenshot /tmp/a b.png\n"
        "9 wheel -1.5\n",
        error);
    ASSERT_TRUE(s) << error;
    auto kinds = [&](std::uint64_t f) {
        std::vector<K> out;
        for (const ScriptStep& st : s->at(f)) out.push_back(st.input.kind);
        return out;
    };
    // Sorted by frame; within a frame, in the file's order.
    EXPECT_EQ(kinds(2),
              (std::vector<K>{K::PointerMove, K::ButtonDown, K::ButtonUp, K::PadDown, K::PadUp}));
    EXPECT_EQ(s->at(2)[1].input.pos, (Vec2{30, 40}));
    EXPECT_EQ(s->at(2)[3].input.button, pad::LeftShoulder);
    EXPECT_EQ(kinds(5), (std::vector<K>{K::KeyDown, K::KeyUp, K::KeyDown}));
    EXPECT_EQ(s->at(5)[0].input.key, key::Return);
    EXPECT_EQ(s->at(5)[2].input.key, key::A);
    ASSERT_EQ(s->at(7).size(), 1u);
    EXPECT_EQ(s->at(7)[0].shot, "/tmp/a b.png");
    EXPECT_DOUBLE_EQ(s->at(9)[0].input.wheel, -1.5);
    EXPECT_TRUE(s->at(0).empty());
    EXPECT_TRUE(s->at(6).empty());
}

// Words with spaces or a `#` are written in double quotes; a `#` starts a comment only where a
// word would begin; a screenshot's path is otherwise the rest of the line.
TEST(InputScript, QuotedWordsAndCommentsFollowOneRule) {
    struct Case {
        const char* line;
        const char* shot;  // the path read, or nullptr for a key line
        key::Code key = 0;
    } cases[] = {
        {"0 key \"Left Shift\"", nullptr, key::scancode_key(225)},
        {"0 key \"Left Shift\"  # the left one", nullptr, key::scancode_key(225)},
        {"0 down Return#not-a-comment-start", nullptr, 0},
        {"0 screenshot /tmp/shot#1.png", "/tmp/shot#1.png"},
        {"0 screenshot /tmp/a b.png   # a note", "/tmp/a b.png"},
        {"0 screenshot \"/tmp/a #1.png\"", "/tmp/a #1.png"},
        {"0 screenshot \"/tmp/say \\\"hi\\\" \\\\ back.png\"", "/tmp/say \"hi\" \\ back.png"},
        {"0\tscreenshot\t/tmp/tab.png\r", "/tmp/tab.png"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto s = parse(c.line, error);
        if (std::string_view(c.line).find("Return#") != std::string_view::npos) {
            EXPECT_FALSE(s) << "a # inside a word is part of it";
            EXPECT_NE(error.find("no key named \"Return#not-a-comment-start\""), std::string::npos)
                << error;
            continue;
        }
        ASSERT_TRUE(s) << c.line << ": " << error;
        ASSERT_FALSE(s->at(0).empty()) << c.line;
        if (c.shot)
            EXPECT_EQ(s->at(0)[0].shot, c.shot) << c.line;
        else
            EXPECT_EQ(s->at(0)[0].input.key, c.key) << c.line;
    }
}

// Records on which frame each input reached the tree.
struct Recorder : Node {
    std::vector<std::pair<std::uint64_t, InputEvent>> seen;
    void input(InputEvent& e) override { seen.emplace_back(tree()->frame_count(), e); }
};

TEST(InputScript, TheLoopHandsEachFrameItsInputAndStopsOnClose) {
    Harness h;
    auto* rec = h.root()->add<Recorder>();
    NullWindow window({1000, 1000});
    LoopConfig config;
    config.step_dt = 1.0 / 60;
    config.frames = 100;
    std::string error;
    auto script = parse(
        "0 key Escape\n"
        "3 move 500 500\n"
        "3 wheel 1\n"
        "4 focus-lost\n"
        "4 focus-gained\n"
        "5 resize 1920 1080\n"
        "6 click 960 540\n"
        "8 close\n",
        error);
    ASSERT_TRUE(script) << error;
    config.script = *script;
    MainLoop loop(window, h.tree(), config);
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(loop.frames_run(), 9u);  // the close on frame 8 ends that frame's loop
    // Frame numbers count from 0; the tree counts the frame it is stepping from 1.
    ASSERT_EQ(rec->seen.size(), 9u);
    EXPECT_EQ(rec->seen[0].first, 1u);
    EXPECT_EQ(rec->seen[0].second.key, key::Escape);
    EXPECT_TRUE(rec->seen[0].second.pressed);
    EXPECT_FALSE(rec->seen[1].second.pressed);
    // Pointer pixels arrive in canvas units: the 1000x1000 window shows 960x960 of them.
    EXPECT_EQ(rec->seen[2].first, 4u);
    EXPECT_NEAR(rec->seen[2].second.pos.x, 480, 1e-6);
    EXPECT_NEAR(rec->seen[2].second.pos.y, 480, 1e-6);
    EXPECT_EQ(rec->seen[3].second.type, InputType::PointerWheel);
    EXPECT_NEAR(rec->seen[3].second.pos.x, 480, 1e-6);
    EXPECT_EQ(rec->seen[4].second.type, InputType::FocusLost);
    EXPECT_EQ(rec->seen[5].second.type, InputType::FocusGained);
    EXPECT_EQ(h.tree().service<Canvas>().view().window, (Vec2{1920, 1080}));
    // After the resize the click's pixels convert through the new scale.
    EXPECT_EQ(rec->seen[7].first, 7u);
    EXPECT_EQ(rec->seen[7].second.type, InputType::PointerButton);
    EXPECT_EQ(rec->seen[7].second.pos, (Vec2{640, 360}));
}

// A fractional frame is delivered with its frame, at its moment inside it on the tree's input
// clock; what the window hands the loop with a moment out of order or past the frame's end is
// kept inside the frame, after what came before it.
TEST(InputScript, FractionalFramesAndStampsLandInsideTheirFrame) {
    Harness h;
    auto* rec = h.root()->add<Recorder>();
    NullWindow window;
    LoopConfig config;
    config.step_dt = 0.05;
    std::string error;
    auto script = parse("2.25 down a\n2 up a\n2.5 key d\n3.999 down j\n", error);
    ASSERT_TRUE(script) << error;
    EXPECT_DOUBLE_EQ(script->at(2)[0].fraction, 0.0);  // in the order of their moments
    EXPECT_DOUBLE_EQ(script->at(2)[1].fraction, 0.25);
    config.script = *script;
    MainLoop loop(window, h.tree(), config);
    for (int i = 0; i < 4; ++i) loop.frame(0.05);
    ASSERT_EQ(rec->seen.size(), 5u);
    const double frame2 = 2 * 0.05;
    EXPECT_NEAR(rec->seen[0].second.time, frame2, 1e-12);
    EXPECT_NEAR(rec->seen[1].second.time, frame2 + 0.25 * 0.05, 1e-12);
    EXPECT_NEAR(rec->seen[2].second.time, frame2 + 0.5 * 0.05, 1e-12);
    EXPECT_NEAR(rec->seen[4].second.time, 3 * 0.05 + 0.999 * 0.05, 1e-12);
    // A moment while the frame was being stepped is its fraction of the frame.
    rec->seen.clear();
    InputEvent late = InputEvent::key_press(key::A);
    late.time = h.tree().input_clock() + 1.0;  // in the future
    InputEvent early = InputEvent::key_press(key::D);
    early.time = h.tree().input_clock() - 1.0;  // before the one ahead of it and the frame
    InputEvent unstamped = InputEvent::key_press(key::J);
    window.push(late);
    window.push(early);
    window.push(unstamped);
    const double begin = h.tree().input_clock();
    loop.frame(0.02);
    ASSERT_EQ(rec->seen.size(), 3u);
    EXPECT_DOUBLE_EQ(rec->seen[0].second.time, begin + 0.02);
    EXPECT_DOUBLE_EQ(rec->seen[1].second.time, begin + 0.02);
    EXPECT_DOUBLE_EQ(rec->seen[2].second.time, begin + 0.02);
}

TEST(InputScript, AScreenshotThatCannotBeWrittenFailsTheRun) {
    Harness h;
    NullWindow window;
    LoopConfig config;
    config.step_dt = 1.0 / 60;
    config.frames = 3;
    std::string error;
    config.script = *parse("1 screenshot /tmp/never.png", error);
    EXPECT_EQ(MainLoop(window, h.tree(), config).run(), 1);
}

}  // namespace
}  // namespace lf
