// One-line messages on stderr: errors always, details only with --verbose.
#pragma once

namespace lf {

void set_verbose(bool on);
bool verbose();
// "lanefall: ..." on stderr when verbose.
void log_info(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// "lanefall: ..." on stderr, always.
void log_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace lf
