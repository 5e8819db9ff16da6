#include "libs/sallow/schedule_area.h"

#include <chrono>
#include <cstdio>

namespace sallow {

namespace {

constexpr uint32_t kLowMask = 0xFFFFu;

// Bit `camera` of `mask` moved to the place of `mode` and back, without a
// branch: each is run for every camera and hour of the week.
constexpr int PlaceOf(uint8_t mode) { return mode == kModeContinuous ? 1 : mode == kModeSensor ? 2 : 3; }
static_assert(kModeContinuous == 1 << PlaceOf(kModeContinuous) && kModeSensor == 1 << PlaceOf(kModeSensor) &&
              kModeMotion == 1 << PlaceOf(kModeMotion));

template <uint8_t mode>
uint8_t ModeBit(uint32_t mask, int camera) { return static_cast<uint8_t>(((mask >> camera) & 1u) << PlaceOf(mode)); }

template <uint8_t mode>
uint32_t MaskBit(uint8_t cell, int camera) { return uint32_t{(cell >> PlaceOf(mode)) & 1u} << camera; }

uint32_t WithLowBits(uint32_t mask, uint32_t low) { return (mask & ~kLowMask) | (low & kLowMask); }

}  // namespace

void ReadScheduleBlock(const QD_SETUP_DATA& block, ScheduleArea& area) {
    for (int d = 0; d < kScheduleDaySlots; ++d)
        for (int h = 0; h < kScheduleHoursPerDay; ++h) {
            const SCHEDULE_HOUR& hour = block.schedule[d][h];
            for (int c = 0; c < kScheduleRows; ++c)
                area.Cell(d, c, h) = static_cast<uint8_t>(ModeBit<kModeContinuous>(hour.continuousMask, c) |
                                                          ModeBit<kModeSensor>(hour.sensorMask, c) |
                                                          ModeBit<kModeMotion>(hour.motionMask, c));
        }
    for (int i = 0; i < kSpecialDayEntries; ++i) area.specialDays[i].date = block.specialDays[i];
}

void WriteScheduleBlock(const ScheduleArea& area, QD_SETUP_DATA& block) {
    for (int d = 0; d < kScheduleDaySlots; ++d)
        for (int h = 0; h < kScheduleHoursPerDay; ++h) {
            uint32_t continuous = 0, sensor = 0, motion = 0;
            for (int c = 0; c < kScheduleRows; ++c) {
                const uint8_t cell = area.Cell(d, c, h);
                continuous |= MaskBit<kModeContinuous>(cell, c);
                sensor |= MaskBit<kModeSensor>(cell, c);
                motion |= MaskBit<kModeMotion>(cell, c);
            }
            SCHEDULE_HOUR& hour = block.schedule[d][h];
            hour.continuousMask = WithLowBits(hour.continuousMask, continuous);
            hour.sensorMask = WithLowBits(hour.sensorMask, sensor);
            hour.motionMask = WithLowBits(hour.motionMask, motion);
        }
    for (int i = 0; i < kSpecialDayEntries; ++i) block.specialDays[i] = area.specialDays[i].date;
}

std::u16string SpecialDayName(const win::SYSTEMTIME& date) {
    char text[32];
    std::snprintf(text, sizeof text, "Specialday-%04u%02u%02u", unsigned{date.wYear}, unsigned{date.wMonth},
                  unsigned{date.wDay});
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

bool IsValidSpecialDate(const win::SYSTEMTIME& date) {
    if (date.wYear < 1970 || date.wYear > 3000) return false;
    const std::chrono::year_month_day ymd{std::chrono::year{date.wYear}, std::chrono::month{date.wMonth},
                                          std::chrono::day{date.wDay}};
    return ymd.ok();
}

}  // namespace sallow
