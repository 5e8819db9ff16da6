#pragma once
// Every program answers "--help" (or "-h") with its usage on standard output
// and ends with 0 before it opens a window, a file or a port.
#include <cstdio>

namespace zr {

// Whether any argument after the program's name asks for help.
bool AsksForHelp(int argc, const char* const* argv);

// When help is asked for: writes `usage` (its own lines, ending in a line
// break) to `out` and returns true; the caller then ends with 0.
bool AnswerHelp(int argc, const char* const* argv, const char* usage, std::FILE* out = stdout);

}  // namespace zr
