// Lanefall: the command line read, then the window and the loop.
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <optional>

#include "app/command_line.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/jobs/jobs.hpp"
#include "engine/log/log.hpp"
#include "engine/platform/font_lookup.hpp"
#include "engine/platform/main_loop.hpp"
#include "engine/platform/paths.hpp"
#include "engine/platform/sdl_window.hpp"
#include "game/app/content_check.hpp"
#include "game/app/game.hpp"
#include "game/app/library_setup.hpp"
#include "game/app/routes.hpp"
#include "game/library/library.hpp"
#include "game/records/world_scr.hpp"

namespace {

using lanefall::kInternalError;
using lanefall::kUsageError;

// SDL's parts, started for the run and stopped in reverse whatever way main leaves.
struct SdlSession {
    bool ok = false;
    SdlSession() {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        // A windowed game has no reason to switch the desktop compositor off.
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        ok = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) == 0 &&
             TTF_Init() == 0;
        if (ok) IMG_Init(IMG_INIT_PNG);
    }
    ~SdlSession() {
        IMG_Quit();
        if (TTF_WasInit()) TTF_Quit();
        SDL_Quit();
    }
};

// A closed terminal or a dropped remote session (SIGHUP) ends the game the way SIGTERM does: SDL
// turns SIGTERM into a quit request, so the results on screen are stored before the game ends.
// raise() is safe in a signal handler.
void on_hangup(int) {
    std::raise(SIGTERM);
}

