#pragma once
// Fields of a whole setup.cfg block (head included) as a page holds it:
// numbers in the recorder's byte order, texts NUL-terminated inside their
// fixed widths in UTF-8 or the ANSI code page. A field that would reach past
// the block reads as 0 or empty and is never written.
#include "common/setup_pages/text_limits.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ulmen {

using setup_pages::TextCoding;

class CBlockView {
public:
    // `hostOrder`: the numbers are in host order (else big-endian). A view
    // of a const block only reads.
    CBlockView(uint8_t* block, size_t size, bool hostOrder)
        : m_read(block), m_write(block), m_size(size), m_bHostOrder(hostOrder) {}
    CBlockView(const uint8_t* block, size_t size, bool hostOrder)
        : m_read(block), m_size(size), m_bHostOrder(hostOrder) {}

    bool Fits(size_t offset, size_t width) const { return m_read && offset <= m_size && width <= m_size - offset; }
    const uint8_t* Read(size_t offset, size_t width) const { return Fits(offset, width) ? m_read + offset : nullptr; }
    // Null for a field past the block or a view that only reads.
    uint8_t* At(size_t offset, size_t width) const {
        return m_write && Fits(offset, width) ? m_write + offset : nullptr;
    }

    uint32_t U32(size_t offset) const;
    void SetU32(size_t offset, uint32_t value);

    // The text up to its NUL (or the field's end), decoded.
    std::u16string Text(size_t offset, size_t width, TextCoding coding) const;
    // The raw bytes up to the NUL (or the field's end).
    std::string_view Bytes(size_t offset, size_t width) const;
    // The field cleared, then `text` cut on whole characters to width - 1
    // bytes and a NUL.
    void SetText(size_t offset, size_t width, std::u16string_view text, TextCoding coding);

    // A text into its field like SetText, unless the field already reads as
    // `text`: then its bytes stay (those after its NUL included).
    void StoreText(size_t offset, size_t width, std::u16string_view text, TextCoding coding);

    // A check box state into a 0/1 field: a field that already says what
    // the box shows keeps its stored value.
    void StoreCheck(size_t offset, bool checked);

private:
    const uint8_t* m_read;
    uint8_t* m_write = nullptr;
    size_t m_size;
    bool m_bHostOrder;
};

}  // namespace ulmen
