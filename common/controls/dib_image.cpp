/*
 * Loads uncompressed bottom-up bitmaps from disk, cuts rectangles out of them and stretches them
 * onto a device context. LoadFile and CopyRect each build a complete header block and pixel block
 * in local vectors and hand them to Adopt, which replaces the held image only after the palette
 * record is made, so a failure on the way leaves the earlier image whole. Callers give top-down
 * coordinates while rows are stored bottom-up; CopyRect and Draw convert between the two. Loading
 * and copying report failure as FALSE plus a last error set through Fail.
 */
#include "common/controls/dib_image.h"

#include "platform/win/last_error.h"
#include "platform/win/win_paths.h"

#include <cstring>
#include <fstream>

using namespace ui;
using win::BOOL;
using win::DWORD;

namespace {

constexpr uint16_t kBitmapType = 0x4D42;  // "BM"
constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = sizeof(BITMAPINFOHEADER);

// Rounds a row up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
// words, so 16 bytes. The width must already be known to be positive, since the product is
// unsigned.
size_t Stride(int32_t width, uint16_t bitCount) { return ((static_cast<size_t>(bitCount) * width + 31) / 32) * 4; }

// The top byte is widened to unsigned first, because a value of 0x80 or more shifted into bit 31
// would not fit an int.
uint32_t LoadLe32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

BOOL Fail(DWORD error) {
    win::SetLastError(error);
    return FALSE;
}

// Reads exactly `size` bytes or fails.
bool ReadExactly(std::ifstream& in, uint8_t* to, size_t size) {
    in.read(reinterpret_cast<char*>(to), static_cast<std::streamsize>(size));
    // A truncated file shows up here as a count short of the request.
    return static_cast<size_t>(in.gcount()) == size;
}

// Pixel `x` of a row at `bitCount` bits, as its index or packed bytes.
uint32_t PixelAt(const uint8_t* row, int x, int bitCount) {
    // The leftmost pixel sits in the highest bits: at 1 bit, x = 10 is byte 1 shifted right by 7 -
    // 2 = 5. A depth other than 1 is read as 4 bits, so callers keep 8 bits and above away.
    if (bitCount == 1) return (row[x / 8] >> (7 - x % 8)) & 1;
    return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
}

// Clears the pixel's own bits before setting them and masks `v`, so the neighbours sharing the
// byte keep their values.
void SetPixelAt(uint8_t* row, int x, int bitCount, uint32_t v) {
    if (bitCount == 1) {
        const int shift = 7 - x % 8;
        row[x / 8] = static_cast<uint8_t>((row[x / 8] & ~(1 << shift)) | ((v & 1) << shift));
    } else {
        const int shift = x % 2 ? 0 : 4;
        row[x / 2] = static_cast<uint8_t>((row[x / 2] & ~(0xF << shift)) | ((v & 0xF) << shift));
    }
}

}  // namespace

CDibImage::~CDibImage() { Free(); }

