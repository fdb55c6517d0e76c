// SDL's state kept per thread, released when the thread ends.
#include "engine/platform/sdl_thread.hpp"

#include <SDL.h>

namespace lf {

void release_sdl_state_at_thread_exit() {
    struct Release {
        ~Release() { SDL_TLSCleanup(); }
    };
    thread_local Release release;
    (void)release;
}

}  // namespace lf
