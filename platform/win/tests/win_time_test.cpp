#include "platform/win/win_time.h"

#include "platform/win/last_error.h"
#include "testing/support/scoped_env.h"
#include "testing/support/system_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

using win::SYSTEMTIME;
using win::TIME_ZONE_INFORMATION;
using win::WORD;

using testutil::At;

// A yearly rule: month, week of the month (5 = last), weekday, hour.
SYSTEMTIME Rule(int month, int week, int weekday, int hour) {
    SYSTEMTIME r{};
    r.wMonth = static_cast<WORD>(month);
    r.wDay = static_cast<WORD>(week);
    r.wDayOfWeek = static_cast<WORD>(weekday);
    r.wHour = static_cast<WORD>(hour);
    return r;
}

TIME_ZONE_INFORMATION Zone(int bias, SYSTEMTIME daylight, SYSTEMTIME standard, int daylightBias = -60) {
    TIME_ZONE_INFORMATION z{};
    z.Bias = bias;
    z.DaylightDate = daylight;
    z.StandardDate = standard;
    z.DaylightBias = daylightBias;
    return z;
}

// Central Europe: last Sunday of March 02:00 -> last Sunday of October 03:00.
const TIME_ZONE_INFORMATION kCentralEurope = Zone(-60, Rule(3, 5, 0, 2), Rule(10, 5, 0, 3));
// Eastern Australia: first Sunday of October 02:00 -> first Sunday of April 03:00.
const TIME_ZONE_INFORMATION kSydney = Zone(-600, Rule(10, 1, 0, 2), Rule(4, 1, 0, 3));
// Korea: no daylight time.
const TIME_ZONE_INFORMATION kSeoul = Zone(-540, SYSTEMTIME{}, SYSTEMTIME{}, 0);
// Central Europe for 2024 only, given as absolute dates.
const TIME_ZONE_INFORMATION kAbsolute2024 = [] {
    SYSTEMTIME d = At(2024, 3, 31, 2);
    SYSTEMTIME s = At(2024, 10, 27, 3);
    return Zone(-60, d, s);
}();

std::string Text(const SYSTEMTIME& st) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u.%03u", st.wYear, st.wMonth, st.wDay, st.wHour,
                  st.wMinute, st.wSecond, st.wMilliseconds);
    return buf;
}

using testutil::ScopedTz;

struct ZoneCase {
    const char* what;
    const TIME_ZONE_INFORMATION* zone;
    SYSTEMTIME utc;
    SYSTEMTIME local;
    bool daylight;
};

