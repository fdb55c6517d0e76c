// Running the real binary and reading its screenshots.
#pragma once

#include <SDL_image.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/canvas/texture.hpp"

namespace lanefall::e2e {

struct Result {
    int status = -1;
    std::string output;  // stdout and stderr together
};

inline std::filesystem::path scratch_dir(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / ("lanefall_e2e_" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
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
// Xvfb servers started side by side can race for a display number, so a failed start retries.
inline Result run_game(const std::string& args, bool display, const std::string& wrapper = {}) {
    const std::string bin = std::string("'") + LANEFALL_BIN + "' ";
    if (!display) return run_command("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + bin + args);
    // Under the sanitizers, the X11, D-Bus and GL libraries of a real window keep allocations to
    // the end that the leak checker reports; memory errors are still caught. The unit tests run
    // the same drawing code with leak checking on.
    const std::string env =
        "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "
        "ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" ";
    Result r;
    for (int attempt = 0; attempt < 4; ++attempt) {
        r = run_command(env + "timeout 120 xvfb-run -a -s '-screen 0 1920x1080x24' " + wrapper +
                        bin + args);
        if (r.output.find("Xvfb failed to start") == std::string::npos &&
            r.output.find("server already running") == std::string::npos)
            break;
    }
    return r;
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
