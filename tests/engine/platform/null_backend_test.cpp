// The loop on the null backends: scaling to the window, pointer conversion, hotkeys, stopping.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdint>
#include <filesystem>

#include "engine/canvas/canvas.hpp"
#include "engine/canvas/color_rect.hpp"
#include "engine/core/screen_registry.hpp"
#include "engine/platform/main_loop.hpp"
#include "engine/platform/null_backend.hpp"
#include "engine/platform/sdl_window.hpp"
#include "engine/testing/harness.hpp"
#include "engine/ui/ui.hpp"

namespace lf {
namespace {

void expect_rect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.left(), want.left(), 1e-6);
    EXPECT_NEAR(got.top(), want.top(), 1e-6);
    EXPECT_NEAR(got.right(), want.right(), 1e-6);
    EXPECT_NEAR(got.bottom(), want.bottom(), 1e-6);
}

// A corner marker at the base area's bottom-right and a backdrop that fills the visible area.
struct Scene {
    Harness h;
    ColorRect* corner;
    ColorRect* backdrop;
    Scene() {
        backdrop = h.root()->add<ColorRect>("backdrop", Vec2{1280, 720}, Color(0, 0, 0.2f, 1));
        corner = h.root()->add<ColorRect>("corner", Vec2{100, 100}, Color(1, 1, 1, 1));
        corner->set_position({1180, 620});
        Canvas& canvas = h.tree().service<Canvas>();
        canvas.view_changed.connect([this, &canvas] { backdrop->set_size(canvas.visible_size()); });
    }
};

TEST(NullBackend, ContentKeepsItsProportionsAndTheBackdropFillsTheWindow) {
    constexpr double kSquare = 1000 / 960.0, kSmall = 600 / 720.0;
    struct Case {
        Vec2 window;
        Rect corner_px;
        Vec2 visible;
    } cases[] = {
        {{1920, 1080}, {{1770, 930}, {150, 150}}, {1280, 720}},
        {{1000, 1000},
         {{1180 * kSquare, 620 * kSquare}, {100 * kSquare, 100 * kSquare}},
         {960, 960}},
        {{800, 600}, {{1180 * kSmall, 620 * kSmall}, {100 * kSmall, 100 * kSmall}}, {960, 720}},
        {{1280, 720}, {{1180, 620}, {100, 100}}, {1280, 720}},
    };
    for (const Case& c : cases) {
        Scene s;
        NullWindow window({1280, 720});
        MainLoop loop(window, s.h.tree(), LoopConfig{});
        window.resize(c.window);
        loop.frame(1.0 / 60);
        const auto& r = window.renderer();
        EXPECT_NEAR(s.h.tree().service<Canvas>().visible_size().x, c.visible.x, 1e-6);
        EXPECT_NEAR(s.h.tree().service<Canvas>().visible_size().y, c.visible.y, 1e-6);
        expect_rect(r.draws_of("corner").at(0).pixel_bounds(), c.corner_px);
        // No bars: the backdrop covers the whole window.
        expect_rect(r.draws_of("backdrop").at(0).pixel_bounds(), {{0, 0}, c.window});
        EXPECT_EQ(r.frames_presented(), 1u);
    }
}

TEST(NullBackend, PointerPixelsBecomeCanvasCoordinates) {
    Harness h;
    h.tree().service<UiManager>();
    auto* b = h.root()->add<Button>("b", "b");
    b->set_rect(
        {{600, 600}, {100, 100}});  // reaches the bottom edge at 1000x1000 only after scaling
    int downs = 0;
    b->button_down.connect([&] { ++downs; });
    NullWindow window({1000, 1000});
    MainLoop loop(window, h.tree(), LoopConfig{});
    // Window pixel (680, 680) is canvas (652.8, 652.8): inside the button.
    window.push(InputEvent::pointer_button({680, 680}, true));
    window.push(InputEvent::pointer_button({680, 680}, false));
    loop.frame(1.0 / 60);
    EXPECT_EQ(downs, 1);
    window.resize({1920, 1080});
    loop.frame(1.0 / 60);
    window.push(InputEvent::pointer_button({975, 975}, true));  // canvas (650, 650)
    window.push(InputEvent::pointer_button({975, 975}, false));
    window.push(InputEvent::pointer_button({700, 700}, true));  // canvas (466, 466): outside
    loop.frame(1.0 / 60);
    EXPECT_EQ(downs, 2);
}

