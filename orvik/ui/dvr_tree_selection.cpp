// The site tree's selection (current site, status page, site polls, the
// tile of the selected camera) and its expansion rules with the expanded
// bytes kept in the site store.
#include <cstring>
#include <mutex>

#include "imports/yarrik/common_api.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/ui/display_wnd.h"
#include "orvik/ui/dvr_tree.h"

namespace orvik {

using namespace ui;

// Handles selection changes and expansion requests of the site tree. Selecting an item makes its
// site current, asks the server for information when the site is connected and brings the tile
// playing the selected camera into view; selecting a group sets the current site to -1. Groups may
// always expand, other items only while their site is in connect state 3. StoreExpanded writes the
// result to the item's record and, under the table lock, to the site's status block, from which
// the tree is later restored.
void CDVRTree::OnSelChanged(const NMTREEVIEW& nm) {
    CSiteInfo* store = Store();
    // DoUpdateSiteItems raises the guard, so selection changes caused by its own collapsing and
    // deleting do not switch the site.
    if (m_bDragging || !store || store->GetTreeUpdateGuard()) return;
    const HTREEITEM item = nm.itemNew.hItem;
    const TREE_ITEM_DATA* data = GetItemRecord(item);
    if (!data) return;
    if (data->kind == TREE_KIND_GROUP) {
        store->SetCurrentSite(-1);
        return;
    }
    const int site = static_cast<int>(data->site);
    if (site < 0 || site >= MAX_SITES) return;
    char loginUser[32] = {};
    {
        std::lock_guard<std::recursive_mutex> lock(store->GetTableLock());
        const SITE_INFO* info = store->GetSiteInfo(site);
        if (!info) return;
        // Compared before SetCurrentSite below; afterwards the two would be equal and the time
        // check would not follow the new site.
        if (site != store->GetCurrentSite())
            CCommonAPI::SetCheckServerTime(((info->Device.dwCapability & CAP_TIME_REPLY) && info->byTimeCheck) ? 1 : 0);
        // Copied so that the name can be shown after the lock is released.
        std::memcpy(loginUser, info->LoginUserID, sizeof loginUser);
    }
    store->SetCurrentSite(site);
    m_pFrame->SetStatusConnected(store->GetUserLevel(site));
    m_pFrame->StopSiteInfoTimer();
    CServerControl* facade = m_pFrame->GetServerControl();
    if (store->GetConnectState(site) != 0) {
        m_pFrame->ShowStatusLoginUser(loginUser);
        if (facade) facade->RequestSiteInfo(site);
        m_pFrame->StartSiteInfoTimer();
        if (facade) facade->RequestServerTime(site);
    }

    const int camera = GetSelectedCamera();
    CTileMap& tiles = store->GetTileMap();
    const int tile = tiles.FindPlayingTile(site, camera);
    if (tile != tiles.GetSelectedTile()) {
        m_pFrame->SelectViewTile(tile, TRUE, reinterpret_cast<uintptr_t>(item));
        CDisplayWnd* display = m_pFrame->GetDisplayWnd();
        if (tile >= 0 && !tiles.IsTileVisible(tile)) {
            const int split = tiles.GetSplitCount();
            CFrameFlags& flags = m_pFrame->GetFrameFlags();
            // Pages count from 1: with a split of 4, tile 6 is on page 6 / 4 + 1 = 2. With a
            // search kind set, the page follows the camera instead, so camera 5 gives page 6.
            tiles.SetPage(flags.m_nSearchKind.load() != 0 ? camera + 1 : tile / split + 1);
            tiles.UpdateVisibleTiles();
            m_pFrame->ApplySplitLayout();
            if (display) display->Invalidate(FALSE);
            // A split smaller than TILE_COUNT shows other tiles after the page change, so live
            // video is requested again.
            if (flags.m_nScreenMode.load() == SCREEN_LIVE && split != TILE_COUNT) {
                tiles.ClearVisibleTileFlags();
                if (facade) facade->RequestLiveVideoAll();
            }
        }
        if (display) display->Redraw();
    }
    if (facade) facade->RequestSiteInfo(site);
    m_pFrame->StartSiteInfoTimer();
}

LRESULT CDVRTree::OnItemExpanding(const NMTREEVIEW& nm) {
    constexpr LRESULT kAllow = 0, kRefuse = 1;
    TREE_ITEM_DATA* data = GetItemRecord(nm.itemNew.hItem);
    CSiteInfo* store = Store();
    if (!data || !store) return kRefuse;
    const bool expand = nm.action == TVE_EXPAND;
    const bool collapse = nm.action == TVE_COLLAPSE;
    if (data->kind == TREE_KIND_GROUP) {
        // A group belongs to no single site, so its state stays in the record and skips
        // StoreExpanded.
        if (expand || collapse) data->expanded = expand ? 1 : 0;
        return kAllow;
    }
    if (store->GetConnectState(static_cast<int>(data->site)) != 3) {
        // The stored byte is cleared too, so a refused item does not open at the next restore.
        StoreExpanded(*data, 0);
        return kRefuse;
    }
    if (!expand && !collapse) return kRefuse;
    StoreExpanded(*data, expand ? 1 : 0);
    return kAllow;
}

void CDVRTree::StoreExpanded(TREE_ITEM_DATA& data, uint8_t value) {
    data.expanded = value;
    CSiteInfo* store = Store();
    if (!store) return;
    std::lock_guard<std::recursive_mutex> lock(store->GetTableLock());
    SITE_STATUS_BLOCK* status = store->GetStatusBlock(static_cast<int>(data.site));
    if (!status || data.site >= static_cast<uint32_t>(MAX_SITES)) return;
    // Leaf indexes start at 1 and the arrays at 0; an index of 0 gives -1, which the range checks
    // below drop.
    const int n = data.index - 1;
    switch (data.kind) {
    case TREE_KIND_SITE: status->bySiteExpanded = value; break;
    case TREE_KIND_FOLDER:
        if (data.subKind == TREE_SUB_CAMERAS) status->byFolderExpanded[0] = value;
        if (data.subKind == TREE_SUB_INPUTS) status->byFolderExpanded[1] = value;
        if (data.subKind == TREE_SUB_OUTPUTS) status->byFolderExpanded[2] = value;
        break;
    case TREE_KIND_LEAF:
        if (data.subKind == TREE_SUB_CAMERAS && n >= 0 && n < MAX_CAMERAS) status->byCameraExpanded[n] = value;
        if (data.subKind == TREE_SUB_INPUTS && n >= 0 && n < MAX_INPUTS) status->byInputExpanded[n] = value;
        if (data.subKind == TREE_SUB_OUTPUTS && n >= 0 && n < MAX_OUTPUTS) status->byOutputExpanded[n] = value;
        break;
    default: break;
    }
}

}  // namespace orvik
