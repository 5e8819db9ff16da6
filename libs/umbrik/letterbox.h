#pragma once
// Where a picture goes in its tile: 16:9 pictures (1280 x 720, 1920 x 1080,
// 1920 x 1072) are letter-boxed in a band of the tile's width, centred; a
// zoom rectangle (picture pixels, as if the picture filled the tile's
// height) is mapped onto the band and adjusted in place. The zoom mapping is
// computed in the tile's own rows (tile top 0) and then moved to the tile.
#include "platform/win/win_types.h"

namespace umbrik {

struct PictureFit {
    win::RECT tile;       // where the picture is drawn
    bool bLetterBoxed;    // the whole tile is cleared first
    bool bNothingToDraw;  // the zoom lies in a bar (zoom bottom = zoom top)
};

bool IsWidePicture(int width, int height);

// `tile` must not be empty; `width` and `height` positive.
PictureFit FitPicture(const win::RECT& tile, int width, int height, win::RECT* zoom);

}  // namespace umbrik