// A flood of F11 or F12 costs the game one action a frame, and F12 writes a few files a second
// off the loop's thread, each whole, never hundreds.
TEST(NullBackend, FloodedHotkeysCostOneActionAFrameAndFewScreenshots) {
    const auto dir = std::filesystem::temp_directory_path() / "lf_platform_shot_flood";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Harness h;
    NullWindow window({320, 180});
    LoopConfig config;
    config.step_dt = 1.0 / 60;
    config.screenshot_dir = dir;
    MainLoop loop(window, h.tree(), config);
    for (int i = 0; i < 10; ++i) {
        window.push(InputEvent::key_press(key::F11));
        window.push(InputEvent::key_release(key::F11));
    }
    loop.frame(config.step_dt);
    EXPECT_EQ(window.fullscreen_switches(), 1);

    for (int f = 0; f < 120; ++f) {  // two seconds of loop time, eight presses a frame
        for (int i = 0; i < 8; ++i) window.push(InputEvent::key_press(key::F12));
        loop.frame(config.step_dt);
    }
    loop.screenshots().wait_idle();
    int pngs = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        EXPECT_EQ(e.path().extension(), ".png") << "left behind: " << name;
        EXPECT_NE(name.front(), '.') << "left behind: " << name;
        SDL_Surface* s = IMG_Load(e.path().c_str());
        EXPECT_NE(s, nullptr) << name;
        if (s) {
            EXPECT_EQ(s->w, 320);
        }
        SDL_FreeSurface(s);
        ++pngs;
    }
    EXPECT_GE(pngs, 1);
    EXPECT_LE(pngs, 2 / 0.25 + 1);
    EXPECT_EQ(loop.screenshots().written(), pngs);

    // With the disk nearly full nothing is taken.
    ScreenshotWriter full({.folder = dir, .min_free_bytes = UINTMAX_MAX});
    EXPECT_FALSE(full.ready(0.0));
    std::filesystem::remove_all(dir);
}

TEST(NullBackend, HotkeysBelongToTheWindowAndTheLoopStopsWhenAsked) {
    struct Keys : Node {
        int seen = 0;
        void input(InputEvent& e) override { seen += e.type == InputType::Key; }
    };
    Harness h;
    auto* keys = h.root()->add<Keys>();
    NullWindow window;
    LoopConfig config;
    config.step_dt = 0.1;
    config.frames = 5;
    MainLoop loop(window, h.tree(), config);
    window.push(InputEvent::key_press(key::F11));
    window.push(InputEvent::key_release(key::F11));
    window.push(InputEvent::key_press(key::A));
    EXPECT_EQ(loop.run(), 0);
    EXPECT_TRUE(window.fullscreen());
    EXPECT_EQ(keys->seen, 1);
    EXPECT_EQ(loop.frames_run(), 5u);
    EXPECT_EQ(h.tree().frame_count(), 5u);
    EXPECT_EQ(h.tree().fixed_step_count(), 5u * 6u);  // exactly 0.1 s a frame

    NullWindow closing;
    MainLoop until_closed(closing, h.tree(), LoopConfig{0.01});
    closing.close();
    EXPECT_EQ(until_closed.run(), 0);
    EXPECT_EQ(until_closed.frames_run(), 1u);

    // The null renderer has no pixels to save: a requested screenshot is a failure, not silence.
    LoopConfig shot;
    shot.step_dt = 0.01;
    shot.frames = 1;
    shot.screenshot = "/tmp/never.png";
    NullWindow w3;
    EXPECT_EQ(MainLoop(w3, h.tree(), shot).run(), 1);
}

