#pragma once
// The recorded days of one month, as the main program hands them to every
// calendar (the search tabs' and the playback pane's): word d (1..31) is
// non-zero when day d has recordings; word 0 is not read.
#include <cstdint>

struct tagMonthInfo {
    uint32_t day[32];
};
static_assert(sizeof(tagMonthInfo) == 128);
