/*
 * Formats printf-style messages into a fixed buffer and writes each to stderr as one line, behind
 * the program's name once that is set.
 */
#include "engine/log/log.hpp"

#include <cstdarg>
#include <cstdio>

namespace lf {

namespace {
std::string g_name;
bool g_verbose = false;

void vlog(const char* fmt, va_list ap) {
    // One write per message, so lines from the audio and game threads never interleave.
    char line[1024];
    int n = g_name.empty() ? 0 : std::snprintf(line, sizeof line, "%s: ", g_name.c_str());
    if (n < 0) n = 0;
    const int m = std::vsnprintf(line + n, sizeof line - n - 1, fmt, ap);
    std::size_t len = std::size_t(n) + (m < 0 ? 0 : std::size_t(m));
    // vsnprintf returns the length the full text would need, so a long message can report more
    // than was stored. Capping at 1022 puts the newline over the terminating zero and cuts the
    // rest off.
    if (len > sizeof line - 2) len = sizeof line - 2;
    line[len++] = '\n';
    std::fwrite(line, 1, len, stderr);
}
}  // namespace

void set_program_name(std::string name) {
    g_name = std::move(name);
}
const std::string& program_name() {
    return g_name;
}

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
