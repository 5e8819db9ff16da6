/*
 * Copies the bitmap selected into a device context into memory once, at construction, and then
 * answers colour queries from that copy. The constructor asks GetDIBits twice, first for the
 * header alone and then for the rows, and picks the fetch method that suits the bit depth.
 * GetPixel checks the coordinates, finds the row by the stride and hands it to that method. Later
 * drawing on the context does not reach an existing reader.
 */
#include "common/picture_draw/dib_reader.h"

#include <cstring>

using ui::BITMAPINFO;
using ui::BITMAPINFOHEADER;
using win::COLORREF;

namespace {

// Low byte first, put together from single bytes, so neither alignment nor the host's byte order
// matters.
uint32_t Word16(const uint8_t* p) { return p[0] | (uint32_t{p[1]} << 8); }

}  // namespace

bool CDibReader::IsReadable(const BITMAPINFOHEADER& h) {
    const bool bits = h.biBitCount == 8 || h.biBitCount == 16 || h.biBitCount == 24 || h.biBitCount == 32;
    const bool form = h.biCompression == ui::BI_RGB || h.biCompression == ui::BI_BITFIELDS;
    // A negative height means top-down rows and is accepted; the lower bound also rules out the
    // one int value whose negation would overflow in the constructor.
    return bits && form && h.biWidth > 0 && h.biHeight != 0 && h.biWidth <= ui::kMaxDibSide &&
           h.biHeight <= ui::kMaxDibSide && h.biHeight >= -ui::kMaxDibSide;
}

CDibReader::CDibReader(ui::CDC* dc) {
    ui::CBitmap* bitmap = dc ? dc->GetCurrentBitmap() : nullptr;
    BITMAPINFO query{};
    query.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    if (!bitmap || ui::GetDIBits(dc, bitmap, 0, 0, nullptr, &query, ui::DIB_RGB_COLORS) == 0) return;
    const BITMAPINFOHEADER& h = query.bmiHeader;
    if (!IsReadable(h)) return;

    size_t colours = 0;
    // Room for 256 entries whatever number the bitmap uses, so no index byte can point behind the
    // table; entries left unfilled stay black.
    if (h.biBitCount == 8) colours = 256 * sizeof(ui::RGBQUAD);
    else if (h.biCompression == ui::BI_BITFIELDS) colours = 3 * sizeof(uint32_t);
    m_info.assign(sizeof(BITMAPINFOHEADER) + colours, 0);
    auto* info = reinterpret_cast<BITMAPINFO*>(m_info.data());
    std::memcpy(&info->bmiHeader, &h, sizeof(BITMAPINFOHEADER));
    const int rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    info->bmiHeader.biHeight = -rows;  // top-down
    // Rows are padded to a multiple of 4 bytes: 2 pixels of 24 bits give (6 + 3) & ~3 = 8.
    m_nStride = ((h.biBitCount / 8) * h.biWidth + 3) & ~3;
    m_pixels.assign(static_cast<size_t>(m_nStride) * rows, 0);
    // After a partial read both buffers are emptied, which makes HasPixels false and keeps
    // GetPixel away from the null m_pfnFetch.
    if (ui::GetDIBits(dc, bitmap, 0, static_cast<win::UINT>(rows), m_pixels.data(), info, ui::DIB_RGB_COLORS) != rows) {
        m_pixels.clear();
        m_info.clear();
        return;
    }
    m_nWidth = h.biWidth;
    m_nHeight = rows;
    switch (h.biBitCount) {
    case 8: m_pfnFetch = &CDibReader::Fetch8; break;
    case 16: {
        // Without bit fields 16 bits mean 5-5-5. With them the first mask behind the header
        // decides: 0x7C00 is 5-5-5, another value is read as 5-6-5.
        uint32_t redMask = 0x7C00;
        if (info->bmiHeader.biCompression == ui::BI_BITFIELDS)
            std::memcpy(&redMask, m_info.data() + sizeof(BITMAPINFOHEADER), sizeof(redMask));
        m_pfnFetch = redMask == 0x7C00 ? &CDibReader::Fetch555 : &CDibReader::Fetch565;
        break;
    }
    case 24: m_pfnFetch = &CDibReader::Fetch24; break;
    default: m_pfnFetch = &CDibReader::Fetch32; break;
    }
}

CDibReader::~CDibReader() = default;

COLORREF CDibReader::GetPixel(int x, int y) const {
    if (m_pixels.empty() || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return 0;
    return (this->*m_pfnFetch)(m_pixels.data() + static_cast<size_t>(y) * m_nStride, x);
}

COLORREF CDibReader::Fetch8(const uint8_t* row, int x) const {
    const ui::RGBQUAD& q = Info()->bmiColors[row[x]];
    return win::RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

COLORREF CDibReader::Fetch555(const uint8_t* row, int x) const {
    // Five bits are spread over 0 to 255 with truncation: 31 gives 255, 16 gives 131.
    const uint32_t w = Word16(row + 2 * x);
    return win::RGB(static_cast<win::BYTE>(((w >> 10) & 31) * 255 / 31),
                    static_cast<win::BYTE>(((w >> 5) & 31) * 255 / 31), static_cast<win::BYTE>((w & 31) * 255 / 31));
}

COLORREF CDibReader::Fetch565(const uint8_t* row, int x) const {
    const uint32_t w = Word16(row + 2 * x);
    return win::RGB(static_cast<win::BYTE>((w >> 11) * 255 / 31), static_cast<win::BYTE>(((w >> 5) & 63) * 255 / 63),
                    static_cast<win::BYTE>((w & 31) * 255 / 31));
}

COLORREF CDibReader::Fetch24(const uint8_t* row, int x) const {
    const uint8_t* p = row + 3 * x;
    return win::RGB(p[2], p[1], p[0]);
}

COLORREF CDibReader::Fetch32(const uint8_t* row, int x) const {
    const uint8_t* p = row + 4 * x;
    return win::RGB(p[2], p[1], p[0]);
}
