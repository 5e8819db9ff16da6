/*
 * Describes the caller's pixels in a DIB header and lets StretchDIBits scale them in one call,
 * without copying them first.
 */
#include "common/picture_draw/stretch_picture.h"

#include <cstdlib>

#include "platform/ui/dib.h"
#include "platform/ui/wnd.h"

void StretchPicture24(ui::CDC& dc, const ui::RECT& target, const uint8_t* bits, int width, int height) {
    ui::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(ui::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = static_cast<int32_t>(-static_cast<int64_t>(height));  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biSizeImage = static_cast<uint32_t>(static_cast<int64_t>(width) * 3 * std::llabs(height));
    // Set before the stretch, since the mode decides how it shrinks: surplus rows and columns are
    // dropped instead of being blended.
    dc.SetStretchBltMode(ui::COLORONCOLOR);
    dc.StretchDIBits(target.left, target.top, ui::RectWidth(target), ui::RectHeight(target), 0, 0, width, height, bits,
                     &info, ui::DIB_RGB_COLORS, ui::SRCCOPY);
}
