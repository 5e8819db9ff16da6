/*
 * Turns UTF-8 text into UTF-16 through the platform codec, wiping whatever a failed call left in
 * the buffer.
 */
#include "common/controls/utf8_to_wide.h"

#include "platform/win/text_codec.h"

char16_t* Utf8ToWide(char16_t* buffer, const char* text, int bufferLength) {
    if (!buffer || !text) return nullptr;
    if (bufferLength <= 0) return nullptr;
    buffer[0] = 0;
    if (win::MultiByteToWideChar(win::CP_UTF8, 0, text, -1, buffer, bufferLength) == 0) {
        buffer[0] = 0;
        return nullptr;
    }
    return buffer;
}