void end_like_sigterm_on_hangup() {
    // With the terminal gone, a message written to it must not end the game either.
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction now {};
    struct sigaction term {};
    if (::sigaction(SIGHUP, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) return;  // nohup
    // Only where SDL took SIGTERM over; otherwise both signals end the game alike anyway.
    if (::sigaction(SIGTERM, nullptr, &term) != 0 || term.sa_handler == SIG_DFL ||
        term.sa_handler == SIG_IGN)
        return;
    struct sigaction hup {};
    hup.sa_handler = on_hangup;
    sigemptyset(&hup.sa_mask);
    ::sigaction(SIGHUP, &hup, nullptr);
}

// --frame-log: each frame's wall and main-thread CPU milliseconds since the frame before, and
// the screen it showed, one line a frame.
class FrameLog {
  public:
    FrameLog(const std::filesystem::path& file, const lf::SceneTree& tree) : tree_(tree) {
        if (!file.empty() && !(out_ = std::fopen(file.c_str(), "w")))
            lf::log_error("cannot write the frame log %s", file.c_str());
    }
    ~FrameLog() {
        if (out_) std::fclose(out_);
    }
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;
    bool open() const { return out_ != nullptr; }
    void frame() {
        timespec cpu{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        const double cpu_ms = cpu.tv_sec * 1e3 + cpu.tv_nsec * 1e-6;
        const auto now = std::chrono::steady_clock::now();
        if (frames_++ > 0)
            std::fprintf(out_, "%.3f %.3f %s\n",
                         std::chrono::duration<double, std::milli>(now - wall_).count(),
                         cpu_ms - cpu_ms_, tree_.current_screen_id().c_str());
        wall_ = now;
        cpu_ms_ = cpu_ms;
    }

  private:
    const lf::SceneTree& tree_;
    std::FILE* out_ = nullptr;
    std::uint64_t frames_ = 0;
    std::chrono::steady_clock::time_point wall_;
    double cpu_ms_ = 0;
};

// When the program began, for --print-first-frame.
const auto started = std::chrono::steady_clock::now();

int fail(const std::string& message, int code = 1) {
    lf::log_error("%s", message.c_str());
    return code;
}

std::string unknown_screen(const std::string& id) {
    return "--screen: no screen with id \"" + id + "\"; --list-screens prints every id";
}

// Every screen id as the game uses it, one a line, from the content's catalogue alone.
int list_screens(const lanefall::Launch& l) {
    try {
        const lf::Assets assets(lf::Assets::resolve_root(l.assets_dir, LANEFALL_BUILD_CONTENT_DIR,
                                                         lf::executable_dir()));
        const lanefall::Catalogue catalogue = lanefall::load_catalogue(
            assets.path(lanefall::content::catalogue), lanefall::reserved_screen_ids());
        lf::ScreenRegistry screens;
        lanefall::register_routes(screens, {.assets = assets, .catalogue = catalogue});
        for (const std::string& id : screens.ids()) std::printf("%s\n", id.c_str());
        return 0;
    } catch (const lf::PathError& e) {
        return fail(e.what(), l.assets_dir.empty() ? 1 : kUsageError);
    } catch (const lf::AssetError& e) {
        return fail(e.what());
    } catch (const lanefall::CatalogueError& e) {
        return fail(e.what());
    }
}

// The player's library scanned headless: one line per file, then the number of songs.
int scan_songs(const lanefall::Launch& l) {
    try {
        const std::filesystem::path data_dir = lf::user_data_dir(l.data_dir);
        const lf::Assets assets(lf::Assets::resolve_root(l.assets_dir, LANEFALL_BUILD_CONTENT_DIR,
                                                         lf::executable_dir()));
        const lanefall::Catalogue catalogue =
            lanefall::load_catalogue(assets.path(lanefall::content::catalogue));
        lanefall::Library library;
        library.configure(lanefall::library_config(data_dir, catalogue, true));
        bool readable = false;
        const auto lines = library.scan_and_wait(&readable);
        for (const auto& line : lines) std::printf("%s\n", lanefall::scan_line_text(line).c_str());
        std::fflush(stdout);
        if (!readable)
            return fail("no library folder could be read (" + library.songs_folder().string() +
                        " and config.ini's [library] folders)");
        return 0;
    } catch (const lf::PathError& e) {
        return fail(e.what(), kUsageError);
    } catch (const lf::AssetError& e) {
        return fail(e.what());
    } catch (const lanefall::CatalogueError& e) {
        return fail(e.what());
    }
}

int run(lanefall::Launch& l) {
    lanefall::Options& opt = l.options;
    opt.wall_clock = opt.step_dt <= 0;
    // Before anything starts work; runs stepped by a fixed time finish it every frame, so they
    // draw the same frames every time.
    lf::JobSystem jobs(lf::JobSystem::default_workers(),
                       opt.wall_clock ? lf::JobPolicy::Background : lf::JobPolicy::FinishEachFrame);
    // Looking the font up reads fontconfig's caches: done beside SDL's start and the game's.
    auto font_lookup = lf::run_job("looking for a font", [] { return lf::find_cjk_font(); });
    try {
        opt.data_dir = lf::user_data_dir(l.data_dir);
        opt.assets_root = lf::Assets::resolve_root(l.assets_dir, LANEFALL_BUILD_CONTENT_DIR,
                                                   lf::executable_dir());
    } catch (const lf::PathError& e) {
        return fail(e.what(), l.data_dir.empty() && l.assets_dir.empty() ? 1 : kUsageError);
    }
    lf::log_info("data folder %s", opt.data_dir.c_str());
    lf::log_info("assets root %s", opt.assets_root.c_str());

    // Started after the game, whose content check then runs beside SDL's start; stopped after
    // the game is gone.
    std::optional<SdlSession> sdl;
    try {
        lanefall::Game game(opt);
        if (const std::string fault = game.replay_fault(); !fault.empty())
            return fail(fault, kUsageError);
        if (!sdl.emplace().ok) return fail(std::string("cannot start SDL: ") + SDL_GetError());
        end_like_sigterm_on_hangup();
        if (!game.screens().contains(game.first_screen_id())) {
            // A broken content folder is still named first.
            game.check_content_done();
            return fail(unknown_screen(game.first_screen_id()), kUsageError);
        }

        lf::JobResult<std::optional<lf::FontFile>> found = font_lookup.wait();
        const std::optional<lf::FontFile> font = found ? *found : std::nullopt;
        if (!font) return fail("no font with Chinese characters found; install fonts-wqy-microhei");
        lf::log_info("font %s (face %d, %s)", font->path.c_str(), font->index,
                     font->family.c_str());

        // The display settings from config.ini, which the command line may only add to.
        lanefall::WorldScr& world = game.world();
        const lanefall::DisplayPrefs display = world.settings.display;
        lf::WindowConfig wc;
        wc.width = opt.window_width;
        wc.height = opt.window_height;
        wc.fullscreen = opt.fullscreen || display.fullscreen;
        // The loop paces the frames itself, waiting on input between them: a press is then
        // stamped as it arrives and answered at once, not after a display's interval. "vsync" on
        // the gameplay page paces at the display's rate.
        wc.vsync = false;
        wc.renderer = l.renderer == "software" ? lf::RendererChoice::Software
                      : l.renderer == "gpu"    ? lf::RendererChoice::Gpu
                                               : lf::RendererChoice::Auto;
        std::string error;
        auto window = lf::SdlWindow::create(wc, *font, error);
        if (!window) return fail(error);
        lf::log_info("renderer %s, %s, %.0fx%.0f pixels", window->renderer().name().c_str(),
                     window->renderer().vsync() ? "vsync" : "no vsync", window->pixel_size().x,
                     window->pixel_size().y);

        lf::LoopConfig lc;
        lc.step_dt = opt.step_dt;
        // --fps first, then the gameplay page's choice (its "vsync": the display's rate).
        lc.fps = opt.fps || !display.vsync ? game.fps() : window->refresh_rate();
        lf::log_info("frame-rate cap %.0f frames a second", lc.fps);
        lc.frames = opt.frames;
        lc.screenshot = opt.screenshot;
        lc.screenshot_dir = opt.data_dir;
        lc.screenshots_refused = [&game] { return game.data_folder_refusal(); };
        lc.script = std::move(l.script);
        if (l.print_first_frame)
            lc.first_present = [] {
                const std::chrono::duration<double, std::milli> ms =
                    std::chrono::steady_clock::now() - started;
                std::printf("first frame %.1f ms\n", ms.count());
                std::fflush(stdout);
            };
        FrameLog frame_log(opt.frame_log, game.tree());
        if (frame_log.open()) lc.each_present = [&frame_log] { frame_log.frame(); };
        lf::MainLoop loop(*window, game.tree(), lc);
        // The gameplay page's display settings reach the window and the loop while they live.
        // Only what the page changed is applied: F11 may have switched fullscreen meanwhile, and a
        // change of note speed must not switch it back.
        world.on_display = [&window, &loop,
                            last = display](const lanefall::DisplayPrefs& d) mutable {
            if (d.fullscreen != last.fullscreen && window->fullscreen() != d.fullscreen)
                window->set_fullscreen(d.fullscreen);
            if (d.vsync != last.vsync || d.fps != last.fps)
                loop.set_pacing(d.vsync, d.vsync ? 0 : d.fps);
            last = d;
        };
        struct Unhook {
            lanefall::WorldScr& w;
            ~Unhook() { w.on_display = nullptr; }
        } unhook{world};
        game.tree().screen_changed.connect(
            [](const std::string& id) { lf::log_info("screen: %s", id.c_str()); });
        // The first screen lays itself out for the real window and its fonts.
        if (!game.open_first_screen())
            return fail("cannot open screen \"" + game.first_screen_id() + "\"");
        return loop.run();
    } catch (const lf::AssetError& e) {
        return fail(e.what());
    } catch (const lanefall::CatalogueError& e) {
        return fail(e.what());
    } catch (const lanefall::ContentFaults& e) {
        // Every fault at once, so a broken content folder is mended in one go.
        for (const std::string& f : e.faults()) lf::log_error("%s", f.c_str());
        return 1;
    }
}

// Whatever escapes, on any thread, ends the program with a message rather than silently.
[[noreturn]] void on_terminate() {
    std::string what = "an unknown error";
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            what = ex.what();
        } catch (...) {
        }
    } else {
        what = "the program ended itself (std::terminate)";
    }
    lf::log_error("internal error: %s", what.c_str());
    std::_Exit(kInternalError);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef M_MMAP_THRESHOLD
    // Pictures (a window-sized backdrop is 8 MB) are made and let go on worker threads; with the
    // threshold fixed they are mapped apart and go back to the system when freed, instead of
    // staying in the threads' heaps, which glibc otherwise grows to fit the largest freed block.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
    lf::set_program_name("lanefall");
    std::set_terminate(on_terminate);
    try {
        int status = 0;
        auto launch = lanefall::parse_command_line(argc, argv, status);
        if (!launch) return status;
        if (launch->list_screens) return list_screens(*launch);
        if (launch->scan_songs) return scan_songs(*launch);
        return run(*launch);
    } catch (const std::exception& e) {
        return fail(std::string("internal error: ") + e.what(), kInternalError);
    } catch (...) {
        return fail("internal error: an unknown error", kInternalError);
    }
}
