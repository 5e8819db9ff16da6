/*
 * Shifts a scenario's day and its record times by one common offset, and builds local times of a
 * day counted back from now.
 */
#include "orvik/program/tests/recorded_day.h"

#include <ctime>

namespace programtest {

void MoveRecordedDay(tk_recorder::TkScenario& s, int daysBack) {
    const time_t now = std::time(nullptr);
    struct tm local{};
    localtime_r(&now, &local);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    // timegm reads the local calendar date as if it were UTC, so the day starts at 00:00 UTC of
    // that date in any zone.
    const int64_t day = static_cast<int64_t>(timegm(&local)) - int64_t(daysBack) * 86400;
    // Taken before recordDate is overwritten; one day back gives 4294880896, which wraps a 32-bit
    // time to 86400 less.
    const auto shift = static_cast<uint32_t>(day - s.recordDate);  // modulo 2^32
    s.recordDate = day;
    for (auto& e : s.events) e.time += shift;
    for (auto& b : s.bookmarks) b.time += shift;
    for (auto& p : s.protectedRanges) p.start += shift, p.end += shift;
    for (auto& t : s.atmPos) t.time += shift;
    for (uint32_t& h : s.smartHits) h += shift;
}

win::SYSTEMTIME LocalDay(int daysBack, int hour, int minute) {
    const time_t then = std::time(nullptr) - time_t(daysBack) * 86400;
    struct tm local{};
    localtime_r(&then, &local);
    // Seconds, milliseconds and day of week stay zero.
    win::SYSTEMTIME t{};
    t.wYear = static_cast<win::WORD>(local.tm_year + 1900);
    t.wMonth = static_cast<win::WORD>(local.tm_mon + 1);
    t.wDay = static_cast<win::WORD>(local.tm_mday);
    t.wHour = static_cast<win::WORD>(hour);
    t.wMinute = static_cast<win::WORD>(minute);
    return t;
}

}  // namespace programtest
