/*
 * Turns UTF-16 text into UTF-8 through the platform codec; the length of -1 makes the terminator
 * count too.
 */
#include "common/controls/wide_to_utf8.h"

#include "platform/win/text_codec.h"

char* WideToUtf8(char* buffer, const char16_t* text, int bufferSize) {
    if (!buffer || !text || bufferSize <= 0) return nullptr;
    buffer[0] = 0;
    if (win::WideCharToMultiByte(win::CP_UTF8, 0, text, -1, buffer, bufferSize, nullptr, nullptr) == 0) {
        buffer[0] = 0;
        return nullptr;
    }
    return buffer;
}