TEST(ZoneRules, UtcToLocalAroundBothChanges) {
    const ZoneCase cases[] = {
        {"CE winter", &kCentralEurope, At(2024, 1, 15, 12), At(2024, 1, 15, 13), false},
        {"CE summer", &kCentralEurope, At(2024, 7, 1, 12), At(2024, 7, 1, 14), true},
        {"CE before spring change", &kCentralEurope, At(2024, 3, 31, 0, 59, 59, 999), At(2024, 3, 31, 1, 59, 59, 999),
         false},
        {"CE at spring change", &kCentralEurope, At(2024, 3, 31, 1), At(2024, 3, 31, 3), true},
        {"CE before autumn change", &kCentralEurope, At(2024, 10, 27, 0, 59, 59), At(2024, 10, 27, 2, 59, 59), true},
        {"CE at autumn change", &kCentralEurope, At(2024, 10, 27, 1), At(2024, 10, 27, 2), false},
        {"CE 2023 autumn", &kCentralEurope, At(2023, 10, 29, 0, 30), At(2023, 10, 29, 2, 30), true},
        {"SYD january is summer", &kSydney, At(2024, 1, 1, 0), At(2024, 1, 1, 11), true},
        {"SYD july is winter", &kSydney, At(2024, 7, 1, 0), At(2024, 7, 1, 10), false},
        {"SYD before april change", &kSydney, At(2024, 4, 6, 15, 59, 59), At(2024, 4, 7, 2, 59, 59), true},
        {"SYD at april change", &kSydney, At(2024, 4, 6, 16), At(2024, 4, 7, 2), false},
        {"SYD before october change", &kSydney, At(2024, 10, 5, 15, 59, 59), At(2024, 10, 6, 1, 59, 59), false},
        {"SYD at october change", &kSydney, At(2024, 10, 5, 16), At(2024, 10, 6, 3), true},
        {"SYD new year", &kSydney, At(2024, 12, 31, 13), At(2025, 1, 1, 0), true},
        {"KR summer", &kSeoul, At(2024, 7, 1, 0), At(2024, 7, 1, 9), false},
        {"KR new year", &kSeoul, At(2024, 12, 31, 20), At(2025, 1, 1, 5), false},
        {"absolute in its year", &kAbsolute2024, At(2024, 7, 1, 12), At(2024, 7, 1, 14), true},
        {"absolute at its change", &kAbsolute2024, At(2024, 3, 31, 1), At(2024, 3, 31, 3), true},
        {"absolute in another year", &kAbsolute2024, At(2025, 7, 1, 12), At(2025, 7, 1, 13), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SYSTEMTIME local{};
        ASSERT_TRUE(win::SystemTimeToTzSpecificLocalTime(c.zone, &c.utc, &local));
        EXPECT_EQ(Text(local), Text(c.local));
        EXPECT_EQ(win::IsDaylightTime(*c.zone, c.utc), c.daylight);
    }
}

TEST(ZoneRules, LocalToUtcTakesRepeatedAndSkippedTimesAsDaylight) {
    const ZoneCase cases[] = {
        {"CE before skipped hour", &kCentralEurope, At(2024, 3, 31, 0, 59), At(2024, 3, 31, 1, 59), false},
        {"CE skipped hour", &kCentralEurope, At(2024, 3, 31, 0, 30), At(2024, 3, 31, 2, 30), true},
        {"CE after skipped hour", &kCentralEurope, At(2024, 3, 31, 1), At(2024, 3, 31, 3), true},
        {"CE before repeated hour", &kCentralEurope, At(2024, 10, 26, 23, 59), At(2024, 10, 27, 1, 59), true},
        {"CE repeated hour", &kCentralEurope, At(2024, 10, 27, 0, 30), At(2024, 10, 27, 2, 30), true},
        {"CE after repeated hour", &kCentralEurope, At(2024, 10, 27, 2), At(2024, 10, 27, 3), false},
        {"SYD repeated hour", &kSydney, At(2024, 4, 6, 15, 30), At(2024, 4, 7, 2, 30), true},
        {"SYD after repeated hour", &kSydney, At(2024, 4, 6, 17), At(2024, 4, 7, 3), false},
        {"SYD before skipped hour", &kSydney, At(2024, 10, 5, 15, 59), At(2024, 10, 6, 1, 59), false},
        {"SYD skipped hour", &kSydney, At(2024, 10, 5, 15, 30), At(2024, 10, 6, 2, 30), true},
        {"SYD after skipped hour", &kSydney, At(2024, 10, 5, 16), At(2024, 10, 6, 3), true},
        {"KR", &kSeoul, At(2024, 12, 31, 20), At(2025, 1, 1, 5), false},
        {"absolute in another year", &kAbsolute2024, At(2023, 7, 1, 12), At(2023, 7, 1, 13), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SYSTEMTIME utc{};
        ASSERT_TRUE(win::TzSpecificLocalTimeToSystemTime(c.zone, &c.local, &utc));
        EXPECT_EQ(Text(utc), Text(c.utc));
        EXPECT_EQ(win::IsDaylightLocalTime(*c.zone, c.local), c.daylight);
    }
}

TEST(ZoneRules, WeekOfMonthPicksTheRightDay) {
    // March 2024 Sundays: 3, 10, 17, 24, 31. February 2026 has four: 1, 8, 15, 22.
    struct {
        int year, month, week, day;
    } const cases[] = {
        {2024, 3, 1, 3}, {2024, 3, 2, 10}, {2024, 3, 4, 24}, {2024, 3, 5, 31}, {2026, 2, 1, 1}, {2026, 2, 5, 22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "/" + std::to_string(c.month) + " week " + std::to_string(c.week));
        const auto zone = Zone(0, Rule(c.month, c.week, 0, 2), Rule(11, 1, 0, 2));
        EXPECT_FALSE(win::IsDaylightLocalTime(zone, At(c.year, c.month, c.day, 1, 59, 59, 999)));
        EXPECT_TRUE(win::IsDaylightLocalTime(zone, At(c.year, c.month, c.day, 2)));
    }
}

TEST(ZoneRules, InvalidRulesAndTimesAreRefused) {
    auto broken = [](auto change) {
        TIME_ZONE_INFORMATION z = kCentralEurope;
        change(z);
        return z;
    };
    const TIME_ZONE_INFORMATION zones[] = {
        broken([](auto& z) { z.DaylightDate.wMonth = 13; }),
        broken([](auto& z) { z.StandardDate.wDay = 6; }),
        broken([](auto& z) { z.StandardDate.wDay = 0; }),
        broken([](auto& z) { z.DaylightDate.wDayOfWeek = 7; }),
        broken([](auto& z) { z.DaylightDate.wHour = 24; }),
        broken([](auto& z) { z.DaylightDate = At(2023, 2, 29, 2); }),
        broken([](auto& z) { z.Bias = 0x7FFFFFFF; }),
    };
    const SYSTEMTIME fine = At(2024, 7, 1, 12);
    for (const auto& z : zones) {
        SYSTEMTIME out{};
        win::SetLastError(0);
        EXPECT_FALSE(win::SystemTimeToTzSpecificLocalTime(&z, &fine, &out));
        EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);
        EXPECT_FALSE(win::TzSpecificLocalTimeToSystemTime(&z, &fine, &out));
        EXPECT_FALSE(win::IsDaylightTime(z, fine));
    }
    SYSTEMTIME out{};
    const SYSTEMTIME bad = At(2024, 2, 30);
    EXPECT_FALSE(win::SystemTimeToTzSpecificLocalTime(&kCentralEurope, &bad, &out));
    EXPECT_FALSE(win::TzSpecificLocalTimeToSystemTime(&kSydney, &bad, &out));
    // A result that leaves the SYSTEMTIME years.
    const SYSTEMTIME first = At(1601, 1, 1);
    EXPECT_FALSE(win::TzSpecificLocalTimeToSystemTime(&kCentralEurope, &first, &out));
    // Only one change date given: no daylight time at all.
    const auto half = broken([](auto& z) { z.StandardDate = SYSTEMTIME{}; });
    EXPECT_FALSE(win::IsDaylightTime(half, fine));
}

// Every hour of two years against tzdata, through the hand-written rule, the
// rule derived from tzdata and the PC zone itself.
void CrossCheck(const char* tz, const TIME_ZONE_INFORMATION& rule) {
    ScopedTz scoped(tz);
    for (int year : {2023, 2024}) {
        TIME_ZONE_INFORMATION derived{};
        ASSERT_TRUE(win::GetPcTimeZoneForYear(static_cast<WORD>(year), &derived));
        EXPECT_EQ(derived.Bias, rule.Bias);
        EXPECT_EQ(derived.DaylightBias, rule.DaylightBias);
        EXPECT_EQ(derived.StandardBias, 0);
        for (const auto& [got, want] :
             {std::pair{derived.DaylightDate, rule.DaylightDate}, std::pair{derived.StandardDate, rule.StandardDate}}) {
            EXPECT_EQ(got.wMonth, want.wMonth);
            EXPECT_EQ(got.wDayOfWeek, want.wDayOfWeek);
            EXPECT_EQ(got.wHour, want.wHour);
            EXPECT_EQ(got.wMinute, 0);
        }
        int64_t from = 0, to = 0;
        ASSERT_TRUE(win::SystemTimeToUnixSeconds(At(year, 1, 1), &from));
        ASSERT_TRUE(win::SystemTimeToUnixSeconds(At(year + 1, 1, 1), &to));
        for (int64_t t = from; t < to; t += 1800) {
            const time_t tt = static_cast<time_t>(t);
            struct tm tm {};
            ASSERT_NE(localtime_r(&tt, &tm), nullptr);
            const SYSTEMTIME want = At(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
            SYSTEMTIME utc{};
            ASSERT_TRUE(win::UnixSecondsToSystemTime(t, &utc));
            const TIME_ZONE_INFORMATION* zones[] = {&rule, &derived, nullptr};
            for (const TIME_ZONE_INFORMATION* z : zones) {
                SYSTEMTIME local{};
                ASSERT_TRUE(win::SystemTimeToTzSpecificLocalTime(z, &utc, &local));
                ASSERT_EQ(Text(local), Text(want)) << tz << " utc " << Text(utc) << (z ? "" : " pc zone");
            }
            EXPECT_EQ(win::IsDaylightTime(rule, utc), tm.tm_isdst > 0) << Text(utc);
            // Local back to UTC: the rule and the PC zone agree on every wall
            // clock, the repeated and skipped ones included.
            SYSTEMTIME viaRule{}, viaPc{};
            ASSERT_TRUE(win::TzSpecificLocalTimeToSystemTime(&rule, &utc, &viaRule));
            ASSERT_TRUE(win::TzSpecificLocalTimeToSystemTime(nullptr, &utc, &viaPc));
            ASSERT_EQ(Text(viaRule), Text(viaPc)) << tz << " local " << Text(utc);
        }
    }
}

TEST(ZoneRules, CentralEuropeMatchesTzdata) { CrossCheck("Europe/Berlin", kCentralEurope); }
TEST(ZoneRules, SydneyMatchesTzdata) { CrossCheck("Australia/Sydney", kSydney); }
TEST(ZoneRules, SeoulMatchesTzdata) { CrossCheck("Asia/Seoul", kSeoul); }

TEST(PcZone, RecordOfTheCurrentYear) {
    ScopedTz scoped("Asia/Seoul");
    TIME_ZONE_INFORMATION z{};
    EXPECT_EQ(win::GetTimeZoneInformation(&z), win::TIME_ZONE_ID_UNKNOWN);
    EXPECT_EQ(z.Bias, -540);
    EXPECT_EQ(z.DaylightDate.wMonth, 0);
    EXPECT_EQ(std::u16string(z.StandardName), u"KST");

    ScopedTz berlin("Europe/Berlin");
    const auto id = win::GetTimeZoneInformation(&z);
    EXPECT_TRUE(id == win::TIME_ZONE_ID_STANDARD || id == win::TIME_ZONE_ID_DAYLIGHT);
    EXPECT_EQ(z.Bias, -60);
    EXPECT_EQ(std::u16string(z.DaylightName), u"CEST");
}

TEST(PcZone, LocalFileTimes) {
    ScopedTz scoped("Europe/Berlin");
    struct {
        SYSTEMTIME utc, local;
    } const cases[] = {
        {At(2024, 7, 1, 12, 0, 0, 250), At(2024, 7, 1, 14, 0, 0, 250)},
        {At(2024, 1, 1, 0), At(2024, 1, 1, 1)},
        {At(2024, 10, 27, 0, 30), At(2024, 10, 27, 2, 30)},  // repeated: daylight
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Text(c.utc));
        win::FILETIME u{}, l{}, back{};
        ASSERT_TRUE(win::SystemTimeToFileTime(&c.utc, &u));
        ASSERT_TRUE(win::FileTimeToLocalFileTime(&u, &l));
        SYSTEMTIME shown{};
        ASSERT_TRUE(win::FileTimeToSystemTime(&l, &shown));
        EXPECT_EQ(Text(shown), Text(c.local));
        ASSERT_TRUE(win::LocalFileTimeToFileTime(&l, &back));
        EXPECT_EQ(win::FileTimeToUInt64(back), win::FileTimeToUInt64(u));
    }
    win::FILETIME huge = win::UInt64ToFileTime(0x8000000000000000ull), out{};
    EXPECT_FALSE(win::FileTimeToLocalFileTime(&huge, &out));
    EXPECT_FALSE(win::LocalFileTimeToFileTime(&huge, &out));
}

TEST(Calendar, FileTimeAndUnixSecondsRoundTrips) {
    struct {
        SYSTEMTIME st;
        unsigned long long fileTime;
        long long unix;
        int weekday;
    } const cases[] = {
        {At(1601, 1, 1), 0ull, -11644473600ll, 1},
        {At(1969, 12, 31, 23, 59, 59), 116444735990000000ull, -1, 3},
        {At(1970, 1, 1), 116444736000000000ull, 0, 4},
        {At(2000, 1, 1), 125911584000000000ull, 946684800, 6},
        {At(2024, 2, 29, 23, 59, 59, 999), 133537247999990000ull, 1709251199, 4},
        {At(2038, 1, 19, 3, 14, 8), 137919572480000000ull, 2147483648ll, 2},
        {At(30827, 12, 31, 23, 59, 59, 999), 0x7FFF35F4F06C58F0ull, 910670515199ll, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Text(c.st));
        win::FILETIME ft{};
        ASSERT_TRUE(win::SystemTimeToFileTime(&c.st, &ft));
        EXPECT_EQ(win::FileTimeToUInt64(ft), c.fileTime);
        SYSTEMTIME back{};
        ASSERT_TRUE(win::FileTimeToSystemTime(&ft, &back));
        EXPECT_EQ(Text(back), Text(c.st));
        EXPECT_EQ(back.wDayOfWeek, c.weekday);
        int64_t secs = 0;
        ASSERT_TRUE(win::SystemTimeToUnixSeconds(c.st, &secs));
        EXPECT_EQ(secs, c.unix);
        EXPECT_EQ(win::FileTimeToUnixSeconds(ft), c.unix);
        ASSERT_TRUE(win::UnixSecondsToSystemTime(secs, &back));
        EXPECT_EQ(back.wDayOfWeek, c.weekday);
        EXPECT_EQ(back.wSecond, c.st.wSecond);
        EXPECT_EQ(back.wMilliseconds, 0);
        win::FILETIME fromSecs{};
        ASSERT_TRUE(win::UnixSecondsToFileTime(secs, &fromSecs));
        EXPECT_EQ(win::FileTimeToUInt64(fromSecs), c.fileTime - c.fileTime % 10000000);
    }
    // The last FILETIME still reads, in the year after the last SYSTEMTIME year.
    win::FILETIME last = win::UInt64ToFileTime(0x7FFFFFFFFFFFFFFFull);
    SYSTEMTIME st{};
    ASSERT_TRUE(win::FileTimeToSystemTime(&last, &st));
    EXPECT_EQ(Text(st), "30828-09-14 02:48:05.477");
}

TEST(Calendar, InvalidFieldsAreRefused) {
    const SYSTEMTIME bad[] = {
        At(1600, 12, 31),
        At(30828, 1, 1),
        At(2024, 0, 1),
        At(2024, 13, 1),
        At(2024, 1, 0),
        At(2023, 2, 29),
        At(2024, 4, 31),
        At(2024, 1, 1, 24),
        At(2024, 1, 1, 0, 60),
        At(2024, 1, 1, 0, 0, 60),
        At(2024, 1, 1, 0, 0, 0, 1000),
    };
    for (const auto& st : bad) {
        SCOPED_TRACE(Text(st));
        win::FILETIME ft{1, 2};
        win::SetLastError(0);
        EXPECT_FALSE(win::SystemTimeToFileTime(&st, &ft));
        EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);
        EXPECT_EQ(ft.dwLowDateTime, 1u);
        int64_t secs = 0;
        EXPECT_FALSE(win::SystemTimeToUnixSeconds(st, &secs));
    }
    SYSTEMTIME leap = At(2024, 2, 29);
    leap.wDayOfWeek = 77;  // ignored on input
    win::FILETIME ft{};
    EXPECT_TRUE(win::SystemTimeToFileTime(&leap, &ft));

    win::FILETIME huge = win::UInt64ToFileTime(0x8000000000000000ull);
    SYSTEMTIME st{};
    win::SetLastError(0);
    EXPECT_FALSE(win::FileTimeToSystemTime(&huge, &st));
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(win::UnixSecondsToSystemTime(-11644473601ll, &st));
    EXPECT_FALSE(win::UnixSecondsToSystemTime(INT64_MAX, &st));
    EXPECT_FALSE(win::UnixSecondsToFileTime(INT64_MAX, &ft));
    EXPECT_FALSE(win::UnixSecondsToFileTime(INT64_MIN, &ft));
}

