/*
 * Converts texts between fixed-width ANSI and UTF-16 fields. Each direction reads its source up to
 * the first NUL or the end of the field, so an unterminated source is never overrun.
 */
#include "libs/pallant/text_fields.h"

#include "libs/pallant/profile_file.h"

#include "platform/win/text_codec.h"

#include <cstring>
#include <string>

namespace pallant {

void AnsiToBlockText(char16_t* field, size_t units, const char* ansi, size_t ansiCapacity) {
    if (units == 0) return;
    const std::u16string wide = win::AnsiToUtf16(std::string(ansi, strnlen(ansi, ansiCapacity)));
    size_t n = wide.size() < units - 1 ? wide.size() : units - 1;
    // With 4 units and a text of two letters and a surrogate pair, n drops from 3 to 2.
    if (n > 0 && n < wide.size() && wide[n - 1] >= 0xD800 && wide[n - 1] <= 0xDBFF) --n;  // keep pairs whole
    std::memcpy(field, wide.data(), n * sizeof(char16_t));
    field[n] = u'\0';
}

void BlockTextToAnsi(char* field, size_t capacity, const char16_t* wide, size_t units) {
    size_t n = 0;
    while (n < units && wide[n] != u'\0') ++n;
    CopyAnsiText(field, capacity, win::Utf16ToAnsi(std::u16string_view(wide, n)));
}

}  // namespace pallant
