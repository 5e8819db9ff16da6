// GetDIBits: a bitmap's pixels in a DIB format.
#include "platform/ui/dc.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ui {

namespace {

void FillColours(const BITMAPINFO* own, BITMAPINFO* info) {
    BITMAPINFOHEADER& h = info->bmiHeader;
    auto* colours = reinterpret_cast<uint8_t*>(info) + h.biSize;
    const bool ownSameBits = own && own->bmiHeader.biBitCount == h.biBitCount;
    const auto* ownColours = own ? reinterpret_cast<const uint8_t*>(own) + own->bmiHeader.biSize : nullptr;
    if (h.biBitCount == 8) {
        if (ownSameBits) {
            h.biClrUsed = own->bmiHeader.biClrUsed;
            std::memcpy(colours, ownColours, DibColorBytes(own->bmiHeader));
            return;
        }
        h.biClrUsed = 0;
        for (int i = 0; i < 256; ++i) {  // 3-3-2
            colours[i * 4 + 2] = static_cast<uint8_t>(((i >> 5) & 7) * 255 / 7);
            colours[i * 4 + 1] = static_cast<uint8_t>(((i >> 2) & 7) * 255 / 7);
            colours[i * 4 + 0] = static_cast<uint8_t>((i & 3) * 255 / 3);
            colours[i * 4 + 3] = 0;
        }
        return;
    }
    if (h.biCompression != BI_BITFIELDS) return;
    uint32_t masks[3];
    if (ownSameBits && own->bmiHeader.biCompression == BI_BITFIELDS) {
        std::memcpy(masks, ownColours, sizeof(masks));
    } else if (h.biBitCount == 16) {
        masks[0] = 0xF800;
        masks[1] = 0x07E0;
        masks[2] = 0x001F;
    } else {
        masks[0] = 0xFF0000;
        masks[1] = 0x00FF00;
        masks[2] = 0x0000FF;
    }
    std::memcpy(colours, masks, sizeof(masks));
}

}  // namespace

int GetDIBits(CDC*, CBitmap* bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT) {
    if (!bitmap || bitmap->IsNull() || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
    const QImage& image = bitmap->GetImage();
    const BITMAPINFO* own = bitmap->GetDibFormat();
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (!bits) {
        const uint32_t size = h.biSize;
        if (own) {
            h = own->bmiHeader;
        } else {
            h = BITMAPINFOHEADER{};
            h.biWidth = image.width();
            h.biHeight = image.height();
            h.biPlanes = 1;
            h.biBitCount = 32;
            h.biCompression = BI_RGB;
        }
        h.biSize = size;
        h.biSizeImage = static_cast<uint32_t>(DibImageSize(h));
        return h.biHeight < 0 ? -h.biHeight : h.biHeight;
    }
    const int rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const size_t total = DibImageSize(h);
    if (!total || h.biWidth != image.width() || rows != image.height() || start >= static_cast<UINT>(rows)) return 0;
    FillColours(own, info);
    std::vector<uint8_t> all(total);
    if (!ImageToDib(image, info, all.data(), all.size())) return 0;
    const size_t stride = DibStride(h.biWidth, h.biBitCount);
    const UINT count = std::min(lines, static_cast<UINT>(rows) - start);
    std::memcpy(bits, all.data() + stride * start, stride * count);
    return static_cast<int>(count);
}

}  // namespace ui
