// Start-up: from exec of the game to its first frame shown on the start screen, warm cache. Each
// iteration starts the real binary with --print-first-frame on a fresh data folder and times the
// moment its line arrives. Needs a display: `make bench` runs it under xvfb-run when none is set.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs the game once; the milliseconds to its first frame, or a negative number on failure.
double first_frame_ms(const std::vector<std::string>& extra, double& reported) {
    const auto data =
        std::filesystem::temp_directory_path() / ("lanefall-startup-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    std::vector<std::string> args = {LANEFALL_GAME_BINARY,  "--mute",     "--frames",   "2",
                                     "--print-first-frame", "--data-dir", data.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    double ms = -1;
    if (rc == 0) {
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                 .count();
        if (std::sscanf(line.c_str(), "first frame %lf ms", &reported) != 1) ms = -1;
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(out[0]);
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return ms;
}

void BM_ExecToFirstFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const std::vector<std::string> extra =
        state.range(0) ? std::vector<std::string>{"--renderer", "gpu"} : std::vector<std::string>{};
    double in_main = 0, total_in_main = 0;
    first_frame_ms(extra, in_main);  // warms the caches
    for (auto _ : state) {
        const double ms = first_frame_ms(extra, in_main);
        if (ms < 0) {
            state.SkipWithError("the game printed no first frame");
            return;
        }
        state.SetIterationTime(ms / 1000);
        total_in_main += in_main;
    }
    state.counters["from_main_ms"] = total_in_main / static_cast<double>(state.iterations());
    state.SetLabel(state.range(0) ? "renderer gpu" : "renderer auto");
}
BENCHMARK(BM_ExecToFirstFrame)
    ->ArgName("gpu")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
