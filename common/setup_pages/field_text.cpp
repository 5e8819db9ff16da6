/*
 * Converts text between fixed-size fields and UTF-16 strings; each writer first reads the field
 * through its matching reader, so the test for an unchanged text follows the same stopping rule as
 * a later read.
 */
#include "common/setup_pages/field_text.h"

#include "platform/win/text_codec.h"

#include <algorithm>
#include <cstring>

namespace setup_pages {

std::u16string ReadFieldText(const uint8_t* field, size_t width, TextCoding coding) {
    const char* text = reinterpret_cast<const char*>(field);
    const std::string_view bytes(text, strnlen(text, width));
    return coding == TextCoding::Utf8 ? win::Utf8ToUtf16(bytes) : win::AnsiToUtf16(bytes);
}

bool WriteFieldText(uint8_t* field, size_t width, std::u16string_view text, TextCoding coding, size_t maxBytes) {
    // The zero width is tested first because width - 1 below would wrap. A text too long for the
    // field never equals its stored cut, so writing it again rewrites the field and returns true.
    if (width == 0 || ReadFieldText(field, width, coding) == text) return false;
    // With width 16 and maxBytes 20 the cut is at 15 bytes, so the zero fill leaves a NUL behind
    // the copy.
    const std::string encoded = EncodeCut(text, std::min(maxBytes, width - 1), coding);
    std::memset(field, 0, width);
    std::memcpy(field, encoded.data(), encoded.size());
    return true;
}

std::u16string ReadWideFieldText(const char16_t* field, size_t capacity) {
    const char16_t* end = std::find(field, field + capacity, u'\0');
    return std::u16string(field, end);
}

bool WriteWideFieldText(char16_t* field, size_t capacity, std::u16string_view text) {
    if (capacity == 0) return false;
    // The field's own text (a field that fills itself without a terminator
    // included) is never rewritten.
    if (ReadWideFieldText(field, capacity) == text) return false;
    const std::u16string_view kept = text.substr(0, std::min(text.size(), capacity - 1));
    std::fill(std::copy(kept.begin(), kept.end(), field), field + capacity, u'\0');
    return true;
}

}  // namespace setup_pages
