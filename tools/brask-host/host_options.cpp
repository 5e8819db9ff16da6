/*
 * Turns the argument list into HostOptions, taking it as pairs of option and value and stopping at
 * the first error. Values are collected in a local copy, so the caller's options change only when
 * the whole line is valid.
 */
#include "tools/brask-host/host_options.h"

#include <cstdio>
#include <cstdlib>

namespace brask_host {

namespace {

// Returns false so that a caller can set the message and leave in one statement.
bool Fail(std::string* error, const std::string& why) {
    *error = why;
    return false;
}

bool ParseNumber(const std::string& text, long low, long high, int* value) {
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    // A nonzero *end means text after the digits, as in "9x". Negative numbers parse but fall
    // below the low bound, and values too large for long are clamped by strtol and exceed the high
    // one.
    if (text.empty() || text[0] == '+' || text[0] == ' ' || *end || n < low || n > high) return false;
    *value = static_cast<int>(n);
    return true;
}

}  // namespace

bool ParseHostArgs(const std::vector<std::string>& args, HostOptions* out, std::string* error) {
    HostOptions o;
    bool haveUser = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& key = args[i];
        // Also catches a known option at the end of the line, such as a lone "--port".
        if (i + 1 >= args.size()) return Fail(error, key + ": unknown option or value missing");
        const std::string& value = args[++i];
        if (key == "--user") {
            // Only the first colon separates: "admin:pw:x" gives the user "admin" and the password
            // "pw:x".
            const size_t colon = value.find(':');
            if (colon == std::string::npos || colon == 0 || colon + 1 == value.size() || colon > 64 ||
                value.size() - colon - 1 > 64)
                return Fail(error, "--user: expected ID:PASSWORD, each 1 to 64 characters");
            o.user = value.substr(0, colon);
            o.password = value.substr(colon + 1);
            haveUser = true;
        } else if (key == "--port") {
            if (!ParseNumber(value, 1, 65535, &o.port)) return Fail(error, "--port: 1..65535");
        } else if (key == "--channels") {
            if (!ParseNumber(value, 1, 16, &o.channels)) return Fail(error, "--channels: 1..16");
        } else if (key == "--timeout") {
            if (!ParseNumber(value, 1, 3600, &o.timeoutSeconds)) return Fail(error, "--timeout: 1..3600 seconds");
        } else if (key == "--fps") {
            if (!ParseNumber(value, 1, 30, &o.fps)) return Fail(error, "--fps: 1..30");
        } else if (key == "--status-seconds") {
            if (!ParseNumber(value, 1, 3600, &o.statusSeconds)) return Fail(error, "--status-seconds: 1..3600");
        } else if (key == "--size") {
            int w = 0, h = 0;
            char tail = 0;
            // The third conversion detects trailing text: "176x144" yields 2, while "176x144x"
            // yields 3 and is refused.
            if (std::sscanf(value.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 16 || h < 16 || w > 1920 || h > 1080 ||
                w % 2 || h % 2)
                return Fail(error, "--size: WIDTHxHEIGHT, even, 16x16 to 1920x1080");
            o.width = w;
            o.height = h;
        } else {
            return Fail(error, key + ": unknown option");
        }
    }
    if (!haveUser) return Fail(error, "--user ID:PASSWORD is required");
    *out = o;
    return true;
}

}  // namespace brask_host
