#pragma once
// Clocks, calendar conversions and time zones with Win32 semantics.
//
// Zone rules follow TIME_ZONE_INFORMATION: a transition date with wYear 0 is
// a yearly rule (wMonth, wDay = week of the month 1-5 with 5 = the last one,
// wDayOfWeek 0 = Sunday, wHour/wMinute/wSecond/wMilliseconds of the wall clock
// being left); wYear != 0 is an absolute date (wMonth/wDay) of that year only.
// A zone has daylight time only when both DaylightDate.wMonth and
// StandardDate.wMonth are non-zero. Local time = UTC - (Bias + StandardBias)
// in standard time and UTC - (Bias + DaylightBias) in daylight time, minutes.
//
// Local times around a change: a wall-clock time that occurs twice (the hour
// repeated when daylight time ends) and one that never occurs (the hour
// skipped when it starts) are both taken as daylight time, as Windows does.
//
// A null zone stands for the PC's own zone, taken from tzdata ($TZ).
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

#include <cstdint>

namespace win {

constexpr DWORD TIME_ZONE_ID_UNKNOWN = 0;
constexpr DWORD TIME_ZONE_ID_STANDARD = 1;
constexpr DWORD TIME_ZONE_ID_DAYLIGHT = 2;
constexpr DWORD TIME_ZONE_ID_INVALID = 0xFFFFFFFF;

// Milliseconds since an arbitrary start (boot), never going backwards. The
// 32-bit forms wrap after 49.7 days: measure spans as `now - start` in DWORD.
ZR_EXPORT DWORD GetTickCount();
ZR_EXPORT ULONGLONG GetTickCount64();
ZR_EXPORT DWORD timeGetTime();

// Current time, with milliseconds and day of week.
ZR_EXPORT void GetSystemTime(SYSTEMTIME* utc);
ZR_EXPORT void GetLocalTime(SYSTEMTIME* local);

// FALSE with ERROR_INVALID_PARAMETER for a field out of range (year
// 1601-30827; the day of week is ignored on input and set on output) or a
// file time at or above 2^63.
ZR_EXPORT BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft);
ZR_EXPORT BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st);

// Between UTC and the PC's local wall clock, with the offset in force at that
// moment.
ZR_EXPORT BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
ZR_EXPORT BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc);

// Conversions through a zone record (null: the PC's zone). FALSE with
// ERROR_INVALID_PARAMETER for an invalid time, an invalid rule in the zone
// or a result outside the SYSTEMTIME range.
ZR_EXPORT BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* utc,
                                               SYSTEMTIME* local);
ZR_EXPORT BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* local,
                                               SYSTEMTIME* utc);

// Whether the zone keeps daylight time at a UTC moment, or at a local
// wall-clock time (read as TzSpecificLocalTimeToSystemTime reads it).
// False for an invalid time or zone.
ZR_EXPORT bool IsDaylightTime(const TIME_ZONE_INFORMATION& zone, const SYSTEMTIME& utc);
ZR_EXPORT bool IsDaylightLocalTime(const TIME_ZONE_INFORMATION& zone, const SYSTEMTIME& local);

// The PC's zone (tzdata) as a rule record for the current year; the result
// says whether daylight time is in force now (UNKNOWN: the zone has none).
ZR_EXPORT DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* zone);
// The same for a given year; FALSE for a year outside 1601-30827.
ZR_EXPORT BOOL GetPcTimeZoneForYear(WORD year, TIME_ZONE_INFORMATION* zone);

// 64-bit views of a FILETIME (100-ns units since 1601-01-01 UTC).
inline ULONGLONG FileTimeToUInt64(const FILETIME& ft) {
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}
inline FILETIME UInt64ToFileTime(ULONGLONG v) {
    return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFFu), static_cast<DWORD>(v >> 32)};
}

// A calendar time read as UTC, in seconds since 1970-01-01 (milliseconds
// dropped); FALSE with ERROR_INVALID_PARAMETER for invalid fields.
ZR_EXPORT BOOL SystemTimeToUnixSeconds(const SYSTEMTIME& utc, int64_t* seconds);
// FALSE when the moment lies outside the SYSTEMTIME years.
ZR_EXPORT BOOL UnixSecondsToSystemTime(int64_t seconds, SYSTEMTIME* utc);
// FALSE when the moment lies before 1601 or beyond the FILETIME range.
ZR_EXPORT BOOL UnixSecondsToFileTime(int64_t seconds, FILETIME* ft);
// Whole seconds, rounded down.
ZR_EXPORT int64_t FileTimeToUnixSeconds(const FILETIME& ft);

}  // namespace win