int CDibImage::GetPaletteSize(const BITMAPINFOHEADER& h) {
    if (h.biClrUsed != 0) return static_cast<int>(h.biClrUsed);
    switch (h.biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

// LoadFile sizes its pixel buffer and Adopt reads the colour table on the strength of these
// checks, so loosening one means revisiting both.
int CDibImage::IsHeaderInvalid(const BITMAPINFOHEADER& h, size_t blockSize) {
    if (h.biCompression != BI_RGB) return 1;
    // The colour table follows a header of exactly this size.
    if (h.biSize != kInfoHeaderSize) return 1;
    // Top-down images (negative height) are refused with the rest.
    if (h.biWidth < 1 || h.biWidth > kDibImageMaxSide || h.biHeight < 1 || h.biHeight > kDibImageMaxSide) return 1;
    size_t colours = 0;
    switch (h.biBitCount) {
    case 16:
    case 24:
    case 32:
        if (h.biClrUsed != 0) return 1;
        break;
    // 1- and 4-bit images must state their colour count; 0 is refused here although GetPaletteSize
    // has a default for it.
    case 1:
        if (h.biClrUsed < 1 || h.biClrUsed > 2) return 1;
        colours = h.biClrUsed;
        break;
    case 4:
        if (h.biClrUsed < 1 || h.biClrUsed > 16) return 1;
        colours = h.biClrUsed;
        break;
    case 8:
        // A full table of 256 entries is accepted only when announced as 0; explicit counts run
        // from 1 to 255.
        if (h.biClrUsed >= 256) return 1;
        colours = h.biClrUsed == 0 ? 256 : h.biClrUsed;
        break;
    default: return 1;
    }
    // The block must hold exactly the header and its table, for example 40 + 4 * 16 = 104 bytes
    // for 16 colours, so reading the table cannot run past the end.
    return blockSize != kInfoHeaderSize + 4 * colours ? 1 : 0;
}

BOOL CDibImage::CreatePalette(int count, const RGBQUAD* colours) {
    if (count <= 0 || count > 256 || !colours) return Fail(win::ERROR_INVALID_PARAMETER);
    // Built in a local and moved in at the end; a refused call leaves the current palette as it
    // was.
    LOGPALETTE_RECORD palette;
    palette.palVersion = 0x300;
    palette.entries.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        palette.entries[i] = PALETTEENTRY{colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue, 0};
    m_palette = std::move(palette);
    return TRUE;
}

void CDibImage::Free() {
    m_bLoaded = 0;
    m_header.clear();
    m_header.shrink_to_fit();
    m_bits.clear();
    m_bits.shrink_to_fit();
    m_nPaletteColours = 0;
    m_palette = LOGPALETTE_RECORD{};
}

BOOL CDibImage::Adopt(std::vector<uint8_t> header, std::vector<uint8_t> bits) {
    BITMAPINFOHEADER h;
    std::memcpy(&h, header.data(), sizeof(h));
    // Above 8 bits the pixels carry their own colours, so no palette is built whatever the
    // header's count says.
    const int colours = h.biBitCount <= 8 ? GetPaletteSize(h) : 0;
    // The old palette is set aside first, so that an image without a colour table ends with an
    // empty record and not its predecessor's. It is put back if the new one is refused.
    LOGPALETTE_RECORD keep = std::move(m_palette);
    m_palette = LOGPALETTE_RECORD{};
    if (colours > 0 && !CreatePalette(colours, reinterpret_cast<const RGBQUAD*>(header.data() + kInfoHeaderSize))) {
        m_palette = std::move(keep);
        return FALSE;
    }
    m_header = std::move(header);
    m_bits = std::move(bits);
    m_nPaletteColours = colours;
    m_bLoaded = 1;
    return TRUE;
}

BOOL CDibImage::LoadFile(const QString& path) {
    const auto found = win::FindPathNoCase(win::MapWindowsPath(path.toStdString()));
    if (!found) return Fail(win::ERROR_FILE_NOT_FOUND);
    std::ifstream in(*found, std::ios::binary);
    if (!in) return Fail(win::ERROR_ACCESS_DENIED);

    uint8_t fileHeader[kFileHeaderSize];
    if (!ReadExactly(in, fileHeader, sizeof(fileHeader))) return Fail(DIB_ERROR_FORMAT);
    const uint16_t type = static_cast<uint16_t>(fileHeader[0] | (fileHeader[1] << 8));
    const uint32_t offBits = LoadLe32(fileHeader + 10);
    // The lower bound on the offset comes before the subtraction below, which would otherwise wrap
    // round to a huge unsigned size.
    if (type != kBitmapType || offBits < kFileHeaderSize) return Fail(DIB_ERROR_FORMAT);
    const size_t blockSize = offBits - kFileHeaderSize;
    // No header with its colour table is longer than this; a longer block is
    // refused before anything is allocated for it.
    if (blockSize < kInfoHeaderSize || blockSize > kInfoHeaderSize + 4 * 256) return Fail(DIB_ERROR_FORMAT);

    std::vector<uint8_t> header(blockSize);
    if (!ReadExactly(in, header.data(), blockSize)) return Fail(DIB_ERROR_FORMAT);
    BITMAPINFOHEADER h;
    std::memcpy(&h, header.data(), sizeof(h));
    if (IsHeaderInvalid(h, blockSize)) return Fail(DIB_ERROR_FORMAT);

    const size_t imageSize = Stride(h.biWidth, h.biBitCount) * static_cast<size_t>(h.biHeight);
    // A size of 0 is filled in and written back, so the stored header carries the real figure; any
    // other value must match the computed one exactly.
    if (h.biSizeImage == 0) {
        h.biSizeImage = static_cast<uint32_t>(imageSize);
        std::memcpy(header.data(), &h, sizeof(h));
    } else if (h.biSizeImage != imageSize) {
        return Fail(DIB_ERROR_FORMAT);
    }
    std::vector<uint8_t> bits(imageSize);
    if (!ReadExactly(in, bits.data(), imageSize)) return Fail(DIB_ERROR_FORMAT);
    return Adopt(std::move(header), std::move(bits));
}

BOOL CDibImage::CopyRect(const CDibImage& source, int x, int y, int width, int height) {
    if (!source.IsLoaded() || &source == this) return Fail(win::ERROR_INVALID_PARAMETER);
    const int sw = source.GetWidth(), sh = source.GetHeight();
    if (x < 0 || y < 0 || width < 0 || height < 0 || x >= sw || y >= sh) return Fail(win::ERROR_INVALID_PARAMETER);
    // Zero sizes are resolved only once x and y are known to lie inside the source, so both
    // differences are at least 1. Comparing with sw - x also avoids the overflow that x + width
    // could give.
    if (width == 0) width = sw - x;
    if (height == 0) height = sh - y;
    if (width > sw - x || height > sh - y) return Fail(win::ERROR_INVALID_PARAMETER);

    const int bitCount = source.GetBitCount();
    // The colour table comes along unchanged, so copied pixel indices keep their meaning; only the
    // sides and the image size are rewritten.
    std::vector<uint8_t> header = source.m_header;
    BITMAPINFOHEADER h;
    std::memcpy(&h, header.data(), sizeof(h));
    const size_t dstStride = Stride(width, static_cast<uint16_t>(bitCount));
    const size_t srcStride = Stride(sw, static_cast<uint16_t>(bitCount));
    h.biWidth = width;
    h.biHeight = height;
    h.biSizeImage = static_cast<uint32_t>(dstStride * height);
    std::memcpy(header.data(), &h, sizeof(h));

    // Bottom-up rows: the rectangle's last row is stored first.
    std::vector<uint8_t> bits(dstStride * height, 0);
    // With a source 100 rows high, y = 10 and height = 20, the rectangle's last row is top-down
    // row 29, stored at row 100 - 10 - 20 = 70.
    const uint8_t* src = source.m_bits.data() + static_cast<size_t>(sh - y - height) * srcStride;
    for (int row = 0; row < height; ++row) {
        const uint8_t* from = src + row * srcStride;
        uint8_t* to = bits.data() + row * dstStride;
        // From 8 bits up a pixel is whole bytes, so the row is one block. Below that the rectangle
        // may start inside a byte, and its pixels have to be moved one at a time.
        if (bitCount >= 8) {
            std::memcpy(to, from + static_cast<size_t>(bitCount) * x / 8, static_cast<size_t>(bitCount) * width / 8);
        } else {
            for (int i = 0; i < width; ++i) SetPixelAt(to, i, bitCount, PixelAt(from, x + i, bitCount));
        }
    }
    return Adopt(std::move(header), std::move(bits));
}

int CDibImage::Draw(CDC* dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                    DWORD rop) const {
    if (!dc || !m_bLoaded) return 0;
    // True-colour surfaces: no palette to select; COLORONCOLOR stretching.
    dc->SetStretchBltMode(COLORONCOLOR);
    const int imageHeight = GetHeight();
    // Source defaults are settled before the destination ones, which are taken from them.
    if (srcWidth == 0) srcWidth = GetWidth() - srcX;
    if (srcHeight == 0) srcHeight = imageHeight - srcY;
    if (width == 0) width = srcWidth;
    if (height == 0) height = srcHeight;
    // The source y counts from the bottom of a bottom-up image: the top 16 rows of one 48 high
    // start at 48 - 0 - 16 = 32.
    return dc->StretchDIBits(x, y, width, height, srcX, imageHeight - srcY - srcHeight, srcWidth, srcHeight,
                             m_bits.data(), GetInfo(), DIB_RGB_COLORS, rop);
}
