#pragma once
// The Record page's schedule area, which the page owns and the schedule
// window edits in place: for each day slot (Sunday to Saturday, then the
// special-day schedule) one mode byte per camera row and hour, then the 30
// special days with a name of the page's own. The setup block keeps the
// schedule as camera masks per hour and the special days as dates only;
// reading and writing the block is here.
#include "libs/pallant/qd_setup_data.h"

#include <cstdint>
#include <string>

namespace sallow {

constexpr int kScheduleWeekdays = 7;
constexpr int kScheduleDaySlots = 8;
constexpr int kSpecialDaySlot = 7;
constexpr int kScheduleRows = 16;
constexpr int kScheduleHoursPerDay = 24;
constexpr int kSpecialDayEntries = 30;
constexpr int kSpecialDayNameUnits = 40;
// What the page stores of a name: 19 characters and the terminator.
constexpr int kSpecialDayNameKept = 20;

// The language keys of the weekdays' names, Sunday first (section "SETUP_SCHEDULE").
inline constexpr const char16_t* kWeekdayTextKeys[kScheduleWeekdays] = {
    u"ID_SCHEDULE_SUN", u"ID_SCHEDULE_MON", u"ID_SCHEDULE_TUE", u"ID_SCHEDULE_WED",
    u"ID_SCHEDULE_THU", u"ID_SCHEDULE_FRI", u"ID_SCHEDULE_SAT"};

// The mode bits of a cell; the text bit (16) has no place in the block.
constexpr uint8_t kModeContinuous = 2;
constexpr uint8_t kModeSensor = 4;
constexpr uint8_t kModeMotion = 8;

struct SpecialDayEntry {
    char16_t name[kSpecialDayNameUnits];
    win::SYSTEMTIME date;
};

struct ScheduleArea {
    // Row r, hour h of a slot at r * 24 + h.
    uint8_t days[kScheduleDaySlots][kScheduleRows * kScheduleHoursPerDay];
    SpecialDayEntry specialDays[kSpecialDayEntries];

    uint8_t& Cell(int slot, int row, int hour) { return days[slot][row * kScheduleHoursPerDay + hour]; }
    uint8_t Cell(int slot, int row, int hour) const { return days[slot][row * kScheduleHoursPerDay + hour]; }
};

static_assert(sizeof(SpecialDayEntry) == 96);
static_assert(sizeof(ScheduleArea) == 5952);

// A date with month 0 or day 0 marks an entry without a special day.
inline bool IsSpecialDaySet(const win::SYSTEMTIME& date) { return date.wMonth >= 1 && date.wDay > 0; }

// The block's schedule into the slots (mode bytes 0, 2, 4, ... 14 from the
// three masks of each hour) and its dates into the entries; the entries'
// names stay as they are.
void ReadScheduleBlock(const QD_SETUP_DATA& block, ScheduleArea& area);
// The slots into the low 16 bits of the three masks of every hour (the high
// bits, word3 and word4 kept) and the entries' dates into the block.
void WriteScheduleBlock(const ScheduleArea& area, QD_SETUP_DATA& block);

// "Specialday-YYYYMMDD", the name the page gives a special day.
std::u16string SpecialDayName(const win::SYSTEMTIME& date);
// A calendar date of the years 1970 to 3000.
bool IsValidSpecialDate(const win::SYSTEMTIME& date);

}  // namespace sallow
