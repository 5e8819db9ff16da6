// The video area's background: a bitmap file as the viewer reads it (the
// file header checked and dropped) painted over rectangles of a memory
// context by the bitmap painter.
#include "imports/pelmet/dib_painter.h"
#include "platform/ui/dc.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kFileHeader = 14;
    if (size <= kFileHeader || data[0] != 'B' || data[1] != 'M') return 0;
    // The block of its own that the viewer keeps, as the file reader returns it.
    const std::vector<uint8_t> block(data + kFileHeader, data + size);
    ui::CBitmap bitmap;
    if (!bitmap.CreateBitmap(64, 48)) return 0;
    ui::CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bitmap);
    const win::RECT rects[] = {{0, 0, 63, 47}, {10, 10, 11, 11}, {-5, -5, 200, 120}};
    for (const win::RECT& r : rects) PaintDib(&dc, &r, block.data(), static_cast<uint32_t>(block.size()));
    dc.SelectObject(static_cast<ui::CBitmap*>(nullptr));
    return 0;
}
