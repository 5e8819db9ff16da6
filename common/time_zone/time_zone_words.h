#pragma once
// The recorder's time-zone record: offset from UTC, and the starts of
// daylight and standard time as yearly rules. Always stored little-endian.
#include "platform/win/win_types.h"

#include <cstddef>
#include <cstdint>

// One rule's start: month and week of the month 0-based, weekday as stored
// (0 = Sunday), hour and minute; three spare bytes follow in the record.
struct tagTimeZoneRule {
    uint8_t month;
    uint8_t week;
    uint8_t dayOfWeek;
    uint8_t hour;
    uint8_t minute;
    uint8_t spare[3];
};
static_assert(sizeof(tagTimeZoneRule) == 8);

struct tagTimeZoneWords {
    int32_t utcOffsetMinutes;  // east positive
    tagTimeZoneRule daylightStart;
    int32_t standardBias;
    tagTimeZoneRule standardStart;
    int32_t daylightBias;
};
static_assert(sizeof(tagTimeZoneWords) == 28);

// The client core's name for the same record.
using tagTimeZoneRecord = tagTimeZoneWords;

constexpr size_t kTimeZoneWordsSize = 28;

// Reads the record from its 28 stored bytes.
tagTimeZoneWords LoadTimeZoneWords(const uint8_t bytes[kTimeZoneWordsSize]);
void StoreTimeZoneWords(const tagTimeZoneWords& words, uint8_t bytes[kTimeZoneWordsSize]);

// The Windows form: Bias is minus the offset, months and weeks 1-based,
// weekday as stored, years 0 (yearly rules), names empty.
win::TIME_ZONE_INFORMATION TimeZoneWordsToInformation(const tagTimeZoneWords& words);
