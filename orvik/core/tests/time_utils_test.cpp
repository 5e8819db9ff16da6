/*
 * Tests the conversions between civil SYSTEMTIME values and unsigned 32-bit epoch seconds, along
 * with the comparison, the millisecond difference and the check for an hour that a clock change
 * repeats. Where a result depends on the time zone, a guard object sets the zone for the block, so
 * the outcome does not depend on the machine. Most tests walk a table of cases, and the expected
 * epoch values are written as numbers so the code is not checked against itself.
 */
#include "orvik/core/time_utils.h"
#include "testing/support/scoped_env.h"
#include "testing/support/system_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

using namespace orvik;
using win::SYSTEMTIME;

namespace {

using testutil::At;

// Runs a block in another zone and puts the test zone back.
using ZoneGuard = testutil::ScopedTz;

}  // namespace

// On 26 March 1:59:59 and 3:00:00 must come out one second apart, although the wall clock jumps an
// hour. The hour from 2:00 on 29 October is left out because it names two moments and could not be
// checked against one number.
TEST(TimeUtils, LocalTimesRoundTripAcrossDaylightSaving) {
    ZoneGuard berlin("Europe/Berlin");
    struct Case {
        SYSTEMTIME local;
        uint32_t utc;  // the moment it names
    } cases[] = {
        {At(2023, 1, 15, 12, 0, 0), 1673780400},   // winter, UTC+1
        {At(2023, 7, 15, 12, 0, 0), 1689415200},   // summer, UTC+2
        {At(2023, 3, 26, 1, 59, 59), 1679792399},  // last second before the change
        {At(2023, 3, 26, 3, 0, 0), 1679792400},    // first summer second
        {At(2023, 10, 29, 1, 30, 0), 1698535800},  // before the repeated hour
        {At(2023, 10, 29, 4, 0, 0), 1698548400},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(testing::Message() << tc.local.wMonth << "-" << tc.local.wDay << " " << tc.local.wHour);
        uint32_t t = 0;
        ASSERT_EQ(SystemTimeToTimeT(tc.local, &t, FALSE), 1);
        EXPECT_EQ(t, tc.utc);
        SYSTEMTIME back{};
        // Both fields start with values no conversion would produce, so the checks below can tell
        // a field that was set to zero from one that was left alone.
        back.wDayOfWeek = 9;
        back.wMilliseconds = 777;
        ASSERT_EQ(TimeTToSystemTime(&back, t), 1);
        EXPECT_EQ(back.wYear, tc.local.wYear);
        EXPECT_EQ(back.wMonth, tc.local.wMonth);
        EXPECT_EQ(back.wDay, tc.local.wDay);
        EXPECT_EQ(back.wHour, tc.local.wHour);
        EXPECT_EQ(back.wMinute, tc.local.wMinute);
        EXPECT_EQ(back.wSecond, tc.local.wSecond);
        EXPECT_EQ(back.wMilliseconds, 0);
        EXPECT_EQ(back.wDayOfWeek, 9);  // not written
    }
}

// The cases sit one second inside and outside each end of the repeated hour. An invalid month must
// simply give false.
TEST(TimeUtils, OnlyTheHourThatEndsSummerTimeRepeats) {
    ZoneGuard berlin("Europe/Berlin");
    struct Case {
        SYSTEMTIME local;
        bool repeated;
    } cases[] = {
        {At(2023, 10, 29, 2, 0, 0), true},  // 02:00-02:59 is shown twice
        {At(2023, 10, 29, 2, 59, 59), true}, {At(2023, 10, 29, 1, 59, 59), false},
        {At(2023, 10, 29, 3, 0, 0), false},  {At(2023, 3, 26, 1, 30, 0), false},  // the hour before the skipped one
        {At(2023, 7, 15, 2, 30, 0), false},  {At(2023, 13, 1, 2, 0, 0), false},   // no valid time
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(testing::Message() << tc.local.wMonth << "-" << tc.local.wDay << " " << tc.local.wHour << ":"
                                        << tc.local.wMinute);
        EXPECT_EQ(IsInRepeatedHour(tc.local), tc.repeated);
    }
    // The same date and hour is unique in UTC, so the answer has to come from the active zone. The
    // guards unwind in reverse order.
    ZoneGuard utc("UTC");
    EXPECT_FALSE(IsInRepeatedHour(At(2023, 10, 29, 2, 0, 0)));
}

TEST(TimeUtils, UtcFlagIsTheSameInEveryZone) {
    // Kolkata and Chatham have offsets that are not whole hours, so a leaking local offset would
    // show in the minutes too.
    for (const char* zone : {"Europe/Berlin", "UTC", "America/New_York", "Asia/Kolkata", "Pacific/Chatham"}) {
        ZoneGuard guard(zone);
        SCOPED_TRACE(zone);
        uint32_t t = 0;
        // The 999 milliseconds must be dropped, not rounded up to the next second.
        ASSERT_EQ(SystemTimeToTimeT(At(2000, 1, 1, 0, 0, 0, 999), &t, TRUE), 1);
        EXPECT_EQ(t, 946684800u);
        ASSERT_EQ(SystemTimeToTimeT(At(2023, 7, 15, 12, 0, 0), &t, TRUE), 1);
        EXPECT_EQ(t, 1689422400u);
    }
}

