// Running the real binary and reading its screenshots.
#pragma once

#include <SDL_image.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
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
    const std::string env =
        "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "
        "ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" ";
    return run_command(env + "timeout " + std::to_string(timeout_seconds) +
                       " '" LANEFALL_E2E_DIR "/xvfb.sh' " + wrapper + bin + args);
}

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
