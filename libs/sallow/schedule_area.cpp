#include "libs/sallow/schedule_area.h"

#include <chrono>
#include <cstdio>

namespace sallow {

namespace {

constexpr uint32_t kLowMask = 0xFFFFu;

bool Bit(uint32_t mask, int camera) { return (mask >> camera) & 1u; }

uint32_t WithLowBits(uint32_t mask, uint32_t low) { return (mask & ~kLowMask) | (low & kLowMask); }

}  // namespace

void ReadScheduleBlock(const QD_SETUP_DATA& block, ScheduleArea& area) {
    for (int d = 0; d < kScheduleDaySlots; ++d)
        for (int h = 0; h < kScheduleHoursPerDay; ++h) {
            const SCHEDULE_HOUR& hour = block.schedule[d][h];
            for (int c = 0; c < kScheduleRows; ++c)
                area.Cell(d, c, h) = static_cast<uint8_t>((Bit(hour.continuousMask, c) ? kModeContinuous : 0) |
                                                          (Bit(hour.sensorMask, c) ? kModeSensor : 0) |
                                                          (Bit(hour.motionMask, c) ? kModeMotion : 0));
        }
    for (int i = 0; i < kSpecialDayEntries; ++i) area.specialDays[i].date = block.specialDays[i];
}

void WriteScheduleBlock(const ScheduleArea& area, QD_SETUP_DATA& block) {
    for (int d = 0; d < kScheduleDaySlots; ++d)
        for (int h = 0; h < kScheduleHoursPerDay; ++h) {
            uint32_t continuous = 0, sensor = 0, motion = 0;
            for (int c = 0; c < kScheduleRows; ++c) {
                const uint8_t mode = area.Cell(d, c, h);
                if (mode & kModeContinuous) continuous |= 1u << c;
                if (mode & kModeSensor) sensor |= 1u << c;
                if (mode & kModeMotion) motion |= 1u << c;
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
