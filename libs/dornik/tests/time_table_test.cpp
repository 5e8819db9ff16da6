#include "libs/dornik/db_manager.h"
#include "libs/dornik/dornik.h"
#include "libs/dornik/tests/temp_store.h"
#include "testing/support/scoped_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

namespace {

using namespace dornik;
using dornik_test::BoxAt;
using testutil::TempFolder;

using testutil::ScopedTz;

uint32_t LocalMidnight(int y, int m, int d) {
    struct tm t {};
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    t.tm_isdst = -1;
    return static_cast<uint32_t>(mktime(&t));
}

uint32_t Utc(int y, int m, int d, int h = 0, int min = 0) {
    struct tm t {};
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = min;
    return static_cast<uint32_t>(timegm(&t));
}

std::vector<int32_t> Column(const int32_t* v, uint32_t n) { return std::vector<int32_t>(v, v + n); }

TEST(HourList, DaysOfThePcZoneWithAndWithoutClockChanges) {
    struct Case {
        const char* zone;
        int y, m, d;
        uint32_t hours;
        std::vector<int32_t> firstLocal;  // local hours of the first four entries
        int32_t firstDst, lastDst;
    };
    const Case cases[] = {
        {"Europe/Berlin", 2023, 3, 26, 23, {0, 1, 3, 4}, 0, 1},
        {"Europe/Berlin", 2023, 10, 29, 25, {0, 1, 2, 2}, 1, 0},
        {"Europe/Berlin", 2023, 6, 1, 24, {0, 1, 2, 3}, 1, 1},
        {"America/New_York", 2023, 3, 12, 23, {0, 1, 3, 4}, 0, 1},
        {"America/New_York", 2023, 11, 5, 25, {0, 1, 1, 2}, 1, 0},
        {"UTC", 2023, 3, 26, 24, {0, 1, 2, 3}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.m) + "/" + std::to_string(c.d));
        ScopedTz tz(c.zone);
        const uint32_t day = LocalMidnight(c.y, c.m, c.d);
        HourListInfo list;
        CDBManager::HourList(day, list);
        ASSERT_EQ(list.count, c.hours);
        EXPECT_EQ(Column(list.localHour, 4), c.firstLocal);
        EXPECT_EQ(list.localHour[c.hours - 1], 23);
        EXPECT_EQ(list.dst[0], c.firstDst);
        EXPECT_EQ(list.dst[c.hours - 1], c.lastDst);
        for (uint32_t h = 0; h < c.hours; ++h) {
            const time_t t = static_cast<time_t>(day + h * 3600);
            struct tm utc {};
            gmtime_r(&t, &utc);
            EXPECT_EQ(list.utcHour[h], utc.tm_hour) << "hour " << h;
        }
        EXPECT_EQ(CDBTime::EndOfLocalDay(day + 7200), day + c.hours * 3600);
        // From a time that is not the day's start, always 24 hours.
        CDBManager::HourList(day + 1800 + 3600 * 5, list);
        EXPECT_EQ(list.count, 24u);
    }
}

// A store whose continuous and event time tables are filled by the test.
struct TableStore {
    TempFolder t;
    store_writer::TimeTables tables;
    bool bigEndian = false;

    void Write(bool eventPartition = true) {
        store_writer::Scene s;
        s.bigEndian = bigEndian;
        s.hasEvent = eventPartition;
        s.continuous.ring = {BoxAt(1, 1600000000, 2)};
        s.event.ring = {BoxAt(2, 1600000000, 2)};
        ASSERT_TRUE(store_writer::WriteStore({t.path()}, s));
        ASSERT_TRUE(tables.Write(t.path(), bigEndian));
    }
};

std::vector<uint8_t> DayTable(CDornik& d, uint32_t day, int* result) {
    std::vector<uint8_t> out(CDornik::kTimeTableSize, 0xEE);
    const int32_t t = static_cast<int32_t>(day);
    *result = d.GetTimeTableInfo(&t, out.data(), static_cast<uint32_t>(out.size()));
    return out;
}