TEST(NullBackend, ClosingTheWindowTellsTheCurrentScreenOnceBeforeTheLoopStops) {
    struct Screen : Node {
        int* heard;
        std::uint64_t* at_frame;
        explicit Screen(int* h, std::uint64_t* f) : heard(h), at_frame(f) {}
        void on_quit_request() override {
            ++*heard;
            *at_frame = tree()->frame_count();
        }
    };
    int heard = 0, other_heard = 0;
    std::uint64_t at = 0, other_at = 0;
    Harness h;
    ScreenRegistry reg;
    reg.add("s", [&] { return std::make_unique<Screen>(&heard, &at); });
    h.tree().set_screen_registry(&reg);
    // Only the current screen is told, not every node.
    h.root()->add<Screen>(&other_heard, &other_at);
    ASSERT_TRUE(h.tree().change_screen_now("s"));
    NullWindow window;
    MainLoop loop(window, h.tree(), LoopConfig{0.01});
    loop.frame(0.01);
    EXPECT_EQ(heard, 0);
    window.close();
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(at, 1u);  // before the closing frame's step
    EXPECT_EQ(other_heard, 0);
    h.tree().request_quit();  // asked again: already ending, nobody is told twice
    EXPECT_EQ(heard, 1);
}

TEST(SdlEvents, BecomeInputEvents) {
    PointerMapping map;
    map.view = ContentScale::fit({1920, 1080});
    map.points_to_pixels = {2, 2};  // a high-DPI window: 960x540 points
    auto one = [&](SDL_Event ev) {
        WindowEvents out;
        translate_sdl_event(ev, map, out);
        return out;
    };
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.sym = SDLK_TAB;
    ev.key.keysym.mod = KMOD_LSHIFT;
    ev.key.repeat = 1;
    WindowEvents out = one(ev);
    ASSERT_EQ(out.input.size(), 1u);
    EXPECT_EQ(out.input[0].key, key::Tab);
    EXPECT_TRUE(out.input[0].pressed);
    EXPECT_TRUE(out.input[0].shift);
    EXPECT_TRUE(out.input[0].echo);
    ev.key.keysym.sym = SDLK_F12;
    EXPECT_EQ(one(ev).input[0].key, key::F12);

    ev = {};
    ev.type = SDL_KEYUP;
    ev.key.keysym.sym = SDLK_d;
    out = one(ev);
    EXPECT_FALSE(out.input[0].pressed);
    EXPECT_EQ(out.input[0].key, key::D);

    ev = {};
    ev.type = SDL_MOUSEBUTTONDOWN;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.x = 480;
    ev.button.y = 270;
    out = one(ev);
    EXPECT_EQ(out.input[0].type, InputType::PointerButton);
    EXPECT_EQ(out.input[0].pos, Vec2(640, 360));  // the middle of the canvas
    EXPECT_EQ(out.input[0].button, 1);

    ev = {};
    ev.type = SDL_CONTROLLERBUTTONDOWN;
    ev.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    out = one(ev);
    EXPECT_EQ(out.input[0].type, InputType::GamepadButton);
    EXPECT_EQ(out.input[0].button, pad::DpadLeft);

    ev = {};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    EXPECT_EQ(one(ev).input.at(0).type, InputType::FocusLost);
    ev.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    EXPECT_TRUE(one(ev).resized);

    ev = {};
    ev.type = SDL_QUIT;
    EXPECT_TRUE(one(ev).quit);
}

}  // namespace
}  // namespace lf

namespace lf {
namespace {

// The window system's millisecond stamps against the steady clock: whatever their origins, the
// closest the two have come is "at once"; a press that waited in the queue is that much older.
TEST(SystemEventClock, AgeIsTheWaitBeyondTheClosestGapSeen) {
    SystemEventClock c;
    const std::int64_t ms = 1'000'000;
    const std::uint32_t origin = 4'294'967'000u;  // the stamps wrap at 2^32 on the way
    EXPECT_EQ(c.age_ns(origin, 5'000 * ms), 0);   // the first sets the gap
    EXPECT_EQ(c.age_ns(origin + 100, 5'100 * ms + 900'000), 0);  // within its millisecond
    EXPECT_EQ(c.age_ns(origin + 200, 5'237 * ms), 37 * ms);      // waited through a long frame
    EXPECT_EQ(c.age_ns(origin + 300, 5'298 * ms), 0);            // a closer gap: learnt
    EXPECT_EQ(c.age_ns(origin + 400, 5'410 * ms), 12 * ms);
    EXPECT_EQ(c.age_ns(origin + 500, 9'000 * ms), 0);  // seconds: a clock that jumped
    EXPECT_EQ(c.age_ns(origin + 600, 9'105 * ms), 5 * ms);
}

}  // namespace
}  // namespace lf
