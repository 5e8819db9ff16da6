#pragma once
// UTF-8 text into a caller's UTF-16 buffer, for the code that keeps wide
// character buffers (on-screen display, site tree, printing, still export).
// Qt-free: code without widgets links it through zr_utf8.

// Converts the NUL-terminated `text` into `buffer` of `bufferLength`
// characters (terminator included). Returns the buffer, or null when either
// pointer is null or the text does not fit / cannot be converted; the buffer
// then holds an empty string (when there is one).
char16_t* Utf8ToWide(char16_t* buffer, const char* text, int bufferLength);
