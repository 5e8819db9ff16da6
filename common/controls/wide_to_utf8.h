#pragma once
// UTF-16 text into a caller's UTF-8 buffer: the reverse of Utf8ToWide, for
// the setup pages that store names as UTF-8 in their setup data. Qt-free, in
// zr_utf8 beside Utf8ToWide.

// Converts the NUL-terminated `text` into `buffer` of `bufferSize` bytes
// (terminator included); the buffer is emptied first. Returns the buffer, or
// null when either pointer is null or the text does not fit / cannot be
// converted; the buffer then holds an empty string (when there is one).
char* WideToUtf8(char* buffer, const char16_t* text, int bufferSize);
