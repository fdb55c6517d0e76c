// Running the real binary and reading its screenshots.
#pragma once

#include <SDL_image.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/canvas/texture.hpp"

namespace lanefall::e2e {

struct Result {
    int status = -1;
    std::string output;  // stdout and stderr together
};

// Named by the test and the process, so that test programs of other build trees running at the
// same time never share one; removed when the test program ends.
inline std::filesystem::path scratch_dir(const std::string& name) {
    struct Made {
        std::vector<std::filesystem::path> dirs;
        ~Made() {
            std::error_code ec;
            for (const auto& d : dirs) std::filesystem::remove_all(d, ec);
        }
    };
    static Made made;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("lanefall_e2e_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    made.dirs.push_back(dir);
    return dir;
}

// An input script for --input-script, written into `dir`; returns the argument to pass.
inline std::string input_script(const std::filesystem::path& dir, const std::string& text) {
    const auto file = dir / "input.txt";
    std::FILE* f = std::fopen(file.c_str(), "w");
    if (f) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    return "--input-script '" + file.string() + "'";
}

inline Result run_command(const std::string& cmd) {
    Result r;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// `display`: in a fresh Xvfb server with a real X11 window; else SDL's dummy video driver.
// Each run gets its own server from xvfb.sh, which lets Xvfb choose a free display itself.
// A run still going after `timeout_seconds` of wall time is stopped and fails.
inline Result run_game(const std::string& args, bool display, const std::string& wrapper = {},
                       int timeout_seconds = 120) {
    const std::string bin = std::string("'") + LANEFALL_BIN + "' ";
    if (!display) return run_command("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + bin + args);
    // Under the sanitizers, the X11, D-Bus and GL libraries of a real window keep allocations to
    // the end that the leak checker reports; memory errors are still caught. The unit tests run
    // the same drawing code with leak checking on.
    // The timeout only stops a hung game: a whole song under the sanitizers on a busy machine
    // takes minutes.
    const std::string env =
        "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "
        "ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" ";
    return run_command(env + "timeout " + std::to_string(timeout_seconds) +
                       " '" LANEFALL_E2E_DIR "/xvfb.sh' " + wrapper + bin + args);
}

// The game running beside the test on the dummy drivers, its output read as it comes: a test
// waits for a line the game prints (never for wall-clock time), then signals it.
class Running {
  public:
    explicit Running(const std::string& args) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 1);
            ::dup2(fds[1], 2);
            ::close(fds[0]);
            ::close(fds[1]);
            const std::string cmd =
                std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy exec '") + LANEFALL_BIN +
                "' " + args;
            ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        fd_ = fds[0];
    }
    ~Running() {
        if (pid_ > 0 && status_ < -1) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) ::close(fd_);
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    // Reads until the output holds `text`; false when the game ends first or prints nothing for
    // `timeout_seconds` (a hung game fails the test instead of stalling it).
    bool wait_for(const std::string& text, int timeout_seconds = 120) {
        while (output_.find(text, searched_) == std::string::npos) {
            if (!read_some(timeout_seconds)) return false;
        }
        searched_ = output_.find(text, searched_) + text.size();
        return true;
    }
    void signal(int sig) {
        if (pid_ > 0) ::kill(pid_, sig);
    }
    // Everything until the game ends, and its exit status (-1 when a signal ended it).
    Result finish(int timeout_seconds = 120) {
        while (read_some(timeout_seconds)) {
        }
        if (status_ < -1 && pid_ > 0) {
            int st = 0;
            ::waitpid(pid_, &st, 0);
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        }
        return {status_, output_};
    }
    const std::string& output() const { return output_; }

  private:
    bool read_some(int timeout_seconds) {
        if (fd_ < 0) return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeout_seconds * 1000) <= 0) {
            signal(SIGKILL);
            return false;
        }
        char buf[4096];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) return false;
        output_.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    int status_ = -2;
    std::size_t searched_ = 0;
    std::string output_;
};

struct Stats {
    double r = 0, g = 0, b = 0;  // mean, 0..255
    int count = 0;
};

// A screenshot read back, measured in canvas units through the window's content scale.
struct Shot {
    lf::Image img;
    double scale;
    lf::Rect px(const lf::Rect& canvas) const { return {canvas.pos * scale, canvas.size * scale}; }

    template <class F>
    void each(const lf::Rect& canvas, F&& f) const {
        const lf::Rect r = px(canvas);
        for (int y = int(r.top()); y < int(r.bottom()); ++y)
            for (int x = int(r.left()); x < int(r.right()); ++x) {
                const std::uint8_t* p = &img.rgba[(std::size_t(y) * img.width + x) * 4];
                f(p[0], p[1], p[2]);
            }
    }
    Stats mean(const lf::Rect& canvas) const {
        Stats s;
        each(canvas, [&](int r, int g, int b) {
            s.r += r;
            s.g += g;
            s.b += b;
            ++s.count;
        });
        if (s.count) s.r /= s.count, s.g /= s.count, s.b /= s.count;
        return s;
    }
    // Pixels within `tol` of `c` on every channel.
    int matching(const lf::Rect& canvas, lf::Color c, int tol) const {
        int n = 0;
        each(canvas, [&](int r, int g, int b) {
            n += std::abs(r - c.r * 255) <= tol && std::abs(g - c.g * 255) <= tol &&
                 std::abs(b - c.b * 255) <= tol;
        });
        return n;
    }
    // Pixels brighter than `level` (the largest channel).
    int brighter(const lf::Rect& canvas, int level) const {
        int n = 0;
        each(canvas, [&](int r, int g, int b) { n += std::max({r, g, b}) > level; });
        return n;
    }
};

// A whole file's bytes (empty when it cannot be read).
inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The screens a --verbose run switched to, in order ("screen: ID" lines).
inline std::vector<std::string> screens_of(const Result& r) {
    std::vector<std::string> out;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);)
        if (const auto at = line.find("screen: "); at != std::string::npos)
            out.push_back(line.substr(at + 8));
    return out;
}

inline bool load_png(const std::filesystem::path& file, lf::Image& out) {
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return false;
    out = lf::Image(rgba->w, rgba->h);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&out.rgba[static_cast<std::size_t>(y) * rgba->w * 4],
                    static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch, rgba->w * 4);
    SDL_FreeSurface(rgba);
    return true;
}

}  // namespace lanefall::e2e
