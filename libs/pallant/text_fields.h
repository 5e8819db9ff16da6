#pragma once
// Texts between the document's ANSI fields and the block's UTF-16 fields,
// both NUL-terminated inside their fixed widths and cut on character
// boundaries (never half a surrogate pair or double-byte character).
#include <cstddef>

namespace pallant {

void AnsiToBlockText(char16_t* field, size_t units, const char* ansi, size_t ansiCapacity);
void BlockTextToAnsi(char* field, size_t capacity, const char16_t* wide, size_t units);

template <size_t N, size_t M>
void ToBlock(char16_t (&field)[N], const char (&ansi)[M]) {
    AnsiToBlockText(field, N, ansi, M);
}

template <size_t N, size_t M>
void FromBlock(char (&field)[N], const char16_t (&wide)[M]) {
    BlockTextToAnsi(field, N, wide, M);
}

}  // namespace pallant
