#pragma once
// The special days of a schedule section as the Schedule page lists them:
// the used slots (date not 0) in slot order, each with its name and its
// date as stored, and the texts the page shows for them.
#include "libs/quorra/setup_cfg_image.h"

#include "common/setup_pages/special_day_date.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quorra {

struct SpecialDay {
    std::array<char, kSlotNameSize> name;  // ANSI, NUL-terminated within
    uint32_t date;                         // as stored
};

// The used slots of a 6,124-byte schedule section, in slot order.
std::vector<SpecialDay> ReadSpecialDays(const uint8_t* section);
// The name up to its NUL (at most 20 bytes), from the ANSI code page.
std::u16string SpecialDayName(const SpecialDay& day);
// " YYYY.MM.DD" of a date value in the PC's order (year << 16 | month << 8 | day).
using setup_pages::SpecialDayDateText;

}  // namespace quorra
