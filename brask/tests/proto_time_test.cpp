#include "bclib/proto_time.h"

#include "testing/support/system_time.h"

#include <gtest/gtest.h>

namespace {

using brask::MsToSystemTime;
using brask::SystemTimeToMs;

using testutil::At;

TEST(ProtocolTime, KnownDates) {
    struct Case {
        win::SYSTEMTIME date;
        uint64_t ms;
        int weekday;  // -1: not checked beyond the day-count rule
    };
    const uint64_t day = 86400000ull;
    const Case cases[] = {
        {At(1, 1, 1), 0, 0},
        {At(1, 1, 2), day, 1},
        {At(2011, 2, 9), 734191 * day, 3},
        {At(4, 1, 1), 1095 * day, -1},
        {At(4, 12, 31), 1460 * day, -1},
        {At(1900, 2, 29), SystemTimeToMs(At(1900, 2, 28)) + day, -1},
        {At(2011, 2, 9, 13, 45, 7, 321), 734191 * day + ((13 * 60 + 45) * 60 + 7) * 1000ull + 321, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.date.wYear << "-" << c.date.wMonth << "-" << c.date.wDay);
        EXPECT_EQ(SystemTimeToMs(c.date), c.ms);
        win::SYSTEMTIME back{};
        ASSERT_TRUE(MsToSystemTime(c.ms, &back));
        EXPECT_EQ(back.wYear, c.date.wYear);
        EXPECT_EQ(back.wMonth, c.date.wMonth);
        EXPECT_EQ(back.wDay, c.date.wDay);
        EXPECT_EQ(back.wHour, c.date.wHour);
        EXPECT_EQ(back.wMinute, c.date.wMinute);
        EXPECT_EQ(back.wSecond, c.date.wSecond);
        EXPECT_EQ(back.wMilliseconds, c.date.wMilliseconds);
        EXPECT_EQ(back.wDayOfWeek, (c.ms / day) % 7);
        if (c.weekday >= 0) {
            EXPECT_EQ(back.wDayOfWeek, c.weekday);
        }
    }
}

TEST(ProtocolTime, RunsFifteenDaysAheadOfGregorianInModernDates) {
    // 1970-01-01 is day 719,162 in the Gregorian count since 0001-01-01.
    EXPECT_EQ(SystemTimeToMs(At(1970, 1, 1)) / 86400000ull, 719162u + 15u);
}

TEST(ProtocolTime, ConversionsAreInversesOverTheWholeRange) {
    // Every first and last day of a month in a spread of years, and the
    // year ends of the range.
    for (int y : {1, 3, 4, 5, 99, 100, 400, 1600, 1899, 1900, 2000, 2024, 2100, 9999, 30827}) {
        for (int m = 1; m <= 12; ++m) {
            static const int kLen[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            const int last = kLen[m - 1] + (m == 2 && y % 4 == 0);
            for (int d : {1, last}) {
                const uint64_t ms = SystemTimeToMs(At(y, m, d, 23, 59, 59, 999));
                win::SYSTEMTIME back{};
                ASSERT_TRUE(MsToSystemTime(ms, &back));
                ASSERT_EQ(back.wYear, y);
                ASSERT_EQ(back.wMonth, m);
                ASSERT_EQ(back.wDay, d);
                ASSERT_EQ(SystemTimeToMs(back), ms);
                // The next millisecond is the next day.
                if (y == 30827 && m == 12 && d == last) continue;
                ASSERT_TRUE(MsToSystemTime(ms + 1, &back));
                ASSERT_EQ(back.wHour, 0);
                ASSERT_EQ(back.wDay == 1, d == last);
            }
        }
    }
}

TEST(ProtocolTime, RefusesDatesBeyondTheLastYear) {
    win::SYSTEMTIME st{};
    EXPECT_FALSE(MsToSystemTime(SystemTimeToMs(At(30827, 12, 31, 23, 59, 59, 999)) + 1, &st));
    EXPECT_FALSE(MsToSystemTime(UINT64_MAX, &st));
}

class RecordingSetter : public brask::ClockSetter {
public:
    int SetUtc(const win::SYSTEMTIME& st) override {
        set = st;
        ++calls;
        return result;
    }
    win::SYSTEMTIME set{};
    int calls = 0;
    int result = 0;
};

TEST(ProtocolTime, SettingTheClockGoesThroughTheInstalledSetter) {
    RecordingSetter setter;
    brask::SetClockSetter(&setter);
    const uint64_t t = SystemTimeToMs(At(2011, 2, 9, 1, 2, 3, 4));
    EXPECT_EQ(brask::win32_set_system_time(t), 0);
    EXPECT_EQ(setter.calls, 1);
    EXPECT_EQ(setter.set.wYear, 2011);
    EXPECT_EQ(setter.set.wMilliseconds, 4);
    setter.result = -1;
    EXPECT_EQ(brask::win32_set_system_time(t), -1);
    EXPECT_EQ(brask::win32_set_system_time(UINT64_MAX), -1);  // no valid date
    EXPECT_EQ(setter.calls, 2);
    brask::SetClockSetter(nullptr);
}

TEST(ProtocolTime, CurrentTimeIsInTheProtocolCount) {
    win::SYSTEMTIME st{};
    ASSERT_TRUE(MsToSystemTime(brask::CurrentProtocolTime(), &st));
    EXPECT_GE(st.wYear, 2020);
}

}  // namespace
