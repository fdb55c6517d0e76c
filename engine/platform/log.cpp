/*
 * Writes printf-style messages to stderr, each with a prefix and a newline. Both log functions go
 * through vlog, and log_info returns early unless set_verbose has turned it on.
 */
#include "engine/platform/log.hpp"

#include <cstdarg>
#include <cstdio>

namespace lf {

namespace {
bool g_verbose = false;

// Uses up `ap`; the caller still has to call va_end.
void vlog(const char* fmt, va_list ap) {
    std::fputs("lanefall: ", stderr);
    std::vfprintf(stderr, fmt, ap);
    std::fputc('\n', stderr);
}
}  // namespace

void set_verbose(bool on) {
    g_verbose = on;
}
bool verbose() {
    return g_verbose;
}

void log_info(const char* fmt, ...) {
    if (!g_verbose) return;
    va_list ap;
    va_start(ap, fmt);
    vlog(fmt, ap);
    va_end(ap);
}

void log_error(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vlog(fmt, ap);
    va_end(ap);
}

}  // namespace lf
