#include "platform/win/win_time.h"

#include "platform/win/last_error.h"

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>

namespace win {

namespace {

constexpr int kMinYear = 1601;
constexpr int kMaxInputYear = 30827;
constexpr int kMaxOutputYear = 30828;  // the last FILETIME falls in 30828
constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kMsPerHour = 3600000;
constexpr int64_t kMsPerMinute = 60000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kFileTimeEpochSeconds = 11644473600;
constexpr ULONGLONG kMaxFileTime = 0x7FFFFFFFFFFFFFFFull;

int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

bool IsLeapYear(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int64_t y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return (m == 2 && IsLeapYear(y)) ? 29 : kDays[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t* y, int* m, int* d) {
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *y = yoe + era * 400 + (*m <= 2);
}

// 0 = Sunday.
int WeekdayOfDays(int64_t days) { return static_cast<int>(FloorMod(days + 4, 7)); }

bool ValidClock(const SYSTEMTIME& st) {
    return st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60 && st.wMilliseconds < 1000;
}

bool ValidCalendar(const SYSTEMTIME& st) {
    return st.wYear >= kMinYear && st.wYear <= kMaxInputYear && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 &&
           st.wDay <= DaysInMonth(st.wYear, st.wMonth) && ValidClock(st);
}

int64_t ClockMs(const SYSTEMTIME& st) {
    return st.wHour * kMsPerHour + st.wMinute * kMsPerMinute + st.wSecond * int64_t{1000} + st.wMilliseconds;
}

// Milliseconds since 1970-01-01 of a validated calendar time (UTC or wall clock).
int64_t CalendarMs(const SYSTEMTIME& st) {
    return DaysFromCivil(st.wYear, st.wMonth, st.wDay) * kMsPerDay + ClockMs(st);
}

int64_t YearOfMs(int64_t ms) {
    int64_t y;
    int m, d;
    CivilFromDays(FloorDiv(ms, kMsPerDay), &y, &m, &d);
    return y;
}

bool MsToCalendar(int64_t ms, SYSTEMTIME* out, int maxYear = kMaxOutputYear) {
    const int64_t days = FloorDiv(ms, kMsPerDay);
    int64_t rest = ms - days * kMsPerDay;
    int64_t y;
    int m, d;
    CivilFromDays(days, &y, &m, &d);
    if (y < kMinYear || y > maxYear) return false;
    out->wYear = static_cast<WORD>(y);
    out->wMonth = static_cast<WORD>(m);
    out->wDay = static_cast<WORD>(d);
    out->wDayOfWeek = static_cast<WORD>(WeekdayOfDays(days));
    out->wHour = static_cast<WORD>(rest / kMsPerHour);
    rest %= kMsPerHour;
    out->wMinute = static_cast<WORD>(rest / kMsPerMinute);
    rest %= kMsPerMinute;
    out->wSecond = static_cast<WORD>(rest / 1000);
    out->wMilliseconds = static_cast<WORD>(rest % 1000);
    return true;
}

BOOL Fail() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// ---- zone rules -------------------------------------------------------------

bool HasDaylightRules(const TIME_ZONE_INFORMATION& z) {
    return z.DaylightDate.wMonth != 0 && z.StandardDate.wMonth != 0;
}

bool ValidRule(const SYSTEMTIME& r) {
    if (r.wMonth < 1 || r.wMonth > 12 || !ValidClock(r)) return false;
    if (r.wYear != 0)
        return r.wYear >= kMinYear && r.wYear <= kMaxInputYear && r.wDay >= 1 &&
               r.wDay <= DaysInMonth(r.wYear, r.wMonth);
    return r.wDay >= 1 && r.wDay <= 5 && r.wDayOfWeek <= 6;
}

// Biases beyond a few days are nonsense; refusing them keeps every sum in range.
bool ValidBias(LONG minutes) { return minutes > -100000 && minutes < 100000; }

bool ValidZone(const TIME_ZONE_INFORMATION& z) {
    if (!ValidBias(z.Bias) || !ValidBias(z.StandardBias) || !ValidBias(z.DaylightBias)) return false;
    return !HasDaylightRules(z) || (ValidRule(z.DaylightDate) && ValidRule(z.StandardDate));
}

// Wall-clock moment (ms since 1970) at which a rule fires in a year; none
// when an absolute date belongs to another year.
std::optional<int64_t> RuleMoment(const SYSTEMTIME& r, int64_t year) {
    int64_t day;
    if (r.wYear != 0) {
        if (r.wYear != year) return std::nullopt;
        day = DaysFromCivil(year, r.wMonth, r.wDay);
    } else {
        const int64_t first = DaysFromCivil(year, r.wMonth, 1);
        const int64_t end = first + DaysInMonth(year, r.wMonth);
        day = first + (r.wDayOfWeek - WeekdayOfDays(first) + 7) % 7 + 7 * (r.wDay - 1);
        while (day >= end) day -= 7;  // week 5, or a fifth that does not exist: the last
    }
    return day * kMsPerDay + ClockMs(r);
}

// The two changes of a year, both on one time line (UTC or wall clock).
struct Changes {
    std::optional<int64_t> daylightStart;
    std::optional<int64_t> standardStart;
};

// The one rule deciding daylight time: between the start of daylight time and
// the start of standard time; when standard time starts first in the year
// (southern zones), outside the span between them.
bool InDaylight(int64_t t, const Changes& c) {
    if (c.daylightStart && c.standardStart) {
        const int64_t d = *c.daylightStart;
        const int64_t s = *c.standardStart;
        return d < s ? (t >= d && t < s) : !(t >= s && t < d);
    }
    if (c.daylightStart) return t >= *c.daylightStart;
    if (c.standardStart) return t < *c.standardStart;
    return false;
}

int64_t StandardOffsetMs(const TIME_ZONE_INFORMATION& z) { return -int64_t{z.Bias + z.StandardBias} * kMsPerMinute; }
int64_t DaylightOffsetMs(const TIME_ZONE_INFORMATION& z) { return -int64_t{z.Bias + z.DaylightBias} * kMsPerMinute; }

// Local offset (ms to add to UTC) of a validated zone at a UTC moment.
int64_t ZoneOffsetAtUtc(const TIME_ZONE_INFORMATION& z, int64_t utcMs, bool* daylight) {
    *daylight = false;
    const int64_t stdOff = StandardOffsetMs(z);
    if (!HasDaylightRules(z)) return stdOff;
    const int64_t dstOff = DaylightOffsetMs(z);
    const int64_t year = YearOfMs(utcMs + stdOff);
    Changes c;
    // Daylight time starts at a standard-time wall clock, standard time at a
    // daylight-time one.
    if (auto d = RuleMoment(z.DaylightDate, year)) c.daylightStart = *d - stdOff;
    if (auto s = RuleMoment(z.StandardDate, year)) c.standardStart = *s - dstOff;
    *daylight = InDaylight(utcMs, c);
    return *daylight ? dstOff : stdOff;
}

// Offset to subtract from a wall-clock time of a validated zone. The rule
// moments are themselves wall-clock times, so a repeated time (before the
// standard start) and a skipped time (after the daylight start) both read as
// daylight time.
int64_t ZoneOffsetAtLocal(const TIME_ZONE_INFORMATION& z, int64_t localMs, bool* daylight) {
    *daylight = false;
    if (!HasDaylightRules(z)) return StandardOffsetMs(z);
    const int64_t year = YearOfMs(localMs);
    Changes c;
    c.daylightStart = RuleMoment(z.DaylightDate, year);
    c.standardStart = RuleMoment(z.StandardDate, year);
    *daylight = InDaylight(localMs, c);
    return *daylight ? DaylightOffsetMs(z) : StandardOffsetMs(z);
}

// ---- the PC's zone (tzdata) ------------------------------------------------

struct PcOffset {
    int64_t seconds = 0;  // east of UTC
    bool daylight = false;
    bool ok = false;
};

PcOffset PcOffsetAt(int64_t utcSeconds) {
    PcOffset r;
    const time_t t = static_cast<time_t>(utcSeconds);
    struct tm tm {};
    if (localtime_r(&t, &tm) == nullptr) return r;
    r.seconds = tm.tm_gmtoff;
    r.daylight = tm.tm_isdst > 0;
    r.ok = true;
    return r;
}

bool PcUtcToLocalMs(int64_t utcMs, int64_t* localMs) {
    const PcOffset o = PcOffsetAt(FloorDiv(utcMs, 1000));
    if (!o.ok) return false;
    *localMs = utcMs + o.seconds * 1000;
    return true;
}

// Wall clock to UTC in the PC's zone: the offsets in force a day either side
// are the candidates; a time that fits two of them, or none (a skipped time),
// takes the daylight one, else the larger.
bool PcLocalToUtcMs(int64_t localMs, int64_t* utcMs) {
    const int64_t x = FloorDiv(localMs, 1000);
    PcOffset cand[3] = {PcOffsetAt(x - 86400), PcOffsetAt(x), PcOffsetAt(x + 86400)};
    auto better = [](const PcOffset& a, const PcOffset& b) {
        if (a.daylight != b.daylight) return a.daylight;
        return a.seconds > b.seconds;
    };
    const PcOffset* bestFit = nullptr;
    const PcOffset* bestAny = nullptr;
    for (const PcOffset& c : cand) {
        if (!c.ok) continue;
        if (!bestAny || better(c, *bestAny)) bestAny = &c;
        const PcOffset at = PcOffsetAt(x - c.seconds);
        if (at.ok && at.seconds == c.seconds && (!bestFit || better(c, *bestFit))) bestFit = &c;
    }
    const PcOffset* use = bestFit ? bestFit : bestAny;
    if (!use) return false;
    *utcMs = localMs - use->seconds * 1000;
    return true;
}

void CopyName(WCHAR* dst, const char* src) {
    size_t i = 0;
    for (; src && src[i] && i < 31; ++i) dst[i] = static_cast<unsigned char>(src[i]);
    for (; i < 32; ++i) dst[i] = 0;
}

// A yearly rule that fires at the given wall-clock moment.
SYSTEMTIME RuleFromWallClock(int64_t wallMs) {
    SYSTEMTIME w{};
    MsToCalendar(wallMs, &w, 99999);
    SYSTEMTIME r{};
    r.wMonth = w.wMonth;
    r.wDayOfWeek = w.wDayOfWeek;
    r.wDay = (w.wDay + 7 > DaysInMonth(w.wYear, w.wMonth)) ? 5 : static_cast<WORD>((w.wDay - 1) / 7 + 1);
    r.wHour = w.wHour;
    r.wMinute = w.wMinute;
    r.wSecond = w.wSecond;
    return r;
}

void ScanPcZone(int64_t year, TIME_ZONE_INFORMATION* zone) {
    *zone = TIME_ZONE_INFORMATION{};
    const int64_t from = DaysFromCivil(year, 1, 1) * 86400 - 86400;
    const int64_t to = DaysFromCivil(year + 1, 1, 1) * 86400 + 86400;
    std::optional<int64_t> toDaylight, toStandard;
    PcOffset stdOffset{}, dstOffset{};
    std::string stdName, dstName;
    auto note = [&](int64_t t, const PcOffset& o) {
        const time_t tt = static_cast<time_t>(t);
        struct tm tm {};
        localtime_r(&tt, &tm);
        PcOffset& slot = o.daylight ? dstOffset : stdOffset;
        if (!slot.ok) {
            slot = o;
            (o.daylight ? dstName : stdName) = tm.tm_zone ? tm.tm_zone : "";
        }
    };
    PcOffset prev = PcOffsetAt(from);
    if (!prev.ok) return;
    note(from, prev);
    for (int64_t t = from + 86400; t <= to; t += 86400) {
        const PcOffset cur = PcOffsetAt(t);
        if (!cur.ok) return;
        if (cur.daylight != prev.daylight) {
            int64_t lo = t - 86400, hi = t;  // flag of lo is prev's, of hi is cur's
            while (hi - lo > 1) {
                const int64_t mid = lo + (hi - lo) / 2;
                (PcOffsetAt(mid).daylight == prev.daylight ? lo : hi) = mid;
            }
            // The rule names the wall clock being left, in the year it shows.
            const int64_t wallMs = (hi + prev.seconds) * 1000;
            if (YearOfMs(wallMs) == year) {
                auto& slot = cur.daylight ? toDaylight : toStandard;
                if (!slot) slot = wallMs;
            }
            note(hi, cur);
        }
        prev = cur;
    }
    if (!stdOffset.ok) {  // daylight all year round: that is the zone's standard time
        stdOffset = dstOffset;
        stdName = dstName;
        dstOffset = PcOffset{};
    }
    zone->Bias = static_cast<LONG>(-stdOffset.seconds / 60);
    CopyName(zone->StandardName, stdName.c_str());
    if (dstOffset.ok && toDaylight && toStandard) {
        zone->DaylightBias = static_cast<LONG>(-(dstOffset.seconds - stdOffset.seconds) / 60);
        CopyName(zone->DaylightName, dstName.c_str());
        zone->DaylightDate = RuleFromWallClock(*toDaylight);
        zone->StandardDate = RuleFromWallClock(*toStandard);
    } else {
        CopyName(zone->DaylightName, stdName.c_str());
    }
}

// The scan takes a few hundred tzdata look-ups; the last year asked for is
// kept for as long as $TZ stays the same.
void FillPcZone(int64_t year, TIME_ZONE_INFORMATION* zone) {
    static std::mutex mutex;
    static std::string cachedTz;
    static int64_t cachedYear = 0;
    static TIME_ZONE_INFORMATION cached{};
    const char* tzEnv = std::getenv("TZ");
    const std::string tz = tzEnv ? std::string("=") + tzEnv : std::string();
    std::lock_guard<std::mutex> lock(mutex);
    if (cachedYear != year || cachedTz != tz) {
        ScanPcZone(year, &cached);
        cachedYear = year;
        cachedTz = tz;
    }
    *zone = cached;
}

int64_t NowUtcMs() {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

// ---- clocks -------------------------------------------------------------------

ULONGLONG GetTickCount64() {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<ULONGLONG>(ts.tv_sec) * 1000 + static_cast<ULONGLONG>(ts.tv_nsec) / 1000000;
}

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

DWORD timeGetTime() { return static_cast<DWORD>(GetTickCount64()); }

void GetSystemTime(SYSTEMTIME* utc) {
    if (utc) MsToCalendar(NowUtcMs(), utc);
}

void GetLocalTime(SYSTEMTIME* local) {
    if (!local) return;
    const int64_t now = NowUtcMs();
    int64_t l = now;
    PcUtcToLocalMs(now, &l);
    MsToCalendar(l, local);
}

// ---- calendar conversions ------------------------------------------------------

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft) {
    if (!st || !ft || !ValidCalendar(*st)) return Fail();
    const int64_t ms = CalendarMs(*st) + kFileTimeEpochSeconds * 1000;
    *ft = UInt64ToFileTime(static_cast<ULONGLONG>(ms) * 10000);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st) {
    if (!ft || !st) return Fail();
    const ULONGLONG v = FileTimeToUInt64(*ft);
    if (v > kMaxFileTime) return Fail();
    const int64_t ms = static_cast<int64_t>(v / 10000) - kFileTimeEpochSeconds * 1000;
    if (!MsToCalendar(ms, st)) return Fail();
    return TRUE;
}

BOOL SystemTimeToUnixSeconds(const SYSTEMTIME& utc, int64_t* seconds) {
    if (!seconds || !ValidCalendar(utc)) return Fail();
    *seconds = FloorDiv(CalendarMs(utc), 1000);
    return TRUE;
}

BOOL UnixSecondsToSystemTime(int64_t seconds, SYSTEMTIME* utc) {
    // Bounded first so that the multiplication cannot overflow.
    if (!utc || seconds < -kFileTimeEpochSeconds || seconds > int64_t{1} << 40) return Fail();
    if (!MsToCalendar(seconds * 1000, utc, kMaxInputYear)) return Fail();
    return TRUE;
}

BOOL UnixSecondsToFileTime(int64_t seconds, FILETIME* ft) {
    constexpr int64_t kLast = static_cast<int64_t>(kMaxFileTime / 10000000) - kFileTimeEpochSeconds;
    if (!ft || seconds < -kFileTimeEpochSeconds || seconds > kLast) return Fail();
    const ULONGLONG since1601 = static_cast<ULONGLONG>(seconds + kFileTimeEpochSeconds);
    *ft = UInt64ToFileTime(since1601 * 10000000);
    return TRUE;
}

int64_t FileTimeToUnixSeconds(const FILETIME& ft) {
    return static_cast<int64_t>(FileTimeToUInt64(ft) / 10000000) - kFileTimeEpochSeconds;
}

namespace {

// FILETIME <-> ms since 1970; values at or above 2^63 are refused.
bool FileTimeMs(const FILETIME* ft, int64_t* ms) {
    const ULONGLONG v = FileTimeToUInt64(*ft);
    if (v > kMaxFileTime) return false;
    *ms = static_cast<int64_t>(v / 10000) - kFileTimeEpochSeconds * 1000;
    return true;
}

// Keeps the sub-millisecond part of the source.
bool MsFileTime(int64_t ms, ULONGLONG sub, FILETIME* ft) {
    const int64_t since1601 = ms + kFileTimeEpochSeconds * 1000;
    if (since1601 < 0 || static_cast<ULONGLONG>(since1601) > kMaxFileTime / 10000) return false;
    *ft = UInt64ToFileTime(static_cast<ULONGLONG>(since1601) * 10000 + sub);
    return true;
}

}  // namespace

namespace {

// Both directions go one way: to local time adds the offset in force at a
// UTC moment, to UTC subtracts the offset read from a wall-clock time.
bool ShiftMs(const TIME_ZONE_INFORMATION* zone, int64_t in, bool toLocal, int64_t* out) {
    if (!zone) return toLocal ? PcUtcToLocalMs(in, out) : PcLocalToUtcMs(in, out);
    if (!ValidZone(*zone)) return false;
    bool daylight;
    *out = toLocal ? in + ZoneOffsetAtUtc(*zone, in, &daylight) : in - ZoneOffsetAtLocal(*zone, in, &daylight);
    return true;
}

BOOL ShiftFileTime(const FILETIME* in, FILETIME* out, bool toLocal) {
    int64_t from, to;
    if (!in || !out || !FileTimeMs(in, &from) || !ShiftMs(nullptr, from, toLocal, &to) ||
        !MsFileTime(to, FileTimeToUInt64(*in) % 10000, out))
        return Fail();
    return TRUE;
}

BOOL ShiftSystemTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* in, SYSTEMTIME* out, bool toLocal) {
    int64_t to;
    SYSTEMTIME result;
    if (!in || !out || !ValidCalendar(*in) || !ShiftMs(zone, CalendarMs(*in), toLocal, &to) ||
        !MsToCalendar(to, &result, kMaxInputYear))
        return Fail();
    *out = result;
    return TRUE;
}

bool DaylightAt(const TIME_ZONE_INFORMATION& zone, const SYSTEMTIME& st, bool isUtc) {
    if (!ValidCalendar(st) || !ValidZone(zone)) return false;
    bool daylight;
    const int64_t t = CalendarMs(st);
    isUtc ? ZoneOffsetAtUtc(zone, t, &daylight) : ZoneOffsetAtLocal(zone, t, &daylight);
    return daylight;
}

}  // namespace

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) { return ShiftFileTime(utc, local, true); }

BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc) { return ShiftFileTime(local, utc, false); }

