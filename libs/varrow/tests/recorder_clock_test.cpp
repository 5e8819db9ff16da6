// The recorder clock: the one-second advance, the zone of a TK time record
// and the recorder's local time from it.
#include "libs/varrow/recorder_clock.h"

#include "platform/win/win_time.h"
#include "testing/support/system_time.h"

#include <gtest/gtest.h>

namespace varrow {
namespace {

using testutil::At;

// Leaves out weekday and milliseconds, so expected values need not carry them.
void ExpectClock(const win::SYSTEMTIME& got, const win::SYSTEMTIME& want) {
    EXPECT_EQ(got.wYear, want.wYear);
    EXPECT_EQ(got.wMonth, want.wMonth);
    EXPECT_EQ(got.wDay, want.wDay);
    EXPECT_EQ(got.wHour, want.wHour);
    EXPECT_EQ(got.wMinute, want.wMinute);
    EXPECT_EQ(got.wSecond, want.wSecond);
}

TEST(RecorderClock, AdvanceCarriesThroughTheCalendar) {
    // Covers the carry out of a year, a February with and without a leap day, a 30-day month and
    // an hour, then a plain second.
    const struct {
        win::SYSTEMTIME from, to;
    } cases[] = {
        {At(2026, 12, 31, 23, 59, 59), At(2027, 1, 1, 0, 0, 0)},
        {At(2024, 2, 28, 23, 59, 59), At(2024, 2, 29, 0, 0, 0)},
        {At(2023, 2, 28, 23, 59, 59), At(2023, 3, 1, 0, 0, 0)},
        {At(2026, 4, 30, 23, 59, 59), At(2026, 5, 1, 0, 0, 0)},
        {At(2026, 6, 15, 10, 59, 59), At(2026, 6, 15, 11, 0, 0)},
        {At(2026, 6, 15, 10, 20, 30), At(2026, 6, 15, 10, 20, 31)},
    };
    for (const auto& c : cases) {
        const win::SYSTEMTIME next = AdvanceOneSecond(c.from);
        ExpectClock(next, c.to);
        EXPECT_TRUE(IsValidClock(next));
    }
    // The weekday is worked out anew from the seconds, not carried over from the old clock.
    EXPECT_EQ(AdvanceOneSecond(At(2026, 12, 31, 23, 59, 59)).wDayOfWeek, 5);  // 2027-01-01 is a Friday
}

TEST(RecorderClock, ClockThatIsNoDateBecomesInvalid) {
    // A month 13, a 30 February, an hour 24, an all-zero date, and the invalid clock itself, which
    // must stay invalid when it ticks again.
    for (const win::SYSTEMTIME& bad :
         {At(2026, 13, 1), At(2026, 2, 30), At(2026, 1, 1, 24), At(0, 0, 0), InvalidClock()}) {
        const win::SYSTEMTIME next = AdvanceOneSecond(bad);
        EXPECT_FALSE(IsValidClock(next));
        EXPECT_EQ(next.wYear, kInvalidClockField);
        EXPECT_EQ(next.wMonth, kInvalidClockField);
        EXPECT_EQ(next.wSecond, kInvalidClockField);
        EXPECT_EQ(next.wMilliseconds, kInvalidClockField);
    }
}

// A central European zone as the recorder reports it: UTC+1, daylight time
// from the last Sunday of March 02:00 to the last Sunday of October 03:00.
STATUS_TIME_INFO CentralEuropeRecord() {
    STATUS_TIME_INFO info{};
    info.utcOffsetMinutes = 60;
    // Months and weeks count from 0 in the record: month 2 is March, 9 is October, and week 4 is
    // the fifth, meaning the last. Weekday 0 is Sunday.
    info.dstStartMonth = 2;
    info.dstStartWeek = 4;
    info.dstStartWeekday = 0;
    info.dstStartHour = 2;
    info.dstEndMonth = 9;
    info.dstEndWeek = 4;
    info.dstEndWeekday = 0;
    info.dstEndHour = 3;
    info.standardBias = 0;
    info.daylightBias = -60;
    return info;
}

TEST(RecorderClock, ZoneOfARecordWithDaylightSaving) {
    const win::TIME_ZONE_INFORMATION zone = ZoneOfTimeInfo(CentralEuropeRecord());
    // Windows defines UTC = local time + Bias, so 60 minutes ahead of UTC becomes -60.
    EXPECT_EQ(zone.Bias, -60);
    EXPECT_EQ(zone.DaylightDate.wMonth, 3);
    // In a SYSTEMTIME rule wDay is the week of the month, and 5 stands for the last one.
    EXPECT_EQ(zone.DaylightDate.wDay, 5);
    EXPECT_EQ(zone.DaylightDate.wDayOfWeek, 0);
    EXPECT_EQ(zone.DaylightDate.wHour, 2);
    EXPECT_EQ(zone.StandardDate.wMonth, 10);
    EXPECT_EQ(zone.StandardDate.wHour, 3);
    EXPECT_EQ(zone.DaylightBias, -60);
    EXPECT_EQ(zone.StandardName[0], 0);
}

TEST(RecorderClock, SameMonthAndWeekdayMeanNoDaylightSaving) {
    STATUS_TIME_INFO info = CentralEuropeRecord();
    info.dstEndMonth = info.dstStartMonth;
    info.dstEndWeek = 1;  // another week of the same month and weekday
    // A value other than 0, so that the check below proves the bias was cleared and not just
    // copied.
    info.standardBias = 5;
    const win::TIME_ZONE_INFORMATION zone = ZoneOfTimeInfo(info);
    EXPECT_EQ(zone.Bias, -60);
    EXPECT_EQ(zone.DaylightDate.wMonth, 0);
    EXPECT_EQ(zone.StandardDate.wMonth, 0);
    EXPECT_EQ(zone.DaylightBias, 0);
    EXPECT_EQ(zone.StandardBias, 0);
    // In July: UTC+1, no daylight hour.
    int64_t july;
    // With the daylight rules still in force this July noon would read 14:00 instead of 13:00.
    ASSERT_TRUE(win::SystemTimeToUnixSeconds(At(2026, 7, 1, 12), &july));
    ExpectClock(RecorderLocalTime(july, 0, zone), At(2026, 7, 1, 13));
}

TEST(RecorderClock, NorthernZoneGivesTheRecorderClock) {
    STATUS_TIME_INFO info = CentralEuropeRecord();
    int64_t pc, recorder;
    ASSERT_TRUE(win::SystemTimeToUnixSeconds(At(2026, 7, 1, 12, 0, 0), &pc));
    ASSERT_TRUE(win::SystemTimeToUnixSeconds(At(2026, 7, 1, 12, 5, 30), &recorder));
    info.pcUtcSeconds = static_cast<int32_t>(pc);
    info.recorderUtcSeconds = static_cast<int32_t>(recorder);
    // The recorder runs 5 minutes 30 seconds ahead: 5 * 60 + 30 = 330.
    EXPECT_EQ(ClockOffsetOf(info), 330);
    const win::TIME_ZONE_INFORMATION zone = ZoneOfTimeInfo(info);
    // Ten seconds after the record arrived: summer time, UTC+2.
    ExpectClock(RecorderLocalTime(pc + 10, ClockOffsetOf(info), zone), At(2026, 7, 1, 14, 5, 40));
    // In January the same zone is UTC+1.
    int64_t january;
    // Half past eleven at night plus one hour also has to move the date on to the 11th.
    ASSERT_TRUE(win::SystemTimeToUnixSeconds(At(2026, 1, 10, 23, 30), &january));
    ExpectClock(RecorderLocalTime(january, 0, zone), At(2026, 1, 11, 0, 30));
}

TEST(RecorderClock, OffsetIsWorkedOutIn64Bits) {
    STATUS_TIME_INFO info{};
    info.recorderUtcSeconds = INT32_MAX;
    info.pcUtcSeconds = INT32_MIN;
    // The difference is 4294967295, which a 32-bit subtraction could not hold.
    EXPECT_EQ(ClockOffsetOf(info), int64_t{INT32_MAX} - int64_t{INT32_MIN});
}

TEST(RecorderClock, RulesThatAreNoRulesGiveAnInvalidClock) {
    STATUS_TIME_INFO info = CentralEuropeRecord();
    // Counted from 1 this is month 201, which no calendar has, so the conversion to local time
    // fails.
    info.dstStartMonth = 200;
    EXPECT_FALSE(IsValidClock(RecorderLocalTime(1'700'000'000, 0, ZoneOfTimeInfo(info))));
    // Here the zone is good but the moment is not: 2^45 seconds are over a million years, beyond
    // what a 16-bit year can hold.
    EXPECT_FALSE(
        IsValidClock(RecorderLocalTime(1'700'000'000, int64_t{1} << 45, ZoneOfTimeInfo(CentralEuropeRecord()))));
}

}  // namespace
}  // namespace varrow
