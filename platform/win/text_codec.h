#pragma once
// Text conversions: UTF-8 <-> UTF-16 and the "ANSI code page", which stands
// for the system code page of the original platform. The ANSI code page is a
// process-wide iconv name ("UTF-8" unless the installation settings or the
// program choose another, e.g. "CP1252" or "CP949").
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace win {

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;

constexpr char16_t kReplacementChar = 0xFFFD;

// Sets the ANSI code page; false (and nothing changed) when iconv does not
// know the name. An empty name means "UTF-8".
ZR_EXPORT bool SetAnsiCodePage(const std::string& iconvName);
// The ANSI code page in use. Until a program sets one, the installation
// settings decide on first use.
ZR_EXPORT std::string AnsiCodePage();
// True when the ANSI code page is UTF-8 (conversions then need no iconv).
ZR_EXPORT bool AnsiCodePageIsUtf8();
// True when iconv can convert between the named code page and UTF-16.
ZR_EXPORT bool IsKnownCodePage(const std::string& iconvName);

// Win32 conversion calls for CP_UTF8 and CP_ACP. srcLen -1 takes a
// NUL-terminated source and counts its terminator. dstLen 0 asks for the
// needed size. Failures return 0 with the last error set:
// ERROR_INVALID_PARAMETER, ERROR_INSUFFICIENT_BUFFER (nothing useful written),
// ERROR_NO_UNICODE_TRANSLATION (invalid input with the *_ERR_INVALID_CHARS
// flag). Without that flag invalid input becomes U+FFFD (to UTF-16) or the
// default character '?' (to the ANSI code page; UTF-8 gets U+FFFD).
ZR_EXPORT int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLen, char16_t* dst, int dstLen);
ZR_EXPORT int WideCharToMultiByte(UINT codePage, DWORD flags, const char16_t* src, int srcLen, char* dst, int dstLen,
                                  const char* defaultChar, BOOL* usedDefaultChar);

// Replacing conversions: invalid sequences become U+FFFD (or '?' in an ANSI
// code page that has no U+FFFD).
ZR_EXPORT std::u16string Utf8ToUtf16(std::string_view text);
ZR_EXPORT std::string Utf16ToUtf8(std::u16string_view text);
ZR_EXPORT std::u16string AnsiToUtf16(std::string_view text);
ZR_EXPORT std::string Utf16ToAnsi(std::u16string_view text);
ZR_EXPORT std::string AnsiToUtf8(std::string_view text);
ZR_EXPORT std::string Utf8ToAnsi(std::string_view text);

// Strict conversions: false (out cleared) on any invalid or unconvertible
// sequence.
ZR_EXPORT bool Utf8ToUtf16Strict(std::string_view text, std::u16string& out);
ZR_EXPORT bool Utf16ToUtf8Strict(std::u16string_view text, std::string& out);
ZR_EXPORT bool AnsiToUtf16Strict(std::string_view text, std::u16string& out);
ZR_EXPORT bool Utf16ToAnsiStrict(std::u16string_view text, std::string& out);

// Whether every byte of the text is below 0x80.
ZR_EXPORT bool IsAsciiText(std::string_view text);
// Whether the ANSI code page reads and writes each ASCII character as its own
// byte (every Windows code page does; Shift_JIS, for one, does not).
ZR_EXPORT bool AnsiCodePageKeepsAscii();

// UTF-16 text as little-endian bytes (no BOM) and back; a torn last unit of
// an odd byte count is dropped.
ZR_EXPORT std::string Utf16ToLeBytes(std::u16string_view text);
ZR_EXPORT std::u16string LeBytesToUtf16(std::string_view bytes);

// Conversions for a given code page (CP_UTF8 or CP_ACP).
ZR_EXPORT std::u16string ToUtf16(UINT codePage, std::string_view text);
ZR_EXPORT std::string FromUtf16(UINT codePage, std::u16string_view text);

// The longest prefix of a byte string in the code page that holds at most
// maxBytes bytes and ends on a character boundary (never half a double-byte
// or UTF-8 character). Invalid bytes count as one character each.
ZR_EXPORT size_t CharBoundaryPrefix(std::string_view text, size_t maxBytes, UINT codePage = CP_ACP);
ZR_EXPORT std::string CutAtCharBoundary(std::string_view text, size_t maxBytes, UINT codePage = CP_ACP);

}  // namespace win
