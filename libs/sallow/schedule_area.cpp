/*
 * Converts the schedule between two layouts: the block has three camera masks per hour, the area
 * one mode byte per camera and hour. Reading gathers a camera's bit from each mask into its byte,
 * and writing spreads the bytes back into the masks. The special days' dates travel along with it,
 * while their names exist only in the area. Two helpers name a special day and check its date.
 */
#include "libs/sallow/schedule_area.h"

#include <chrono>
#include <cstdio>
#include <utility>

namespace sallow {

namespace {

constexpr uint32_t kLowMask = 0xFFFFu;

// Bit `camera` of `mask` moved to the place of `mode` and back, without a
// branch: each is run for every camera and hour of the week.
constexpr int PlaceOf(uint8_t mode) { return mode == kModeContinuous ? 1 : mode == kModeSensor ? 2 : 3; }
// `PlaceOf` gives 3 for whatever is not continuous or sensor, so this ties the places to the mode
// values: changing a mode constant alone stops the build.
static_assert(kModeContinuous == 1 << PlaceOf(kModeContinuous) && kModeSensor == 1 << PlaceOf(kModeSensor) &&
              kModeMotion == 1 << PlaceOf(kModeMotion));

template <uint8_t mode>
uint32_t ModeBit(uint32_t mask, size_t camera) {
    // With mask 0x0005, camera 2 and the sensor mode: (5 >> 2) & 1 is 1, moved to place 2 gives 4,
    // the sensor bit.
    return ((mask >> camera) & 1u) << PlaceOf(mode);
}

template <uint8_t mode>
uint32_t MaskBit(uint8_t cell, size_t camera) {
    // The way back: cell 6 (continuous and sensor) for camera 3 in the sensor mode gives 1 << 3 =
    // 8.
    return uint32_t{(cell >> PlaceOf(mode)) & 1u} << camera;
}

// Only 16 camera rows are edited, so bits 16 to 31 must survive: 0xABCD0003 with low bits 0x0010
// becomes 0xABCD0010.
uint32_t WithLowBits(uint32_t mask, uint32_t low) { return (mask & ~kLowMask) | (low & kLowMask); }

// One hour of a slot: the cell of camera row c is at column[c * 24]. The
// rows are spelt out, as the loops run for every hour of the week.
template <size_t... Row>
void ReadHour(const SCHEDULE_HOUR& hour, uint8_t* column, std::index_sequence<Row...>) {
    ((column[Row * kScheduleHoursPerDay] = static_cast<uint8_t>(ModeBit<kModeContinuous>(hour.continuousMask, Row) |
                                                                ModeBit<kModeSensor>(hour.sensorMask, Row) |
                                                                ModeBit<kModeMotion>(hour.motionMask, Row))),
     ...);
}

template <size_t... Row>
void WriteHour(const uint8_t* column, SCHEDULE_HOUR& hour, std::index_sequence<Row...>) {
    // Only the three mode bits are looked at, so a cell of 18 (text and continuous) is stored as
    // continuous alone.
    const uint32_t continuous = (MaskBit<kModeContinuous>(column[Row * kScheduleHoursPerDay], Row) | ...);
    const uint32_t sensor = (MaskBit<kModeSensor>(column[Row * kScheduleHoursPerDay], Row) | ...);
    const uint32_t motion = (MaskBit<kModeMotion>(column[Row * kScheduleHoursPerDay], Row) | ...);
    hour.continuousMask = WithLowBits(hour.continuousMask, continuous);
    hour.sensorMask = WithLowBits(hour.sensorMask, sensor);
    hour.motionMask = WithLowBits(hour.motionMask, motion);
}

constexpr auto kRows = std::make_index_sequence<kScheduleRows>{};

}  // namespace

void ReadScheduleBlock(const QD_SETUP_DATA& block, ScheduleArea& area) {
    // `&area.days[d][h]` is the cell of row 0; row 2 at hour 5 then lies at 2 * 24 + 5 = 53.
    for (int d = 0; d < kScheduleDaySlots; ++d)
        for (int h = 0; h < kScheduleHoursPerDay; ++h) ReadHour(block.schedule[d][h], &area.days[d][h], kRows);
    for (int i = 0; i < kSpecialDayEntries; ++i) area.specialDays[i].date = block.specialDays[i];
}

void WriteScheduleBlock(const ScheduleArea& area, QD_SETUP_DATA& block) {
    for (int d = 0; d < kScheduleDaySlots; ++d)
        for (int h = 0; h < kScheduleHoursPerDay; ++h) WriteHour(&area.days[d][h], block.schedule[d][h], kRows);
    for (int i = 0; i < kSpecialDayEntries; ++i) block.specialDays[i] = area.specialDays[i].date;
}

std::u16string SpecialDayName(const win::SYSTEMTIME& date) {
    char text[32];
    // A four-digit year gives 11 + 8 = 19 characters, just what `kSpecialDayNameKept` has room for
    // beside the terminator.
    std::snprintf(text, sizeof text, "Specialday-%04u%02u%02u", unsigned{date.wYear}, unsigned{date.wMonth},
                  unsigned{date.wDay});
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

bool IsValidSpecialDate(const win::SYSTEMTIME& date) {
    if (date.wYear < 1970 || date.wYear > 3000) return false;
    const std::chrono::year_month_day ymd{std::chrono::year{date.wYear}, std::chrono::month{date.wMonth},
                                          std::chrono::day{date.wDay}};
    // Checks the day against its month and leap years: 29 February passes for 2024 and fails for
    // 2023.
    return ymd.ok();
}

}  // namespace sallow
