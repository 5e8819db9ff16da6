#pragma once
// Where the Record page's fields stand in block 5 (head included) and the
// date word of a special day, for the tests that build or read setup.cfg.
#include "libs/ulmen/schedule_block.h"

#include <cstddef>
#include <cstdint>

namespace ulmen_test {

constexpr size_t CellAt(int day, int row, int hour) {
    return offsetof(ulmen::SCHEDULE_BLOCK, days) + sizeof(ulmen::ScheduleDay) * day + ulmen::kScheduleHourCount * row +
           hour;
}
constexpr size_t RecordAt(int record) {
    return offsetof(ulmen::SCHEDULE_BLOCK, special) + sizeof(ulmen::SPECIAL_DAY_RECORD) * record;
}
constexpr uint32_t Date(int year, int month, int day) {
    return uint32_t(year) << 16 | uint32_t(month) << 8 | uint32_t(day);
}

}  // namespace ulmen_test
