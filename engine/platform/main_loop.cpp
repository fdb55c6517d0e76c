/*
 * Drives the program frame by frame: scripted and window input goes into the tree, the tree steps,
 * the canvas fills a draw list, and the renderer draws and presents it. run chooses dt, waits when
 * needed and decides when to stop, while frame does the work. frames_ picks the script's steps and
 * time_ paces the F12 screenshots; both advance only in frame.
 */
#include "engine/platform/main_loop.hpp"

#include <chrono>
#include <ctime>
#include <thread>

#include "engine/canvas/canvas.hpp"
#include "engine/log/log.hpp"

namespace lf {

// shots_ is declared after config_, so it reads the folder from the filled member; the parameter
// has been moved from by then.
MainLoop::MainLoop(Window& window, SceneTree& tree, LoopConfig config)
    : window_(window),
      tree_(tree),
      config_(std::move(config)),
      shots_({.folder = config_.screenshot_dir}) {
    Canvas& canvas = tree_.service<Canvas>();
    canvas.set_glyphs(&window_.renderer().glyphs());
    canvas.set_window_size(window_.pixel_size());
}

MainLoop::~MainLoop() {
    // The glyphs die with the renderer, which may go before the tree.
    if (Canvas* c = tree_.find_service<Canvas>()) c->set_glyphs(nullptr);
}

bool MainLoop::should_stop() const {
    // A limit of 3 runs frames 0, 1 and 2; 0 means no limit.
    return tree_.quit_requested() || (config_.frames > 0 && frames_ >= config_.frames);
}

void MainLoop::handle_hotkeys() {
    // F11 and F12 belong to the window, not the game: they never reach the tree. A flood of
    // either costs one action a frame: one fullscreen switch, one screenshot request.
    bool toggle = false, shot = false;
    std::erase_if(events_.input, [&](const InputEvent& e) {
        if (e.type != InputType::Key || (e.key != key::F11 && e.key != key::F12)) return false;
        // Releases and key repeats are removed as well, but only a fresh press acts.
        if (e.pressed && !e.echo) (e.key == key::F11 ? toggle : shot) = true;
        return true;
    });
    if (toggle) window_.set_fullscreen(!window_.fullscreen());
    if (shot) save_numbered_screenshot();
}

void MainLoop::frame(double dt) {
    Canvas& canvas = tree_.service<Canvas>();
    events_.clear();
    // Looked up before frames_ grows and used again after drawing, when frames_ already names the
    // next frame.
    const auto scripted = config_.script.at(frames_);
    for (const ScriptStep& s : scripted)
        if (s.shot.empty()) window_.inject(s.input);
    window_.poll(events_, canvas.view());
    // The frame still runs to its end; run notices the request at its next check.
    if (events_.quit) tree_.request_quit();
    handle_hotkeys();
    // Any change of size (resize, fullscreen) shows up here, whichever event announced it.
    canvas.set_window_size(window_.pixel_size());
    for (InputEvent& e : events_.input) tree_.push_input(std::move(e));
    tree_.step(dt);
    ++frames_;
    time_ += dt;
    draw();
    // Saved after drawing and before present, so the PNG holds this frame. A failure does not stop
    // the loop but makes run return 1.
    for (const ScriptStep& s : scripted) {
        if (s.shot.empty()) continue;
        std::string error;
        if (window_.renderer().save_png(s.shot, error)) {
            log_info("screenshot written: %s", s.shot.c_str());
        } else {
            log_error("cannot write screenshot %s: %s", s.shot.c_str(), error.c_str());
            shot_failed_ = true;
        }
    }
    window_.renderer().present();
    if (frames_ == 1 && config_.first_present) config_.first_present();
    if (config_.each_present) config_.each_present();
}

void MainLoop::draw() {
    Canvas& canvas = tree_.service<Canvas>();
    canvas.build(list_);
    window_.renderer().render(list_, canvas.view(), config_.clear);
}

int MainLoop::run() {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    while (!should_stop()) {
        const auto start = clock::now();
        double dt = config_.step_dt;
        if (dt <= 0) {
            dt = std::chrono::duration<double>(start - last).count();
            // With the default max_dt, a stall of 2 seconds advances the tree by 0.25.
            dt = std::clamp(dt, 0.0, config_.max_dt);
        }
        last = start;
        frame(dt);
        if (config_.step_dt <= 0 && !window_.renderer().vsync()) {
            // Without vsync, sleep to the frame's deadline at the display's rate: an idle menu
            // burns next to nothing.
            const auto budget = std::chrono::duration_cast<clock::duration>(
                std::chrono::duration<double>(1.0 / window_.refresh_rate()));
            // At 60 Hz the deadline is about 16.7 ms after `start`; a frame that took longer does
            // not sleep.
            std::this_thread::sleep_until(start + budget);
        }
    }
    if (config_.screenshot.empty()) return shot_failed_ ? 1 : 0;
    // The last frame has already been presented, so it is drawn again before the pixels are read.
    draw();
    std::string error;
    if (!window_.renderer().save_png(config_.screenshot, error)) {
        log_error("cannot write screenshot %s: %s", config_.screenshot.c_str(), error.c_str());
        return 1;
    }
    log_info("screenshot written: %s", config_.screenshot.c_str());
    return shot_failed_ ? 1 : 0;
}

std::filesystem::path MainLoop::save_numbered_screenshot() {
    // For F12 this runs before the tree steps, so the picture shows the state the previous frame
    // left. A failure here gives an empty path and leaves the exit status alone.
    if (!shots_.ready(time_)) return {};
    draw();
    Image frame;
    std::string error;
    if (!window_.renderer().read_frame(frame, error)) {
        log_error("cannot take a screenshot: %s", error.c_str());
        return {};
    }
    return shots_.submit(std::move(frame), time_);
}

}  // namespace lf
