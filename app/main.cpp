// Lanefall: the command line read, then the window and the loop.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <optional>

#include "app/command_line.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/log/log.hpp"
#include "engine/platform/font_lookup.hpp"
#include "engine/platform/main_loop.hpp"
#include "engine/platform/paths.hpp"
#include "engine/platform/sdl_window.hpp"
#include "game/app/content_check.hpp"
#include "game/app/game.hpp"
#include "game/app/routes.hpp"

namespace {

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
        const lanefall::Catalogue catalogue =
            lanefall::load_catalogue(assets.path(lanefall::content::catalogue));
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

int run(lanefall::Launch& l) {
    lanefall::Options& opt = l.options;
    opt.wall_clock = opt.step_dt <= 0;
    // Looking the font up reads fontconfig's caches: done beside SDL's start and the game's.
    auto font_lookup = std::async(std::launch::async, lf::find_cjk_font);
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
        if (!game.screens().contains(game.first_screen_id())) {
            // A broken content folder is still named first.
            game.check_content_done();
            return fail(unknown_screen(game.first_screen_id()), kUsageError);
        }

        const auto font = font_lookup.get();
        if (!font) return fail("no font with Chinese characters found; install fonts-wqy-microhei");
        lf::log_info("font %s (face %d, %s)", font->path.c_str(), font->index,
                     font->family.c_str());

        lf::WindowConfig wc;
        wc.width = opt.window_width;
        wc.height = opt.window_height;
        wc.fullscreen = opt.fullscreen;
        wc.vsync = opt.step_dt <= 0;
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
        lc.frames = opt.frames;
        lc.screenshot = opt.screenshot;
        lc.screenshot_dir = opt.data_dir;
        lc.script = std::move(l.script);
        if (l.print_first_frame)
            lc.first_present = [] {
                const std::chrono::duration<double, std::milli> ms =
                    std::chrono::steady_clock::now() - started;
                std::printf("first frame %.1f ms\n", ms.count());
                std::fflush(stdout);
            };
        lf::MainLoop loop(*window, game.tree(), lc);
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

}  // namespace

int main(int argc, char** argv) {
    lf::set_program_name("lanefall");
    int status = 0;
    auto launch = lanefall::parse_command_line(argc, argv, status);
    if (!launch) return status;
    return launch->list_screens ? list_screens(*launch) : run(*launch);
}
