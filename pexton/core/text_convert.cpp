#include "pexton/core/text_convert.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace pexton {

namespace {

// Decodes bytes of one character set into UTF-16LE code units; a byte that
// starts no valid sequence yields U+FFFD and is skipped.
std::u16string DecodeWith(const char* charset, std::string_view bytes) {
    std::u16string out;
    if (bytes.empty()) return out;
    iconv_t cd = iconv_open("UTF-16LE", charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("UTF-16LE", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        for (unsigned char c : bytes) out.push_back(c < 0x80 ? c : u'\xFFFD');
        return out;
    }
    std::string in(bytes);
    char* src = in.data();
    size_t left = in.size();
    char buf[1024];
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof buf;
        size_t r = iconv(cd, &src, &left, &dst, &room);
        for (char* p = buf; p + 1 < dst; p += 2)
            out.push_back(static_cast<char16_t>(static_cast<unsigned char>(p[0]) |
                                                (static_cast<unsigned char>(p[1]) << 8)));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // Invalid or incomplete sequence: one replacement per bad byte.
            out.push_back(u'\xFFFD');
            ++src;
            --left;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view bytes) { return DecodeWith("UTF-8", bytes); }

std::u16string AnsiToUtf16(std::string_view bytes) {
    // The ANSI code page of the original platform: $ZR_ANSI_CODEPAGE (an
    // iconv name), UTF-8 when unset.
    const char* cp = std::getenv("ZR_ANSI_CODEPAGE");
    return DecodeWith(cp && *cp ? cp : "UTF-8", bytes);
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace pexton
