// Xlib's headers define words such as None and Status, so they stay inside this file.
#include "engine/platform/system_event_time.hpp"

#include <SDL_syswm.h>

namespace lf {

std::optional<std::uint32_t> x11_input_time(const SDL_Event& ev) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (ev.type != SDL_SYSWMEVENT || !ev.syswm.msg || ev.syswm.msg->subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    const XEvent& x = ev.syswm.msg->msg.x11.event;
    switch (x.type) {
        case KeyPress:
        case KeyRelease:
            return static_cast<std::uint32_t>(x.xkey.time);
        case ButtonPress:
        case ButtonRelease:
            return static_cast<std::uint32_t>(x.xbutton.time);
        default:
            return std::nullopt;
    }
#else
    (void)ev;
    return std::nullopt;
#endif
}

std::int64_t SystemEventClock::age_ns(std::uint32_t system_ms, std::int64_t arrived_ns) {
    // The gap between the clocks in milliseconds, taken modulo 2^32 like the stamps themselves.
    const auto arrived_ms = static_cast<std::uint32_t>(arrived_ns / 1'000'000);
    const std::int64_t gap = static_cast<std::int32_t>(arrived_ms - system_ms);
    if (!known_ || gap < least_gap_ms_) {
        known_ = true;
        least_gap_ms_ = gap;
    }
    const std::int64_t age_ms = gap - least_gap_ms_;
    // Within the stamps' own millisecond the arrival is finer; a second or more is no frame's
    // wait but a clock that jumped.
    if (age_ms <= 2 || age_ms > 1000) {
        if (age_ms > 1000) least_gap_ms_ = gap;
        return 0;
    }
    return age_ms * 1'000'000;
}

}  // namespace lf
