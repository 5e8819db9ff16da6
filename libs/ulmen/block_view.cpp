/*
 * Reads and writes block fields through Read and At, which give null for a field that does not
 * fit, so getters return zero or empty and setters do nothing. Text widths count bytes, not
 * characters.
 */
#include "libs/ulmen/block_view.h"

#include "common/setup_pages/field_text.h"
#include "platform/win/byte_order.h"
#include "platform/win/text_codec.h"

#include <cstring>

namespace ulmen {

uint32_t CBlockView::U32(size_t offset) const {
    const uint8_t* p = Read(offset, 4);
    return p ? win::Load32(p, !m_bHostOrder) : 0;
}

void CBlockView::SetU32(size_t offset, uint32_t value) {
    if (uint8_t* p = At(offset, 4)) win::Store32(p, value, !m_bHostOrder);
}

std::string_view CBlockView::Bytes(size_t offset, size_t width) const {
    const uint8_t* p = Read(offset, width);
    if (!p) return {};
    const auto* c = reinterpret_cast<const char*>(p);
    // A full field may have no NUL, so the scan stops at width.
    return std::string_view(c, strnlen(c, width));
}

std::u16string CBlockView::Text(size_t offset, size_t width, TextCoding coding) const {
    const std::string_view bytes = Bytes(offset, width);
    return coding == TextCoding::Utf8 ? win::Utf8ToUtf16(bytes) : win::AnsiToUtf16(bytes);
}

void CBlockView::SetText(size_t offset, size_t width, std::u16string_view text, TextCoding coding) {
    uint8_t* p = At(offset, width);
    if (!p || width == 0) return;
    std::memset(p, 0, width);
    // Cutting to width - 1 leaves at least one zero byte from the memset as terminator; a width of
    // 0 would wrap here, hence the return above.
    const std::string encoded = setup_pages::EncodeCut(text, width - 1, coding);
    std::memcpy(p, encoded.data(), encoded.size());
}

void CBlockView::StoreText(size_t offset, size_t width, std::u16string_view text, TextCoding coding) {
    if (uint8_t* p = At(offset, width); p && width > 0) setup_pages::WriteFieldText(p, width, text, coding, width - 1);
}

void CBlockView::StoreCheck(size_t offset, bool checked) {
    // A stored 5 stays 5 while the box is checked; clearing the box writes 0.
    if ((U32(offset) != 0) != checked) SetU32(offset, checked ? 1 : 0);
}

}  // namespace ulmen
