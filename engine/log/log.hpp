// One-line messages on stderr, each starting with the program's name: errors always, details only
// when verbose. The program sets its name; the engine never spells it.
#pragma once

#include <string>

namespace lf {

// The name messages start with and per-user folders are named after; empty until set.
void set_program_name(std::string name);
const std::string& program_name();

void set_verbose(bool on);
bool verbose();
// "<program>: ..." on stderr when verbose.
void log_info(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// "<program>: ..." on stderr, always.
void log_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace lf
