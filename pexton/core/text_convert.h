#pragma once
// Text conversions of the tray program: UTF-8 and the ANSI code page to
// UTF-16 and back. Bytes that do not decode become U+FFFD, as
// MultiByteToWideChar does without flags.
#include <string>
#include <string_view>

namespace pexton {

std::u16string Utf8ToUtf16(std::string_view bytes);
std::string Utf16ToUtf8(std::u16string_view text);
// 8-bit text of the ANSI code page (the process-wide setting).
std::u16string AnsiToUtf16(std::string_view bytes);

}  // namespace pexton
