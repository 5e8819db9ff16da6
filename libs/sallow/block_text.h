#pragma once
// Reading and writing the fixed fields of the setup block: UTF-16 texts that
// are read only within their field (a text without a terminator ends at the
// field's end) and written cut to the field with the rest cleared, and the
// block's counts clamped to the tables they index.
#include "common/setup_pages/field_text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sallow {

// The text of a field of `capacity` characters, up to its first NUL or the
// field's end.
inline std::u16string ReadBlockText(const char16_t* field, size_t capacity) {
    return setup_pages::ReadWideFieldText(field, capacity);
}

// Stores `text` cut to capacity - 1 characters, its terminator and zeros
// after it. A field whose text (as ReadBlockText reads it) is `text` is left
// as it is, its bytes after the terminator included; returns whether
// anything was written.
inline bool WriteBlockText(char16_t* field, size_t capacity, std::u16string_view text) {
    return setup_pages::WriteWideFieldText(field, capacity, text);
}

template <size_t N>
std::u16string ReadBlockText(const char16_t (&field)[N]) {
    return ReadBlockText(field, N);
}
template <size_t N>
bool WriteBlockText(char16_t (&field)[N], std::u16string_view text) {
    return WriteBlockText(field, N, text);
}

// A count of the block limited to the size of the table it counts.
constexpr uint32_t ClampCount(uint32_t count, uint32_t tableSize) { return count < tableSize ? count : tableSize; }

// The tables of the block.
constexpr uint32_t kMaxCameras = 16;
constexpr uint32_t kMaxSensors = 8;
constexpr uint32_t kMaxAudioInputs = 16;

}  // namespace sallow
