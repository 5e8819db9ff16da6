// The central view's selection of tile, site, camera and day, and the small
// posts to the search tabs and the tree tabs.
#include <mutex>

#include "imports/yarrik/common_api.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/core/view_messages.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/view_frame.h"
#include "orvik/ui/display_wnd.h"

namespace orvik {

namespace {

constexpr int kPtzPage = 1;  // of the live container
constexpr int kPtzModeOn = 501;
constexpr int kPtzModeOff = 502;

}  // namespace

void CChildView::SelectTile(int tile, win::BOOL store, uintptr_t treeItem) {
    if (tile < -1 || tile >= TILE_COUNT) tile = -1;
    CTileMap& tiles = m_store.GetTileMap();
    const bool changed = tile != tiles.GetSelectedTile();
    if (store) tiles.SelectTile(tile);

    TILE_MAP_ENTRY entry{};
    const bool hasTile = tile >= 0 && tiles.GetTileEntry(tile, &entry);
    const int site = hasTile ? entry.site : -1;
    const int camera = hasTile ? entry.camera : -1;
    const int mode = m_flags.m_nScreenMode.load();
    const bool searchKind = m_flags.m_nSearchKind.load() != 0;
    CDisplayWnd* display = m_main.GetDisplayWnd();

    // A playing engine stops when the selection leaves what it plays.
    if (m_main.GetEngineState() != 0) {
        bool stop = false;
        if (mode == SCREEN_LIVE) stop = changed;
        else if (searchKind) stop = true;
        else stop = tile < 0 || site != m_store.GetCurrentSite();
        if (stop) {
            m_main.StopEngine();
            if (mode != SCREEN_LIVE && searchKind && display) {
                display->ResetAllTiles();
                display->Redraw();
            }
        }
    }

    if (!m_main.IsFullScreen()) {
        m_main.SetPlaybackSite(site, camera);
        if (tile >= 0) tiles.GoToTile(tile);
        if (tile < 0) {
            ClearPlayTable();
            PostToPane(WM_PANE_TILE_STATE, static_cast<win::WPARAM>(-1), 0);
        } else if (mode == SCREEN_BACKUP) {
            m_main.PostToBackupWorker(WM_BSW_GET_TIMETABLE, reinterpret_cast<win::WPARAM>(&m_ViewTime), 0);
            if (m_pViewFrame) m_pViewFrame->SetPlayPosition(m_ViewTime, TRUE);
        } else if (m_store.GetConnectState(site) == 0) {
            auto table = std::make_unique<CHANNEL_PLAY_TABLE>();
            m_app.GetTileTableCopy(table.get());
            table->channel[tile] = CHANNEL_PLAY_INFO{};
            m_app.SetTileTable(*table);
            PostTileState(tile);
        } else {
            if (site != m_store.GetCurrentSite()) {
                win::TIME_ZONE_INFORMATION zone{};
                if (m_store.GetServerTimeZone(site, &zone)) CCommonAPI::SetServerTimeZone(zone);
                std::lock_guard<std::recursive_mutex> guard(m_store.GetTableLock());
                if (const SITE_INFO* info = m_store.GetSiteInfo(site))
                    CCommonAPI::SetCheckServerTime(info->byTimeCheck);
            }
            if (m_pFacade) m_pFacade->SearchByTime(site, m_ViewTime);
            SetTimer(TIMER_DAY_TABLE, kDayTablePeriodMs);
        }
        if (mode == SCREEN_LIVE && tile >= 0) SelectionPtzStep(tile, site, camera);
        if ((mode == SCREEN_PLAYBACK || mode == SCREEN_BACKUP) && searchKind && display) {
            display->ResetAllTiles();
            display->Redraw();
        }
        SendCameraInfoToPane(site, camera);
    }

    // The playback mark follows the selected tile's data at the engine's minute.
    if (m_pViewFrame) {
        if (!m_pViewFrame->FindChannelWithData(true)) m_main.SetPlaybackActive(0);
        else if (m_main.GetEngineState() != 0) m_main.SetPlaybackActive(1);
    }

    // The tree of the mode shows the given item, or the tile's.
    if (mode == SCREEN_BACKUP) {
        if (tile >= 0) SelectInTreeTab(SCREEN_BACKUP, tile);
    } else if (m_pViewFrame && (treeItem != 0 || tile >= 0)) {
        // A tile that plays a camera of a logged-on site selects that
        // camera's item as a click on it would: its site becomes the current
        // one, shown on the status page. Any other selection made here (the
        // tree's own item given back, the fallback to a parent item) is not
        // taken for a user's choice, so that it leaves the tile selection be.
        const bool choosesSite = treeItem == 0 && hasTile && m_store.GetConnectState(site) == 3 &&
                                 tiles.FindPlayingTile(site, camera) == tile;
        const int guard = m_store.GetTreeUpdateGuard();
        if (!choosesSite) m_store.SetTreeUpdateGuard(1);
        m_pViewFrame->SelectInSiteTree(mode, tile, treeItem);
        m_store.SetTreeUpdateGuard(guard);
    }
}

void CChildView::SelectionPtzStep(int tile, int site, int camera) {
    if (!m_pTabDlg || m_pTabDlg->m_wndTabLive.PageSelectionGet() != kPtzPage) return;
    CTabPTZDlg& ptz = m_pTabDlg->GetPtzTab();
    if (!ptz.UpdateForTile(tile)) {
        if (CDisplayWnd* display = m_main.GetDisplayWnd()) display->Redraw();
    }
    const int previous = m_nPtzCamera;
    if (camera == previous && site == m_nPtzSite) return;
    if (previous >= 0 && m_pFacade) {
        ptz.EndPresetSetup();  // "539" for a camera in preset setup
        m_pFacade->SendPtzCommand(m_nPtzSite, kPtzModeOff, static_cast<uint32_t>(previous), -1);
        ptz.ClearPtzActive();
    }
    if (camera >= 0 && m_pFacade) m_pFacade->SendPtzCommand(site, kPtzModeOn, static_cast<uint32_t>(camera), -1);
    m_nPtzSite = site;
    m_nPtzCamera = camera;
}

void CChildView::RefreshSelection(win::BOOL store) {
    RunOnGui([this, store] {
        CTileMap& tiles = m_store.GetTileMap();
        const int tile = tiles.GetSelectedTile();
        const int site = tile >= 0 ? tiles.GetSelectedSite() : -1;
        SelectTile(m_store.GetConnectState(site) != 0 ? tile : -1, store, 0);
    });
}

void CChildView::SetSearchDate(const win::SYSTEMTIME& date) {
    if (!m_pTabDlg) return;
    ISearchDatePage* const tabs[] = {m_pTabDlg->GetEventTab(), m_pTabDlg->GetLogTab(), m_pTabDlg->GetSmartTab(),
                                     m_pTabDlg->GetAtmposTab()};
    for (ISearchDatePage* tab : tabs)
        if (tab) tab->SetSearchDate(date);
}

void CChildView::EnableSearchTabs(win::BOOL enable) {
    if (!m_pTabDlg) return;
    switch (m_flags.m_nSearchKind.load()) {
    case SEARCH_KIND_EVENT:
        if (ITabEventPage* tab = m_pTabDlg->GetEventTab()) tab->EnableCalendarButtons(enable);
        break;
    case SEARCH_KIND_SMART:
        if (ITabSmartPage* tab = m_pTabDlg->GetSmartTab()) tab->EnableCalendarButtons(enable);
        break;
    case SEARCH_KIND_ATMPOS:
        if (ITabAtmposPage* tab = m_pTabDlg->GetAtmposTab()) tab->EnableCalendarButtons(enable);
        break;
    default: break;
    }
}

void CChildView::SetTreeTabMode(int mode) {
    if (!m_pTabDlg) return;
    const int value = mode >= 1 && mode <= 3 ? mode : 0;
    if (CTabPage* tree = m_pTabDlg->GetSearchTreeTab(); tree && tree->GetSafeHwnd())
        win::PostMessage(tree->GetSafeHwnd(), WM_TREETAB_SET_MODE, static_cast<win::WPARAM>(value), 0);
}

void CChildView::SelectInTreeTab(int mode, int tile) {
    if (!m_pTabDlg) return;
    const int value = mode >= 1 && mode <= 3 ? mode : 0;
    if (CTabPage* tree = m_pTabDlg->GetSearchTreeTab(); tree && tree->GetSafeHwnd())
        win::PostMessage(tree->GetSafeHwnd(), WM_TREETAB_SELECT, static_cast<win::WPARAM>(value), tile);
}

}  // namespace orvik
