#include "common/tile_draw/osd_geometry.h"

#include <algorithm>

namespace tile_draw {

int OsdTextHeight(int tileHeight) { return std::clamp(tileHeight / 30 + 9, 9, 20); }
int OsdIconSize(int tileHeight) { return std::clamp(tileHeight / 30 + 9, 9, 24); }

win::RECT ClipToTile(const win::RECT& r, const win::RECT& tile) {
    auto keep = [](int v, int lo, int hi) { return std::clamp(v, lo, std::max(lo, hi)); };
    return win::RECT{keep(r.left, tile.left, tile.right), keep(r.top, tile.top, tile.bottom),
                     keep(r.right, tile.left, tile.right), keep(r.bottom, tile.top, tile.bottom)};
}

win::RECT ChannelNumberRect(const win::RECT& tile) {
    const int s = OsdTextHeight(tile.bottom - tile.top);
    return ClipToTile(win::RECT{tile.left + 2, tile.top + 2, tile.left + 2 + s, tile.top + 2 + s}, tile);
}

win::RECT StatusBoxRect(const win::RECT& tile) {
    const int b = OsdIconSize(tile.bottom - tile.top);
    return ClipToTile(win::RECT{tile.right - b - 2, tile.top + 2, tile.right - 2, tile.top + 2 + b}, tile);
}

win::RECT SpeakerIconRect(const win::RECT& tile) {
    const int b = OsdIconSize(tile.bottom - tile.top);
    const int right = tile.right - b - 4;
    return ClipToTile(win::RECT{right - b, tile.top + 2, right, tile.top + 2 + b}, tile);
}

win::RECT SiteNameRect(const win::RECT& tile) {
    const int s = OsdTextHeight(tile.bottom - tile.top);
    return ClipToTile(win::RECT{tile.left + 2, tile.bottom - 2 - s, tile.right, tile.bottom - 2}, tile);
}

}  // namespace tile_draw