// The minutes of one channel that hold recording, as indexes into its block.
std::vector<uint32_t> Recorded(const std::vector<uint8_t>& table, int channel) {
    std::vector<uint32_t> out;
    for (uint32_t k = 0; k < kDayMinutes; ++k)
        if (table[channel * kDayMinutes + k]) out.push_back(k);
    return out;
}

TEST(TimeTable, LocalDaysFromTwoUtcFilesWithClockChanges) {
    struct Case {
        const char* zone;
        int y, m, d;
        uint32_t hours;
    };
    const Case cases[] = {
        {"Europe/Berlin", 2023, 3, 26, 23},    {"Europe/Berlin", 2023, 10, 29, 25},
        {"America/New_York", 2023, 3, 12, 23}, {"America/New_York", 2023, 11, 5, 25},
        {"Asia/Tokyo", 2023, 5, 1, 24},        {"UTC", 2023, 5, 1, 24},
    };
    for (bool be : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.m) + "/" + std::to_string(c.d) +
                         (be ? " big-endian" : ""));
            ScopedTz tz(c.zone);
            const uint32_t day = LocalMidnight(c.y, c.m, c.d);
            TableStore s;
            s.bigEndian = be;
            // Channel 0 records the whole day and the next one; channel 3 the
            // day's last hour only, in the event partition, with value 2.
            s.tables.Mark(0, day - 86400, day + 2 * 86400, 0, 1);
            s.tables.Mark(1, day + (c.hours - 1) * 3600, day + c.hours * 3600, 3, 2);
            // Channel 5: the day's first minute in both partitions with different bits.
            s.tables.Mark(0, day, day + 60, 5, 0x01);
            s.tables.Mark(1, day, day + 60, 5, 0x10);
            s.Write();
            CDornik d;
            ASSERT_EQ(d.OpenDB(s.t.path().c_str()), 1);
            int r = -1;
            const std::vector<uint8_t> table = DayTable(d, day, &r);
            ASSERT_EQ(r, 0);
            std::vector<uint32_t> whole(c.hours * 60);
            for (uint32_t k = 0; k < whole.size(); ++k) whole[k] = k;
            EXPECT_EQ(Recorded(table, 0), whole) << "hours beyond the day's stay 0";
            std::vector<uint32_t> last(60);
            for (uint32_t k = 0; k < 60; ++k) last[k] = (c.hours - 1) * 60 + k;
            EXPECT_EQ(Recorded(table, 3), last);
            EXPECT_EQ(table[3 * kDayMinutes + last[0]], 2);
            EXPECT_EQ(Recorded(table, 5), std::vector<uint32_t>{0});
            EXPECT_EQ(table[5 * kDayMinutes], 0x11) << "the two partitions' bytes are joined";
            d.CloseDB();
        }
    }
}

// Every recording byte of the day lands in its channel's row at its minute,
// through the whole of a 25-hour and a 23-hour day and in both byte orders.
TEST(TimeTable, EveryChannelAndMinuteKeepsItsOwnByte) {
    ScopedTz tz("Europe/Berlin");
    struct Case {
        int m, d;
        uint32_t hours;
    };
    const Case cases[] = {{10, 29, 25}, {3, 26, 23}};
    auto value = [](uint32_t channel, uint32_t minute) { return uint8_t(1 + (minute * 24 + channel) % 255); };
    for (bool be : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.m) + "/" + std::to_string(c.d) + (be ? " big-endian" : ""));
            const uint32_t day = LocalMidnight(2023, c.m, c.d);
            TableStore s;
            s.bigEndian = be;
            for (uint32_t k = 0; k < c.hours * 60; ++k)
                for (uint32_t ch = 0; ch < kDayChannels; ++ch)
                    s.tables.Mark(0, day + k * 60, day + k * 60 + 60, int(ch), value(ch, k));
            s.Write(false);
            CDornik d;
            ASSERT_EQ(d.OpenDB(s.t.path().c_str()), 1);
            int r = -1;
            const std::vector<uint8_t> table = DayTable(d, day, &r);
            ASSERT_EQ(r, 0);
            std::vector<uint8_t> want(kDayTableSize, 0);
            for (uint32_t ch = 0; ch < kDayChannels; ++ch)
                for (uint32_t k = 0; k < c.hours * 60; ++k) want[ch * kDayMinutes + k] = value(ch, k);
            EXPECT_EQ(table, want);
        }
    }
}

