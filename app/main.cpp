// Lanefall: flags, window, loop.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <regex>

#include "engine/canvas/canvas.hpp"
#include "engine/platform/font_lookup.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/main_loop.hpp"
#include "engine/platform/paths.hpp"
#include "engine/platform/sdl_window.hpp"
#include "game/app/game.hpp"
#include "game/app/options.hpp"
#include "game/app/version.hpp"

namespace {

constexpr int kUsageError = 2;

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

int fail(const std::string& message, int code = 1) {
    lf::log_error("%s", message.c_str());
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Lanefall, a two-lane rhythm game"};
    app.set_version_flag("--version", std::string("lanefall ") + lanefall::version());

    lanefall::Options opt;
    std::string data_dir, assets_dir, window_size, screenshot;
    app.add_option("--data-dir", data_dir, "Folder for the save and settings files")
        ->type_name("DIR");
    app.add_option("--screen", opt.screen, "Open this screen first")->type_name("ID");
    app.add_option("--step-dt", opt.step_dt, "Advance every frame by exactly this, without waiting")
        ->type_name("SECONDS")
        ->check(CLI::Range(1e-6, 1.0));
    app.add_option("--frames", opt.frames, "Quit after this many frames")
        ->type_name("N")
        ->check(CLI::PositiveNumber);
    app.add_option("--screenshot", screenshot, "Save the last frame as a PNG at exit")
        ->type_name("PATH");
    app.add_option("--window", window_size, "Window size, for instance 1280x720")->type_name("WxH");
    app.add_flag("--fullscreen", opt.fullscreen, "Start in fullscreen");
    app.add_flag("--mute", opt.mute, "Run without an audio device");
    app.add_option("--assets", assets_dir, "Read the game's content from this folder")
        ->type_name("DIR");
    app.add_flag("--verbose", opt.verbose, "Print what the game finds and sets up");
    app.add_flag("--autoplay", opt.autoplay, "Let the play screen play itself");
    app.add_option("--audio-offset", opt.audio_offset_ms,
                   "Delay the notes by this many milliseconds to match your speakers")
        ->type_name("MS")
        ->check(CLI::Range(-500.0, 500.0));
    // For the sync check and for chasing timing faults: not a player's option.
    app.add_option("--audio-capture", opt.audio_capture, "Write everything mixed to this WAV")
        ->type_name("PATH")
        ->group("");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "lanefall: %s (see --help)\n", e.what());
        return kUsageError;
    }
    lf::set_verbose(opt.verbose);

    if (!window_size.empty()) {
        static const std::regex wxh(R"((\d{1,5})[xX](\d{1,5}))");
        std::smatch m;
        if (!std::regex_match(window_size, m, wxh))
            return fail(
                "--window: expected WIDTHxHEIGHT such as 1280x720, got \"" + window_size + "\"",
                kUsageError);
        opt.window_width = std::stoi(m[1]);
        opt.window_height = std::stoi(m[2]);
        if (opt.window_width < 320 || opt.window_height < 180 || opt.window_width > 16384 ||
            opt.window_height > 16384)
            return fail("--window: " + window_size + " is outside 320x180 to 16384x16384",
                        kUsageError);
    }
    if (!screenshot.empty()) {
        opt.screenshot = screenshot;
        const auto parent = std::filesystem::absolute(opt.screenshot).parent_path();
        if (!std::filesystem::is_directory(parent))
            return fail("--screenshot: no folder " + parent.string(), kUsageError);
    }

    SdlSession sdl;
    if (!sdl.ok) return fail(std::string("cannot start SDL: ") + SDL_GetError());

    try {
        opt.data_dir = lf::user_data_dir(data_dir);
        opt.assets_root =
            lf::Assets::resolve_root(assets_dir, LANEFALL_BUILD_CONTENT_DIR, lf::executable_dir());
    } catch (const lf::PathError& e) {
        return fail(e.what(), data_dir.empty() && assets_dir.empty() ? 1 : kUsageError);
    }
    lf::log_info("data folder %s", opt.data_dir.c_str());
    lf::log_info("assets root %s", opt.assets_root.c_str());

    try {
        lanefall::Game game(opt);
        if (!game.screens().contains(game.first_screen_id()))
            return fail("--screen: no screen with id \"" + game.first_screen_id() + "\"",
                        kUsageError);

        const auto font = lf::find_cjk_font();
        if (!font) return fail("no font with Chinese characters found; install fonts-wqy-microhei");
        lf::log_info("font %s (face %d, %s)", font->path.c_str(), font->index,
                     font->family.c_str());

        lf::WindowConfig wc;
        wc.width = opt.window_width;
        wc.height = opt.window_height;
        wc.fullscreen = opt.fullscreen;
        wc.vsync = opt.step_dt <= 0;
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
        lf::MainLoop loop(*window, game.tree(), lc);
        // The first screen lays itself out for the real window and its fonts.
        if (!game.open_first_screen())
            return fail("cannot open screen \"" + game.first_screen_id() + "\"");
        return loop.run();
    } catch (const lf::AssetError& e) {
        return fail(e.what());
    } catch (const lanefall::CatalogueError& e) {
        return fail(e.what());
    }
}
