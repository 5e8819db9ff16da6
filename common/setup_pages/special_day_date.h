#pragma once
// The date word of the schedule pages' special days: year << 16 |
// month << 8 | day, and the text the special-day lists show for it.
#include "platform/win/zr_export.h"

#include <cstdint>
#include <string>

namespace setup_pages {

ZR_EXPORT uint32_t SpecialDayDate(int year, int month, int day);
inline int SpecialDayYear(uint32_t date) { return static_cast<int>(date >> 16); }
inline int SpecialDayMonth(uint32_t date) { return static_cast<int>((date >> 8) & 0xFFu); }
inline int SpecialDayOfMonth(uint32_t date) { return static_cast<int>(date & 0xFFu); }
// " YYYY.MM.DD".
ZR_EXPORT std::u16string SpecialDayDateText(uint32_t date);

}  // namespace setup_pages
