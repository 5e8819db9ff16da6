#pragma once
// ASCII text copied between bytes and UTF-16 units, checked in the same pass:
// for callers that convert many short texts (names, keys, numbers) into
// buffers of their own. ASCII has the same units in UTF-8, UTF-16 and the
// ANSI code pages that keep ASCII (see AnsiCodePageKeepsAscii).
#include "platform/win/zr_export.h"

#include <string_view>

namespace win {

// Copies ASCII text as UTF-16 units into `out` (room for text.size() units);
// false when a byte is not ASCII (what `out` then holds is undefined).
ZR_EXPORT bool WidenAscii(std::string_view text, char16_t* out);
// The same the other way: ASCII UTF-16 units as bytes into `out`.
ZR_EXPORT bool NarrowAscii(std::u16string_view text, char* out);

}  // namespace win
