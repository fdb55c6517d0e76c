// The window system's own time of an input event, where it keeps one: X11 stamps every key and
// button event with the server's millisecond clock when the device reported it, so a press that
// waited in the queue through a long frame can still be placed where it happened.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

namespace lf {

// The X server time (milliseconds, wrapping at 2^32) of the key or button event behind an
// SDL_SYSWMEVENT; nothing for any other event or window system.
std::optional<std::uint32_t> x11_input_time(const SDL_Event& ev);

// Turns a window system's millisecond stamps into how long ago an event happened, against the
// steady clock as events arrive: the smallest gap seen between the two clocks is taken as
// "at once", so their origins need not agree.
class SystemEventClock {
  public:
    // How long before `arrived_ns` (steady) the event stamped `system_ms` happened; 0 when the
    // stamp says nothing the arrival does not (within 2 ms, or implausibly far back).
    std::int64_t age_ns(std::uint32_t system_ms, std::int64_t arrived_ns);

  private:
    bool known_ = false;
    std::int64_t least_gap_ms_ = 0;
};

}  // namespace lf
