#include "common/time_zone/time_zone_words.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(TimeZoneWords, StoredBytesBecomeWindowsRules) {
    // UTC+1 with daylight time from the last (week 4) Sunday of March 02:00
    // to the last Sunday of October 03:00.
    const uint8_t bytes[28] = {
        60,   0,    0,    0,                  // +60 minutes
        2,    4,    0,    2,    0,  0, 0, 0,  // daylight start: March, week 5, Sunday, 02:00
        0,    0,    0,    0,                  // standard bias
        9,    4,    0,    3,    30, 0, 0, 0,  // standard start: October, week 5, Sunday, 03:30
        0xC4, 0xFF, 0xFF, 0xFF,               // daylight bias -60
    };
    const auto words = LoadTimeZoneWords(bytes);
    const auto tz = TimeZoneWordsToInformation(words);
    EXPECT_EQ(tz.Bias, -60);
    EXPECT_EQ(tz.DaylightBias, -60);
    EXPECT_EQ(tz.StandardBias, 0);
    EXPECT_EQ(tz.DaylightDate.wYear, 0);
    EXPECT_EQ(tz.DaylightDate.wMonth, 3);
    EXPECT_EQ(tz.DaylightDate.wDay, 5);
    EXPECT_EQ(tz.DaylightDate.wDayOfWeek, 0);  // weekday as stored
    EXPECT_EQ(tz.DaylightDate.wHour, 2);
    EXPECT_EQ(tz.StandardDate.wMonth, 10);
    EXPECT_EQ(tz.StandardDate.wHour, 3);
    EXPECT_EQ(tz.StandardDate.wMinute, 30);
    EXPECT_EQ(tz.StandardName[0], u'\0');

    uint8_t back[28] = {};
    StoreTimeZoneWords(words, back);
    EXPECT_EQ(0, memcmp(back, bytes, 28));
}

TEST(TimeZoneWords, EastAndWestOffsets) {
    struct Case {
        int32_t offset;
        int32_t bias;
    } cases[] = {{540, -540},
                 {-300, 300},
                 {0, 0},
                 {345, -345},
                 // A nonsense offset from a recorder: no overflow; the evaluator refuses the bias.
                 {INT32_MIN, INT32_MIN},
                 {INT32_MAX, -INT32_MAX}};
    for (const auto& c : cases) {
        tagTimeZoneWords w{};
        w.utcOffsetMinutes = c.offset;
        uint8_t bytes[28];
        StoreTimeZoneWords(w, bytes);
        EXPECT_EQ(TimeZoneWordsToInformation(LoadTimeZoneWords(bytes)).Bias, c.bias) << c.offset;
    }
}

}  // namespace
