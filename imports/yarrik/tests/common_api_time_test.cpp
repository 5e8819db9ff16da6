#include "imports/yarrik/common_api.h"

#include "testing/support/system_time.h"
#include "yarrik_test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <thread>

namespace {

using win::SYSTEMTIME;
using win::TIME_ZONE_INFORMATION;
using yarrik_test::ScopedTz;
using yarrik_test::Text;

// A recorder five hours west of UTC with daylight time from the second
// Sunday of March to the first Sunday of November, both at 02:00.
TIME_ZONE_INFORMATION EasternZone() {
    TIME_ZONE_INFORMATION z{};
    z.Bias = 300;
    z.StandardDate = SYSTEMTIME{0, 11, 0, 1, 2, 0, 0, 0};
    z.DaylightDate = SYSTEMTIME{0, 3, 0, 2, 2, 0, 0, 0};
    z.DaylightBias = -60;
    return z;
}

// A recorder nine hours east of UTC without daylight time.
TIME_ZONE_INFORMATION FixedEastZone() {
    TIME_ZONE_INFORMATION z{};
    z.Bias = -540;
    return z;
}

using testutil::At;

// Every test starts with the switch off and no recorder zone, in a PC zone
// that keeps daylight time on other dates than the recorder's.
class ServerTimeTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        CCommonAPI::SetCheckServerTime(0);
        CCommonAPI::SetServerTimeZone(TIME_ZONE_INFORMATION{});
    }
    ScopedTz tz_{"Europe/Berlin"};
};

struct ConvertCase {
    const char* what;
    time_t t;
    const char* expected;
    int dayOfWeek;
};

TEST_F(ServerTimeTest, ConvertsInThePcZoneWhileTheSwitchIsOff) {
    CCommonAPI::SetServerTimeZone(EasternZone());  // set but not in use
    const ConvertCase cases[] = {
        {"winter", 1673784000, "2023-01-15 13:00:00", 0},
        {"last second before daylight time", 1679792399, "2023-03-26 01:59:59", 0},
        {"first second of daylight time", 1679792400, "2023-03-26 03:00:00", 0},
        {"last second of daylight time", 1698541199, "2023-10-29 02:59:59", 0},
        {"repeated hour in standard time", 1698541200, "2023-10-29 02:00:00", 0},
        {"the epoch", 0, "1970-01-01 01:00:00", 4},
    };
    for (const ConvertCase& c : cases) {
        SYSTEMTIME st{};
        ASSERT_EQ(CCommonAPI::ConvertTimetToSystemtime(&st, &c.t), 1) << c.what;
        EXPECT_EQ(Text(st), c.expected) << c.what;
        EXPECT_EQ(st.wDayOfWeek, c.dayOfWeek) << c.what;
    }
}

TEST_F(ServerTimeTest, ConvertsInTheRecorderZoneWhileTheSwitchIsOn) {
    struct Case {
        const char* what;
        TIME_ZONE_INFORMATION zone;
        ConvertCase c;
    } cases[] = {
        {"summer", EasternZone(), {"", 1688212800, "2023-07-01 08:00:00", 6}},
        {"winter", EasternZone(), {"", 1673784000, "2023-01-15 07:00:00", 0}},
        {"before the spring change", EasternZone(), {"", 1678604399, "2023-03-12 01:59:59", 0}},
        {"after the spring change", EasternZone(), {"", 1678604400, "2023-03-12 03:00:00", 0}},
        {"before the autumn change", EasternZone(), {"", 1699163999, "2023-11-05 01:59:59", 0}},
        {"after the autumn change", EasternZone(), {"", 1699164000, "2023-11-05 01:00:00", 0}},
        {"fixed zone across midnight", FixedEastZone(), {"", 1688212800 + 11 * 3600, "2023-07-02 08:00:00", 0}},
    };
    CCommonAPI::SetCheckServerTime(1);
    for (const Case& c : cases) {
        CCommonAPI::SetServerTimeZone(c.zone);
        SYSTEMTIME st{};
        ASSERT_EQ(CCommonAPI::ConvertTimetToSystemtime(&st, &c.c.t), 1) << c.what;
        EXPECT_EQ(Text(st), c.c.expected) << c.what;
        EXPECT_EQ(st.wDayOfWeek, c.c.dayOfWeek) << c.what;
    }
}

TEST_F(ServerTimeTest, SwitchAndZoneAreProcessWideAndKeptAsSet) {
    EXPECT_EQ(CCommonAPI::GetCheckServerTime(), 0);
    CCommonAPI::SetCheckServerTime(7);
    EXPECT_EQ(CCommonAPI::GetCheckServerTime(), 1);
    int fromOtherThread = -1;
    std::thread([&] { fromOtherThread = CCommonAPI::GetCheckServerTime(); }).join();
    EXPECT_EQ(fromOtherThread, 1);

    TIME_ZONE_INFORMATION set = EasternZone();
    set.StandardName[0] = u'E';
    CCommonAPI::SetServerTimeZone(set);
    TIME_ZONE_INFORMATION got{};
    CCommonAPI::GetServerTimeZone(got);
    EXPECT_EQ(std::memcmp(&got, &set, sizeof set), 0);

    // With the switch on but no zone given yet, the recorder's clock is UTC.
    CCommonAPI::SetServerTimeZone(TIME_ZONE_INFORMATION{});
    const time_t t = 1688212800;
    SYSTEMTIME st{};
    ASSERT_EQ(CCommonAPI::ConvertTimetToSystemtime(&st, &t), 1);
    EXPECT_EQ(Text(st), "2023-07-01 12:00:00");
}

