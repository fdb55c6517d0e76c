// The frame loop: window events into the tree, one step, drawing; F11 and F12; the exit screenshot.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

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
    Color clear = palette::night;
    double max_dt = 0.25;  // a longer stall (window dragged, debugger) counts as this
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
    // One frame of `dt` seconds.
    void frame(double dt);
    // Draws the tree as it stands (the last frame again) without presenting it.
    void draw();
    std::uint64_t frames_run() const { return frames_; }
    bool should_stop() const;

    // F12: a PNG of this frame in the screenshot folder, written on the writer's thread; the
    // path it goes to, empty when none is taken (too soon after the last, disk nearly full).
    std::filesystem::path save_numbered_screenshot();
    ScreenshotWriter& screenshots() { return shots_; }

  private:
    void handle_hotkeys();

    Window& window_;
    SceneTree& tree_;
    LoopConfig config_;
    WindowEvents events_;
    DrawList list_;
    std::uint64_t frames_ = 0;
    double time_ = 0.0;         // loop seconds, the sum of every frame's dt
    bool shot_failed_ = false;  // a scripted screenshot could not be written
    ScreenshotWriter shots_;
};

}  // namespace lf