TEST(Clock, LocalTimeFollowsTheZone) {
    ScopedTz scoped("Asia/Seoul");
    SYSTEMTIME before{}, local{}, after{};
    win::GetSystemTime(&before);
    win::GetLocalTime(&local);
    win::GetSystemTime(&after);
    win::FILETIME b{}, l{}, a{};
    ASSERT_TRUE(win::SystemTimeToFileTime(&before, &b));
    ASSERT_TRUE(win::SystemTimeToFileTime(&local, &l));
    ASSERT_TRUE(win::SystemTimeToFileTime(&after, &a));
    const auto nineHours = 9ull * 3600 * 10000000;
    EXPECT_GE(win::FileTimeToUInt64(l) - nineHours, win::FileTimeToUInt64(b));
    EXPECT_LE(win::FileTimeToUInt64(l) - nineHours, win::FileTimeToUInt64(a));
    SYSTEMTIME recomputed{};
    ASSERT_TRUE(win::FileTimeToSystemTime(&l, &recomputed));
    EXPECT_EQ(local.wDayOfWeek, recomputed.wDayOfWeek);
}

TEST(Clock, TicksAreMonotonicAndWrapSafe) {
    const auto wide = win::GetTickCount64();
    const win::DWORD narrow = win::GetTickCount();
    const win::DWORD mm = win::timeGetTime();
    const auto wideAfter = win::GetTickCount64();
    EXPECT_LE(wide, wideAfter);
    // The 32-bit counts are the low half of the 64-bit one.
    EXPECT_LE(static_cast<win::DWORD>(narrow - static_cast<win::DWORD>(wide)), wideAfter - wide);
    EXPECT_LE(static_cast<win::DWORD>(mm - narrow), wideAfter - wide);
    // Spans measured as a DWORD difference survive the wrap.
    const win::DWORD start = 0xFFFFFFF0u, now = 0x10u;
    EXPECT_EQ(static_cast<win::DWORD>(now - start), 0x20u);
}

}  // namespace
