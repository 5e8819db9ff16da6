#include "bclib/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace brask {
namespace {

std::mutex g_consoleLock;

// The process's console for diagnostics is its standard error: standard
// output belongs to the host, which may print its own data there.
int WriteConsole(const char* text, size_t n) {
    std::lock_guard<std::mutex> g(g_consoleLock);
    const bool tty = isatty(STDERR_FILENO) == 1;
    // Light grey on a terminal, then the terminal's own attribute again.
    if (tty) std::fputs("\033[37m", stderr);
    const size_t written = std::fwrite(text, 1, n, stderr);
    if (tty) std::fputs("\033[0m", stderr);
    std::fflush(stderr);
    return static_cast<int>(written);
}

}  // namespace

int brask_trace(const char* fmt, ...) {
    char buf[8192];
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n <= 0) return 0;
    const size_t len = static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1;
    return WriteConsole(buf, len);
}

int brask_trace_at(const char* file, int line) {
    const char* base = file ? std::strrchr(file, '/') : nullptr;
    return brask_trace("%s(%d): ", base ? base + 1 : (file ? file : "?"), line);
}

}  // namespace brask
