/*
 * Converts between wall-clock times and seconds since 1970, and finds a repeated hour by taking a
 * time's first occurrence and looking at the clock one hour later.
 */
#include "libs/carvell/export_times.h"

#include "imports/yarrik/common_api.h"
#include "platform/win/win_time.h"

namespace carvell {

namespace {

bool SameMinute(const win::SYSTEMTIME& a, const win::SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute;
}

// The first occurrence (the platform reads a repeated time as daylight time).
int64_t FirstOccurrence(const win::SYSTEMTIME& local) { return CCommonAPI::GetTime(local, 0); }

}  // namespace

bool SecondsToFormTime(int64_t seconds, win::SYSTEMTIME* local) {
    win::SYSTEMTIME utc{};
    return win::UnixSecondsToSystemTime(seconds, &utc) && win::SystemTimeToTzSpecificLocalTime(nullptr, &utc, local);
}

bool IsRepeatedHour(const win::SYSTEMTIME& local) {
    const int64_t first = FirstOccurrence(local);
    if (first < 0) return false;
    win::SYSTEMTIME later{};
    // When daylight time ends, 01:30 comes twice: 3600 seconds after the first the clock shows
    // 01:30 again, so the answer is true. An ordinary 12:30 is followed by 13:30, which gives
    // false.
    return SecondsToFormTime(first + 3600, &later) && SameMinute(later, local);
}

int64_t FormTimeToSeconds(const win::SYSTEMTIME& local) {
    const int64_t first = FirstOccurrence(local);
    if (first < 0) return -1;
    return IsRepeatedHour(local) ? first + 3600 : first;
}

bool IsStandardTimeAt(int64_t seconds) {
    win::SYSTEMTIME utc{};
    // A moment outside the calendar, or a year without zone data, counts as standard time.
    if (!win::UnixSecondsToSystemTime(seconds, &utc)) return true;
    win::TIME_ZONE_INFORMATION zone{};
    if (!win::GetPcTimeZoneForYear(utc.wYear, &zone)) return true;
    return !win::IsDaylightTime(zone, utc);
}

}  // namespace carvell
