/*
 * Converts integer arrays to and from text with one character per entry; the row functions apply
 * the single-list ones to slices.
 */
#include "libs/pallant/digit_string.h"

namespace pallant {

void ReadDigits(const std::string& text, int32_t* entries, size_t count) {
    // Stops at the shorter side: "10x" with count 4 sets entries 0 and 1 and leaves 2 and 3.
    for (size_t i = 0; i < count && i < text.size(); ++i)
        if (text[i] >= '0' && text[i] <= '9') entries[i] = text[i] - '0';
}

std::string WriteDigits(const int32_t* entries, size_t count) {
    std::string out(count, '1');
    // One character per entry whatever the value: a set flag beyond 9 is 1.
    for (size_t i = 0; i < count; ++i)
        if (entries[i] >= 0 && entries[i] <= 9) out[i] = static_cast<char>('0' + entries[i]);
    return out;
}

void ReadDigitRows(const std::string& text, int32_t* rows, size_t rowStride, size_t rowCount, size_t count) {
    // Text is packed by count, the array by rowStride: with 4 and 8, row 1 is read at character 4
    // and stored at entry 8.
    for (size_t r = 0; r < rowCount && r * count < text.size(); ++r)
        ReadDigits(text.substr(r * count, count), rows + r * rowStride, count);
}

std::string WriteDigitRows(const int32_t* rows, size_t rowStride, size_t rowCount, size_t count) {
    std::string out;
    for (size_t r = 0; r < rowCount; ++r) out += WriteDigits(rows + r * rowStride, count);
    return out;
}

}  // namespace pallant
