#pragma once
// Conversions between SYSTEMTIME and 32-bit time_t values, and comparison
// and difference of SYSTEMTIME values.
#include <cstdint>

#include "platform/win/win_types.h"

namespace orvik {

// Seconds since 1970-01-01 UTC as stored in records and on the wire.
using TIME32 = uint32_t;

// The times a recorder record can name: after the start of the count and
// within the signed 32-bit range the recorders' clocks and the time
// helpers keep (up to 2038-01-19 03:14:07 UTC). 0 is no time.
constexpr TIME32 kLatestRecorderTime = 0x7FFFFFFFu;
constexpr bool IsRecorderTime(TIME32 t) { return t != 0 && t <= kLatestRecorderTime; }

// The calendar fields (milliseconds and day of week not read) as local time,
// daylight saving decided by the zone rules, or as UTC with the flag set.
// 0 for fields out of range or a moment outside the 32-bit range; out is
// then untouched.
win::BOOL SystemTimeToTimeT(const win::SYSTEMTIME& st, TIME32* out, win::BOOL utc);

// Local time of t into the calendar fields; milliseconds 0; the day of week
// is not written.
win::BOOL TimeTToSystemTime(win::SYSTEMTIME* st, TIME32 t);

// Whether the local time lies in the hour that repeats when summer time
// ends: the same local hour of the same day is also shown one hour earlier
// or later. False for a time that is no valid local time.
bool IsInRepeatedHour(const win::SYSTEMTIME& local);

// Precision of CompareSystemTime.
enum : int {
    COMPARE_SECONDS = 1,
    COMPARE_MINUTES = 2,
    COMPARE_HOURS = 3,
    COMPARE_DAYS = 4,
    COMPARE_MONTHS = 5,
    COMPARE_YEARS = 6,
};

// -1, 0 or 1 as a is before, equal to or after b, looking at the fields from
// the year down to the one the precision names (any other value: down to
// the milliseconds). The day of week never takes part.
int CompareSystemTime(const win::SYSTEMTIME& a, const win::SYSTEMTIME& b, int precision);

// (to - from) in milliseconds, truncated toward zero; 0 when either value
// is not a valid time.
int64_t GetSystemTimeDiffMs(win::SYSTEMTIME from, win::SYSTEMTIME to);

}  // namespace orvik
