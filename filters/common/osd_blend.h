#pragma once
// The blend of a converted text layer over a decoded picture: a layer luma
// sample equal to 16 (converted black) lets the picture's own sample
// through, and a 2 x 2 block that is black throughout keeps the picture's
// chroma too; elsewhere the layer's samples stand.
#include <cstdint>

#include "imports/avdecode/decoded_picture.h"

namespace zr_filters {

// Tight planar 4:2:0 planes: Y rows of the picture's width, U and V rows of
// half of it.
struct OsdPlanes {
    uint8_t* y;
    uint8_t* u;
    uint8_t* v;
};

// Writes rows [top, top + rows) of `copy` (tight, `original`'s width) from
// the layer's rows starting at `layerTop` and from `original`. `top`,
// `layerTop` and `rows` are even, the width too. Every sample of those rows
// of `copy` is written, so they need no copy of the picture beforehand.
void BlendOsdRows(const tagDecodedPicture& original, const OsdPlanes& copy, const OsdPlanes& layer, int top,
                  int layerTop, int rows);

}  // namespace zr_filters
