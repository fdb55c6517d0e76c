// The sync check: plays a song with the demo bot in real time on SDL's dummy (or disk) audio
// driver, captures the mix, and reports how far every hit sound lies from its beat. Three runs
// side by side, as separate processes: straight through, with a pause, and with the main thread
// stalled once for 1.5 s.
#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_stream.hpp"
#include "engine/audio/decibel.hpp"
#include "engine/audio/time_stretch.hpp"
#include "engine/core/node.hpp"
#include "engine/platform/main_loop.hpp"
#include "engine/platform/null_backend.hpp"
#include "engine/platform/paths.hpp"
#include "game/app/game.hpp"
#include "game/gameplay/pause_overlay.hpp"
#include "game/gameplay/play_screen.hpp"
#include "tools/sync_check/sync_analysis.hpp"

namespace {

using namespace lanefall;
using clock_type = std::chrono::steady_clock;

// One scenario. A negative pause_at or stall_at means that event doesn't happen, and the matching
// duration is then unused.
struct Run {
    std::string name;
    double pause_at = -1;  // song seconds; the pause lasts `pause_for` before continue
    double pause_for = 4.0;
    double stall_at = -1;
    double stall_for = 1.5;
};

// The command line's choices plus the work folder. main() fills it before forking, so each child
// process has its own copy.
struct Config {
    int song = 0;
    double seconds = 0;  // 0: the whole song
    std::string driver = "dummy";
    std::filesystem::path work;
    bool verbose = false;
    bool dump = false;
    double rate = 1.0;  // the song's speed; the reference is the recording stretched the same way
};

// Null when another screen is showing, which is how play() notices that the song is over.
PlayScreen* play_screen(Game& game) {
    return dynamic_cast<PlayScreen*>(game.tree().current_screen());
}

// The walk isn't cut short, so the test on found keeps the first overlay met. Null when there is
// no screen or no overlay.
PauseOverlay* pause_overlay(lf::Node* screen) {
    PauseOverlay* found = nullptr;
    if (screen)
        lf::walk(screen, [&found](lf::Node* n) {
            if (!found) found = dynamic_cast<PauseOverlay*>(n);
        });
    return found;
}

// Plays the run; returns the song seconds at which the pause or the stall happened (or -1).
double play(const Config& cfg, const Run& run, const std::filesystem::path& capture) {
    Options opt;
    // The runs go on at the same time, so each gets a data folder of its own, named after the run.
    opt.data_dir = cfg.work / (run.name + "-data");
    std::filesystem::create_directories(opt.data_dir);
    opt.assets_root = LANEFALL_BUILD_CONTENT_DIR;
    opt.autoplay = true;
    opt.verbose = cfg.verbose;
    opt.audio_capture = capture;
    opt.rate = cfg.rate;
    Game game(opt);
    const SongEntry& song = game.catalogue().songs.at(static_cast<std::size_t>(cfg.song));
    opt.screen = song.play_screen;
    lf::NullWindow window;
    lf::LoopConfig lc;
    lf::MainLoop loop(window, game.tree(), lc);
    game.tree().change_screen_now(song.play_screen);

    double event_at = -1;
    bool paused = false, resumed = false, stalled = false;
    clock_type::time_point pause_began;
    auto last = clock_type::now();
    // With no limit given, 1e9 seconds lets the song run until its screen goes away.
    const double limit = cfg.seconds > 0 ? cfg.seconds : 1e9;
    for (;;) {
        // Looked up again each frame because a frame can replace the screen, which would leave an
        // old pointer dangling.
        PlayScreen* screen = play_screen(game);
        if (!screen || screen->time > limit) break;
        // Time is measured from frame start to frame start. A stall below therefore shows up in
        // the next frame's dt, where the clamp holds it to max_dt.
        const auto start = clock_type::now();
        const double dt =
            std::clamp(std::chrono::duration<double>(start - last).count(), 0.0, lc.max_dt);
        last = start;
        // The pause goes in as key events through the window, the way a player's would. The flag
        // keeps it to once, since the time condition stays true afterwards.
        if (run.pause_at >= 0 && !paused && screen->time >= run.pause_at) {
            paused = true;
            event_at = screen->time;
            pause_began = start;
            window.push(lf::InputEvent::key_press(lf::key::Escape));
            window.push(lf::InputEvent::key_release(lf::key::Escape));
        }
        // The length of the pause is taken from the steady clock, not from the song's own time.
        if (paused && !resumed &&
            std::chrono::duration<double>(start - pause_began).count() >= run.pause_for) {
            resumed = true;
            if (PauseOverlay* p = pause_overlay(screen)) p->_on_continue_button_down();
        }
        // Sleeps before loop.frame(), so the main thread does nothing for stall_for seconds. The
        // song time is noted first, as the moment analyse() splits the hits at.
        if (run.stall_at >= 0 && !stalled && screen->time >= run.stall_at) {
            stalled = true;
            event_at = screen->time;
            std::this_thread::sleep_for(std::chrono::duration<double>(run.stall_for));
        }
        loop.frame(dt);
        if (cfg.dump && game.tree().frame_count() % 60 == 0)
            std::fprintf(stderr, "frame %llu time %.4f heard %.4f moving %d\n",
                         static_cast<unsigned long long>(game.tree().frame_count()), screen->time,
                         screen->recording->playback_position(),
                         screen->recording->playback_moving() ? 1 : 0);
        // Holds the loop to about 60 frames a second by sleeping for what is left of 16.7 ms. A
        // frame that took longer goes straight on to the next.
        const auto budget = std::chrono::duration<double>(1.0 / 60.0);
        if (clock_type::now() - start < budget)
            std::this_thread::sleep_for(budget - (clock_type::now() - start));
    }
    return event_at;
}

// Averages the interleaved left and right samples of each frame and scales the result by gain.
std::vector<float> mono(const lf::Sound& s, float gain) {
    std::vector<float> out(static_cast<std::size_t>(s.length_frames()));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = gain * (0.5f * (s.samples()[i * 2] + s.samples()[i * 2 + 1]));
    return out;
}

struct Row {
    std::string name;
    sync::Report all;
    double step_ms = 0;  // mean after the event minus mean before
    bool has_event = false;
};

// Compares the captured mix with the recording, the hit sound and the chart. On false, error
// carries the loader's message for run_one() to print.
bool analyse(const Config& cfg, const std::filesystem::path& capture, double event_at, Row& row,
             std::string& error) {
    sync::Capture cap;
    if (!sync::read_capture(capture, cap, error)) return false;
    const std::filesystem::path root = LANEFALL_BUILD_CONTENT_DIR;
    const auto catalogue = load_catalogue(root / content::catalogue);
    const SongEntry& song = catalogue.songs.at(static_cast<std::size_t>(cfg.song));
    std::shared_ptr<lf::Sound> rec;
    // At normal speed the file can serve as the reference directly. At any other speed it has to
    // pass through the same stretching as in the game, or the two wouldn't line up.
    if (cfg.rate == 1.0) {
        rec = lf::Sound::load_vorbis(root / song.music, &error);
    } else if (auto stream = lf::VorbisStream::load(root / song.music, &error)) {
        // The same stage over the same decoder hands out the very samples the game mixed.
        std::vector<float> pcm;
        auto source = lf::StretchedStream(stream, cfg.rate).open_source(&error);
        // The body is empty because the call in the condition does the work, draining the whole
        // stream into pcm.
        while (source && source->decode_some(pcm)) {
        }
        if (source) rec = lf::Sound::from_stereo(std::move(pcm));
    }
    auto hit = lf::Sound::load_vorbis(root / content::hit, &error);
    if (!rec || !hit) return false;
    sync::Inputs in;
    in.capture = &cap;
    in.recording = mono(*rec, 1.0f);
    // The hit sound plays at -4 dB (the play screen's pool); the level does not change the match.
    in.hit = mono(*hit, 1.0f);
    // Joins the song's two lists of note times and sorts them, since the second is simply appended
    // after the first.
    in.chart = song.a_value;
    in.chart.insert(in.chart.end(), song.b_value.begin(), song.b_value.end());
    std::sort(in.chart.begin(), in.chart.end());
    // Chart times are in seconds of the unstretched song. At rate 1.5 a note at 30 s is heard at
    // 20 s.
    for (double& t : in.chart) t /= cfg.rate;
    // play() stops near cfg.seconds, so a hit in the last half second before it could be cut off
    // or missing from the capture.
    if (cfg.seconds > 0) std::erase_if(in.chart, [&](double t) { return t > cfg.seconds - 0.5; });
    row.all = sync::analyse(in);
    if (event_at >= 0) {
        row.has_event = true;
        // The first second after the event belongs to neither side, so the step compares settled
        // timing. A mean of +0.2 ms before and +0.5 ms after gives a step of 0.3 ms.
        const auto before = sync::summarise(row.all.hits, -1e9, event_at);
        const auto after = sync::summarise(row.all.hits, event_at + 1.0, 1e9);
        row.step_ms = after.mean_ms - before.mean_ms;
    }
    return true;
}

// The body of one child process: plays, analyses, and sends its table row through out_fd. Its
// return value becomes the exit status, and a failed run sends no row.
int run_one(const Config& cfg, const Run& run, int out_fd) {
    // SDL reads these variables when it opens audio, so they must be set before the game starts.
    SDL_setenv("SDL_AUDIODRIVER", cfg.driver.c_str(), 1);
    if (cfg.driver == "disk")
        SDL_setenv("SDL_DISKAUDIOFILE", (cfg.work / (run.name + "-disk.raw")).c_str(), 1);
    if (SDL_Init(0) != 0) return 1;
    const auto capture = cfg.work / (run.name + ".wav");
    double event_at = -1;
    try {
        // The Game lives inside play() and is destroyed by the time it returns, so analyse() reads
        // the capture after the game has let go of it.
        event_at = play(cfg, run, capture);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sync_check: %s\n", e.what());
        return 1;
    }
    SDL_Quit();
    Row row;
    row.name = run.name;
    std::string error;
    if (!analyse(cfg, capture, event_at, row, error)) {
        std::fprintf(stderr, "sync_check: %s\n", error.c_str());
        return 1;
    }
    const sync::Report& a = row.all;
    if (cfg.dump)
        for (const auto& h : a.hits)
            std::fprintf(stderr, "%s %.3f %+.2f\n", run.name.c_str(), h.chart_time, h.error_ms);
    char line[512];
    // A star after the counts marks hits that weren't paired in order. The last column stays blank
    // for a run without an event.
    const int n = std::snprintf(
        line, sizeof line,
        "| %-6s | %4d/%-4d%s | %+8.2f | %7.2f | %8.2f | %+9.2f | %5.1f %% | %s |\n",
        run.name.c_str(), a.onsets, a.aligned, a.paired_in_order ? " " : "*", a.mean_ms, a.sd_ms,
        a.max_abs_ms, a.drift_ms_per_min, 100.0 * a.within_1ms,
        row.has_event ? (std::to_string(row.step_ms).substr(0, 7) + " ms").c_str() : "");
    // The row is short enough to fit in the pipe's buffer, so a child can finish even while the
    // parent is still reading from another one.
    if (write(out_fd, line, static_cast<std::size_t>(n)) != n) return 1;
    std::error_code ec;
    std::filesystem::remove(capture, ec);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Lanefall sync check: hit sounds against the music, in real time"};
    Config cfg;
    std::vector<std::string> only;
    // The range is fixed here, apart from the catalogue itself. An index beyond the songs actually
    // loaded makes at() throw.
    app.add_option("--song", cfg.song, "Catalogue index of the song")->check(CLI::Range(0, 21));
    app.add_option("--seconds", cfg.seconds, "Stop after this much of the song (0: all of it)");
    app.add_option("--driver", cfg.driver, "SDL audio driver: dummy or disk")
        ->check(CLI::IsMember({"dummy", "disk"}));
    app.add_option("--run", only, "Only these runs: plain, pause, stall");
    app.add_flag("--verbose", cfg.verbose, "Let the game say what it sets up");
    app.add_flag("--dump", cfg.dump, "Print every hit's error");
    app.add_option("--rate", cfg.rate, "Play the song at this speed (0.5 to 1.5)")
        ->check(CLI::Range(0.5, 1.5));
    CLI11_PARSE(app, argc, argv);

    char tmpl[] = "/tmp/lanefall-sync-XXXXXX";
    // Writes the unique name over the X's, so tmpl has to be a writable array and not a pointer to
    // a literal.
    if (!mkdtemp(tmpl)) return 1;
    cfg.work = tmpl;
    // Sets where the events fall. For a whole song 120 s is assumed, which puts the pause at 42 s
    // and the stall at 66 s; with --seconds 60 they come at 21 s and 33 s.
    const double song_len = cfg.seconds > 0 ? cfg.seconds : 120.0;
    // Values follow the field order of Run, so a field added or moved there changes what they
    // mean. The 0 in the last entry is its unused pause_for.
    std::vector<Run> runs = {
        {"plain"}, {"pause", song_len * 0.35}, {"stall", -1, 0, song_len * 0.55}};
    if (!only.empty())
        std::erase_if(runs, [&](const Run& r) {
            return std::find(only.begin(), only.end(), r.name) == only.end();
        });

    {
        const std::filesystem::path root = LANEFALL_BUILD_CONTENT_DIR;
        const auto cat = load_catalogue(root / content::catalogue);
        const SongEntry& song = cat.songs.at(static_cast<std::size_t>(cfg.song));
        std::printf(
            "song %d (%s, %zu notes), %s driver, rate %.2f%s\n\n", cfg.song,
            song.music_name.c_str(), song.a_value.size() + song.b_value.size(), cfg.driver.c_str(),
            cfg.rate,
            cfg.seconds > 0 ? (", first " + std::to_string(cfg.seconds) + " s").c_str() : "");
    }
    std::printf(
        "| run    | hits      | mean ms  | SD ms   | max |ms| | drift ms/min | ±1 ms | step at "
        "event |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    // Shows the header while the runs are still going, and leaves nothing in the stdio buffer for
    // the forked children to inherit.
    std::fflush(stdout);
    std::vector<std::pair<pid_t, int>> children;
    // All children are started before any is read, which is what makes them run side by side.
    for (const Run& run : runs) {
        int fds[2];
        if (pipe(fds) != 0) return 1;
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            // _exit() skips the exit handlers and stdio flushing the child inherited from the
            // parent.
            _exit(run_one(cfg, run, fds[1]));
        }
        // The parent must close its copy of the write end. Otherwise read() below would never
        // report the end of the data and the loop would hang.
        close(fds[1]);
        children.emplace_back(pid, fds[0]);
    }
    int status_all = 0;
    // Reads in starting order, so the rows keep the order of runs whichever finishes first.
    for (auto& [pid, fd] : children) {
        std::string text;
        char buf[512];
        for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
            text.append(buf, static_cast<std::size_t>(n));
        close(fd);
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by a signal counts as failed too. The remaining runs are still collected
        // and printed.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) status_all = 1;
        std::fputs(text.c_str(), stdout);
    }
    std::error_code ec;
    // Comes after every child has been waited for, since they all work inside this folder.
    std::filesystem::remove_all(cfg.work, ec);
    return status_all;
}