// ---- zones ----------------------------------------------------------------------

BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* utc, SYSTEMTIME* local) {
    return ShiftSystemTime(zone, utc, local, true);
}

BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* local, SYSTEMTIME* utc) {
    return ShiftSystemTime(zone, local, utc, false);
}

bool IsDaylightTime(const TIME_ZONE_INFORMATION& zone, const SYSTEMTIME& utc) { return DaylightAt(zone, utc, true); }

bool IsDaylightLocalTime(const TIME_ZONE_INFORMATION& zone, const SYSTEMTIME& local) {
    return DaylightAt(zone, local, false);
}

BOOL GetPcTimeZoneForYear(WORD year, TIME_ZONE_INFORMATION* zone) {
    if (!zone || year < kMinYear || year > kMaxInputYear) return Fail();
    tzset();
    FillPcZone(year, zone);
    return TRUE;
}

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* zone) {
    if (!zone) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return TIME_ZONE_ID_INVALID;
    }
    tzset();
    const int64_t now = NowUtcMs();
    int64_t local = now;
    PcUtcToLocalMs(now, &local);
    FillPcZone(YearOfMs(local), zone);
    if (!HasDaylightRules(*zone)) return TIME_ZONE_ID_UNKNOWN;
    return PcOffsetAt(FloorDiv(now, 1000)).daylight ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

}  // namespace win