TEST_F(ServerTimeTest, BadConversionInputGivesZeroAndAClearedResult) {
    SYSTEMTIME st = At(2023, 1, 1, 1, 1, 1);
    const time_t tooLate = static_cast<time_t>(INT64_C(1) << 50);
    const time_t tooEarly = -INT64_C(20000000000);
    EXPECT_EQ(CCommonAPI::ConvertTimetToSystemtime(&st, &tooLate), 0);
    EXPECT_EQ(st.wYear, 0);
    st.wYear = 2000;
    EXPECT_EQ(CCommonAPI::ConvertTimetToSystemtime(&st, &tooEarly), 0);
    EXPECT_EQ(st.wYear, 0);
    EXPECT_EQ(CCommonAPI::ConvertTimetToSystemtime(&st, nullptr), 0);
    EXPECT_EQ(CCommonAPI::ConvertTimetToSystemtime(nullptr, &tooLate), 0);

    // A recorder zone with a broken rule, as a damaged reply may carry.
    TIME_ZONE_INFORMATION broken = EasternZone();
    broken.DaylightDate.wMonth = 13;
    CCommonAPI::SetCheckServerTime(1);
    CCommonAPI::SetServerTimeZone(broken);
    const time_t t = 1688212800;
    st.wYear = 2000;
    EXPECT_EQ(CCommonAPI::ConvertTimetToSystemtime(&st, &t), 0);
    EXPECT_EQ(st.wYear, 0);
    EXPECT_EQ(CCommonAPI::IsDST(At(2023, 7, 1, 8, 0, 0)), 0);
}

TEST_F(ServerTimeTest, GetTimeReadsLocalOrUtcFieldsWhateverTheSwitch) {
    struct Case {
        const char* what;
        SYSTEMTIME st;
        int mode;
        int64_t expected;
    } cases[] = {
        {"UTC", At(2023, 7, 1, 12, 0, 0), 1, 1688212800},
        {"UTC, the epoch", At(1970, 1, 1, 0, 0, 0), 1, 0},
        {"UTC before the epoch", At(1969, 12, 31, 23, 59, 0), 1, -60},
        {"local winter", At(2023, 1, 15, 13, 0, 0), 0, 1673784000},
        {"local summer", At(2023, 7, 1, 14, 0, 0), 0, 1688212800},
        {"local first daylight second", At(2023, 3, 26, 3, 0, 0), 0, 1679792400},
        {"invalid month", At(2023, 13, 1, 0, 0, 0), 0, -1},
        {"invalid day", At(2023, 2, 30, 0, 0, 0), 1, -1},
        {"invalid hour", At(2023, 2, 1, 24, 0, 0), 1, -1},
    };
    for (int check : {0, 1}) {
        CCommonAPI::SetCheckServerTime(check);
        CCommonAPI::SetServerTimeZone(EasternZone());
        for (const Case& c : cases) EXPECT_EQ(CCommonAPI::GetTime(c.st, c.mode), c.expected) << c.what;
    }
}

// The pair the playback and request code relies on: with the switch on,
// GetTime(ConvertTimetToSystemtime(t), 0) is the moment whose PC calendar
// time equals the recorder's calendar time of t.
TEST_F(ServerTimeTest, ConvertThenGetTimeGivesThePcMomentOfTheRecorderClock) {
    const time_t times[] = {1688212800, 1673784000, 1678604399, 1678604400, 1699164000, 1699163999 - 1800};
    CCommonAPI::SetServerTimeZone(EasternZone());
    for (time_t t : times) {
        CCommonAPI::SetCheckServerTime(1);
        SYSTEMTIME recorder{};
        ASSERT_EQ(CCommonAPI::ConvertTimetToSystemtime(&recorder, &t), 1);
        const time_t shifted = static_cast<time_t>(CCommonAPI::GetTime(recorder, 0));
        CCommonAPI::SetCheckServerTime(0);
        SYSTEMTIME pc{};
        ASSERT_EQ(CCommonAPI::ConvertTimetToSystemtime(&pc, &shifted), 1);
        EXPECT_EQ(Text(pc), Text(recorder)) << t;
    }
}

