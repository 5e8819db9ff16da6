#include "common/frame_metadata/frame_metadata.h"

namespace frame_metadata {
namespace {

// Value of a character between '+' and 'z', -1 outside the alphabet.
int LenientValue(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

int Base64Decode(uint8_t* out, const char* text, int outSize) {
    if (!text) return 0;
    int written = 0;
    uint32_t accumulator = 0;
    for (int i = 0; text[i] != '\0' && text[i] != '='; ++i) {
        const int value = LenientValue(text[i]);
        if (value < 0) return -1;
        accumulator = accumulator << 6 | uint32_t(value);
        // The second, third and fourth character of a group each complete a byte.
        const int place = i % 4;
        if (place == 0) continue;
        const int shift = place == 1 ? 4 : (place == 2 ? 2 : 0);
        if (out && written < outSize) out[written++] = uint8_t(accumulator >> shift);
    }
    return written;
}

}  // namespace frame_metadata
