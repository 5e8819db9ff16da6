/*
 * Converts between calendar fields and 32-bit second counts, and compares and subtracts calendar
 * times. Fields pass a validity check before they become a count, which then comes from either the
 * UTC conversion or the C library's local time rules. The repeated-hour test runs both conversions
 * in turn: fields to a count, a shift of the count, and back to fields.
 */
#include "orvik/core/time_utils.h"

#include <cerrno>
#include <ctime>
#include <initializer_list>

#include "platform/win/win_time.h"

namespace orvik {

namespace {

bool FieldsValid(const win::SYSTEMTIME& st) {
    // The same checks the file-time conversion applies.
    win::FILETIME ft;
    return win::SystemTimeToFileTime(&st, &ft) != 0;
}

}  // namespace

win::BOOL SystemTimeToTimeT(const win::SYSTEMTIME& st, TIME32* out, win::BOOL utc) {
    if (!out) return 0;
    win::SYSTEMTIME fields = st;
    // Cleared so that an out-of-range millisecond value cannot fail the validity check.
    fields.wMilliseconds = 0;
    // Must come before mktime, which would accept 31 April and turn it into 1 May.
    if (!FieldsValid(fields)) return 0;
    int64_t seconds = 0;
    if (utc) {
        if (!win::SystemTimeToUnixSeconds(fields, &seconds)) return 0;
    } else {
        std::tm tm{};
        // std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
        tm.tm_year = st.wYear - 1900;
        tm.tm_mon = st.wMonth - 1;
        tm.tm_mday = st.wDay;
        tm.tm_hour = st.wHour;
        tm.tm_min = st.wMinute;
        tm.tm_sec = st.wSecond;
        // Let the zone rules say whether daylight saving time is in force,
        // so that a summer time names the right moment.
        tm.tm_isdst = -1;
        // A result of -1 can also mean the second before 1970, so errno tells a failure apart;
        // that second is then refused by the range check below.
        errno = 0;
        const std::time_t t = std::mktime(&tm);
        if (t == static_cast<std::time_t>(-1) && errno != 0) return 0;
        seconds = static_cast<int64_t>(t);
    }
    if (seconds < 0 || seconds > static_cast<int64_t>(UINT32_MAX)) return 0;
    *out = static_cast<TIME32>(seconds);
    return 1;
}

win::BOOL TimeTToSystemTime(win::SYSTEMTIME* st, TIME32 t) {
    if (!st) return 0;
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    if (!localtime_r(&tt, &tm)) return 0;
    st->wYear = static_cast<win::WORD>(tm.tm_year + 1900);
    st->wMonth = static_cast<win::WORD>(tm.tm_mon + 1);
    st->wDay = static_cast<win::WORD>(tm.tm_mday);
    st->wHour = static_cast<win::WORD>(tm.tm_hour);
    st->wMinute = static_cast<win::WORD>(tm.tm_min);
    st->wSecond = static_cast<win::WORD>(tm.tm_sec);
    st->wMilliseconds = 0;
    return 1;
}

int CompareSystemTime(const win::SYSTEMTIME& a, const win::SYSTEMTIME& b, int precision) {
    const win::WORD fa[] = {a.wYear, a.wMonth, a.wDay, a.wHour, a.wMinute, a.wSecond, a.wMilliseconds};
    const win::WORD fb[] = {b.wYear, b.wMonth, b.wDay, b.wHour, b.wMinute, b.wSecond, b.wMilliseconds};
    int fields = 7;
    // Drops the finest fields from the end: COMPARE_MINUTES (2) leaves 5, the year down to the
    // minute.
    if (precision >= COMPARE_SECONDS && precision <= COMPARE_YEARS) fields = 7 - precision;
    for (int i = 0; i < fields; ++i) {
        if (fa[i] < fb[i]) return -1;
        if (fa[i] > fb[i]) return 1;
    }
    return 0;
}

int64_t GetSystemTimeDiffMs(win::SYSTEMTIME from, win::SYSTEMTIME to) {
    win::FILETIME a, b;
    if (!win::SystemTimeToFileTime(&from, &a) || !win::SystemTimeToFileTime(&to, &b)) return 0;
    const int64_t diff =
        static_cast<int64_t>(win::FileTimeToUInt64(b)) - static_cast<int64_t>(win::FileTimeToUInt64(a));
    // File times count 100 ns units, 10000 to the millisecond.
    return diff / 10000;
}

bool IsInRepeatedHour(const win::SYSTEMTIME& local) {
    TIME32 t = 0;
    if (!SystemTimeToTimeT(local, &t, FALSE)) return false;
    // If clocks go back from 03:00 to 02:00, 02:30 occurs twice, 3600 seconds apart. Whichever one
    // mktime picked, one of the two shifts shows hour 2 again; on an ordinary day they show 01:30
    // and 03:30.
    for (const int64_t shift : {-3600, 3600}) {
        const int64_t other = int64_t(t) + shift;
        if (other < 0 || other > int64_t(UINT32_MAX)) continue;
        win::SYSTEMTIME shown{};
        if (!TimeTToSystemTime(&shown, static_cast<TIME32>(other))) continue;
        if (shown.wYear == local.wYear && shown.wMonth == local.wMonth && shown.wDay == local.wDay &&
            shown.wHour == local.wHour)
            return true;
    }
    return false;
}

}  // namespace orvik
