/*
 * Gives a picture size its class code and places a letter-boxed picture in its tile.
 * ResolutionCode looks for an exact match in a table before it falls back to a common code for
 * other sizes within its limits. LetterboxRect returns the band alone without a zoom; with one it
 * also rewrites the zoom, so a caller has to use both results together.
 */
#include "common/tile_draw/picture_size.h"

#include <algorithm>

namespace tile_draw {

namespace {

struct SizeRow {
    int width, height;
    uint32_t code;
};

// Width first, then height, in this order; the first match wins.
constexpr SizeRow kSizes[] = {
    {704, 576, 18},      {704, 480, 17},      {704, 288, 10},      {704, 240, 9},        {352, 288, 6},
    {352, 240, 5},       {320, 288, 6},       {320, 240, 5},       {640, 576, 66},       {640, 480, 65},
    {640, 288, 34},      {640, 240, 33},      {720, 576, 514},     {720, 480, 513},      {720, 288, 258},
    {720, 240, 257},     {360, 288, 130},     {360, 240, 129},     {800, 600, 1025},     {800, 608, 1025},
    {1024, 768, 2049},   {1280, 720, 4097},   {1280, 1024, 8193},  {1600, 1200, 16385},  {1920, 1080, 32769},
    {1920, 1072, 32769}, {2040, 1536, 65537}, {2048, 1536, 65537}, {2592, 1952, 131073},
};

}  // namespace

uint32_t ResolutionCode(int width, int height) {
    for (const auto& row : kSizes)
        if (row.width == width && row.height == height) return row.code;
    if (width >= 1 && width <= 2592 && height >= 1 && height <= 1952) return RES_CODE_OTHER;
    return RES_CODE_NONE;
}

win::RECT LetterboxRect(int x, int y, int w, int h, int picWidth, int picHeight, win::RECT* zoom) {
    win::RECT out{x, y, x + w, y + h};
    if (h <= 0 || picWidth <= 0) return out;
    // Example for the steps below: a 400 x 400 tile and a 1600 x 800 picture give d = min(400, 400
    // * 800 / 1600) = 200, so the band is rows 100 to 300.
    const int d = std::min(h, w * picHeight / picWidth);
    const int bandTop = (h - d) / 2, bandBottom = bandTop + d;  // rows of the tile from 0
    if (!zoom) return win::RECT{x, y + bandTop, x + w, y + bandBottom};
    // An empty band has no rows to zoom into, and d is a divisor below.
    if (d <= 0) {
        zoom->bottom = zoom->top;
        return out;
    }
    // q: picture rows per tile row as the zoom counts them; s: tile rows per band row.
    const double q = double(picHeight) / h, s = double(h) / d;
    // In the example q and s are both 2, and a zoom from 300 to 500 covers tile rows 150 to 250.
    const int t = int(zoom->top / q), u = int(zoom->bottom / q);
    if (t <= bandBottom && u >= bandTop && u > t) {
        if (t >= bandTop) {
            // Row 150 becomes (400 - (300 - 150) * 2) * 2 = 200; in the same way the bottom, row
            // 250, becomes (250 - 100) * 2 * 2 = 600.
            zoom->top = int((h - (bandBottom - t) * s) * q);
        } else {
            // A zoom from 0 to 500 covers rows 0 to 250, of which 100 lie in the black bar, so the
            // drawn part starts 100 / 250 * 400 = 160 rows down.
            out.top = y + int(double(bandTop - t) / (u - t) * h);
            zoom->top = 0;
        }
        if (u <= bandBottom) {
            zoom->bottom = int((u - bandTop) * s * q);
        } else {
            out.bottom = y + int(h - double(u - bandBottom) / (u - t) * h);
            zoom->bottom = int(h * q);
        }
    } else {
        zoom->bottom = zoom->top;
    }
    return out;
}

}  // namespace tile_draw
