/*
 * Works out the part of a tile a picture covers and, for wide pictures, which part of the picture
 * a zoom then shows. Other sizes keep the whole tile and an untouched zoom.
 */
#include "libs/umbrik/letterbox.h"

#include <cstdint>

namespace umbrik {

bool IsWidePicture(int width, int height) {
    return (width == 1280 && height == 720) || (width == 1920 && (height == 1080 || height == 1072));
}

PictureFit FitPicture(const win::RECT& tile, int width, int height, win::RECT* zoom) {
    PictureFit fit{tile, false, false};
    if (!IsWidePicture(width, height)) return fit;
    fit.bLetterBoxed = true;
    const int tileHeight = tile.bottom - tile.top;
    // A 1280 x 720 picture in a 640 x 480 tile gives a band of 640 * 720 / 1280 = 360 rows, with
    // bars of 60. The cap keeps the bars from going negative in flat tiles.
    uint32_t band =
        static_cast<uint32_t>(tile.right - tile.left) * static_cast<uint32_t>(height) / static_cast<uint32_t>(width);
    if (band > static_cast<uint32_t>(tileHeight)) band = static_cast<uint32_t>(tileHeight);
    const int p = static_cast<int>(band);
    // Band top and bottom in the tile's own rows.
    const int d = (tileHeight - p) / 2;
    const int f = d + p;
    if (!zoom) {
        fit.tile.top = tile.top + d;
        fit.tile.bottom = tile.top + f;
        return fit;
    }
    if (p == 0) {
        zoom->bottom = zoom->top;
        fit.bNothingToDraw = true;
        return fit;
    }
    // j is picture rows per tile row, m the stretch from band to full tile. In that tile a zoom of
    // 180 to 540 is rows 120 to 360, inside the band, and becomes about 120 to 600.
    const double j = static_cast<double>(height) / tileHeight;
    const float m = static_cast<float>(tileHeight) / static_cast<float>(p);
    const int zt = static_cast<int>(zoom->top / j);
    const int zb = static_cast<int>(zoom->bottom / j);
    if (zt > f || zb < d) {
        zoom->bottom = zoom->top;
        fit.bNothingToDraw = true;
        return fit;
    }
    int top = 0;
    int bottom = tileHeight;
    // The zoom starts in the upper bar, so that share of the tile stays bar: rows 0 to 240 with a
    // bar of 60 give 60 / 240 of 480, top 120.
    if (zt < d) {
        const float part = static_cast<float>(d - zt) / static_cast<float>(zb - zt);
        top = static_cast<int>(tileHeight * part);
        zoom->top = 0;
    } else {
        zoom->top = static_cast<int>((tileHeight - (f - zt) * m) * j);
    }
    if (zb > f) {
        const float part = static_cast<float>(zb - f) / static_cast<float>(zb - zt);
        bottom = static_cast<int>(tileHeight - (tileHeight - top) * part);
        zoom->bottom = static_cast<int>(tileHeight * j);
    } else {
        zoom->bottom = static_cast<int>(((zb - d) * m) * j);
    }
    fit.tile.top = tile.top + top;
    fit.tile.bottom = tile.top + bottom;
    return fit;
}

}  // namespace umbrik
