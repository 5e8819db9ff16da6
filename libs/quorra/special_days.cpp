/*
 * Turns the fixed slots of a schedule section into a list of those in use. A slot's position is
 * not kept, so after a gap a list index differs from its slot number.
 */
#include "libs/quorra/special_days.h"

#include "platform/win/text_codec.h"

#include <cstring>

namespace quorra {

std::vector<SpecialDay> ReadSpecialDays(const uint8_t* section) {
    std::vector<SpecialDay> days;
    if (!section) return days;
    for (int s = 0; s < kSpecialSlots; ++s) {
        const uint8_t* slot = section + kSpecialSlotsAt + kSpecialSlotSize * s;
        SpecialDay day{};
        std::memcpy(&day.date, slot + kSlotDateAt, sizeof day.date);
        if (day.date == 0) continue;
        std::memcpy(day.name.data(), slot + kSlotNameAt, kSlotNameSize);
        days.push_back(day);
    }
    return days;
}

std::u16string SpecialDayName(const SpecialDay& day) {
    // The length is bounded by the array, so a name that fills it without a NUL is still read
    // correctly.
    return win::AnsiToUtf16(std::string_view(day.name.data(), strnlen(day.name.data(), day.name.size())));
}

}  // namespace quorra
