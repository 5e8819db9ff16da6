// The main frame's commands: what each does and the rule that enables it
// (menu items and tool-bar buttons alike), the mode buttons' marks and the
// panel pages they enable, the on-screen-display switches, the dwell time,
// the sequence mode, the languages, the site list and the small dialogs.
#include <QString>

#include <cstring>
#include <mutex>

#include "orvik/core/net/connection_queue.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/panels/backup_db.h"
#include "orvik/panels/jpeg_export.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/ui/about_dlg.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/client_password_dlg.h"
#include "orvik/ui/color_adjustment_dlg.h"
#include "orvik/ui/connect_gr_list.h"
#include "orvik/ui/main_frame.h"
#include "orvik/ui/main_frame_hosts.h"
#include "orvik/ui/update_dlg.h"
#include "platform/ui/cmd_ui.h"
#include "platform/ui/gui_thread.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/modal_service.h"

namespace orvik {

namespace {

// Carries out the frame's commands and decides when each one is enabled. A menu or tool-bar
// refresh comes in through OnUpdateCmdUI and ends in UpdateCommand, and OnCommand runs the same
// rule on a temporary CCmdUI before it acts, so both follow one set of conditions. The rules read
// the screen mode, connection, user rights, worker state and sequence flags, while the command
// handlers change those flags and then refresh the frame. The mode and sequence rules do more than
// report: they also enable panel pages and stop sequence timers, so a refresh can change state.
QString ToQString(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// WorkerState sets this bit, and the rules for export, live mode and setup mode test it, so all
// three close while an export runs.
constexpr uint32_t kWorkerExportBit = 0x10;

// The pages of the left panel's live and search containers.
constexpr int kLivePtzPage = 1, kLiveLogPage = 2, kLiveFavoritePage = 3;
// These numbers are handed to PageGet as they stand, so they have to follow the order of the pages
// in the panel's containers.
constexpr int kSearchEventPage = 1, kSearchBookmarkPage = 2, kSearchSmartPage = 3, kSearchAtmPosPage = 4;

// The page's window takes input only while enabled.
void EnablePage(CTabPageContainer& container, int page, bool enable) {
    // A page that is missing or has no window yet is skipped. The mode button rule calls this on
    // each refresh, so such a page gets its state on a later pass.
    if (CTabPage* p = container.PageGet(page); p && p->IsWindow()) p->EnableWindow(enable ? TRUE : FALSE);
}

}  // namespace

// Any command other than the three listed gives 5, which is how ID_DWELL_5 itself is served.
int CMainFrame::DwellCommandToSeconds(int command) {
    switch (command) {
    case ID_DWELL_10: return 10;
    case ID_DWELL_15: return 15;
    case ID_DWELL_20: return 20;
    default: return 5;
    }
}

// Not a full inverse: 12 seconds maps to ID_DWELL_5, which maps back to 5 seconds.
int CMainFrame::DwellSecondsToCommand(int seconds) {
    switch (seconds) {
    case 10: return ID_DWELL_10;
    case 15: return ID_DWELL_15;
    case 20: return ID_DWELL_20;
    default: return ID_DWELL_5;
    }
}

// ---- facts the rules read ----

int CMainFrame::GetCurrentSite() const { return m_pStore->GetCurrentSite(); }

// Only state 3 counts as connected. OnSiteList uses a wider test and treats any state other than 0
// as something to disconnect.
bool CMainFrame::IsConnected() const {
    const int site = GetCurrentSite();
    return site >= 0 && m_pStore->GetConnectState(site) == 3;
}

// With no server control each right is refused, so the commands that depend on a right stay
// disabled.
bool CMainFrame::HasRight(int right) const {
    return m_pServerControl && m_pServerControl->HasUserRight(GetCurrentSite(), right, 0) != 0;
}

bool CMainFrame::IsHollinLiveActive() const { return m_pStore->GetTileMap().GetExtraLiveRequest().active != 0; }

bool CMainFrame::IsSetupPageOpen() const { return m_nSetupPanelOpen != SETUP_PANEL_NONE; }
bool CMainFrame::IsSetupPageOpen(int panel) const { return m_nSetupPanelOpen == panel; }

// The worker state of the current site with its export-running flag folded
// into the export bit.
int CMainFrame::WorkerState() const {
    if (!m_pServerControl) return 0;
    uint32_t exportFlag = 0;
    uint32_t state = m_pServerControl->GetWorkerState(GetCurrentSite(), &exportFlag);
    // The bit is added to whatever the worker reports: state 0x03 with the flag set becomes 0x13.
    // Callers therefore test a single value instead of a state and a separate flag.
    if (exportFlag) state |= kWorkerExportBit;
    return static_cast<int>(state);
}

int CMainFrame::GetOsdFlag(int command) const {
    switch (command) {
    case ID_OSD_CHANNEL: return m_osd.channelNumber.load();
    case ID_OSD_SITE: return m_osd.siteTitle.load();
    case ID_OSD_CAMERA: return m_osd.cameraTitle.load();
    case ID_OSD_PLAYBACK_TIME: return m_osd.dateTime.load();
    case ID_OSD_PTZ: return m_osd.ptz.load();
    case ID_OSD_AUDIO: return m_osd.audio.load();
    case ID_OSD_ATMPOS: return m_osd.textLines.load();
    case ID_OSD_SELECT_ALL: return m_bOsdAll;
    default: return 0;
    }
}

// ---- commands ----

bool CMainFrame::OnCommand(win::UINT id) {
    // A command that is disabled does nothing, whoever sends it.
    ui::CCmdUI state;
    state.m_nID = id;
    // An id that IsFrameCommand does not know skips the rule and runs unchecked if a branch below
    // handles it. New commands must therefore be added to that list as well.
    if (IsFrameCommand(id)) {
        // The result lands in the local object, so no menu item is touched. The rule's side
        // effects still happen, though: the ID_SEQUENCE rule can stop a running sequence and the
        // mode rules can enable or disable panel pages.
        UpdateCommand(&state);
        // Returning true reports the command as handled even though nothing was done, unlike the
        // false of an unknown id.
        if (!state.m_bEnabled) return true;
    }
    // The range tests here, in IsFrameCommand and in UpdateCommand rely on each group's ids being
    // numbered in a row with no foreign id in between.
    if (id >= ID_SPLIT_FIRST && id <= ID_SPLIT_LAST) {
        SetSplitCommand(static_cast<int>(id), TRUE, TRUE);
        if (m_pView) m_pView->RefreshSelection(0);
        UpdateFrame();
        return true;
    }
    if (id >= ID_OSD_CHANNEL && id <= ID_OSD_SELECT_ALL) {
        OnOsdCommand(static_cast<int>(id));
        return true;
    }
    if (id >= ID_DWELL_5 && id <= ID_DWELL_20) {
        OnDwellCommand(static_cast<int>(id));
        return true;
    }
    if (id >= ID_LANGUAGE_FIRST && id <= ID_LANGUAGE_LAST) {
        OnLanguageCommand(static_cast<int>(id));
        return true;
    }
    if (id >= ID_RESOLUTION_1024 && id <= ID_RESOLUTION_FULL) {
        OnResolutionCommand(static_cast<int>(id));
        return true;
    }
    switch (id) {
    // Posting rather than closing directly lets this handler return before the window handles
    // WM_CLOSE.
    case ID_APP_EXIT: PostMessage(ui::WM_CLOSE); return true;
    case ID_FILE_JPEG_SAVING: OnJpegSaving(); return true;
    case ID_FILE_CLIENT_PASSWORD: OnClientPassword(); return true;
    case ID_FILE_BACKUP_SEARCH: m_pBackupDB->OpenBackupSet(); return true;
    case ID_FILE_BACKUP_SEARCH_END: LeaveBackupMode(*this); return true;
    case ID_FILE_SOFTWARE_UPDATE: OnSoftwareUpdate(); return true;
    // The windows the central view hosts.
    case ID_EXPORT:
        if (m_pView) m_pView->OpenExportDialog();
        return true;
    case ID_PRINT:
        if (m_pView) m_pView->PrintImage();
        return true;
    case ID_TOOLS_EMAP:
        if (m_pView) m_pView->OpenHollin();
        return true;
    case ID_TOOLS_MULTI_WINDOW:
        if (m_pView) m_pView->OpenJaskin();
        return true;
    case ID_TOOLS_PROTECT:
        if (m_pView) m_pView->OpenProtectDialog();
        return true;
    case ID_SEQUENCE_CHANNEL:
    case ID_SEQUENCE_SITE: OnSequenceModeCommand(static_cast<int>(id)); return true;
    case ID_SEQUENCE: OnSequenceCommand(); return true;
    case ID_VIDEO_ADJUSTMENT: OnVideoAdjustment(); return true;
    case ID_TOOLS_CONNECTION_INFO: OnSiteList(); return true;
    case ID_HELP_ABOUT: OnAbout(); return true;
    case ID_MODE_LIVE:
    case ID_MODE_SEARCH:
    case ID_MODE_SETUP: OnModeCommand(static_cast<int>(id)); return true;
    case ID_FULL_SCREEN:
        // The display is switched off before the window changes and back on 30 ms after. The
        // repaint has to come last, when the display is enabled again.
        SetDisplayEnabled(0);
        ApplyFullScreen();
        WaitMs(30);
        SetDisplayEnabled(1);
        InvalidateDisplay();
        return true;
    default:
        // Backup search belongs to windows not built here.
        return false;
    }
}

// Must name the same ids as OnCommand and UpdateCommand. An id left out here loses its rule twice:
// OnCommand no longer checks it, and OnUpdateCmdUI sends it to the base class.
bool CMainFrame::IsFrameCommand(win::UINT id) {
    if (id >= ID_SPLIT_FIRST && id <= ID_SPLIT_LAST) return true;
    if (id >= ID_OSD_CHANNEL && id <= ID_OSD_SELECT_ALL) return true;
    if (id >= ID_DWELL_5 && id <= ID_DWELL_20) return true;
    if (id >= ID_LANGUAGE_FIRST && id <= ID_LANGUAGE_LAST) return true;
    if (id >= ID_RESOLUTION_1024 && id <= ID_RESOLUTION_FULL) return true;
    switch (id) {
    case ID_APP_EXIT:
    case ID_FILE_JPEG_SAVING:
    case ID_FILE_CLIENT_PASSWORD:
    case ID_FILE_BACKUP_SEARCH:
    case ID_FILE_BACKUP_SEARCH_END:
    case ID_FILE_SOFTWARE_UPDATE:
    case ID_SEQUENCE_CHANNEL:
    case ID_SEQUENCE_SITE:
    case ID_SEQUENCE:
    case ID_VIDEO_ADJUSTMENT:
    case ID_TOOLS_CONNECTION_INFO:
    case ID_TOOLS_EMAP:
    case ID_TOOLS_MULTI_WINDOW:
    case ID_TOOLS_PROTECT:
    case ID_HELP_ABOUT:
    case ID_MODE_LIVE:
    case ID_MODE_SEARCH:
    case ID_MODE_SETUP:
    case ID_EXPORT:
    case ID_PRINT:
    case ID_FULL_SCREEN: return true;
    default: return false;
    }
}

void CMainFrame::OnUpdateCmdUI(ui::CCmdUI* cmdUI) {
    if (cmdUI && IsFrameCommand(cmdUI->m_nID)) UpdateCommand(cmdUI);
    else ui::CFrameWnd::OnUpdateCmdUI(cmdUI);
}

void CMainFrame::UpdateCommand(ui::CCmdUI* cmdUI) {
    const win::UINT id = cmdUI->m_nID;
    const int mode = GetScreenMode();
    const bool playbackActive = m_nPlaybackActive.load() != 0;
    if (id >= ID_SPLIT_FIRST && id <= ID_SPLIT_LAST) {
        // Kind 1 is the site sequence, as OnSequenceModeCommand sets it. A running channel
        // sequence, kind 0, leaves the split commands enabled.
        cmdUI->Enable(mode != SCREEN_REMOTE_SETUP && !IsSetupPageOpen() &&
                      !(m_bSequenceRunning && m_nSequenceKind == 1) && m_flags.m_bInputLocked.load() == 0);
        return;
    }
    if (id >= ID_OSD_CHANNEL && id <= ID_OSD_SELECT_ALL) {
        cmdUI->Enable(TRUE);
        cmdUI->SetCheck(id == ID_OSD_ATMPOS ? 0 : GetOsdFlag(static_cast<int>(id)));
        return;
    }
    if (id >= ID_DWELL_5 && id <= ID_DWELL_20) {
        // The dwell time is fixed while a sequence runs, but the current choice stays marked.
        cmdUI->Enable(!m_bSequenceRunning);
        cmdUI->SetRadio(static_cast<int>(id) == m_nDwellCommand);
        return;
    }
    if (id >= ID_LANGUAGE_FIRST && id <= ID_LANGUAGE_LAST) {
        cmdUI->Enable(TRUE);
        cmdUI->SetRadio(m_text.IsCurrentCommand(static_cast<int>(id)));
        return;
    }
    if (id >= ID_RESOLUTION_1024 && id <= ID_RESOLUTION_FULL) {
        const win::SIZE screen = GetScreenSize();
        bool enable = mode == SCREEN_LIVE;
        if (id == ID_RESOLUTION_1152) enable = enable && screen.cx >= 1156 && screen.cy >= 864;
        if (id == ID_RESOLUTION_FULL) {
            const int w = ui::GetSystemMetrics(ui::SM_CXSCREEN), h = ui::GetSystemMetrics(ui::SM_CYSCREEN);
            // Both sides must match to close the entry: a 1024 by 768 screen loses it, while 1024
            // by 600 or 1280 by 768 keeps it.
            enable = enable && !(w == 1024 && h == 768);
        }
        cmdUI->Enable(enable);
        cmdUI->SetRadio(static_cast<int>(id) == m_nResolutionCommand);
        return;
    }
    switch (id) {
    case ID_APP_EXIT: {
        const int engine = GetEngineState();
        // OnCommand asks this rule too, so in engine states 4 and 5 the exit command posts no
        // WM_CLOSE.
        cmdUI->Enable(mode != SCREEN_REMOTE_SETUP && engine != 4 && engine != 5);
        return;
    }
    case ID_FILE_JPEG_SAVING: cmdUI->Enable(IsConnected() && playbackActive); return;
    case ID_FILE_CLIENT_PASSWORD: cmdUI->Enable(TRUE); return;
    case ID_FILE_BACKUP_SEARCH: cmdUI->Enable(mode == SCREEN_PLAYBACK || mode == SCREEN_BACKUP); return;
    case ID_FILE_BACKUP_SEARCH_END: cmdUI->Enable(mode == SCREEN_BACKUP); return;
    case ID_FILE_SOFTWARE_UPDATE:
        // A connected site with protocol 1 needs no user right here; a site with another protocol
        // needs right 2.
        cmdUI->Enable(IsConnected() && (m_pStore->GetProtocol(GetCurrentSite()) == 1 || HasRight(2)));
        return;
    case ID_SEQUENCE_CHANNEL:
    case ID_SEQUENCE_SITE:
        cmdUI->Enable(TRUE);
        cmdUI->SetRadio(static_cast<int>(id) == m_nSequenceModeCommand);
        return;
    case ID_SEQUENCE: UpdateSequenceButton(cmdUI); return;
    case ID_VIDEO_ADJUSTMENT:
        cmdUI->Enable((mode == SCREEN_PLAYBACK || mode == SCREEN_BACKUP) &&
                      m_pStore->GetTileMap().GetSelectedTile() >= 0);
        return;
    case ID_TOOLS_CONNECTION_INFO: cmdUI->Enable(mode == SCREEN_LIVE); return;
    case ID_TOOLS_EMAP: cmdUI->Enable(mode == SCREEN_LIVE && HasRight(8) && IsConnected()); return;
    case ID_TOOLS_MULTI_WINDOW:
        cmdUI->Enable(mode == SCREEN_LIVE && m_pStore->GetSplit() < 64 && !m_pStore->HasLinuxDat());
        return;
    case ID_TOOLS_PROTECT: cmdUI->Enable(IsConnected() && playbackActive && HasRight(9)); return;
    case ID_HELP_ABOUT: cmdUI->Enable(TRUE); return;
    case ID_MODE_LIVE:
    case ID_MODE_SEARCH:
    case ID_MODE_SETUP: UpdateModeButton(cmdUI); return;
    case ID_EXPORT:
        // A connection is not tested here as it is for printing; right 3 on the current site and a
        // worker with no export running decide.
        cmdUI->Enable(!IsHollinLiveActive() && HasRight(3) && (WorkerState() & kWorkerExportBit) == 0);
        return;
    case ID_PRINT: cmdUI->Enable(!IsHollinLiveActive() && IsConnected() && playbackActive); return;
    case ID_FULL_SCREEN:
        cmdUI->Enable(mode == SCREEN_LIVE && IsConnected() && !IsSetupPageOpen() && !IsHollinLiveActive());
        return;
    default: return;
    }
}

// Besides the button it sets which panel pages take input, but only for the mode now on screen. A
// change of rights or connection thus reaches the pages at the next refresh.
void CMainFrame::UpdateModeButton(ui::CCmdUI* cmdUI) {
    const int mode = GetScreenMode();
    CTabDlg* panel = m_pView ? m_pView->GetTabDlg() : nullptr;
    switch (cmdUI->m_nID) {
    case ID_MODE_LIVE: {
        // Leaving here skips the mark and the pages too, so both keep the state of the refresh
        // before the export began.
        if (WorkerState() & kWorkerExportBit) {
            cmdUI->Enable(FALSE);
            return;
        }
        cmdUI->Enable(TRUE);
        cmdUI->SetRadio(mode == SCREEN_LIVE);
        if (mode == SCREEN_LIVE && panel) {
            // The site tree (page 0) is never switched off.
            CTabPageContainer& live = panel->m_wndTabLive;
            EnablePage(live, kLiveLogPage, HasRight(6));
            EnablePage(live, kLivePtzPage, HasRight(4));
            EnablePage(live, kLiveFavoritePage, true);
        }
        return;
    }
    case ID_MODE_SEARCH: {
        if (IsHollinLiveActive()) {
            cmdUI->Enable(FALSE);
            return;
        }
        cmdUI->Enable(TRUE);
        const bool marked = mode == SCREEN_PLAYBACK || mode == SCREEN_BACKUP;
        cmdUI->SetRadio(marked);
        if (!marked || !panel) return;
        // The date/time page (0) is never switched off; the other four are
        // the event, bookmark, smart and ATM/POS pages.
        CTabPageContainer& search = panel->m_wndTabSearch;
        const int site = GetCurrentSite();
        // All four start closed. A live site that is not connected, lacks right 1 or has a
        // protocol other than 0 leaves them so, and only the date/time page remains usable. In
        // backup mode the bookmark page stays closed as well.
        bool event = false, bookmark = false, smart = false, atmPos = false;
        if (mode == SCREEN_BACKUP) {
            // Every store generation answers the smart search; the ATM/POS
            // page serves a copy that holds text records.
            event = smart = true;
            atmPos = m_pBackupDB && m_pBackupDB->HasTextData();
        } else if (IsConnected() && HasRight(1) && m_pStore->GetProtocol(site) == 0) {
            event = bookmark = true;
            // Kind 0 means the site offers no smart search.
            smart = m_pServerControl && m_pServerControl->GetSmartSearchKind(site) != 0;
            // The pointer from GetSiteInfo leads into the site table, so the lock is held until
            // the flag has been read. The mutex is recursive, so calls that lock it again on this
            // thread do not block.
            std::lock_guard<std::recursive_mutex> guard(m_pStore->GetTableLock());
            const SITE_INFO* info = m_pStore->GetSiteInfo(site);
            atmPos = info && (info->Device.dwFlags & DI_FLAG_TEXT_INPUT) != 0;
        }
        EnablePage(search, kSearchEventPage, event);
        EnablePage(search, kSearchBookmarkPage, bookmark);
        EnablePage(search, kSearchSmartPage, smart);
        EnablePage(search, kSearchAtmPosPage, atmPos);
        return;
    }
    default: {
        if (IsHollinLiveActive()) {
            cmdUI->Enable(FALSE);
            return;
        }
        // Setup needs right 2 and no export in progress. The mark depends on the same result, so a
        // disabled button is never marked, even in setup mode.
        const bool enable = HasRight(2) && (WorkerState() & kWorkerExportBit) == 0;
        cmdUI->Enable(enable);
        cmdUI->SetRadio(enable && mode == SCREEN_REMOTE_SETUP);
        return;
    }
    }
}

// This rule also ends sequences. A lost connection or a switch to playback stops the timers when
// the button is next refreshed, not at the moment of the change.
void CMainFrame::UpdateSequenceButton(ui::CCmdUI* cmdUI) {
    const int mode = GetScreenMode();
    const bool connected = IsConnected();
    // Clears the timers and the running flag but leaves the sequence kind and mode command alone,
    // so the user's choice of channel or site survives a stop.
    auto stopAll = [this] {
        KillTimer(TIMER_CHANNEL_SEQUENCE);
        KillTimer(TIMER_SITE_SEQUENCE);
        m_bSequenceRunning = 0;
        m_nChannelSequenceTimer = 0;
        m_nSiteSequenceTimer = 0;
    };
    // This stops the sequence but does not return. With SETUP_PANEL_FIRST open on a connected site
    // in live mode, the button goes on to the normal rule below and ends up unchecked, while
    // SETUP_PANEL_EX2555 also disables it.
    if (IsSetupPageOpen(SETUP_PANEL_FIRST) || !connected || mode == SCREEN_PLAYBACK) stopAll();
    if (IsSetupPageOpen(SETUP_PANEL_EX2555) || !connected || mode == SCREEN_PLAYBACK) {
        cmdUI->Enable(FALSE);
        cmdUI->SetCheck(0);
        stopAll();
        return;
    }
    bool enable = false;
    // Only the channel sequence is limited by the split: at 64 tiles it is disabled, while the
    // site sequence stays available. m_bLayoutChanged, set when the user picks the other sequence
    // mode, stands in for live mode in both cases.
    if (m_nSequenceKind == 0) enable = m_pStore->GetSplit() < 64 && (mode == SCREEN_LIVE || m_bLayoutChanged);
    else enable = mode == SCREEN_LIVE || m_bLayoutChanged;
    cmdUI->Enable(enable);
    cmdUI->SetCheck(enable && m_bSequenceRunning ? 1 : 0);
}

void CMainFrame::OnOsdCommand(int command) {
    auto invert = [](std::atomic<int>& flag) { flag.store(flag.load() ? 0 : 1); };
    switch (command) {
    case ID_OSD_CHANNEL: invert(m_osd.channelNumber); break;
    case ID_OSD_SITE: invert(m_osd.siteTitle); break;
    case ID_OSD_CAMERA: invert(m_osd.cameraTitle); break;
    case ID_OSD_PLAYBACK_TIME: invert(m_osd.dateTime); break;
    case ID_OSD_PTZ: invert(m_osd.ptz); break;
    case ID_OSD_AUDIO: invert(m_osd.audio); break;
    case ID_OSD_SELECT_ALL: {
        // From a mixed state m_bOsdAll is 0, so the first press turns all seven switches on and
        // the second turns them all off. This is also the only command here that changes
        // textLines.
        m_bOsdAll = m_bOsdAll ? 0 : 1;
        for (std::atomic<int>* f : {&m_osd.channelNumber, &m_osd.siteTitle, &m_osd.cameraTitle, &m_osd.dateTime,
                                    &m_osd.ptz, &m_osd.audio, &m_osd.textLines})
            f->store(m_bOsdAll);
        break;
    }
    default: break;  // 2057 changes nothing by itself
    }
    // Recomputed after each command so that the select-all mark follows the single switches. With
    // all seven on, switching PTZ off makes it 0, and switching PTZ on again brings it back to 1.
    m_bOsdAll = m_osd.channelNumber && m_osd.siteTitle && m_osd.cameraTitle && m_osd.dateTime && m_osd.ptz &&
                        m_osd.audio && m_osd.textLines
                    ? 1
                    : 0;
    UpdateFrame();
    InvalidateDisplay();
}

// The command is kept for the radio mark and the store receives seconds: ID_DWELL_15 stores 15.
void CMainFrame::OnDwellCommand(int command) {
    m_nDwellCommand = command;
    m_pStore->SetAutoSwitchTime(DwellCommandToSeconds(command));
}

void CMainFrame::OnSequenceModeCommand(int command) {
    // Choosing the other mode ends a running sequence and raises the flag that
    // UpdateSequenceButton accepts in place of live mode. Choosing the mode already set takes that
    // flag back.
    if (command != m_nSequenceModeCommand) {
        m_bLayoutChanged = 1;
        m_bSequenceRunning = 0;
    } else {
        m_bLayoutChanged = 0;
    }
    StopSequenceTimer();
    // The kind is what the split and sequence rules test; the command stored next to it only
    // places the radio mark. The two must change together.
    m_nSequenceKind = command == ID_SEQUENCE_SITE ? 1 : 0;
    m_nSequenceModeCommand = command;
    UpdateFrame();
}

void CMainFrame::OnLanguageCommand(int command) {
    const std::u16string message = m_text.OnLanguageCommand(command, *m_pStore);
    ui::MessageBox(this, ToQString(message), QString());
    UpdateFrame();
}

void CMainFrame::OnSoftwareUpdate() {
    const int site = GetCurrentSite();
    if (!m_pUpdateDlg || site < 0) return;
    // The dialog object outlives each showing, so it has to be given the current site before every
    // DoModal.
    m_pUpdateDlg->SetCurrentSite(site);
    m_pUpdateDlg->DoModal();
}

void CMainFrame::OnClientPassword() {
    CClientPassword dialog(this, *m_pStore, m_text);
    dialog.DoModal();
}

void CMainFrame::OnJpegSaving() {
    CJpegExport dialog(StillHost(), nullptr);
    dialog.DoModal();
}

void CMainFrame::OnAbout() {
    CAboutDlg dialog(this, m_text);
    dialog.DoModal();
}

void CMainFrame::OnVideoAdjustment() {
    CDisplayWnd* display = GetDisplayWnd();
    if (!display) return;
    const int selected = m_pStore->GetTileMap().GetSelectedTile();
    CColorAdjustmentDlg dialog(this, m_flags, *this);
    // The enabling rule already asks for a selected tile. Tile 0 is the fallback if none is
    // selected by the time this runs.
    dialog.SetTarget(display, selected >= 0 ? selected : 0);
    // The flag is up exactly as long as the dialog, whose modal loop keeps handling messages while
    // DoModal has not returned.
    m_bVideoAdjustOpen = 1;
    dialog.DoModal();
    m_bVideoAdjustOpen = 0;
}

void CMainFrame::OnSiteList() {
    m_pStore->GetTileMap().SaveSplitLayout(16);
    // Stays set through the dialog and the clean-up after it, and is cleared on the last line. An
    // early return added in between would leave it set.
    m_flags.m_bSiteListDlgOpen.store(1);
    CConnectGrList dialog(this, *m_pStore, *m_pGroupListStore, m_text);
    const int answer = dialog.DoModal();
    // The mode is read after the dialog closes, since messages handled during its loop may have
    // changed it. Cancelling skips the whole clean-up.
    if (answer == ui::IDOK && GetScreenMode() == SCREEN_LIVE) {
        for (int site = 0; site < m_pStore->GetSiteCount(); ++site) {
            if (m_pStore->GetConnectState(site) == 0) continue;
            const SITE_INFO* info = m_pStore->GetSiteInfo(site);
            if (!info) continue;
            const std::u16string name(info->szName);
            // A site is dropped when the store no longer matches its entry by name, address, port
            // and system type, so changing only the port in the list can be enough to disconnect
            // it. Sites in state 0 were passed over above.
            if (!m_pStore->IsSameSiteEntry(name, info->szAddress, info->szPort, info->dwSystemType))
                m_pServerControl->DisconnectSite(site, 0);
        }
        const int engine = GetEngineState();
        if (engine > 1) StopEngine(FALSE);
        if (IFrameSiteTree* tree = GetScreenMode() == SCREEN_PLAYBACK ? m_pHosts->SearchTree() : m_pHosts->LiveTree())
            tree->Rebuild();
        if (CDisplayWnd* display = GetDisplayWnd()) display->Redraw();
    }
    m_flags.m_bSiteListDlgOpen.store(0);
}

// ---- small operations ----

void CMainFrame::SetPlaybackActive(int active) {
    if (!ui::IsGuiThread()) {
        // The engine's timer thread: the word and the frame change on the GUI thread.
        const win::HWND self = m_hWnd;
        ui::RunOnGuiThread([self, this, active] {
            // The frame may be destroyed before the queued call runs. The handle is looked up
            // first, and the member is called only if it still belongs to this same object.
            if (ui::CWnd::FromHandle(self) == this) SetPlaybackActive(active);
        });
        return;
    }
    const int tile = m_pStore->GetTileMap().GetSelectedTile();
    // With no tile selected the flag keeps its old value, whichever way the caller wanted to set
    // it.
    if (tile < 0) return;
    int value = active ? 1 : 0;
    if (value) {
        CDisplayWnd* display = GetDisplayWnd();
        // Switching on is granted only if the selected tile shows a picture: a call with 1 for
        // tile 3 without one stores 0. Switching off needs no such test. The JPEG, print and
        // protect rules depend on this value.
        value = display && display->HasPicture(tile) ? 1 : 0;
    }
    m_nPlaybackActive.store(value);
    UpdateFrame();
}

void CMainFrame::SetStatusConnected(int flag) {
    m_bStatusConnected = flag;
    if (flag) {
        {
            // The user id is copied into the frame under the lock, and the scope ends before the
            // view is called, so the table is not held by this method while the page updates. The
            // copy takes the target's size, so LoginUserID must be at least that long.
            std::lock_guard<std::recursive_mutex> guard(m_pStore->GetTableLock());
            if (const SITE_INFO* info = m_pStore->GetSiteInfo(GetCurrentSite()))
                std::memcpy(m_loginUser, info->LoginUserID, sizeof m_loginUser);
        }
        if (m_pView) m_pView->UpdateStatusPage(flag, m_loginUser);
    } else if (m_pView) {
        m_pView->UpdateStatusPage(0, nullptr);
    }
    UpdateFrame();
}

void CMainFrame::SetTabTexts() {
    CTabDlg* panel = m_pView ? m_pView->GetTabDlg() : nullptr;
    // Without the panel no text is loaded, so the call has an effect only once the view has made
    // it.
    if (!panel) return;
    struct Label {
        const char16_t* section;
        const char16_t* key;
        const char16_t* defaultText;
    };
    // The row number is the index into m_tabTexts, so row 4 is the bookmark label and row 5 the
    // PTZ tab. Inserting a row shifts the later ones for whoever reads them by index, and the
    // array needs room for each row.
    static constexpr Label kLabels[] = {
        {u"LOG_SEARCH", u"ID_SEARCH_LOG", u""},
        {u"EVENT_SEARCH", u"ID_SEARCH_EVENT", u""},
        {u"EVENT_SEARCH", u"ID_EVENT_CHANNEL", u""},
        {u"EVENT_SEARCH", u"ID_EVENT_TYPE", u""},
        {u"BOOKMARK_SEARCH", u"ID_BOOKMARK_PROTECT", u"Bookmark/Protect"},
        {u"TAB", u"ID_TAB_PTZ", u""},
        {u"SMART_SEARCH", u"ID_SEARCH_SMART", u""},
        {u"SMART_SEARCH", u"ID_SMART_MOTION_SETTING", u""},
        {u"SMART_SEARCH", u"ID_SMART_MOTION_SENSITIVITY", u""},
    };
    for (size_t i = 0; i < std::size(kLabels); ++i)
        m_tabTexts[i] = ToQString(m_text.Text(kLabels[i].section, kLabels[i].key, kLabels[i].defaultText));
}

}  // namespace orvik
