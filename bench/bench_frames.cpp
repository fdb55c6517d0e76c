// Whole frames of the real screens on SDL's software renderer drawing into memory: the game built
// as the program builds it (its route table, the null audio device), the real frame loop, one
// iteration a frame of 1/60 s. CPU time is the process's, all threads. Counters per screen:
// entry_ms (the frame that builds the screen and draws it first), median_ms and max_ms over the
// frames after it.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/platform/font_lookup.hpp"
#include "engine/platform/main_loop.hpp"
#include "engine/platform/offscreen_window.hpp"
#include "game/app/game.hpp"
#include "game/gameplay/pause_overlay.hpp"
#include "game/gameplay/play_screen.hpp"
#include "game/screens/start_pictures.hpp"
#include "game/screens/thanks_screen.hpp"
#include "game/selection/card_media.hpp"
#include "game/selection/selection_screens.hpp"
#include "game/selection/wutai.hpp"
#include "game/transition/screen_ids.hpp"
#include "game/transition/zhuanchang_world.hpp"

#include "densest_second.hpp"

namespace {

using namespace lanefall;
constexpr double kFrame = 1.0 / 60.0;

double cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double main_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The game, a window in memory and the frame loop over both.
struct Run {
    std::filesystem::path data;
    std::unique_ptr<Game> game;
    std::unique_ptr<lf::OffscreenWindow> window;
    std::unique_ptr<lf::MainLoop> loop;

