#pragma once
// The month record of the calendars and the search tabs: which days of a
// month hold recordings. Plain data, shared by the client core and the
// controls.
#include <cstdint>

// Recorded days of one month: word d (1..31) non-zero when day d has
// recordings; word 0 is not read.
struct tagMonthInfo {
    uint32_t day[32];
};
static_assert(sizeof(tagMonthInfo) == 128);
