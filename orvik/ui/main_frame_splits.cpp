// The main frame's modes, split layouts, pages and sequences: the mode
// buttons and SwitchMode (leaving the old mode, entering the new one, and
// going back when the remote setup cannot start), the split table both
// ways, paging with the current split button, and the channel and site
// sequences on timers 1 and 5.
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/core/view_messages.h"
#include "orvik/panels/backup_db.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/main_frame.h"
#include "orvik/ui/main_frame_hosts.h"
#include "orvik/ui/setup_remote_dlg_base.h"
#include "platform/ui/modal_service.h"

namespace orvik {

namespace {

// Moves the main frame between its screen modes and between tile layouts of 64 tiles. SwitchMode
// undoes what the old mode set up, stores the new mode, then has EnterMode build it; a 0 from
// EnterMode puts the old mode number back. Split commands, paging and the sequences share one
// path: change the tile map, have the view apply the layout, and in live mode ask for the video
// again. A split saved before playback waits in m_nSavedSplitCommand, where -1 means none, until
// RestoreSavedSplit. m_nSequenceKind picks the timer StopSequenceTimer ends, so change it after
// that call.
struct SplitRow {
    int command;
    int tiles;
};
// Searched by command and by tile count, so both columns must stay free of duplicates. The
// commands do not follow the tile order: 2126 is 64 tiles, 2127 is 6.
constexpr SplitRow kSplitTable[] = {{2120, 1},  {2121, 4},  {2122, 9}, {2123, 16}, {2124, 25},
                                    {2125, 36}, {2126, 64}, {2127, 6}, {2128, 8},  {2129, 10}};

// Shown when the recorder sent no setup data in time or the site went away.
constexpr char16_t kSetupNoDataText[] = u"The recorder did not send its setup. Remote setup is not possible now.";

// Shown when no setup-page library serves the recorder or its pages cannot
// be made from its setup files.
constexpr char16_t kSetupNoPagesText[] = u"The setup pages of this recorder cannot be shown.";

void ShowWnd(ui::CWnd* wnd, bool show) {
    if (wnd && wnd->IsWindow()) wnd->ShowWindow(show ? ui::SW_SHOW : ui::SW_HIDE);
}

}  // namespace

int CMainFrame::SplitCommandToCount(int command) {
    for (const SplitRow& row : kSplitTable)
        if (row.command == command) return row.tiles;
    // An unknown command falls back to 16 tiles, the partner of the 2123 that SplitCountToCommand
    // falls back to.
    return 16;
}

int CMainFrame::SplitCountToCommand(int count) {
    for (const SplitRow& row : kSplitTable)
        if (row.tiles == count) return row.command;
    // A count without a row, such as 12, gives the 16-tile command, so the count does not survive
    // a round trip.
    return 2123;
}

// ---- mode commands ----

void CMainFrame::OnModeCommand(int command) {
    const int site = GetCurrentSite();
    // Remote setup needs a selected site whose connect state is not 0; the site test comes first
    // so that -1 is not used as an index.
    if (command == ID_MODE_SETUP && (site < 0 || m_pStore->GetConnectState(site) == 0)) return;
    // The mode is the command's distance from ID_MODE_LIVE, so the mode command ids must run in
    // the same order as the SCREEN_ values.
    const int mode = command - ID_MODE_LIVE;
    if (mode == GetScreenMode() || m_bModeSwitchLock) return;
    // Further mode commands are refused from here on. The lock outlasts this function, which ends
    // by starting TIMER_MODE_LOCK for kModeLockMs.
    m_bModeSwitchLock = 1;
    if (GetEngineState() > 1) {
        StopEngine(FALSE);
        WaitMs(1000);
    }
    // Posted, not sent: the view gets it when messages are next handled, and this function goes
    // straight on to the switch.
    if (command == ID_MODE_SETUP && m_pView)
        m_pView->PostMessage(WM_SERVER_EVENT, 0x800001, static_cast<win::LPARAM>(site));
    if (SwitchMode(mode) == 1) {
        if (CDisplayWnd* display = GetDisplayWnd(); display && display->IsZoomed()) display->ResetDragZoom();
    }
    ClearOverlayIfUsed();
    SetTimer(TIMER_MODE_LOCK, kModeLockMs);
    UpdateFrame();
}

int CMainFrame::SetupPanelOfSite() const {
    const int site = GetCurrentSite();
    if (!m_pServerControl || site < 0) return SETUP_PANEL_FIRST;
    const int kind = m_pServerControl->GetQuorraKind(site, m_flags.m_nSetupModel.load());
    return kind == CChildView::SETUP_KIND_EX2555 || kind == CChildView::SETUP_KIND_MEMORY ? SETUP_PANEL_EX2555
                                                                                          : SETUP_PANEL_FIRST;
}

// Gives null without a view, without tabs, or when the tab is not a CSetupRemotePanel, so callers
// have to test the result.
CSetupRemotePanel* CMainFrame::SetupPanel(int panel) const {
    CTabDlg* tabs = m_pView ? m_pView->GetTabDlg() : nullptr;
    if (!tabs) return nullptr;
    return dynamic_cast<CSetupRemotePanel*>(panel == SETUP_PANEL_EX2555 ? tabs->GetSetupRemoteExTab()
                                                                        : tabs->GetSetupRemoteTab());
}

void CMainFrame::CloseSetupPage() {
    if (m_nSetupPanelOpen == SETUP_PANEL_NONE) return;
    // Marked closed before the work starts, so a second call made while the library closes returns
    // at once.
    m_nSetupPanelOpen = SETUP_PANEL_NONE;
    if (!m_pView) return;
    // The series panel uploads what the Ex2555 pages wrote, the first panel
    // the rest (the in-memory pages send their block themselves).
    const int kind = m_pView->GetOpenSetupKind();
    // The kind was read above, while the library was still open, because it decides which panel
    // uploads. If the library does not close, nothing is uploaded.
    if (!m_pView->CloseSetupLibrary()) return;
    if (CSetupRemotePanel* panel =
            SetupPanel(kind == CChildView::SETUP_KIND_EX2555 ? SETUP_PANEL_EX2555 : SETUP_PANEL_FIRST))
        panel->UploadSetup();
}

void CMainFrame::ShowPaneArea(bool show) {
    if (!m_pView) return;
    ShowWnd(ui::CWnd::FromHandle(m_pView->GetPaneWnd()), show);
}

void CMainFrame::ShowPanelContainer(win::UINT id) {
    CTabDlg* panel = m_pView ? m_pView->GetTabDlg() : nullptr;
    if (!panel) return;
    // One container is shown and the other three are hidden, so a new container must be added to
    // this list or it stays visible over the others.
    for (win::UINT c : {IDC_TAB_LIVE, IDC_TAB_SEARCH, IDC_TAB_SETUP, IDC_TAB_SETUP_EX})
        ShowWnd(panel->GetContainer(c), c == id);
    // An empty container is left alone, as it has no page 0 to select.
    if (CTabPageContainer* container = panel->GetContainer(id); container && container->PageGetCount() > 0)
        container->PageSelectionSet(0);
    panel->CloseOpenCalendar();
}

void CMainFrame::RestoreSavedSplit() {
    if (m_nSavedSplitCommand == -1) return;
    // The saved values are cleared before the split is set, so the next SaveLayoutForPlayback
    // records a fresh layout. Passing FALSE for pageForward keeps a restore of the split already
    // in use from turning the page.
    const int saved = m_nSavedSplitCommand;
    m_nSavedSplitCommand = -1;
    m_nSavedTile = -1;
    SetSplitCommand(saved, FALSE, TRUE);
}

// Returns 1 when the new mode is in place and 0 when the frame stays in the old one. The old mode
// is left before the new one is tried, so a failed entry restores the mode number but does not run
// the leaving steps backwards.
int CMainFrame::SwitchMode(int mode) {
    const int oldMode = GetScreenMode();
    int site = GetCurrentSite();
    // 2. A site that went away takes its setup page with it.
    if (site < 0 || m_pStore->GetConnectState(site) == 0) {
        if (IsSetupPageOpen()) {
            CloseSetupPage();
            ShowPaneArea(true);
        }
    }
    // 3.
    if (m_pView) m_pView->SetTreeTabMode(mode);
    // 4. Leave the old mode.
    switch (oldMode) {
    case SCREEN_LIVE:
        // Leaving live mode can be refused: a 0 here returns before the new mode is stored, so the
        // screen mode stays live. Leaving remote setup ignores the same result.
        if (m_pServerControl && m_pServerControl->DisconnectAll() == 0) return 0;
        m_pStore->GetTileMap().SaveSplitLayout(16);
        if (m_pServerControl) {
            m_pServerControl->SetAudioListen(0);
            m_pServerControl->SetAudioTalk(0);
        }
        break;
    case SCREEN_PLAYBACK:
        if (CTabDlg* panel = m_pView ? m_pView->GetTabDlg() : nullptr) panel->CloseOpenCalendar();
        RestoreSavedSplit();
        break;
    case SCREEN_BACKUP:
        RestoreSavedSplit();
        // Backup to backup restores the split but keeps the database open; it is closed on a real
        // change of mode.
        if (mode != SCREEN_BACKUP) {
            m_pBackupDB->CloseDB();
            m_pStore->AttachBackupSite(1);
            site = GetCurrentSite();
            // The backup's day belongs to the backup.
            if (m_pView) m_pView->ReturnToDateBeforeBackup();
        }
        break;
    case SCREEN_REMOTE_SETUP:
        if (m_pServerControl) m_pServerControl->DisconnectAll();
        CloseSetupPage();
        // Undoes the two things EnterMode hid for remote setup, the pane area here and the display
        // window on the next line.
        ShowPaneArea(true);
        if (CDisplayWnd* display = GetDisplayWnd()) display->ShowWindow(ui::SW_SHOW);
        break;
    default: break;
    }
    // Pairs with ReturnToDateBeforeBackup above. The test on oldMode stops a second entry into
    // backup from overwriting the kept date with the backup's own day.
    if (mode == SCREEN_BACKUP && oldMode != SCREEN_BACKUP && m_pView) m_pView->KeepDateBeforeBackup();
    // 5. The multi-window shows live video of fewer than 64 tiles only.
    SetDisplayEnabled(0);
    // Stored before EnterMode runs, so code reached from there that asks GetScreenMode sees the
    // new mode.
    m_flags.m_nScreenMode.store(mode);
    if (m_pView && (mode != SCREEN_LIVE || m_pStore->GetTileMap().GetSplitCount() == 64)) m_pView->HideJaskin();
    // 6, 7.
    const int result = EnterMode(oldMode, mode);
    if (result == 0) m_flags.m_nScreenMode.store(oldMode);
    SetDisplayEnabled(1);
    if (GetScreenMode() == SCREEN_LIVE) InvalidateDisplay();
    UpdateFrame();
    return result;
}

// Builds the screen of the given mode and returns 1, or 0 for an unknown mode or a remote setup
// that cannot start. It relies on SwitchMode to have disabled the display and to put the old mode
// number back on 0.
int CMainFrame::EnterMode(int, int mode) {
    CTileMap& tiles = m_pStore->GetTileMap();
    CChildView* view = m_pView;
    auto repostSelected = [&] {
        if (!view) return;
        view->ClearPlayTable();
        view->PostTileState(tiles.GetSelectedTile());
    };
    switch (mode) {
    case SCREEN_LIVE:
        // Live mode resets the overlay when neither word is set; playback and backup below do so
        // when both are set.
        if (!m_bVideoAdjustOpen && !m_bOverlayInUse) ResetOverlay(0);
        if (IFrameSiteTree* tree = m_pHosts->LiveTree()) tree->Rebuild();
        if (view) view->OnSearchKindChanged(0);
        ShowPanelContainer(IDC_TAB_LIVE);
        if (view) view->ApplyLayout(CChildView::LAYOUT_LIVE, FALSE);
        tiles.SetViewMode(0, 0);
        tiles.ClearVisibleTileFlags();
        RequestLiveVideoAll();
        UpdateOverlayRect();
        repostSelected();
        if (view) view->RefreshSelection(0);
        EnableCloseItem(true);
        if (view) view->EnableStatusTimeCheck(mode);
        return 1;
    case SCREEN_PLAYBACK:
    case SCREEN_BACKUP:
        if (m_bVideoAdjustOpen && m_bOverlayInUse) ResetOverlay(1);
        if (m_bSequenceRunning) {
            // As the sequence button turns it off.
            m_bSequenceRunning = 0;
            // Ends the channel or the site timer according to m_nSequenceKind. The running flag is
            // cleared separately because StopSequenceTimer does not touch it.
            StopSequenceTimer();
        }
        if (mode == SCREEN_PLAYBACK) {
            if (IFrameSiteTree* tree = m_pHosts->SearchTree()) tree->Rebuild();
        }
        if (view) view->OnSearchKindChanged(mode);
        ShowPanelContainer(IDC_TAB_SEARCH);
        if (view) view->ApplyLayout(CChildView::LAYOUT_LIVE, TRUE);
        tiles.SetViewMode(mode, 0);
        UpdateOverlayRect();
        repostSelected();
        if (view) {
            // Playback keeps the selected tile and refreshes it, while backup starts at tile 0.
            if (mode == SCREEN_PLAYBACK) view->RefreshSelection(1);
            else view->SelectTile(0, FALSE, 0);
        }
        EnableCloseItem(true);
        if (view) view->EnableStatusTimeCheck(mode);
        return 1;
    case SCREEN_REMOTE_SETUP: {
        if (view) view->EnableStatusTimeCheck(mode);
        // The recorder's setup data first: without it the pages would show
        // whatever the working folder holds.
        CSetupRemotePanel* waiting = SetupPanel(SetupPanelOfSite());
        // The wait comes before any panel or layout is changed here, so this failure has nothing
        // to put back and can simply return 0.
        if (!waiting || !waiting->WaitForSetupData()) {
            ui::MessageBox(this,
                           QString::fromStdU16String(GetText(u"MESSAGE", u"ID_MSG_SETUP_NO_DATA", kSetupNoDataText)),
                           QString());
            return 0;
        }
        // The "412" setup version word may have chosen another library.
        const int panelOfSite = SetupPanelOfSite();
        ShowPanelContainer(panelOfSite == SETUP_PANEL_EX2555 ? IDC_TAB_SETUP_EX : IDC_TAB_SETUP);
        ShowPaneArea(false);
        if (view) view->ApplyLayout(CChildView::LAYOUT_SETUP, TRUE);
        // By now the setup container is up and the pane area hidden, so this failure must bring
        // the live layout, pane area and live container back before it returns 0.
        if (!view || !view->CreateSetupLibrary()) {
            if (view) view->ApplyLayout(CChildView::LAYOUT_LIVE, TRUE);
            ShowPaneArea(true);
            ShowPanelContainer(IDC_TAB_LIVE);
            if (view) view->PostTileState(tiles.GetSelectedTile());
            tiles.SetViewMode(2, 0);
            if (CDisplayWnd* display = GetDisplayWnd()) display->Redraw();
            RequestLiveVideoAll();
            ui::MessageBox(this,
                           QString::fromStdU16String(GetText(u"MESSAGE", u"ID_MSG_SETUP_NO_PAGES", kSetupNoPagesText)),
                           QString());
            return 0;
        }
        // Set once the pages exist. After a failed start it is still SETUP_PANEL_NONE, and
        // CloseSetupPage then has nothing to do.
        m_nSetupPanelOpen = panelOfSite;
        EnableCloseItem(false);
        view->OnSearchKindChanged(2);
        if (tiles.GetSelectedTile() >= 0) {
            m_nPlaybackActive.store(0);
            UpdateFrame();
        }
        if (CDisplayWnd* display = GetDisplayWnd()) display->ShowWindow(ui::SW_HIDE);
        // Asked again after the wait, since the setup version word can change the kind. Without a
        // server control it is 0.
        const int kind =
            m_pServerControl ? m_pServerControl->GetQuorraKind(GetCurrentSite(), m_flags.m_nSetupModel.load()) : 0;
        if (kind == CChildView::SETUP_KIND_EX2555) view->ShowSetupLibrary();
        // The in-memory pages show none until the host picks one: the
        // navigation bar's first item, which the wait selected.
        if (kind == CChildView::SETUP_KIND_MEMORY) view->SwitchRemotePage(0, 0);
        return 1;
    }
    default: return 0;
    }
}

// ---- split layouts ----

void CMainFrame::SetSplitCommand(int command, ui::BOOL pageForward, ui::BOOL redraw) {
    // 1.
    if (command == m_nSplitCommand && pageForward) {
        // Choosing the split already in use turns the page. Internal callers pass FALSE for
        // pageForward so that they do not page by accident.
        NextPage();
        return;
    }
    // 2.
    m_nSplitCommand = command;
    if (redraw) SetDisplayEnabled(0);
    ClearOverlayIfUsed(true);
    CDisplayWnd* display = GetDisplayWnd();
    if (display && display->IsZoomed()) display->ResetDragZoom();
    const int split = SplitCommandToCount(command);
    if (split == 64) m_flags.m_bInputLocked.store(0);
    // 3.
    if (IsSetupPageOpen()) CloseSetupPage();
    // 4.
    CTileMap& tiles = m_pStore->GetTileMap();
    // With an unchanged tile count the page and rectangles stay as they are, so a caller that
    // needs a new layout must ask for it itself, as StartSiteSequence does.
    if (split == tiles.GetSplitCount()) {
        SetDisplayEnabled(1);
        return;
    }
    // 5.
    tiles.NormalizeSplit(split);
    const int selected = tiles.GetSelectedTile();
    // Opens the page that holds the selected tile: tile 20 in a split of 9 gives 20 / 9 + 1 = 3,
    // the page of tiles 18 to 26. Without a selection it is page 1.
    tiles.SetPage(selected >= 0 && selected < 64 ? selected / split + 1 : 1);
    RelayoutPage();
    // 6.
    if (split == 64 && m_bSequenceRunning && m_nSequenceKind == 0) {
        StopSequenceTimer();
        m_bSequenceRunning = 0;
        UpdateFrame();
    }
    // 7.
    WaitMs(30);
    if (redraw) {
        SetDisplayEnabled(1);
        InvalidateDisplay();
    }
}

void CMainFrame::SetSplitCommand(int command) { SetSplitCommand(command, FALSE, TRUE); }

// The tiles of the page again: rectangles, visible tiles, the view's
// layout and, in live mode, the live video of what is now shown.
void CMainFrame::RelayoutPage() {
    CTileMap& tiles = m_pStore->GetTileMap();
    // The rectangles and visible tiles come first because the view then applies the layout from
    // the finished tile map.
    tiles.CalcTileLayout();
    tiles.UpdateVisibleTiles();
    if (m_pView) m_pView->ApplySplitLayout();
    if (GetScreenMode() == SCREEN_LIVE) {
        tiles.ClearVisibleTileFlags();
        RequestLiveVideoAll();
    }
}

void CMainFrame::NextPage() {
    CTileMap& tiles = m_pStore->GetTileMap();
    const int split = tiles.GetSplitCount();
    if (split >= 64) return;
    // Rounded up so that a part page counts: a split of 9 gives 72 / 9 = 8 pages. Pages count from
    // 1, and page 8 goes to 8 % 8 + 1 = 1.
    const int pages = (64 + split - 1) / split;
    tiles.SetPage(tiles.GetPage() % pages + 1);
    tiles.UpdateVisibleTiles();
    if (m_pView) m_pView->ApplySplitLayout();
    InvalidateDisplay();
    ClearOverlayIfUsed();
    if (GetScreenMode() == SCREEN_LIVE) {
        tiles.ClearVisibleTileFlags();
        RequestLiveVideoAll();
    }
}

int CMainFrame::SaveLayoutForPlayback() {
    // The first save wins: until RestoreSavedSplit sets -1 again, later calls return the saved
    // tile and leave the user's layout untouched.
    if (m_nSavedSplitCommand == -1) {
        m_nSavedSplitCommand = SplitCountToCommand(m_pStore->GetSplit());
        m_nSavedTile = m_pStore->GetTileMap().GetSelectedTile();
    }
    return m_nSavedTile;
}

// The search panel's name for the same save: the split and the selected
// tile, so that the date/time page can select that tile again.
int CMainFrame::SaveSplitCommand() {
    SaveLayoutForPlayback();
    return m_nSavedSplitCommand;
}

// ---- sequences ----

void CMainFrame::OnSequenceCommand() {
    if (GetEngineState() > 1) StopEngine(FALSE);
    m_bSequenceRunning = m_bSequenceRunning ? 0 : 1;
    // Kind 0 steps through channel pages and any other kind through sites. A timer id of 0 means
    // not running, and the dwell time is turned from seconds into milliseconds for SetTimer.
    if (m_nSequenceKind == 0) {
        if (m_pStore->GetSplit() < 64) {
            if (m_nChannelSequenceTimer == 0)
                m_nChannelSequenceTimer = SetTimer(
                    TIMER_CHANNEL_SEQUENCE, static_cast<win::UINT>(DwellCommandToSeconds(m_nDwellCommand) * 1000));
            else StopSequenceTimer();
        }
    } else if (m_nSiteSequenceTimer == 0) {
        m_pStore->GetTileMap().SaveSplitLayout(16);
        StartSiteSequence();
    } else {
        StopSequenceTimer();
        if (CDisplayWnd* display = GetDisplayWnd()) display->Redraw();
        RequestLiveVideoAll();
    }
    UpdateFrame();
}

// Ends the timer of the current m_nSequenceKind. The running flag is left to the caller, and for
// sites a running engine is stopped too.
void CMainFrame::StopSequenceTimer() {
    if (m_nSequenceKind == 0) {
        KillTimer(TIMER_CHANNEL_SEQUENCE);
        m_nChannelSequenceTimer = 0;
    } else {
        KillTimer(TIMER_SITE_SEQUENCE);
        m_nSiteSequenceTimer = 0;
        if (GetEngineState() > 1) StopEngine(FALSE);
    }
}

void CMainFrame::StartSiteSequence() {
    CTileMap& tiles = m_pStore->GetTileMap();
    m_nSiteSequenceIndex = GetCurrentSite();
    // Splits of 16 or fewer tiles become 16; larger ones are kept. That call returns early when
    // the count is unchanged, hence the full relayout below.
    SetSplitCommand(tiles.GetSplitCount() > 16 ? m_nSplitCommand : 2123, FALSE, TRUE);
    tiles.SetPage(1);
    tiles.SelectTile(0);
    tiles.CalcTileLayout();
    tiles.UpdateVisibleTiles();
    if (m_pView) m_pView->ApplySplitLayout();
    const int sites = m_pStore->GetSiteCount();
    if (sites > 0) {
        // Brings the index into 0 to sites - 1 even when no site is selected: with 5 sites, -1
        // becomes (-1 + 5) % 5 = 4. The test above keeps the division from meeting zero sites.
        m_nSiteSequenceIndex = ((m_nSiteSequenceIndex % sites) + sites) % sites;
        tiles.AssignCameraToTile(tiles.GetSelectedTile(), -1, m_nSiteSequenceIndex);
    }
    // The first site is shown now; the timer set next brings the following one a dwell time later.
    CommonSiteStep();
    m_nSiteSequenceTimer =
        SetTimer(TIMER_SITE_SEQUENCE, static_cast<win::UINT>(DwellCommandToSeconds(m_nDwellCommand) * 1000));
}

// Shared by the start and the steps of the site sequence. The caller must have assigned the site
// to the tile already, because the video is requested here.
void CMainFrame::CommonSiteStep() {
    CTileMap& tiles = m_pStore->GetTileMap();
    SetDisplayEnabled(0);
    RequestLiveVideoAll();
    for (int t = 0; t < 64; ++t) tiles.SetKeyFrameSeen(t, 0);
    WaitMs(30);
    InvalidateDisplay();
    if (m_bSingleChannelLayout && GetEngineState() > 1) StopEngine(FALSE);
    SetDisplayEnabled(1);
    if (m_pView) m_pView->SelectTile(0, FALSE, 0);
}

void CMainFrame::OnChannelSequenceStep() {
    CTileMap& tiles = m_pStore->GetTileMap();
    const int split = tiles.GetSplitCount();
    if (split >= 64) return;
    const int pages = (64 + split - 1) / split;
    int page = tiles.GetPage();
    // Looks at each other page at least once. A split of 9 has 8 pages and 7 tries; a split of 16
    // has 4 pages and 4 tries, the last being the current page.
    for (int tries = 0; tries < 64 / split; ++tries) {
        page = page % pages + 1;
        const int first = (page - 1) * split;
        for (int i = 0; i < split; ++i) {
            // The last page can reach past tile 63 and wraps: page 8 of a split of 9 starts at 63
            // and goes on with tiles 0 to 7.
            const int tile = (first + i) % 64;
            const int state = tiles.GetTileState(tile);
            // The first tile in a state other than 0, 1 or 2 decides the page and becomes the
            // selection. If there is none, nothing changes.
            if (state == 0 || state == 1 || state == 2) continue;
            tiles.SetPage(page);
            tiles.SelectTile(tile);
            tiles.UpdateVisibleTiles();
            if (m_pView) m_pView->ApplySplitLayout();
            if (GetScreenMode() == SCREEN_LIVE) {
                tiles.ClearVisibleTileFlags();
                RequestLiveVideoAll();
            }
            if (m_pView) m_pView->RefreshSelection(0);
            InvalidateDisplay();
            return;
        }
    }
}

void CMainFrame::OnSiteSequenceStep() {
    const int sites = m_pStore->GetSiteCount();
    int found = -1;
    int index = m_nSiteSequenceIndex;
    // Starts after the current site and ends with it: from index 2 of 4 the order is 3, 0, 1, 2.
    // With no sites the loop does not run, so there is no division by zero.
    for (int step = 0; step < sites; ++step) {
        index = ((index + 1) % sites + sites) % sites;
        if (m_pStore->GetConnectState(index) != 0) {
            found = index;
            break;
        }
    }
    if (found < 0) {
        // The timer is stopped while the kind still means sites; with the kind set to 0 first, the
        // channel timer would be killed instead.
        StopSequenceTimer();
        m_nSequenceKind = 0;
        return;
    }
    m_nSiteSequenceIndex = found;
    // When the search comes back to the site shown last, such as the one connected site, its video
    // is left running and not requested again.
    if (found == m_nLastShownSite) return;
    m_nLastShownSite = found;
    CTileMap& tiles = m_pStore->GetTileMap();
    tiles.AssignCameraToTile(tiles.GetSelectedTile(), -1, found);
    CommonSiteStep();
}

}  // namespace orvik