    Run(int width, int height, std::string& error) {
        data = std::filesystem::temp_directory_path() /
               ("lanefall-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(data);
        Options opt;
        opt.data_dir = data;
        opt.assets_root = LANEFALL_BUILD_CONTENT_DIR;
        opt.mute = true;
        opt.autoplay = true;
        opt.step_dt = kFrame;
        game = std::make_unique<Game>(opt);
        // The content check runs on workers from the game's start; done before any frame counts.
        game->check_content_done();
        const auto font = lf::find_cjk_font();
        if (!font) {
            error = "no CJK font";
            return;
        }
        window = lf::OffscreenWindow::create(width, height, *font, error);
        if (!window) return;
        lf::LoopConfig lc;
        lc.step_dt = kFrame;
        loop = std::make_unique<lf::MainLoop>(*window, game->tree(), lc);
    }
    ~Run() {
        loop.reset();
        window.reset();
        game.reset();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
    bool ok() const { return loop != nullptr; }

    // Switches to `id` within one frame, as a route does; the CPU time of that frame.
    double enter(const std::string& id) {
        const double t0 = cpu_ms(), m0 = main_cpu_ms();
        game->tree().change_screen(id);
        loop->frame(kFrame);
        entry_main_ms = main_cpu_ms() - m0;
        return cpu_ms() - t0;
    }
    double entry_main_ms = 0;  // of the last enter()
    // Steps without drawing (getting a song to its densest second).
    void run_up(double seconds) {
        for (double t = 0; t < seconds; t += kFrame) game->tree().step(kFrame);
    }
};

enum Screen : int {
    kStart,
    kStage,
    kPlay,
    kResults,
    kCountdown,
    kPause,
    kAlbums,
    kAlbumsMoving,
    kOptions,
    kThanks,
    kCalibration,
    kStartReturn,
    kStageMoving,
    kStageToPlay
};
const char* const kScreenNames[] = {"start",        "stage",        "play_densest", "results",
                                    "countdown",    "pause",        "albums",       "albums_moving",
                                    "options",      "thanks",       "calibration",  "start_return",
                                    "stage_moving", "stage_to_play"};

// A song entered as a player enters it: from its stage, through the transition's fade-out.
// Counters: the fade's frames (fade_*), the frame that builds the play screen (entry_*) and the
// countdown's first half second after it (first_*), each as the process's CPU and the main
// thread's (*_main_*).
void enter_through_fade(benchmark::State& state, Run& run, const std::string& stage,
                        const std::string& play) {
    run.enter(stage);
    for (int i = 0; i < 60; ++i) run.loop->frame(kFrame);  // the stage settled
    auto& tree = run.game->tree();
    auto* world = tree.root()->find_as<ZhuanchangWorld>(ZhuanchangWorld::kName);
    if (!world) {
        state.SkipWithError("no transition layer");
        return;
    }
    double fade_max = 0, fade_main_max = 0, entry = 0, entry_main = 0, first_max = 0,
           first_main_max = 0;
    world->play_bleak(play);
    int after = -1;
    for (int i = 0; i < 200 && after < 30; ++i) {
        const std::string before = tree.current_screen_id();
        const double t0 = cpu_ms(), m0 = main_cpu_ms();
        run.loop->frame(kFrame);
        const double cpu = cpu_ms() - t0, main = main_cpu_ms() - m0;
        if (after >= 0) {
            ++after;
            first_max = std::max(first_max, cpu);
            first_main_max = std::max(first_main_max, main);
        } else if (tree.current_screen_id() != before) {
            entry = cpu, entry_main = main, after = 0;
        } else {
            fade_max = std::max(fade_max, cpu);
            fade_main_max = std::max(fade_main_max, main);
        }
    }
    state.counters["fade_max_ms"] = fade_max;
    state.counters["fade_main_max_ms"] = fade_main_max;
    state.counters["entry_main_ms"] = entry_main;
    state.counters["first_max_ms"] = first_max;
    state.counters["first_main_max_ms"] = first_main_max;
    state.counters["entry_ms"] = entry;
}

void BM_Frame(benchmark::State& state) {
    const auto which = static_cast<Screen>(state.range(0));
    const int width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
    std::string error;
    Run run(width, height, error);
    if (!run.ok()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const Catalogue& cat = run.game->catalogue();
    const DensestSecond densest = find_densest(cat);
    double entry = 0;
    // What the player does during the measured frames, if anything.
    std::function<void(int frame)> act;
    switch (which) {
        case kStart:
            entry = run.enter(screen_id::start);
            break;
        case kStage:
        case kStageMoving:
            // As on the way from the album screen: the stage's pictures decode while the
            // screen before it fades out.
            run.game->tree().prepare_screen(cat.albums.front().stage);
            run.game->tree().service<CardMedia>().finish_started();
            entry = run.enter(cat.albums.front().stage);
            // A move every 40 frames, four one way and four back; the preview starts between
            // moves, so its bars and rings come and go while the carousel glides.
            if (which == kStageMoving) {
                run.run_up(1.0);  // past the reveal
                act = [&run](int frame) {
                    auto* stage = dynamic_cast<wutai*>(run.game->tree().current_screen());
                    if (!stage || frame % 40 != 0) return;
                    if ((frame / 40) % 8 < 4)
                        stage->_on_texture_button_2_button_down();
                    else
                        stage->_on_texture_button_button_down();
                };
            }
            break;
        case kStageToPlay:
            enter_through_fade(state, run, densest.song.album_stage, densest.song.play_screen);
            break;
        case kCountdown:
            // The frames under "3", "2", "1", the reveal included.
            entry = run.enter(densest.song.play_screen);
            break;
        case kPlay:
        case kResults:
        case kPause: {
            entry = run.enter(densest.song.play_screen);
            auto* play = dynamic_cast<PlayScreen*>(run.game->tree().current_screen());
            if (!play) {
                state.SkipWithError("no play screen");
                return;
            }
            while (run.game->tree().frozen()) run.game->tree().step(kFrame);
            // Notes of the densest second start falling 1.3 s before it.
            run.run_up(std::max(0.0, densest.start - 1.3 - play->time));
            // One frame drawn, as every frame of a real run is: what the steps without drawing
            // left for the renderer (the still picture's upload) is not the pause's or the end's.
            run.loop->frame(kFrame);
            if (which == kResults) {
                const double t0 = cpu_ms();
                play->end();
                run.loop->frame(kFrame);
                entry = cpu_ms() - t0;
            }
            if (which == kPause) {
                const double t0 = cpu_ms();
                play->pause_overlay->_on_pause_button_down();
                run.loop->frame(kFrame);
                entry = cpu_ms() - t0;
            }
            break;
        }
        case kAlbums:
        case kAlbumsMoving:
            // As on the way from the start screen: the pictures decode while it fades out.
            run.game->tree().prepare_screen(screen_id::albums);
            run.game->tree().service<CardMedia>().finish_started();
            entry = run.enter(screen_id::albums);
            // Over and back between the two cards twice a second: the carousel glides and the
            // backdrop cross-fades in most frames.
            if (which == kAlbumsMoving)
                act = [&run](int frame) {
                    auto* albums = dynamic_cast<AlbumScreen*>(run.game->tree().current_screen());
                    if (!albums || frame % 30 != 0) return;
                    if ((frame / 30) % 2 == 0)
                        albums->_on_texture_button_2_button_down();
                    else
                        albums->_on_texture_button_button_down();
                };
            break;
        case kOptions:
            entry = run.enter(screen_id::options);
            break;
        case kThanks:
            // The wipe sweeps through the first second; the list scrolls a line every 12 frames.
            entry = run.enter(screen_id::thanks);
            act = [&run](int frame) {
                auto* thanks = dynamic_cast<ThanksScreen*>(run.game->tree().current_screen());
                if (thanks && frame % 12 == 0) thanks->scroll_by(ThanksScreen::kLineStep);
            };
            break;
        case kCalibration:
            entry = run.enter(screen_id::calibration);
            break;
        case kStartReturn: {
            // Back from the options screen once every picture has been shown: a return as
            // players make it most often.
            auto& pictures = run.game->tree().service<StartPictures>();
            run.game->seed_random(1);
            for (int i = 0; i < 200 && pictures.decode_count() < 9; ++i) {
                run.enter(screen_id::start);
                for (int f = 0; f < 30; ++f) run.loop->frame(kFrame);
                run.enter(screen_id::options);
                for (int f = 0; f < 30; ++f) run.loop->frame(kFrame);
            }
            entry = run.enter(screen_id::start);
            break;
        }
    }
    std::vector<double> frames;
    frames.reserve(static_cast<std::size_t>(state.max_iterations));
    const std::size_t unchanged0 = run.window->renderer().unchanged_frames();
    const std::size_t partial0 = run.window->renderer().partial_frames();
    int frame = 0;
    for (auto _ : state) {
        const double t0 = cpu_ms();
        if (act) act(frame++);
        run.loop->frame(kFrame);
        frames.push_back(cpu_ms() - t0);
    }
    std::sort(frames.begin(), frames.end());
    if (which != kStageToPlay) {
        state.counters["entry_ms"] = entry;
        state.counters["entry_main_ms"] = run.entry_main_ms;
    }
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["max_ms"] = frames.back();
    state.counters["draw_calls"] = static_cast<double>(run.window->renderer().draw_calls());
    // Frames not drawn again at all, and drawn again only where they changed.
    state.counters["unchanged"] =
        static_cast<double>(run.window->renderer().unchanged_frames() - unchanged0);
    state.counters["partial"] =
        static_cast<double>(run.window->renderer().partial_frames() - partial0);
    state.SetLabel(std::string(kScreenNames[which]) + " " + std::to_string(width) + "x" +
                   std::to_string(height));
}

constexpr std::pair<int, int> kSizes[] = {{1280, 720}, {1920, 1080}, {3840, 2160}};
void screens(benchmark::internal::Benchmark* b) {
    for (int s : {kStart, kStage, kPlay, kResults, kCountdown, kPause, kStartReturn, kStageToPlay})
        for (auto [w, h] : kSizes) b->Args({s, w, h});
}
void menu_screens(benchmark::internal::Benchmark* b) {
    for (int s : {kAlbums, kAlbumsMoving, kOptions, kThanks, kCalibration, kStageMoving})
        for (auto [w, h] : kSizes) b->Args({s, w, h});
}
// Two seconds of frames: the densest second's notes fall through all of them.
BENCHMARK(BM_Frame)
    ->Apply(screens)
    ->ArgNames({"screen", "w", "h"})
    ->Iterations(120)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame)
    ->Apply(menu_screens)
    ->ArgNames({"screen", "w", "h"})
    ->Iterations(120)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
