/*
 * Wraps the caller's pixels in an uncompressed 24-bit DIB header and stretches the whole picture
 * onto the context in one call.
 */
#include "common/picture_draw/stretch_print_picture.h"

int StretchPrintPicture(ui::CDC* dc, const uint8_t* bottomUpBgr, int x, int y, int width, int height, float xScale,
                        float yScale) {
    if (!dc || !bottomUpBgr || width <= 0 || height <= 0) return 0;
    ui::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(ui::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // Positive, so the first row in memory is the bottom one.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = ui::BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 3;
    // The scaled sizes are truncated: scales of 0.5 give 2000 x 1500.
    return dc->StretchDIBits(x, y, static_cast<int>(xScale * 4000), static_cast<int>(yScale * 3000), 0, 0, width,
                             height, bottomUpBgr, &info, ui::DIB_RGB_COLORS, ui::SRCCOPY);
}
