/*
 * Packs a date into one word and formats such a word as text.
 */
#include "common/setup_pages/special_day_date.h"

#include <cstdio>
#include <cstring>

namespace setup_pages {

uint32_t SpecialDayDate(int year, int month, int day) {
    // 2024, 3, 5 gives 0x07E80305; a month or day above 255 would carry into its neighbour.
    return static_cast<uint32_t>(year) * 65536u + static_cast<uint32_t>(month) * 256u + static_cast<uint32_t>(day);
}

std::u16string SpecialDayDateText(uint32_t date) {
    char text[32];
    std::snprintf(text, sizeof text, " %04u.%02u.%02u", date >> 16, (date >> 8) & 0xFFu, date & 0xFFu);
    return std::u16string(text, text + std::strlen(text));
}

}  // namespace setup_pages
