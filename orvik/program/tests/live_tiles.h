#pragma once
// The demo recorder's live pictures as the display shows them. A tile's
// picture comes a while after its key picture was received: the display
// worker paints it, and the window presents it later still. Until then the
// tile shows its still "Connecting video..." placeholder, while a tile that
// shows live video changes with every picture; so a test that compares
// what tiles show waits until each tile it compares has changed.
#include <QImage>

#include <vector>

#include "orvik/core/site_info.h"
#include "orvik/ui/display_wnd.h"
#include "orvik/ui/main_frame.h"
#include "platform/ui/grab.h"
#include "platform/win/pump_wait.h"
#include "tools/tk-recorder/tk_recorder.h"

namespace programtest {

// The tiles of the first split that show a camera of the site with a
// picture: every mapped camera that is neither switched off nor covert.
inline std::vector<int> PictureTiles(orvik::CSiteInfo& store, const tk_recorder::TkScenario& scenario, int site = 0) {
    std::vector<int> tiles;
    for (int tile = 0; tile < 16; ++tile) {
        TILE_MAP_ENTRY e{};
        if (!store.GetTileMap().GetTileEntry(tile, &e) || e.site != site) continue;
        if (!scenario.camera[e.camera].off && !scenario.camera[e.camera].covert) tiles.push_back(tile);
    }
    return tiles;
}

// True when the centre of the tile (9 x 9 pixels) is not the same in both
// grabs of the display.
inline bool TileCentreDiffers(const QImage& a, const QImage& b, const win::RECT& tile) {
    const int cx = (tile.left + tile.right) / 2, cy = (tile.top + tile.bottom) / 2;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
            if (a.pixel(cx + dx, cy + dy) != b.pixel(cx + dx, cy + dy)) return true;
    return false;
}

// Pumps until the centre of each of `tiles` shows something other than in
// `before` (an earlier grab of the display) and returns the display's grab
// then; a null image when some tile still showed the same after
// `milliseconds`, with `unchanged` set to the first such tile.
inline QImage GrabOnceTilesChanged(orvik::CMainFrame& frame, const QImage& before, const std::vector<int>& tiles,
                                   win::DWORD milliseconds, int* unchanged = nullptr) {
    QImage shown;
    orvik::CTileMap& map = frame.GetSiteStore().GetTileMap();
    const bool changed = win::PumpWaitFor(
        [&] {
            shown = ui::GrabImage(frame.GetDisplayWnd()->GetSafeHwnd());
            for (const int tile : tiles) {
                if (!TileCentreDiffers(shown, before, map.GetTileRect(tile))) {
                    if (unchanged) *unchanged = tile;
                    return false;
                }
            }
            return true;
        },
        milliseconds);
    return changed ? shown : QImage();
}

// The display once each of `tiles` shows live video: after every tile's key
// picture was received (each shows its placeholder or a picture then), the
// grab once every one of them has changed since. A null image after
// `milliseconds`, with `still` set to the first tile without a key picture
// or a change.
inline QImage GrabLiveVideo(orvik::CMainFrame& frame, const std::vector<int>& tiles, win::DWORD milliseconds,
                            int* still = nullptr) {
    orvik::CTileMap& map = frame.GetSiteStore().GetTileMap();
    const bool keyed = win::PumpWaitFor(
        [&] {
            for (const int tile : tiles) {
                if (!map.GetKeyFrameSeen(tile)) {
                    if (still) *still = tile;
                    return false;
                }
            }
            return true;
        },
        milliseconds);
    if (!keyed) return QImage();
    const QImage keyPictures = ui::GrabImage(frame.GetDisplayWnd()->GetSafeHwnd());
    return GrabOnceTilesChanged(frame, keyPictures, tiles, milliseconds, still);
}

}  // namespace programtest
