// Text from files and peers in UTF-8, UTF-16LE and the ANSI code page. The
// first byte picks the ANSI code page; the rest is the text.
#include "platform/win/text_codec.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const char* const kCodePages[] = {"UTF-8", "CP949", "CP1252", "CP932"};

void WinCalls(const std::string& bytes, const std::u16string& wide) {
    for (win::UINT cp : {win::CP_UTF8, win::CP_ACP}) {
        for (win::DWORD flags : {win::DWORD(0), win::MB_ERR_INVALID_CHARS}) {
            const int need = win::MultiByteToWideChar(cp, flags, bytes.data(), int(bytes.size()), nullptr, 0);
            if (need < 0) __builtin_trap();
            for (int room : {need, need - 1, 1}) {
                if (room <= 0) continue;  // 0 asks for the size
                std::vector<char16_t> out(static_cast<size_t>(room));
                const int got = win::MultiByteToWideChar(cp, flags, bytes.data(), int(bytes.size()), out.data(), room);
                if (got > room) __builtin_trap();
            }
        }
        if (wide.empty()) continue;
        for (win::DWORD flags : {win::DWORD(0), win::WC_ERR_INVALID_CHARS}) {
            win::BOOL used = 0;
            win::BOOL* usedOut = cp == win::CP_ACP ? &used : nullptr;
            const int need =
                win::WideCharToMultiByte(cp, flags, wide.data(), int(wide.size()), nullptr, 0, nullptr, usedOut);
            if (need < 0) __builtin_trap();
            for (int room : {need, need - 1, 1}) {
                if (room <= 0) continue;  // 0 asks for the size
                std::vector<char> out(static_cast<size_t>(room));
                const int got = win::WideCharToMultiByte(cp, flags, wide.data(), int(wide.size()), out.data(), room,
                                                         nullptr, usedOut);
                if (got > room) __builtin_trap();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16) return 0;
    if (!win::SetAnsiCodePage(kCodePages[data[0] % 4])) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::u16string wide = win::LeBytesToUtf16(bytes);

    std::u16string strict16;
    if (win::Utf8ToUtf16Strict(bytes, strict16) && win::Utf16ToUtf8(strict16) != bytes) __builtin_trap();
    std::string strict8;
    if (win::Utf16ToUtf8Strict(wide, strict8) && win::Utf8ToUtf16(strict8) != wide) __builtin_trap();
    (void)win::AnsiToUtf16Strict(bytes, strict16);
    (void)win::Utf16ToAnsiStrict(wide, strict8);
    (void)win::Utf8ToAnsi(bytes);
    (void)win::AnsiToUtf8(bytes);
    (void)win::Utf16ToAnsi(wide);
    if (win::LeBytesToUtf16(win::Utf16ToLeBytes(wide)) != wide) __builtin_trap();

    for (size_t max : {size_t(0), size_t(1), size_t(2), size_t(3), bytes.size() / 2, bytes.size()}) {
        for (win::UINT cp : {win::CP_UTF8, win::CP_ACP}) {
            const size_t n = win::CharBoundaryPrefix(bytes, max, cp);
            if (n > max || n > bytes.size()) __builtin_trap();
        }
    }
    WinCalls(bytes, wide);
    return 0;
}
