/*
 * Decides where a picture lies in its tile and how large the smart-search grid is, leaving the
 * letterbox arithmetic and the size codes to tile_draw.
 */
#include "orvik/ui/display_geometry.h"

#include "common/recorder_model/recorder_model.h"
#include "common/tile_draw/picture_size.h"

namespace orvik {

bool IsWidePicture(int width, int height) {
    return (width == 1280 && height == 720) || (width == 1920 && (height == 1080 || height == 1072));
}

win::RECT CalcPictureRect(int x, int y, int w, int h, int picWidth, int picHeight, win::RECT* zoom) {
    // Other sizes fill the whole tile, and zoom stays as passed.
    if (!IsWidePicture(picWidth, picHeight)) return win::RECT{x, y, x + w, y + h};
    return tile_draw::LetterboxRect(x, y, w, h, picWidth, picHeight, zoom);
}

unsigned ResolutionCode(int width, int height) { return tile_draw::ResolutionCode(width, height); }

void SmartGridSize(uint32_t modelIndex, uint32_t deviceFlags, int* columns, int* rows) {
    // A wide grid has 8 rows whatever the flags.
    const bool wide = zr_model::Traits(modelIndex).wideSmartGrid;
    *columns = wide ? 12 : 11;
    *rows = !wide && (deviceFlags & 2) ? 9 : 8;
}

}  // namespace orvik
