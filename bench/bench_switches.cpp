// Screen switches in real time: the real game, run by the wall clock in a window, walks through
// the menus while it logs every frame (--frame-log). Each switch's worst frame is set against the
// median frames of the screens on either side of it. Needs a display: `make bench` runs it under
// xvfb-run when none is set.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Start → albums → a stage → albums → the other stage → albums → start → options → start →
// thanks → start, a couple of seconds on each.
const char* const kScript = R"(90 key Return
210 key Return
360 key Escape
480 key Right
540 key Return
690 key Escape
810 key Escape
930 key Down
960 key Return
1080 key Escape
1200 key Down
1220 key Down
1240 key Return
1360 key Escape
1480 close
)";

struct Frame {
    double wall = 0, cpu = 0;
    std::string screen;
};

std::vector<Frame> run_game(int w, int h, const fs::path& dir) {
    const fs::path script = dir / "walk.txt", log = dir / "frames.txt";
    std::ofstream(script) << kScript;
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    std::vector<std::string> args = {LANEFALL_GAME_BINARY, "--data-dir",  dir.string(),
                                     "--window",           size,          "--input-script",
                                     script.string(),      "--frame-log", log.string(),
                                     "--renderer",         "software"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    pid_t pid = 0;
    std::vector<Frame> frames;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return frames;
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        std::istringstream ss(line);
        Frame f;
        ss >> f.wall >> f.cpu;
        std::getline(ss >> std::ws, f.screen);
        frames.push_back(f);
    }
    return frames;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

void BM_Switches(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const fs::path dir =
        fs::temp_directory_path() / ("lanefall-switch-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::vector<Frame> frames;
    for (auto _ : state) frames = run_game(w, h, dir);
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (frames.size() < 100) {
        state.SkipWithError("the game did not run (no display?)");
        return;
    }
    // A screen's steady frames: those more than a second from any switch.
    std::vector<std::size_t> switches;
    for (std::size_t i = 1; i < frames.size(); ++i)
        if (frames[i].screen != frames[i - 1].screen) switches.push_back(i);
    const auto near_switch = [&](std::size_t i, std::size_t reach) {
        return std::any_of(switches.begin(), switches.end(),
                           [&](std::size_t s) { return i + reach >= s && i <= s + reach; });
    };
    std::map<std::string, std::vector<double>> steady_wall, steady_cpu;
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (!near_switch(i, 60)) {
            steady_wall[frames[i].screen].push_back(frames[i].wall);
            steady_cpu[frames[i].screen].push_back(frames[i].cpu);
        }
    double worst_ratio = 0;
    std::printf("%dx%d: %zu frames\n", w, h, frames.size());
    std::printf("  %-52s %9s %9s %9s %9s %9s\n", "switch", "worst ms", "median", "ratio",
                "cpu worst", "cpu med");
    for (std::size_t s : switches) {
        // The fade out, the switch and the fade in: half a second either side.
        double worst = 0, worst_cpu = 0;
        for (std::size_t i = s > 30 ? s - 30 : 0; i < std::min(frames.size(), s + 30); ++i) {
            worst = std::max(worst, frames[i].wall);
            worst_cpu = std::max(worst_cpu, frames[i].cpu);
        }
        const double base = std::max(median(steady_wall[frames[s - 1].screen]),
                                     median(steady_wall[frames[s].screen]));
        const double cpu_base = std::max(median(steady_cpu[frames[s - 1].screen]),
                                         median(steady_cpu[frames[s].screen]));
        const double ratio = base > 0 ? worst / base : 0;
        worst_ratio = std::max(worst_ratio, ratio);
        const std::string name = frames[s - 1].screen + " -> " + frames[s].screen;
        std::printf("  %-52s %9.1f %9.1f %9.2f %9.1f %9.2f\n", name.c_str(), worst, base, ratio,
                    worst_cpu, cpu_base);
    }
    state.counters["switches"] = static_cast<double>(switches.size());
    state.counters["worst_over_median"] = worst_ratio;
}

BENCHMARK(BM_Switches)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->ArgNames({"w", "h"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
