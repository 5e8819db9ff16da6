/*
 * Computes the boxes of the items drawn over a video tile from the tile's rectangle and a few
 * switches, without keeping any state. Text height and icon size follow from the tile's height,
 * each box is set off from the tile's edges, and ClipToTile then limits it to the tile. The title
 * and the icons share the top row, so their offsets have to be changed together.
 */
#include "common/tile_draw/osd_geometry.h"

#include <algorithm>

namespace tile_draw {

namespace {

int TextHeightOf(const win::RECT& tile) { return OsdTextHeight(tile.bottom - tile.top); }
int IconSizeOf(const win::RECT& tile) { return OsdIconSize(tile.bottom - tile.top); }

// The top-row square of the icon size whose right edge is `right`.
win::RECT TopSquare(const win::RECT& tile, int right) {
    const int b = IconSizeOf(tile);
    return ClipToTile(win::RECT{right - b, tile.top + 2, right, tile.top + 2 + b}, tile);
}

}  // namespace

// The division is in whole numbers: a tile 240 high gives 240 / 30 + 9 = 17, and one 480 high
// gives 25, which is cut to 20 here and to 24 for icons.
int OsdTextHeight(int tileHeight) { return std::clamp(tileHeight / 30 + 9, 9, 20); }
int OsdIconSize(int tileHeight) { return std::clamp(tileHeight / 30 + 9, 9, 24); }

win::RECT ClipToTile(const win::RECT& r, const win::RECT& tile) {
    // std::clamp requires lo <= hi, so for a tile whose right is below its left (or bottom below
    // top) both edges fall on lo.
    auto keep = [](int v, int lo, int hi) { return std::clamp(v, lo, std::max(lo, hi)); };
    return win::RECT{keep(r.left, tile.left, tile.right), keep(r.top, tile.top, tile.bottom),
                     keep(r.right, tile.left, tile.right), keep(r.bottom, tile.top, tile.bottom)};
}

win::RECT ChannelNumberRect(const win::RECT& tile) {
    const int s = TextHeightOf(tile);
    return ClipToTile(win::RECT{tile.left + 2, tile.top + 2, tile.left + 2 + s, tile.top + 2 + s}, tile);
}

win::RECT CameraTitleRect(const win::RECT& tile, bool afterNumber, bool besideIcons, bool speakerSwitch,
                          bool ptzSwitch) {
    const int s = TextHeightOf(tile), b = IconSizeOf(tile);
    const int left = afterNumber ? tile.left + s + 4 : tile.left + 2;
    int right = tile.right;
    // With b = 17 the status box alone takes 17 + 4 = 21 pixels, the speaker icon makes that 2 *
    // 17 + 6 = 40, and the PTZ icon adds 19. Each sum includes the 2-pixel gaps.
    if (besideIcons) right -= (speakerSwitch ? 2 * b + 6 : b + 4) + (ptzSwitch ? b + 2 : 0);
    return ClipToTile(win::RECT{left, tile.top + 2, right, tile.top + 2 + s}, tile);
}

win::RECT StatusBoxRect(const win::RECT& tile) { return TopSquare(tile, tile.right - 2); }

win::RECT SpeakerIconRect(const win::RECT& tile) { return TopSquare(tile, tile.right - IconSizeOf(tile) - 4); }

win::RECT PtzIconRect(const win::RECT& tile, bool speakerSwitch) {
    const int b = IconSizeOf(tile);
    return TopSquare(tile, tile.right - (speakerSwitch ? 2 * b + 6 : b + 4));
}

win::RECT TextLineRect(const win::RECT& tile, int row) {
    const int s = TextHeightOf(tile);
    const int top = tile.top + s + 2 + row * s;
    return ClipToTile(win::RECT{tile.left + 2, top, tile.right, top + s}, tile);
}

// A tile from 0 to 240 has s = 17: the band runs from 19 to 204, and 185 / 17 gives 10 whole rows.
// The text height is at least 9, so the divisor cannot be 0.
int TextLineRows(const win::RECT& tile) {
    const int s = TextHeightOf(tile);
    // Rows of the band from below the title to 2 rows above the bottom.
    return std::max(0, ((tile.bottom - (2 * s + 2)) - (tile.top + s + 2)) / s);
}

win::RECT SiteNameRect(const win::RECT& tile) {
    const int s = TextHeightOf(tile);
    return ClipToTile(win::RECT{tile.left + 2, tile.bottom - 2 - s, tile.right, tile.bottom - 2}, tile);
}

win::RECT DateRect(const win::RECT& tile, int textWidth) {
    const int s = TextHeightOf(tile);
    return ClipToTile(win::RECT{tile.right - 2 - textWidth, tile.bottom - 2 - s, tile.right - 2, tile.bottom - 2},
                      tile);
}

}  // namespace tile_draw