TEST(TimeTable, MissingFilesHeadersAndArguments) {
    ScopedTz tz("Europe/Berlin");
    const uint32_t day = LocalMidnight(2023, 5, 10);
    TableStore s;
    // Only the second UTC date's file exists (local midnight is 22:00 UTC the day before).
    s.tables.Mark(0, Utc(2023, 5, 10, 0, 0), Utc(2023, 5, 10, 0, 1), 1);
    s.Write(false);
    CDornik d;
    ASSERT_EQ(d.OpenDB(s.t.path().c_str()), 1);
    int r = -1;
    std::vector<uint8_t> table = DayTable(d, day, &r);
    ASSERT_EQ(r, 0);
    EXPECT_EQ(Recorded(table, 1), std::vector<uint32_t>{120});
    // A day without files gives an all-zero table and success, and so does
    // one whose files are folders.
    table = DayTable(d, LocalMidnight(2023, 7, 1), &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(table, std::vector<uint8_t>(kDayTableSize, 0));
    for (const char* name : {"20230801.tlm", "20230802.tlm"})
        std::filesystem::create_directories(std::filesystem::path(s.t.path()) / "timetable" / "sacondb" / name);
    table = DayTable(d, LocalMidnight(2023, 8, 2), &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(table, std::vector<uint8_t>(kDayTableSize, 0));
    // A buffer smaller than the table is refused and left alone.
    std::vector<uint8_t> small(100, 0xEE);
    const int32_t t = static_cast<int32_t>(day);
    EXPECT_EQ(d.GetTimeTableInfo(&t, small.data(), static_cast<uint32_t>(small.size())), DB_BAD_ARGUMENT);
    EXPECT_EQ(small, std::vector<uint8_t>(100, 0xEE));
    // Header files that can no longer be read: 1 and an all-zero table.
    std::filesystem::remove(s.t / "sacondb.fix");
    table = DayTable(d, day, &r);
    EXPECT_EQ(r, DB_BAD_HEADER);
    EXPECT_EQ(table, std::vector<uint8_t>(kDayTableSize, 0));
    // After CloseDB the store stays closed.
    d.CloseDB();
    table = DayTable(d, day, &r);
    EXPECT_EQ(r, DB_ROOT_MISSING);
}

std::vector<uint8_t> MonthFlags(CDornik& d, uint32_t month, int* result) {
    std::vector<uint8_t> out(CDornik::kDayFlagsSize, 0xEE);
    const int32_t t = static_cast<int32_t>(month);
    *result = d.GetDayInfo(&t, out.data(), static_cast<uint32_t>(out.size()));
    return out;
}

TEST(TimeTable, MonthFlagsAcrossClockChangesAndMonthEnds) {
    for (const char* zone : {"Europe/Berlin", "America/New_York"}) {
        SCOPED_TRACE(zone);
        ScopedTz tz(zone);
        TableStore s;
        const uint32_t nov = LocalMidnight(2023, 11, 1);
        // Continuous: Nov 2 and Dec 1 (byte 30 of a 30-day month).
        s.tables.Mark(0, LocalMidnight(2023, 11, 2) + 3600, LocalMidnight(2023, 11, 2) + 3660, 2);
        s.tables.Mark(0, LocalMidnight(2023, 12, 1) + 60, LocalMidnight(2023, 12, 1) + 120, 2);
        // Event: Nov 20, recording bytes without a channel mask, which flag nothing.
        s.tables.Mark(1, LocalMidnight(2023, 11, 20), LocalMidnight(2023, 11, 20) + 600, 4, 1, false);
        s.Write();
        CDornik d;
        ASSERT_EQ(d.OpenDB(s.t.path().c_str()), 1);
        int r = -1;
        std::vector<uint8_t> flags = MonthFlags(d, nov, &r);
        ASSERT_EQ(r, 0);
        std::vector<uint8_t> want(31, 0);
        want[1] = want[30] = 1;
        EXPECT_EQ(flags, want);
    }
    // The 25-hour day of October in Berlin is flagged by its last (25th) hour,
    // the 23-hour day of March not by the next day's first minutes.
    ScopedTz tz("Europe/Berlin");
    TableStore s;
    const uint32_t oct29 = LocalMidnight(2023, 10, 29);
    s.tables.Mark(1, oct29 + 24 * 3600 + 60, oct29 + 24 * 3600 + 120, 7);  // 23:01 on the 29th
    const uint32_t mar26 = LocalMidnight(2023, 3, 26);
    s.tables.Mark(0, mar26 + 23 * 3600, mar26 + 23 * 3600 + 60, 7);  // 00:00 on the 27th
    s.Write();
    CDornik d;
    ASSERT_EQ(d.OpenDB(s.t.path().c_str()), 1);
    int r = -1;
    std::vector<uint8_t> flags = MonthFlags(d, LocalMidnight(2023, 10, 1), &r);
    ASSERT_EQ(r, 0);
    std::vector<uint8_t> want(31, 0);
    want[28] = 1;
    EXPECT_EQ(flags, want);
    flags = MonthFlags(d, LocalMidnight(2023, 3, 1), &r);
    want.assign(31, 0);
    want[26] = 1;
    EXPECT_EQ(flags, want);
    std::vector<uint8_t> small(30, 0xEE);
    const int32_t t = static_cast<int32_t>(mar26);
    EXPECT_EQ(d.GetDayInfo(&t, small.data(), 30), DB_BAD_ARGUMENT);
    EXPECT_EQ(small, std::vector<uint8_t>(30, 0xEE));
}

// The readers keep their work tables from call to call and day to day: a
// day read after a fuller one shows nothing of it, whichever file or
// partition is missing.
TEST(TimeTable, ADayReadAfterAnotherShowsOnlyItsOwnMinutes) {
    ScopedTz tz("Europe/Berlin");  // local midnight in May is 22:00 UTC the day before
    TableStore s;
    // Continuous, channel 0: UTC May 9 and 10 whole, and only the last minute of UTC May 12.
    s.tables.Mark(0, Utc(2023, 5, 9), Utc(2023, 5, 11), 0);
    s.tables.Mark(0, Utc(2023, 5, 12, 23, 59), Utc(2023, 5, 13), 0);
    // Event, channel 1: UTC May 10 whole.
    s.tables.Mark(1, Utc(2023, 5, 10), Utc(2023, 5, 11), 1);
    // One minute at 00:00 UTC (local minute 120) of a day with only its second file:
    // July 1 in the continuous partition (channel 2), August 1 in the event one (channel 3).
    s.tables.Mark(0, Utc(2023, 7, 1), Utc(2023, 7, 1, 0, 1), 2);
    s.tables.Mark(1, Utc(2023, 8, 1), Utc(2023, 8, 1, 0, 1), 3);
    s.Write();
    CDornik d;
    ASSERT_EQ(d.OpenDB(s.t.path().c_str()), 1);
    std::vector<uint32_t> all, fromUtcMidnight;  // the local day's minutes, and those from 00:00 UTC on
    for (uint32_t k = 0; k < 1440; ++k) {
        all.push_back(k);
        if (k >= 120) fromUtcMidnight.push_back(k);
    }
    struct Case {
        uint32_t day;
        std::vector<uint32_t> channels[4];
    };
    const Case cases[] = {
        {LocalMidnight(2023, 5, 10), {all, fromUtcMidnight}},
        {LocalMidnight(2023, 7, 1), {{}, {}, {120}}},
        {LocalMidnight(2023, 5, 10), {all, fromUtcMidnight}},
        {LocalMidnight(2023, 8, 1), {{}, {}, {}, {120}}},
        {LocalMidnight(2023, 7, 2), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        int r = -1;
        const std::vector<uint8_t> table = DayTable(d, c.day, &r);
        ASSERT_EQ(r, 0);
        for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(Recorded(table, ch), c.channels[ch]) << "channel " << ch;
    }
    // Local May 12 takes its first two hours from the missing UTC May 11 and the rest
    // from May 12 up to 23:00 UTC: no recording, although the day before it had some there.
    int r = -1;
    const std::vector<uint8_t> flags = MonthFlags(d, LocalMidnight(2023, 5, 1), &r);
    ASSERT_EQ(r, 0);
    std::vector<uint8_t> want(31, 0);
    want[8] = want[9] = want[10] = want[12] = 1;
    EXPECT_EQ(flags, want);
}

TEST(TimeTable, RecordingOfOneMinute) {
    for (bool be : {false, true}) {
        SCOPED_TRACE(be ? "big-endian" : "little-endian");
        TableStore s;
        s.bigEndian = be;
        const uint32_t lastMinute = Utc(2023, 5, 10, 23, 59);
        s.tables.Mark(0, lastMinute, lastMinute + 60, 6);
        s.tables.Mark(1, Utc(2023, 5, 10, 12, 0), Utc(2023, 5, 10, 12, 1), 2);
        s.Write();
        CDBManager m;
        ASSERT_EQ(m.Open(1, 2, s.t.path()), DB_OK);
        struct Case {
            uint32_t time, mask;
            int kind, want;
        };
        const Case cases[] = {
            {lastMinute + 59, 1u << 6, 1, 1},         // 23:59:59 reads the file's last record
            {lastMinute + 59, 1u << 5, 1, 0},         // another channel
            {lastMinute + 59, 1u << 6, 0, 0},         // kind 0 reads the event files
            {Utc(2023, 5, 10, 12, 0) + 30, 4, 0, 1},  // kinds 0, 2 and 3: event files
            {Utc(2023, 5, 10, 12, 0) + 30, 4, 2, 1},  {Utc(2023, 5, 10, 12, 0) + 30, 4, 1, 0},
            {Utc(2023, 5, 11, 0, 0), 0xFFFFFF, 1, 0},  // no file for that date
        };
        for (const Case& c : cases) EXPECT_EQ(m.HasRecording(c.time, c.mask, c.kind), c.want) << c.time;
    }
    EXPECT_EQ(CDBManager::FileExists("%s/%s", "/", "tmp"), 0);
    EXPECT_EQ(CDBManager::FileExists("%s/no-such-%d", "/tmp", 12345), 1);
}

TEST(TimeTable, ShortFilesLeaveTheRestEmpty) {
    ScopedTz tz("UTC");
    TableStore s;
    const uint32_t day = Utc(2023, 5, 10);
    s.tables.Mark(0, day, day + 2 * 86400, 0);
    s.Write(false);
    // Cut both files to their first hour and the start of the next record.
    for (const char* name : {"20230510.tlm", "20230511.tlm"})
        std::filesystem::resize_file(s.t / (std::string("timetable/sacondb/") + name), 60 * 28 + 2);
    CDornik d;
    ASSERT_EQ(d.OpenDB(s.t.path().c_str()), 1);
    int r = -1;
    const std::vector<uint8_t> table = DayTable(d, day, &r);
    ASSERT_EQ(r, 0);
    std::vector<uint32_t> want;
    for (uint32_t k = 0; k < 60; ++k) want.push_back(k);
    EXPECT_EQ(Recorded(table, 0), want) << "the next date's first hour lies beyond the day";
    // The minute check reads only whole records, across a change of day either way.
    CDBManager m;
    ASSERT_EQ(m.Open(1, 2, s.t.path()), DB_OK);
    const std::pair<uint32_t, int> checks[] = {
        {day + 59 * 60 + 59, 1}, {day + 60 * 60, 0}, {day + 86400, 1}, {day + 86400 + 3600, 0}, {day + 30, 1},
    };
    for (const auto& [time, want] : checks) EXPECT_EQ(m.HasRecording(time, 1, 1), want) << time - day;
}

}  // namespace
