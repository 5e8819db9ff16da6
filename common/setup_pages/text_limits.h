#pragma once
// Text cut to byte limits on whole characters, the numbers typed into
// number and port edits, and the name rule of the setup pages: a name edit accepts
// at most 21 bytes of UTF-8, whatever the characters.
#include "platform/win/zr_export.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace setup_pages {

enum class TextCoding {
    Utf8,
    Ansi,  // the process's ANSI code page
};

// The length of the longest prefix of UTF-8 `text` of at most `maxBytes`
// bytes that ends on a character boundary (a broken sequence counts as one
// character per byte).
ZR_EXPORT size_t CutAtCharBoundary(std::string_view utf8, size_t maxBytes);

// The longest prefix of whole characters of `text` whose encoded form takes
// at most `maxBytes` bytes, encoded.
ZR_EXPORT std::string EncodeCut(std::u16string_view text, size_t maxBytes, TextCoding coding);

// The decimal number at the start of a typed text, after blanks: 0 without
// digits; a number above `ceiling` reads as `ceiling`.
ZR_EXPORT uint32_t ReadLeadingNumber(std::u16string_view text, uint32_t ceiling);

// The decimal number of a port edit's whole text: 0 for an empty text or one
// with anything but digits; a number above the largest port, or a negative one
// (as the recorder reads it, unsigned), reads as kPortTooLarge.
constexpr uint32_t kMaxPort = 65535;
constexpr uint32_t kPortTooLarge = kMaxPort + 1;
ZR_EXPORT uint32_t ParsePortText(std::u16string_view text);
// A port a recorder takes: 1 to kMaxPort.
constexpr bool PortInRange(uint32_t port) { return port >= 1 && port <= kMaxPort; }

// The name rule: remembers the UTF-8 length of the last accepted text.
class ZR_EXPORT CUtf8NameLimit {
public:
    explicit CUtf8NameLimit(size_t maxBytes = 21) : m_maxBytes(maxBytes) {}

    // A name shown by the page: its UTF-8 length (at most the limit) is
    // accepted.
    void Accept(std::u16string_view text);
    size_t AcceptedLength() const { return m_accepted; }

    // After every change of the edit: nothing when the text fits (it is
    // accepted); otherwise the text to put back: the new text cut to the
    // accepted length on a character boundary (the caller puts the caret at
    // its end).
    std::optional<std::u16string> OnChanged(std::u16string_view text);

private:
    size_t m_maxBytes;
    size_t m_accepted = 0;
};

}  // namespace setup_pages
