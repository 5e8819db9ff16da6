#pragma once
// Picture sizes as the tile windows treat them: the size class of a picture
// (E_RESOLUTION_CODE) and where a letter-boxed picture lies in its tile.
#include <cstdint>

#include "platform/win/win_types.h"

namespace tile_draw {

// E_RESOLUTION_CODE: size class in the bits above bit 1, bit 1 a 50-Hz line
// count, bit 0 a 60-Hz one (or a size without a 50-Hz form); bits 8, 32 and
// 256 mark the half-height sizes; 0 for a size outside 1..2592 x 1..1952.
enum E_RESOLUTION_CODE : uint32_t {
    RES_CODE_NONE = 0,
    RES_CODE_OTHER = 262145,
};
uint32_t ResolutionCode(int width, int height);

// The band of a picture letter-boxed in the tile (x, y, w, h): the tile's
// width and the picture's aspect, at most the tile's height, centred. With
// `zoom` (a rectangle in picture pixels, as if the picture filled the
// tile's height) the zoom's top and bottom are moved onto the band in place
// and the result is the part of the tile they are drawn into: the share of
// the zoom above or below the band stays black; a zoom wholly in a black
// bar gets its bottom set to its top (nothing to draw) and the whole tile.
win::RECT LetterboxRect(int x, int y, int w, int h, int picWidth, int picHeight, win::RECT* zoom);

}  // namespace tile_draw
