// The central view's hosting of the playback pane: its creation in static
// 2500, the records and posts the view gives it, and the split and search
// kind it follows.
#include <cstring>
#include <mutex>

#include "orvik/core/frame_flags.h"
#include "orvik/core/site_info.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/display_wnd.h"
#include "orvik/ui/view_frame.h"

namespace orvik {

namespace {

constexpr int kPaneX = 290;
constexpr int kPaneWidth = 726;
constexpr int kPaneHeight = 128;

}  // namespace

// Computes the pane's place, asks the library to create it inside the static, and only on success
// marks it created and shows the static.
void CChildView::CreateControlPane() {
    win::RECT client{};
    GetClientRect(&client);
    // x, y, width and height in the four fields.
    m_rcPane = win::RECT{kPaneX, client.bottom - kPaneBelowTop, kPaneWidth, kPaneHeight};
    tagPaneCreateInfo info{m_rcPane, m_stcPane.GetSafeHwnd(), GetSafeHwnd(), m_app.GetTileTable(),
                           static_cast<win::WORD>(m_main.GetLangId())};
    if (!DLL_CreateControlPane(info)) return;
    m_bPaneCreated = true;
    // right and bottom are passed as width and height because m_rcPane stores sizes there: 726 and
    // 128, not edges.
    m_stcPane.MoveWindow(m_rcPane.left, m_rcPane.top, m_rcPane.right, m_rcPane.bottom);
    m_stcPane.ShowWindow(ui::SW_SHOW);
}

// The handle is read once, so the test and the post use the same window even if it changes in
// between. Without a pane the message is dropped. Posting returns before the pane reads it, so a
// pointer passed here must outlive the call.
void CChildView::PostToPane(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (const win::HWND pane = m_hPaneWnd.load()) win::PostMessage(pane, msg, wParam, lParam);
}

void CChildView::SetPaneToggles(int selector, int state) {
    if (selector == 0 || selector == 1) PostToPane(WM_PANE_SET_TOGGLE1, 0, state);
    if (selector == 0 || selector == 2) PostToPane(WM_PANE_SET_TOGGLE2, 0, state);
}

void CChildView::OnSearchKindChanged(int kind) {
    if (m_main.GetEngineState() != 0) m_main.StopEngine();
    // Only an ordinary search resets the stored kind here; event and smart leave it as it is. The
    // pane is told the kind in either case.
    if (kind != SEARCH_KIND_EVENT && kind != SEARCH_KIND_SMART) {
        m_main.ClearSearchKind();
        m_flags.m_nSearchKind = 0;
    }
    if (m_pTabDlg) {
        if (ITabSmartPage* smart = m_pTabDlg->GetSmartTab(); smart && smart->IsSearchRunning()) smart->EnableControls();
    }
    if (CDisplayWnd* display = m_main.GetDisplayWnd()) display->ResetAllTiles();
    PostToPane(WM_PANE_SET_SEARCH_KIND, static_cast<win::WPARAM>(kind), 0);
}

// Returns 0 when the tile has no entry, usable camera or known site. Otherwise the user level
// decides: 3 sees every camera, 2 all but covert ones, 4 what its per-camera rights say, and other
// levels none.
int CChildView::TileAvailability(int tile) const {
    TILE_MAP_ENTRY entry{};
    if (tile < 0 || !m_store.GetTileMap().GetTileEntry(tile, &entry)) return 0;
    std::lock_guard<std::recursive_mutex> guard(m_store.GetTableLock());
    const SITE_INFO* info = m_store.GetSiteInfo(entry.site);
    const int camera = entry.camera;
    if (!info || camera < 0 || camera >= MAX_CAMERAS) return 0;
    switch (info->nUserLevel) {
    case 3: return 1;
    case 2: return info->Camera[camera].byCovert ? 0 : 1;
    case 4: return info->byCameraRights[camera];
    default: return 0;
    }
}

void CChildView::PostTileState(int tile) {
    PostToPane(WM_PANE_TILE_STATE, static_cast<win::WPARAM>(tile), TileAvailability(tile));
}

void CChildView::SendCameraInfoToPane(int site, int camera) {
    tagPaneCameraInfo& info = m_CameraInfo;
    // Cleared on each call because only level 4 fills the rights; otherwise those of the previous
    // user would remain.
    std::memset(info.rights, 0, sizeof info.rights);
    info.camera = camera;
    info.channel = m_store.GetTileMap().GetSelectedTile();
    // A camera out of range, such as -1, is reported as covert. For a valid one the real mark
    // replaces this below.
    info.covert = camera < 0 || camera >= MAX_CAMERAS ? 1 : 0;
    {
        std::lock_guard<std::recursive_mutex> guard(m_store.GetTableLock());
        if (const SITE_INFO* s = m_store.GetSiteInfo(site)) {
            std::memcpy(info.siteName, s->szName, sizeof info.siteName);
            info.connection = s->nUserLevel;
            info.siteType = static_cast<int32_t>(s->Device.dwModelIndex);
            // Taken before covert is overwritten: from the next line on, covert no longer says
            // whether the index is valid.
            const bool valid = !info.covert;
            if (valid) info.covert = s->Camera[camera].byCovert ? 1 : 0;
            const bool limited = s->nUserLevel == 4;
            info.ipCamera = limited && valid && s->Device.dwIpChannelMask != 0
                                ? GetChannelOrdinal(camera, s->Device.dwIpChannelMask)
                                : 0;
            info.audioChannel = valid ? s->Camera[camera].byAudioChannel : 0;
            if (limited) {
                // The two rights arrays are laid end to end, the site's first and the cameras'
                // directly behind.
                std::memcpy(info.rights, s->byRights, sizeof s->byRights);
                std::memcpy(info.rights + sizeof s->byRights, s->byCameraRights, sizeof s->byCameraRights);
            }
        }
    }
    // The pane receives the address of a member, not of a local, so the record still exists when
    // the posted message is handled.
    PostToPane(WM_PANE_CAMERA_INFO, reinterpret_cast<win::WPARAM>(&m_CameraInfo), 0);
}

void CChildView::ApplySplitLayout() {
    CTileMap& tiles = m_store.GetTileMap();
    const int split = tiles.GetSplitCount();
    // Rounds up so that leftover tiles get a page: 16 tiles at a split of 9 would make 1 + 1 = 2
    // pages. The split must not be 0.
    const int pages = TILE_COUNT / split + (TILE_COUNT % split ? 1 : 0);
    m_main.SetPageCount(pages);
    if (m_pViewFrame) m_pViewFrame->OnPlayLayoutChanged();
    PostToPane(WM_PANE_PAGE_INFO, static_cast<win::WPARAM>(tiles.GetPage()), pages);
    PostToPane(WM_PANE_SPLIT, static_cast<win::WPARAM>(split), 0);
    RelayJaskinForSplit();
}

void CChildView::ReturnToDateBeforeBackup() {
    // A year of 0 means no date was saved, so the view keeps its present one.
    if (m_DateBeforeBackup.wYear == 0) return;
    m_ViewTime = m_DateBeforeBackup;
    PostToPane(WM_PANE_SET_DATE, reinterpret_cast<win::WPARAM>(&m_DateBeforeBackup), 0);
}

void CChildView::ClearPlayTable() {
    CHANNEL_PLAY_TABLE empty{};
    // After the table is emptied, the pane is sent the availability of the selected tile again.
    m_app.SetTileTable(empty);
    PostTileState(m_store.GetTileMap().GetSelectedTile());
}

}  // namespace orvik
