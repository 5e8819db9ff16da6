#pragma once
// Trace lines, and every other line the library prints, go to the host
// process's console (its standard error) only; the library writes no trace
// file and never writes to standard output, which is the host's.
#include "bclib/brask_api.h"

namespace brask {

// Formats into 8,192 bytes and writes to the standard error. Returns the
// characters written (0 when the process has no console).
BRASK_API int brask_trace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The "file(line): " prefix of source-located traces.
BRASK_API int brask_trace_at(const char* file, int line);

}  // namespace brask

#define BRASK_TRACE_HERE() ::brask::brask_trace_at(__FILE__, __LINE__)
