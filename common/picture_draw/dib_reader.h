#pragma once
// The colour of any pixel of the bitmap selected into a device context,
// whatever its pixel format: a top-down copy of the bitmap's pixels is taken
// at construction. Bitmaps of 8, 16 (5-5-5 or 5-6-5), 24 and 32 bits per
// pixel, uncompressed or in bit fields, are read; for any other (or none)
// the reader holds no pixels and every pixel reads 0, as does a pixel
// outside the bitmap.
#include "platform/ui/dc.h"

#include <cstdint>
#include <vector>

class CDibReader {
public:
    explicit CDibReader(ui::CDC* dc);
    ~CDibReader();
    CDibReader(const CDibReader&) = delete;
    CDibReader& operator=(const CDibReader&) = delete;

    // 0x00BBGGRR; row 0 is the top row.
    win::COLORREF GetPixel(int x, int y) const;

    bool HasPixels() const { return !m_pixels.empty(); }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // Whether a bitmap of this format is read.
    static bool IsReadable(const ui::BITMAPINFOHEADER& header);

private:
    using Fetch = win::COLORREF (CDibReader::*)(const uint8_t* row, int x) const;
    win::COLORREF Fetch8(const uint8_t* row, int x) const;
    win::COLORREF Fetch555(const uint8_t* row, int x) const;
    win::COLORREF Fetch565(const uint8_t* row, int x) const;
    win::COLORREF Fetch24(const uint8_t* row, int x) const;
    win::COLORREF Fetch32(const uint8_t* row, int x) const;
    const ui::BITMAPINFO* Info() const { return reinterpret_cast<const ui::BITMAPINFO*>(m_info.data()); }

    std::vector<uint8_t> m_pixels;
    std::vector<uint8_t> m_info;  // BITMAPINFO with its colour table or masks
    int m_nStride = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    Fetch m_pfnFetch = nullptr;
};
