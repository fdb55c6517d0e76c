/*
 * With no events to watch for, waiting is plain sleep until the deadline.
 */
#include "engine/platform/window.hpp"

#include <thread>

namespace lf {

bool Window::wait_events(std::chrono::steady_clock::time_point deadline, const ContentScale&) {
    std::this_thread::sleep_until(deadline);
    return false;
}

}  // namespace lf
