#pragma once
// CDibImage: a device-independent bitmap held in memory, as loaded from a
// .bmp file or cut out of another holder: the 40-byte header with its colour
// table, the pixel rows (bottom-up, rows padded to 4 bytes) and a palette
// record built from the colour table. Surfaces here are true-colour, so the
// palette is kept as a record only and Draw never selects it.
#include "platform/ui/dc.h"

#include <QString>

#include <cstdint>
#include <vector>

// Last error of a file that is not a bitmap this holder takes.
constexpr win::DWORD DIB_ERROR_FORMAT = 0xE0060001;

// The largest side a holder accepts.
constexpr int32_t kDibImageMaxSide = 2048;

struct PALETTEENTRY {
    uint8_t peRed;
    uint8_t peGreen;
    uint8_t peBlue;
    uint8_t peFlags;
};
static_assert(sizeof(PALETTEENTRY) == 4);

// A logical palette: version 0x300 and its entries.
struct LOGPALETTE_RECORD {
    uint16_t palVersion = 0;
    std::vector<PALETTEENTRY> entries;
};

class CDibImage {
public:
    CDibImage() = default;
    virtual ~CDibImage();
    CDibImage(const CDibImage&) = delete;
    CDibImage& operator=(const CDibImage&) = delete;

    // Reads a .bmp file (Windows-style path, relative to the working folder
    // or absolute, names matched without regard to case). FALSE with the last
    // error set (DIB_ERROR_FORMAT for a file that is not a bitmap this holder
    // takes); the image held before stays.
    win::BOOL LoadFile(const QString& path);
    // Becomes a copy of the rectangle (x, y, width, height) of `source`, in
    // top-down coordinates; a width or height of 0 runs to the source's right
    // or bottom edge. FALSE (and nothing changed) for a rectangle outside the
    // source or a source without an image.
    win::BOOL CopyRect(const CDibImage& source, int x, int y, int width, int height);
    // Stretches (srcX, srcY, srcWidth, srcHeight), top-down, into (x, y,
    // width, height) of the context. A source width or height of 0 runs to
    // the image's edge; a destination width or height of 0 takes the
    // source's. Returns what StretchDIBits returns (0 on failure).
    int Draw(ui::CDC* dc, int x, int y, int width = 0, int height = 0, int srcX = 0, int srcY = 0, int srcWidth = 0,
             int srcHeight = 0, win::DWORD rop = ui::SRCCOPY) const;

    // Colours of the table: the header's colours-used count, or 2, 16, 256
    // for 1-, 4- and 8-bit images when it is 0; 0 above 8 bits.
    static int GetPaletteSize(const ui::BITMAPINFOHEADER& header);
    // The palette record (version 0x300) from `count` table entries.
    win::BOOL CreatePalette(int count, const ui::RGBQUAD* colours);
    // Non-zero when a header (with `blockSize` bytes of header and colour
    // table) is one this holder refuses.
    static int IsHeaderInvalid(const ui::BITMAPINFOHEADER& header, size_t blockSize);
    // Lets go of the image and the palette.
    void Free();

    bool IsLoaded() const { return m_bLoaded != 0; }
    int GetWidth() const { return m_bLoaded ? Header()->biWidth : 0; }
    int GetHeight() const { return m_bLoaded ? Header()->biHeight : 0; }
    int GetBitCount() const { return m_bLoaded ? Header()->biBitCount : 0; }
    // Header followed by its colour table; null without an image.
    const ui::BITMAPINFO* GetInfo() const {
        return m_bLoaded ? reinterpret_cast<const ui::BITMAPINFO*>(m_header.data()) : nullptr;
    }
    const uint8_t* GetBits() const { return m_bLoaded ? m_bits.data() : nullptr; }
    size_t GetHeaderSize() const { return m_header.size(); }
    size_t GetImageSize() const { return m_bits.size(); }
    int GetPaletteColours() const { return m_nPaletteColours; }
    const LOGPALETTE_RECORD* GetPalette() const { return m_palette.palVersion ? &m_palette : nullptr; }

private:
    const ui::BITMAPINFOHEADER* Header() const {
        return reinterpret_cast<const ui::BITMAPINFOHEADER*>(m_header.data());
    }
    // Takes over a checked header block and pixel block.
    win::BOOL Adopt(std::vector<uint8_t> header, std::vector<uint8_t> bits);

    int m_bLoaded = 0;
    std::vector<uint8_t> m_header;  // BITMAPINFOHEADER then the colour table
    std::vector<uint8_t> m_bits;
    int m_nPaletteColours = 0;
    LOGPALETTE_RECORD m_palette;
};
