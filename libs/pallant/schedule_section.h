#pragma once
// The schedule section of the setup document: 8 days (Sunday to Saturday,
// then the special-day schedule) of 24 hours, and 30 special days.
#include "libs/pallant/qd_setup_data.h"

#include <cstdint>

namespace pallant {

class ProfileFile;
struct DocumentCounts;

constexpr int kScheduleDays = 8;
constexpr int kSpecialDays = 30;

struct ScheduleSection {
    ScheduleSection();

    SCHEDULE_HOUR hours[kScheduleDays][24];
    uint8_t specialDays[kSpecialDays][2] = {};  // month, day
};

void ReadScheduleSection(const ProfileFile& file, const DocumentCounts& counts, ScheduleSection& s);
void WriteScheduleSection(ProfileFile& file, const DocumentCounts& counts, const ScheduleSection& s);

}  // namespace pallant
