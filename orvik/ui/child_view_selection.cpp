// The central view's selection of tile, site, camera and day.
#include <mutex>

#include "imports/yarrik/common_api.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/display_wnd.h"

namespace orvik {

void CChildView::SelectTile(int tile, win::BOOL store, uintptr_t treeItem) {
    if (tile < -1 || tile >= TILE_COUNT) tile = -1;
    CTileMap& tiles = m_store.GetTileMap();
    if (store) tiles.SelectTile(tile);
    const int mode = m_flags.m_nScreenMode.load();

    if (!m_main.IsFullScreen()) {
        TILE_MAP_ENTRY entry{};
        const bool hasTile = tile >= 0 && tiles.GetTileEntry(tile, &entry);
        const int site = hasTile ? entry.site : -1;
        const int camera = hasTile ? entry.camera : -1;
        m_main.SetPlaybackSite(site, camera);
        if (tile >= 0) tiles.GoToTile(tile);
        if (tile >= 0 && mode != SCREEN_BACKUP) {
            if (m_store.GetConnectState(site) != 0) {
                if (site != m_store.GetCurrentSite()) {
                    win::TIME_ZONE_INFORMATION zone{};
                    if (m_store.GetServerTimeZone(site, &zone)) CCommonAPI::SetServerTimeZone(zone);
                    std::lock_guard<std::recursive_mutex> guard(m_store.GetTableLock());
                    if (const SITE_INFO* info = m_store.GetSiteInfo(site)) CCommonAPI::SetCheckServerTime(info->byTimeCheck);
                }
                if (m_pFacade) m_pFacade->SearchByTime(site, m_ViewTime);
                SetTimer(TIMER_DAY_TABLE, kDayTablePeriodMs);
            }
        }
    }
    (void)treeItem;
}

void CChildView::RefreshSelection(win::BOOL store) {
    CTileMap& tiles = m_store.GetTileMap();
    const int tile = tiles.GetSelectedTile();
    const int site = tile >= 0 ? tiles.GetSelectedSite() : -1;
    SelectTile(m_store.GetConnectState(site) != 0 ? tile : -1, store, 0);
}

}  // namespace orvik
