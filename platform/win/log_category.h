#pragma once
// Named categories for what the suite drops or refuses: a malformed reply, a
// refused record, a damaged file. Every category is off by default and is
// turned on by the same rules Qt reads, from QT_LOGGING_RULES
// ("zr.net.debug=true", "zr.*=true", rules separated by ';' or new lines;
// the last matching rule wins), so one variable serves our categories and
// Qt's own. A line goes to standard error as "zr.net: text".
#include "platform/win/zr_export.h"

#include <atomic>

namespace win {

class ZR_EXPORT CLogCategory {
public:
    explicit constexpr CLogCategory(const char* name) : m_name(name) {}
    const char* Name() const { return m_name; }
    // Read from the environment at the first question, then kept.
    bool IsEnabled() const;

private:
    const char* m_name;
    mutable std::atomic<int> m_state{-1};  // -1 not read yet, 0 off, 1 on
};

// The suite's categories; one definition each (log_category.cpp).
ZR_EXPORT extern const CLogCategory kLogNet;     // "zr.net": recorder replies refused or dropped
ZR_EXPORT extern const CLogCategory kLogStore;   // "zr.store": store and search records refused
ZR_EXPORT extern const CLogCategory kLogExport;  // "zr.export": export and disc writes that failed
ZR_EXPORT extern const CLogCategory kLogFile;    // "zr.file": user files damaged, kept or not written

// One line in the category, printf-style; whole lines are never interleaved.
ZR_EXPORT void LogLine(const CLogCategory& category, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Whether QT_LOGGING_RULES text `rules` turns debug output of `name` on.
ZR_EXPORT bool LoggingRulesEnable(const char* rules, const char* name);

}  // namespace win

// Formats only when the category is on.
#define ZR_LOG(category, ...)                                                \
    do {                                                                     \
        if ((category).IsEnabled()) ::win::LogLine((category), __VA_ARGS__); \
    } while (0)
