#pragma once
// Texts in the fixed-width byte fields of setup data: read up to the first
// NUL or the field's end, written cut on a character boundary with a NUL
// after them and zeros to the end of the field. A field whose text already
// reads as the new text is left as it is (bytes after its terminator
// included), so showing and taking back a field changes nothing.
#include "common/setup_pages/text_limits.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace setup_pages {

ZR_EXPORT std::u16string ReadFieldText(const uint8_t* field, size_t width, TextCoding coding);

// Stores at most `maxBytes` bytes of `text` (and never more than width - 1).
// Returns whether the field was written.
ZR_EXPORT bool WriteFieldText(uint8_t* field, size_t width, std::u16string_view text, TextCoding coding,
                              size_t maxBytes);

// UTF-16 fields of setup data held in memory, `capacity` characters wide:
// read up to the first NUL or the field's end; written cut to capacity - 1
// characters with the terminator and zeros after it, unless the field
// already reads as `text` (then nothing is written and false returned).
ZR_EXPORT std::u16string ReadWideFieldText(const char16_t* field, size_t capacity);
ZR_EXPORT bool WriteWideFieldText(char16_t* field, size_t capacity, std::u16string_view text);

template <size_t N>
std::u16string ReadWideFieldText(const char16_t (&field)[N]) {
    return ReadWideFieldText(field, N);
}
template <size_t N>
bool WriteWideFieldText(char16_t (&field)[N], std::u16string_view text) {
    return WriteWideFieldText(field, N, text);
}

}  // namespace setup_pages
