#include "engine/platform/image_file.hpp"

#include "engine/platform/sdl_thread.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <new>

namespace lf {

bool read_png(const std::filesystem::path& file, Image& out, std::string* error) {
    release_sdl_state_at_thread_exit();  // decoded on workers
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) {
        if (error) *error = IMG_GetError();
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) {
        if (error) *error = SDL_GetError();
        return false;
    }
    try {
        out = Image(rgba->w, rgba->h);
    } catch (const std::bad_alloc&) {
        // Decoding runs on workers: a picture too large for memory is a failed picture, not
        // the end of the program.
        SDL_FreeSurface(rgba);
        if (error) *error = "not enough memory for its pixels";
        return false;
    }
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&out.rgba[static_cast<std::size_t>(y) * rgba->w * 4],
                    static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    return true;
}

}  // namespace lf
