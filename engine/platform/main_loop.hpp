// The frame loop: window events into the tree, one step, drawing; F11 and F12; the exit screenshot.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/canvas/draw_list.hpp"
#include "engine/canvas/palette.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/input_script.hpp"
#include "engine/platform/screenshot_writer.hpp"
#include "engine/platform/window.hpp"

namespace lf {

struct LoopConfig {
    double step_dt = 0.0;                  // > 0: every frame advances exactly this, nothing waits
    std::uint64_t frames = 0;              // > 0: quit after this many frames
    std::filesystem::path screenshot;      // written at exit when set
    std::filesystem::path screenshot_dir;  // where F12 saves
    // Why F12 may not write into that folder now (it belongs to another running copy), or empty
    // when it may; unset, it always may.
    std::function<std::string()> screenshots_refused;
    Color clear = palette::night;
    double max_dt = 0.25;  // a longer stall (window dragged, debugger) counts as this
    // On the wall clock: frames a second at most, the loop waiting on input between them. A
    // press (key, button) does not wait: its frame runs as it arrives.
    double fps = 60.0;
    std::function<void()> first_present;  // called once, right after the first frame is shown
    std::function<void()> each_present;   // called right after every frame is shown
    InputScript script;  // handed to the window at its frames, before that frame's poll
};

class MainLoop {
  public:
    MainLoop(Window& window, SceneTree& tree, LoopConfig config);
    ~MainLoop();
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;

    // Runs until the tree quits, the window closes or the frame count is reached, then writes
    // the exit screenshot. Returns the exit status: 1 when a screenshot could not be written.
    int run();
    // One frame of `dt` seconds. Each input event it delivers gets its moment in the frame
    // (InputEvent::time): a scripted step's fraction of `dt`, or where the event arrived within
    // the wall-clock span the frame covers (in a stepped run: the frame's start), never before
    // an event delivered ahead of it.
    void frame(double dt);
    // Draws the tree as it stands (the last frame again) without presenting it.
    void draw();
    std::uint64_t frames_run() const { return frames_; }
    bool should_stop() const;

    // F12: a PNG of this frame in the screenshot folder, written on the writer's thread; the
    // path it goes to, empty when none is taken (too soon after the last, disk nearly full).
    std::filesystem::path save_numbered_screenshot();
    ScreenshotWriter& screenshots() { return shots_; }
    // How frames are paced from now on: at the display's rate (`vsync`), else at most `fps` a
    // second (0: the display's rate). A stepped run never waits either way.
    void set_pacing(bool vsync, int fps);

  private:
    void handle_hotkeys();
    void place_in_frame(double dt);

    Window& window_;
    SceneTree& tree_;
    LoopConfig config_;
    WindowEvents events_;
    DrawList list_;
    std::uint64_t frames_ = 0;
    double time_ = 0.0;  // loop seconds, the sum of every frame's dt
    // The wall-clock span the next frame covers (run() on the wall clock; else none).
    std::int64_t span_begin_ns_ = 0, span_end_ns_ = 0;
    bool shot_failed_ = false;  // a scripted screenshot could not be written
    ScreenshotWriter shots_;
};

}  // namespace lf
