/*
 * Cuts texts to a byte limit without splitting a character, and reads typed numbers without
 * overflow. CutAtCharBoundary works on finished UTF-8, while EncodeCut encodes character by
 * character, since the size in an ANSI code page is known only after encoding. CUtf8NameLimit
 * builds on the first: it remembers the accepted byte length and cuts a text that is too long back
 * to it.
 */
#include "common/setup_pages/text_limits.h"

#include "platform/win/text_codec.h"

#include <algorithm>

namespace setup_pages {

namespace {

// Bytes after the lead byte of a UTF-8 sequence have the form 10xxxxxx.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The bytes of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

std::string Encode(std::u16string_view text, TextCoding coding) {
    return coding == TextCoding::Utf8 ? win::Utf16ToUtf8(text) : win::Utf16ToAnsi(text);
}

}  // namespace

size_t CutAtCharBoundary(std::string_view utf8, size_t maxBytes) {
    size_t pos = 0;
    while (pos < utf8.size()) {
        size_t n = SequenceLength(static_cast<unsigned char>(utf8[pos]));
        // A sequence broken before its end counts byte by byte.
        for (size_t i = 1; i < n; ++i) {
            // The size is tested first, so a sequence cut off by the end is not read past it.
            // "\xED\x95" announces 3 bytes but has 2, so each of them counts as one character.
            if (pos + i >= utf8.size() || !IsContinuation(static_cast<unsigned char>(utf8[pos + i]))) {
                n = 1;
                break;
            }
        }
        // pos moves by whole characters, so stopping here leaves it on a boundary at or below
        // maxBytes.
        if (pos + n > maxBytes) break;
        pos += n;
    }
    return pos;
}

std::string EncodeCut(std::u16string_view text, size_t maxBytes, TextCoding coding) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        // One character: a surrogate pair stays whole.
        size_t n = 1;
        // A high surrogate without a low one behind it is encoded alone, as a single unit.
        if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            n = 2;
        const std::string piece = Encode(text.substr(i, n), coding);
        // Stops instead of trying the next character, so the result remains a prefix of the text.
        if (out.size() + piece.size() > maxBytes) break;
        out += piece;
        i += n;
    }
    return out;
}

uint32_t ReadLeadingNumber(std::u16string_view text, uint32_t ceiling) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
    uint64_t value = 0;
    // Limiting after each digit keeps the next step, at most ceiling * 10 + 9, far inside 64 bits.
    // Once the ceiling is reached, more digits cannot lower the value.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(text[i] - u'0'), ceiling);
    return static_cast<uint32_t>(value);
}

uint32_t ParsePortText(std::u16string_view text) {
    // The rest starts with a digit, so the call goes just one level deep. "-1" gives 1 and so
    // kPortTooLarge; "-0" and "-1x" give 0.
    if (text.size() > 1 && text[0] == u'-' && text[1] >= u'0' && text[1] <= u'9')
        return ParsePortText(text.substr(1)) != 0 ? kPortTooLarge : 0;
    uint32_t value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return 0;
        // The largest step is 65536 * 10 + 9 = 655369, so 32 bits are enough. The loop runs on
        // after the limit, because a later letter still makes the text 0.
        value = std::min<uint32_t>(value * 10 + static_cast<uint32_t>(c - u'0'), kPortTooLarge);
    }
    return value;
}

void CUtf8NameLimit::Accept(std::u16string_view text) {
    const size_t bytes = win::Utf16ToUtf8(text).size();
    // Held to the limit, so a longer name shown by the page cannot raise what OnChanged cuts to.
    m_accepted = bytes < m_maxBytes ? bytes : m_maxBytes;
}

std::optional<std::u16string> CUtf8NameLimit::OnChanged(std::u16string_view text) {
    const std::string utf8 = win::Utf16ToUtf8(text);
    if (utf8.size() <= m_maxBytes) {
        m_accepted = utf8.size();
        return std::nullopt;
    }
    // m_accepted stays as it is here. The returned text is within it, so passing that text in
    // again is accepted.
    return win::Utf8ToUtf16(std::string_view(utf8).substr(0, CutAtCharBoundary(utf8, m_accepted)));
}

}  // namespace setup_pages