TEST(TimeUtils, RefusesTimesOutsideTheRange) {
    ZoneGuard utc("UTC");
    const SYSTEMTIME cases[] = {
        At(2023, 13, 1, 0, 0, 0),     At(2023, 2, 30, 0, 0, 0),  At(2023, 1, 1, 24, 0, 0),
        At(1969, 12, 31, 23, 59, 59), At(2106, 2, 7, 6, 28, 16), At(0, 0, 0, 0, 0, 0),
    };
    for (const auto& st : cases) {
        // A refused time must leave the output alone, so it is filled with a known value first.
        uint32_t t = 12345;
        EXPECT_EQ(SystemTimeToTimeT(st, &t, TRUE), 0) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
        EXPECT_EQ(SystemTimeToTimeT(st, &t, FALSE), 0);
        EXPECT_EQ(t, 12345u);
    }
    // The largest accepted moment is 2^32 - 1 seconds; one second later is in the refused list
    // above.
    uint32_t t = 0;
    EXPECT_EQ(SystemTimeToTimeT(At(2106, 2, 7, 6, 28, 15), &t, TRUE), 1);
    EXPECT_EQ(t, 0xFFFFFFFFu);
}

// A higher precision number ignores more: 1 drops milliseconds, 2 seconds, 4 the hour, 5 the day
// and 6 the month. With 5, 30 April still sorts before 1 May because the month decides.
TEST(TimeUtils, CompareUpToPrecision) {
    const SYSTEMTIME noon59 = At(2023, 5, 6, 12, 0, 59, 0);
    const SYSTEMTIME noon01 = At(2023, 5, 6, 12, 0, 1, 500);
    struct Case {
        SYSTEMTIME a, b;
        int precision;
        int result;
    } cases[] = {
        {noon59, noon01, 1, 1},
        {noon59, noon01, 2, 0},
        {noon01, noon59, 1, -1},
        {At(2023, 5, 6, 12, 0, 1, 1), At(2023, 5, 6, 12, 0, 1, 2), 1, 0},
        {At(2023, 5, 6, 12, 0, 1, 1), At(2023, 5, 6, 12, 0, 1, 2), 0, -1},  // any other: milliseconds
        {At(2023, 5, 6, 12, 0, 1, 1), At(2023, 5, 6, 12, 0, 1, 2), 7, -1},
        {At(2023, 5, 6, 11, 0, 0), At(2023, 5, 6, 12, 0, 0), 3, -1},
        {At(2023, 5, 6, 11, 0, 0), At(2023, 5, 6, 12, 0, 0), 4, 0},
        {At(2023, 5, 7, 0, 0, 0), At(2023, 5, 6, 23, 59, 59), 4, 1},
        {At(2023, 5, 7, 0, 0, 0), At(2023, 5, 6, 23, 59, 59), 5, 0},
        {At(2023, 4, 30, 0, 0, 0), At(2023, 5, 1, 0, 0, 0), 5, -1},
        {At(2023, 4, 30, 0, 0, 0), At(2023, 5, 1, 0, 0, 0), 6, 0},
        {At(2024, 1, 1, 0, 0, 0), At(2023, 12, 31, 0, 0, 0), 6, 1},
    };
    for (const auto& tc : cases) {
        SYSTEMTIME a = tc.a, b = tc.b;
        a.wDayOfWeek = 1;
        b.wDayOfWeek = 5;  // never compared
        EXPECT_EQ(CompareSystemTime(a, b, tc.precision), tc.result) << "precision " << tc.precision;
    }
}

// The result is the second time minus the first, so it can be negative. Times past the 32-bit
// epoch range still work, while an invalid time gives 0, the same as two equal times.
TEST(TimeUtils, DifferenceInMilliseconds) {
    struct Case {
        SYSTEMTIME from, to;
        int64_t ms;
    } cases[] = {
        {At(2023, 5, 6, 10, 0, 0, 500), At(2023, 5, 6, 10, 0, 0, 0), -500},
        {At(2023, 5, 6, 10, 0, 0, 0), At(2023, 5, 6, 10, 0, 1, 250), 1250},
        {At(2023, 12, 31, 23, 59, 59, 999), At(2024, 1, 1, 0, 0, 0, 0), 1},
        {At(2024, 2, 28, 0, 0, 0), At(2024, 3, 1, 0, 0, 0), 2 * 86400000LL},  // leap day
        {At(1970, 1, 1, 0, 0, 0), At(2106, 2, 7, 6, 28, 16), 4294967296000LL},
        {At(2023, 13, 1, 0, 0, 0), At(2023, 1, 1, 0, 0, 0), 0},
    };
    for (const auto& tc : cases) EXPECT_EQ(GetSystemTimeDiffMs(tc.from, tc.to), tc.ms);
}
