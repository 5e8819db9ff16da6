#pragma once
// Block 5 of setup.cfg, the recording schedule, held whole (head included):
// the weekly schedule (a mode byte per channel row and hour for each day,
// Sunday first) and 15 special days, each with a name, a date word and a
// day's schedule of its own. Rows past the recorder's channels, the first
// 68 payload bytes and the last 72 bytes of a special day are carried.
//
// A special-day record is used when its date word is not 0; the date word is
// year << 16 | month << 8 | day in the recorder's byte order. The page lists
// the used records in order as 240-byte items (name and date word).
#include "libs/ulmen/setup_block_table.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ulmen {

constexpr uint32_t SETUP_BLOCK_REC_CONFIG = 4;
constexpr uint32_t SETUP_BLOCK_SCHEDULE = 5;

constexpr int kScheduleDays = 7;
constexpr int kScheduleRows = 24;
constexpr int kScheduleHourCount = 24;
constexpr int kSpecialDayCount = 15;
constexpr size_t kSpecialDayNameSize = 24;

using ScheduleDay = uint8_t[kScheduleRows][kScheduleHourCount];

struct SPECIAL_DAY_RECORD {
    char name[kSpecialDayNameSize];  // UTF-8, NUL-terminated when shorter
    uint8_t date[4];                 // 0: the record is not used
    ScheduleDay cells;
    uint8_t carried[72];
};
static_assert(sizeof(SPECIAL_DAY_RECORD) == 676);

struct SCHEDULE_BLOCK {
    uint8_t head[kSetupBlockHeadSize];
    uint8_t carried[68];
    ScheduleDay days[kScheduleDays];
    SPECIAL_DAY_RECORD special[kSpecialDayCount];
};
static_assert(sizeof(SCHEDULE_BLOCK) == 14252);
static_assert(offsetof(SCHEDULE_BLOCK, days) == kSetupBlockHeadSize + 68);
static_assert(offsetof(SCHEDULE_BLOCK, special) == kSetupBlockHeadSize + 4100);

// A special day as the page lists it and the special-day dialog makes it:
// the first 240 bytes of its record, of which only name and date count.
struct SPECIAL_DAY_ITEM {
    char name[kSpecialDayNameSize];
    uint8_t date[4];
    uint8_t rest[212];
};
static_assert(sizeof(SPECIAL_DAY_ITEM) == 240);

constexpr size_t kScheduleBlockSize = sizeof(SCHEDULE_BLOCK);
constexpr size_t kSpecialDayItemSize = sizeof(SPECIAL_DAY_ITEM);

// The date word as stored (any byte order: 0 is 0 in all of them).
uint32_t StoredDateWord(const uint8_t (&date)[4]);
inline bool SpecialDayUsed(const SPECIAL_DAY_RECORD& record) { return StoredDateWord(record.date) != 0; }

// The name up to its NUL or the field's end, from UTF-8.
std::u16string SpecialDayName(const char (&name)[kSpecialDayNameSize]);

// The used records in record order, as items.
std::vector<SPECIAL_DAY_ITEM> ReadSpecialDays(const SCHEDULE_BLOCK& block);
// Moves the used records, whole and in order, to the front and zeroes the
// others, so that record i is the i-th used one.
void PackSpecialDays(SCHEDULE_BLOCK& block);
// The list back into the records: record i takes item i's name (up to its
// NUL, the NUL included, at most the field) and date word; records from the
// item count on are zeroed. The cells stay those of record i.
void WriteSpecialDays(SCHEDULE_BLOCK& block, const std::vector<SPECIAL_DAY_ITEM>& items);
// Records index + 1 .. 14 move one place down; record 14 is zeroed.
void DeleteSpecialDayRecord(SCHEDULE_BLOCK& block, int index);

// Day `from` (0..6) over the days of `targets` (bit d for day d).
void CopyScheduleDay(SCHEDULE_BLOCK& block, int from, uint32_t targets);
// The 24 hours of row `from` over each row of `to` on weekday `day`.
void CopyScheduleChannel(SCHEDULE_BLOCK& block, int day, int from, const std::vector<int>& to);

}  // namespace ulmen