TEST_F(ServerTimeTest, DaylightTimeOfShownTimes) {
    struct Case {
        const char* what;
        int check;
        SYSTEMTIME st;
        int expected;
    } cases[] = {
        {"recorder summer", 1, At(2023, 7, 1, 8, 0, 0), 1},
        {"recorder winter", 1, At(2023, 1, 10, 8, 0, 0), 0},
        {"recorder, before the spring change", 1, At(2023, 3, 12, 1, 59, 59), 0},
        {"recorder, skipped hour", 1, At(2023, 3, 12, 2, 30, 0), 1},
        {"recorder, after the spring change", 1, At(2023, 3, 12, 3, 0, 0), 1},
        {"recorder, repeated hour", 1, At(2023, 11, 5, 1, 30, 0), 1},
        {"recorder, after the autumn change", 1, At(2023, 11, 5, 2, 0, 0), 0},
        {"recorder in daylight time, PC not yet", 1, At(2023, 3, 20, 12, 0, 0), 1},
        {"recorder still in daylight time, PC no longer", 1, At(2023, 11, 1, 12, 0, 0), 1},
        {"PC summer", 0, At(2023, 7, 1, 8, 0, 0), 1},
        {"PC winter", 0, At(2023, 1, 10, 8, 0, 0), 0},
        {"PC, after its spring change", 0, At(2023, 3, 26, 3, 0, 0), 1},
        {"PC, before its spring change", 0, At(2023, 3, 26, 1, 59, 0), 0},
        {"PC, after its autumn change", 0, At(2023, 10, 29, 3, 0, 0), 0},
        {"PC not yet in daylight time, recorder already", 0, At(2023, 3, 20, 12, 0, 0), 0},
        {"PC no longer in daylight time, recorder still", 0, At(2023, 11, 1, 12, 0, 0), 0},
        {"invalid date", 1, At(2023, 2, 30, 12, 0, 0), 0},
    };
    CCommonAPI::SetServerTimeZone(EasternZone());
    for (const Case& c : cases) {
        CCommonAPI::SetCheckServerTime(c.check);
        EXPECT_EQ(CCommonAPI::IsDST(c.st), c.expected) << c.what;
    }
}

// A zone change on one thread while another converts: every result is the
// one of the old zone or of the new one, never a mix.
TEST_F(ServerTimeTest, ZoneChangesWhileConvertingOnAnotherThread) {
    CCommonAPI::SetCheckServerTime(1);
    CCommonAPI::SetServerTimeZone(EasternZone());
    std::atomic<bool> stop{false};
    std::thread changer([&] {
        for (int i = 0; i < 2000 && !stop; ++i) CCommonAPI::SetServerTimeZone(i % 2 ? EasternZone() : FixedEastZone());
    });
    const time_t t = 1688212800;
    for (int i = 0; i < 2000; ++i) {
        SYSTEMTIME st{};
        ASSERT_EQ(CCommonAPI::ConvertTimetToSystemtime(&st, &t), 1);
        const std::string text = Text(st);
        ASSERT_TRUE(text == "2023-07-01 08:00:00" || text == "2023-07-01 21:00:00") << text;
    }
    stop = true;
    changer.join();
}

TEST(SysTimeCompare, FieldByFieldIgnoringTheDayOfWeek) {
    struct Case {
        SYSTEMTIME a, b;
        int sign;
    } cases[] = {
        {At(2023, 5, 1, 0, 0, 0), At(2023, 5, 1, 0, 0, 0), 0},
        {SYSTEMTIME{2023, 5, 1, 1, 0, 0, 0, 0}, SYSTEMTIME{2023, 5, 3, 1, 0, 0, 0, 0}, 0},
        {At(2022, 12, 31, 23, 59, 59), At(2023, 1, 1, 0, 0, 0), -1},
        {At(2023, 2, 1, 0, 0, 0), At(2023, 1, 28, 0, 0, 0), 1},
        {At(2023, 1, 1, 10, 0, 0), At(2023, 1, 1, 9, 59, 59), 1},
        {At(2023, 1, 1, 0, 0, 1), At(2023, 1, 1, 0, 0, 2), -1},
        {SYSTEMTIME{2023, 1, 0, 1, 0, 0, 0, 5}, SYSTEMTIME{2023, 1, 0, 1, 0, 0, 0, 4}, 1},
    };
    for (const Case& c : cases) {
        const int r = CCommonAPI::SysTimeCompare(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << Text(c.a) << " vs " << Text(c.b);
    }
}

TEST(GetTimeofDay, GivesTheClockInSecondsAndMicroseconds) {
    // Read around the call on the clock it reads: time() takes a coarse
    // clock that can lag it by a tick, across a second's turn too.
    auto seconds = [] {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return ts.tv_sec;
    };
    struct timeval tv {};
    const time_t before = seconds();
    ASSERT_EQ(CCommonAPI::GetTimeofDay(&tv), 0);
    const time_t after = seconds();
    EXPECT_GE(tv.tv_sec, before);
    EXPECT_LE(tv.tv_sec, after);
    EXPECT_GE(tv.tv_usec, 0);
    EXPECT_LT(tv.tv_usec, 1000000);
    EXPECT_EQ(CCommonAPI::GetTimeofDay(nullptr), -1);
}

}  // namespace
