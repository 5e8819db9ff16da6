/*
 * Moves the weekly schedule and the special days between the profile file and memory, where every
 * hour is five 32-bit words whatever the file's dialect. The counts choose the dialect, which
 * decides the section and key names, the number of words per hour and their byte order. Reading
 * and writing must therefore agree on the counts and on the offset arithmetic.
 */
#include "libs/pallant/schedule_section.h"

#include "libs/pallant/document_counts.h"
#include "libs/pallant/profile_file.h"

#include "platform/win/byte_order.h"

#include <cstring>
#include <string>

namespace pallant {

namespace {

// Standard dialect: 24 hours of 5 big-endian words; four-camera dialect:
// 24 hours of 4 words in host order.
constexpr size_t kStandardDaySize = 24 * 5 * 4;
// 384 bytes, so a day of this dialect fits in the 480-byte buffer that both dialects share.
constexpr size_t kFourCameraDaySize = 24 * 4 * 4;

// The five words of an hour as an array, and back.
struct HourWords {
    uint32_t w[5];
};
// Get and Set copy raw bytes between the two types, so a change in the size of SCHEDULE_HOUR must
// stop the build.
static_assert(sizeof(HourWords) == sizeof(SCHEDULE_HOUR));

HourWords Get(const SCHEDULE_HOUR& h) {
    HourWords out;
    std::memcpy(&out, &h, sizeof out);
    return out;
}

void Set(SCHEDULE_HOUR& h, const HourWords& in) { std::memcpy(&h, &in, sizeof h); }

}  // namespace

// Until a file supplies a day, the first and fourth words of its hours have all bits set and the
// others are zero.
ScheduleSection::ScheduleSection() {
    for (auto& day : hours)
        for (auto& h : day) h = SCHEDULE_HOUR{0xFFFFFFFFu, 0, 0, 0xFFFFFFFFu, 0};
}

void ReadScheduleSection(const ProfileFile& f, const DocumentCounts& c, ScheduleSection& s) {
    uint8_t day[kStandardDaySize];
    if (c.FourCamera()) {
        for (int d = 0; d < kScheduleDays; ++d) {
            const bool read = f.ReadStruct("struct", "schedule" + std::to_string(d), day, kFourCameraDaySize);
            for (int h = 0; h < 24; ++h) {
                // Starts at zero because this dialect stores no fifth word; a day that could not
                // be read becomes all zeros too, without touching the unfilled buffer.
                HourWords hw{};
                for (int k = 0; k < 4 && read; ++k) hw.w[k] = win::LoadLE32(day + (h * 4 + k) * 4);
                Set(s.hours[d][h], hw);
            }
        }
        f.ReadStruct("struct", "holidays", s.specialDays, sizeof s.specialDays);
    } else {
        for (int d = 0; d < kScheduleDays; ++d) {
            // Here an unreadable day keeps the hours it already had.
            if (!f.ReadStruct("SCHDULE", "Schedule" + std::to_string(d), day, kStandardDaySize)) continue;
            for (int h = 0; h < 24; ++h) {
                HourWords hw;
                // Words lie hour after hour: word 1 of hour 2 is at byte (2 * 5 + 1) * 4 = 44.
                for (int k = 0; k < 5; ++k) hw.w[k] = win::LoadBE32(day + (h * 5 + k) * 4);
                Set(s.hours[d][h], hw);
            }
        }
        f.ReadStruct("SCHDULE", "Holidays", s.specialDays, sizeof s.specialDays);
    }
}

void WriteScheduleSection(ProfileFile& f, const DocumentCounts& c, const ScheduleSection& s) {
    uint8_t day[kStandardDaySize];
    if (c.FourCamera()) {
        for (int d = 0; d < kScheduleDays; ++d) {
            for (int h = 0; h < 24; ++h) {
                const HourWords hw = Get(s.hours[d][h]);
                // The fifth word has no place in this dialect and is left out.
                for (int k = 0; k < 4; ++k) win::StoreLE32(day + (h * 4 + k) * 4, hw.w[k]);
            }
            f.WriteStruct("struct", "schedule" + std::to_string(d), day, kFourCameraDaySize);
        }
        f.WriteStruct("struct", "holidays", s.specialDays, sizeof s.specialDays);
    } else {
        for (int d = 0; d < kScheduleDays; ++d) {
            for (int h = 0; h < 24; ++h) {
                const HourWords hw = Get(s.hours[d][h]);
                for (int k = 0; k < 5; ++k) win::StoreBE32(day + (h * 5 + k) * 4, hw.w[k]);
            }
            f.WriteStruct("SCHDULE", "Schedule" + std::to_string(d), day, kStandardDaySize);
        }
        f.WriteStruct("SCHDULE", "Holidays", s.specialDays, sizeof s.specialDays);
    }
}

}  // namespace pallant
