#pragma once
// Digit strings of the setup file: one decimal digit per entry, entry 0
// first ("1000": entry 0 set, entries 1-3 clear). Reading leaves the entries
// past the end of the text, and any entry whose character is not a digit,
// as they were; an absent or empty text leaves them all.
#include <cstddef>
#include <cstdint>
#include <string>

namespace pallant {

void ReadDigits(const std::string& text, int32_t* entries, size_t count);
// Each entry printed as one digit ("%1d") and concatenated; a value outside
// 0..9 is a set flag and prints as 1.
std::string WriteDigits(const int32_t* entries, size_t count);

// Several lists of `count` entries one after the other in one text (the
// alarm outputs' links, the spot monitor's sensors per camera).
void ReadDigitRows(const std::string& text, int32_t* rows, size_t rowStride, size_t rowCount, size_t count);
std::string WriteDigitRows(const int32_t* rows, size_t rowStride, size_t rowCount, size_t count);

}  // namespace pallant
