/*
 * Decides from rule text in the environment whether a category is on, and writes log lines to
 * standard error. IsEnabled passes the text to LoggingRulesEnable, which tests rule after rule
 * with PatternMatches, and keeps the answer in the category. LogLine does not ask IsEnabled
 * itself; the ZR_LOG macro does so before calling it.
 */
#include "platform/win/log_category.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

namespace win {

const CLogCategory kLogNet("zr.net");
const CLogCategory kLogStore("zr.store");
const CLogCategory kLogExport("zr.export");
const CLogCategory kLogFile("zr.file");

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A rule's category pattern against "name.debug": '*' may stand at its start,
// its end or both, as in Qt's rules.
bool PatternMatches(std::string_view pattern, std::string_view full) {
    // A lone "*" counts as a front star and leaves an empty pattern, which every name ends with,
    // so it matches everything.
    const bool star_front = !pattern.empty() && pattern.front() == '*';
    if (star_front) pattern.remove_prefix(1);
    const bool star_back = !pattern.empty() && pattern.back() == '*';
    if (star_back) pattern.remove_suffix(1);
    if (star_front && star_back) return full.find(pattern) != std::string_view::npos;
    if (star_front) return full.size() >= pattern.size() && full.substr(full.size() - pattern.size()) == pattern;
    if (star_back) return full.substr(0, pattern.size()) == pattern;
    return full == pattern;
}

}  // namespace

bool LoggingRulesEnable(const char* rules, const char* name) {
    if (!rules) return false;
    const std::string full = std::string(name) + ".debug";
    bool enabled = false;
    std::string_view rest(rules);
    while (!rest.empty()) {
        const size_t end = rest.find_first_of(";\n");
        std::string_view rule = Trim(rest.substr(0, end));
        // Without a separator `end` is npos; end + 1 would wrap to 0 and the loop would never
        // finish.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const size_t eq = rule.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view pattern = Trim(rule.substr(0, eq));
        const std::string_view value = Trim(rule.substr(eq + 1));
        if (value != "true" && value != "false") continue;
        // "zr.net" alone covers every level of it; "zr.net.debug" just the one we write.
        const bool matches = PatternMatches(pattern, full) || PatternMatches(std::string(pattern) + ".debug", full);
        // No early exit, so "zr.*=true;zr.net=false" leaves zr.store on and zr.net off.
        if (matches) enabled = value == "true";
    }
    return enabled;
}

bool CLogCategory::IsEnabled() const {
    // Threads may race to the first reading; relaxed order is enough, since the number guards no
    // other data.
    int state = m_state.load(std::memory_order_relaxed);
    if (state < 0) {
        state = LoggingRulesEnable(std::getenv("QT_LOGGING_RULES"), m_name) ? 1 : 0;
        m_state.store(state, std::memory_order_relaxed);
    }
    return state == 1;
}

void LogLine(const CLogCategory& category, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 1023 characters plus the terminator.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    static std::mutex lock;
    // Taken after formatting, so threads wait only for the write.
    std::lock_guard<std::mutex> guard(lock);
    std::fprintf(stderr, "%s: %s\n", category.Name(), text);
}

}  // namespace win
