// The central view's notifications: the messages the workers, the facade
// and the view itself post to it, the event codes of WM_SERVER_EVENT, the
// log-in failures, the recorders' disk notices and the favourite call-ups.
#include <cstdio>
#include <cstring>
#include <mutex>

#include "common/setup_entry/setup_messages.h"
#include "libs/varrow/varrow.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/core/site_notice.h"
#include "orvik/core/view_messages.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/display_wnd.h"
#include "orvik/panels/log_search_replies.h"
#include "orvik/ui/setup_remote_dlg_ex2555.h"
#include "orvik/ui/view_frame.h"
#include "platform/ui/modal_service.h"
#include "platform/win/clock.h"
#include "platform/win/text_codec.h"

namespace orvik {

namespace {

// Event codes of WM_SERVER_EVENT.
constexpr uint32_t EVENT_LOG_OFF = 0x1001;
constexpr uint32_t EVENT_SITE_STATE = 0x4000;
// This code contains the EVENT_SITE_STATE bit (0x4000), so it takes the same branch in
// OnServerEvent and is told apart there by comparing the whole code.
constexpr uint32_t EVENT_SITE_GONE = 0x4008;
// A modifier rather than an event: it is read only inside the EVENT_SITE_STATE branch. 0x10004000
// updates the tree with the image argument true, while this bit alone updates nothing.
constexpr uint32_t EVENT_SITE_IMAGE = 0x10000000;
constexpr uint32_t EVENT_CAMERA_STATE = 0x40000;
constexpr uint32_t EVENT_STORAGE = 0x20000;
constexpr uint32_t EVENT_INPUTS = 0x80000;
constexpr uint32_t EVENT_OUTPUTS = 0x100000;
constexpr uint32_t EVENT_PANE_AUDIO = 0x400000;
constexpr uint32_t EVENT_QD_EXPORT = 0x200000;
constexpr uint32_t EVENT_REMOTE_SETUP = 0x800000;
constexpr uint32_t EVENT_RECORD_TABLE = 0x1000000;

constexpr int kTreeFlagsGone = 16;
constexpr int kPtzKind = 4;
constexpr int kFavoritePage = 3;
// Keeps each number of a call-up to two digits, so the key built in OnFavoriteCallup is exactly
// six digits and fits its 8-byte buffer.
constexpr int kCallupMax = 99;
constexpr int kTimeTableCameras = 24;
constexpr win::DWORD kFullScreenSettleMs = 30;

// The length comes from the string itself, and the QString holds its own copy of the text.
QString Q(const std::u16string& text) { return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())); }

struct LoginText {
    int code;
    const char16_t* key;
    const char16_t* defaultText;
};
// OnLoginFailed takes the first row whose code matches, and a code without a row shows no box.
// Code 40 is also what OnServerEvent passes for EVENT_LOG_OFF.
constexpr LoginText kLoginTexts[] = {
    {1, u"ID_MSG_NOUSER", u""},
    {2, u"ID_MSG_INCORRECTPASS", u""},
    {3, u"ID_MSG_USEID", u""},
    {4, u"ID_MSG_USEADMIN", u""},
    {24, u"ID_MSG_LIMITUSER", u""},
    {25, u"ID_MSG_MAXUSER", u""},
    {26, u"ID_MSG_LOGINFAIL", u""},
    {31, u"ID_MSG_SCHEDULE_ERROR", u"During this time access to DVR server is restricted."},
    {40, u"ID_MSG_LOGINFAIL", u""},
    {41, u"ID_MSG_MULTI_ACCESS", u"Multiple access denied."},
};

struct DiskText {
    uint32_t bit;
    const char16_t* key;
    const char16_t* defaultText;
};
// Each row is one bit of the mask in a damage notice, and names are listed in table order. A mask
// of 0x102 gives Internal HDD2, then External HDD1; bits without a row add no line.
constexpr DiskText kDiskTexts[] = {
    {0x001, u"ID_MSG_INTERNAL_HDD1", u"Internal HDD1"}, {0x002, u"ID_MSG_INTERNAL_HDD2", u"Internal HDD2"},
    {0x004, u"ID_MSG_INTERNAL_HDD3", u"Internal HDD3"}, {0x008, u"ID_MSG_INTERNAL_HDD4", u"Internal HDD4"},
    {0x100, u"ID_MSG_EXTERNAL_HDD1", u"External HDD1"}, {0x200, u"ID_MSG_EXTERNAL_HDD2", u"External HDD2"},
    {0x400, u"ID_MSG_EXTERNAL_HDD3", u"External HDD3"}, {0x800, u"ID_MSG_EXTERNAL_HDD4", u"External HDD4"},
};

// Day d of the month record from byte d of a flag array.
tagMonthInfo MonthFromFlags(const uint8_t flags[32]) {
    tagMonthInfo month{};
    for (int d = 0; d < 32; ++d) month.day[d] = flags[d];
    return month;
}

}  // namespace

// Returns TRUE for a message handled here, with *result as the reply, which stays 0 unless a case
// sets it. Messages not listed go on to OnPaneMessage, whose own default returns FALSE for what it
// does not know either.
win::BOOL CChildView::OnViewMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) {
    *result = 0;
    // Holds a site only for the messages that carry one in lParam. WM_DISCONNECT_SITE and the disk
    // notices carry theirs in wParam instead, so check which parameter is meant before using this.
    const int site = static_cast<int>(lParam);
    switch (msg) {
    case WM_VIEW_NOP: *result = 1; return TRUE;
    case WM_SERVER_EVENT: OnServerEvent(static_cast<uint32_t>(wParam), site); return TRUE;
    case WM_DISCONNECT_SITE:
        if (m_pFacade && m_store.GetSiteInfo(static_cast<int>(wParam)))
            m_pFacade->DisconnectSite(static_cast<int>(wParam), static_cast<int>(lParam));
        return TRUE;
    case WM_SHOW_RESULT: OnShowResult(static_cast<int>(wParam), static_cast<int>(lParam)); return TRUE;
    case WM_PTZ_NOTICE:
        if (m_pTabDlg) m_pTabDlg->GetPtzTab().DrawPadState(static_cast<int>(lParam));
        return TRUE;
    case WM_SITE_DISCONNECTED: OnSiteDisconnected(); return TRUE;
    case WM_LOGIN_FAILED: OnLoginFailed(static_cast<int>(wParam), static_cast<int>(lParam)); return TRUE;
    case WM_HDD_CONFIG_CHANGED:
    case WM_HDD_DAMAGED: OnHddNotice(msg, static_cast<int>(wParam), static_cast<uint32_t>(lParam)); return TRUE;
    case WM_FAVORITE_CALLUP: OnFavoriteCallup(static_cast<uint32_t>(wParam), site); return TRUE;
    case WM_SW_UPDATE_FAILED:
        if (m_pViewFrame) m_pViewFrame->MarkUpdateFailed();
        return TRUE;
    case WM_PLAYBACK_TIME:
        // The engine state is checked when the message is handled, not when it was posted, so a
        // time still queued after the engine has stopped no longer moves the display.
        if (m_pViewFrame && m_main.GetEngineState() != 0) m_pViewFrame->UpdatePlayTime(static_cast<uint32_t>(wParam));
        return TRUE;
    case WM_TIME_SEARCH_REPLY: {
        // The receive side made the table with new; it is ours now.
        std::unique_ptr<tagTimeTable> table(reinterpret_cast<tagTimeTable*>(wParam));
        // The table is freed when this case ends, so anything OnTimeTableInfo needs later has to
        // be a copy.
        if (table) OnTimeTableInfo(*table);
        return TRUE;
    }
    // wParam is a pointer to the data and lParam the number passed along with it. The message
    // names no site, so the request goes to the current one, and a null pointer is dropped.
    case WM_SETUP_IPCAM_VERIFY: {
        const int current = m_store.GetCurrentSite();
        if (m_pFacade && m_store.GetSiteInfo(current) && wParam)
            m_pFacade->SendIpCamVerify(current, reinterpret_cast<const uint8_t*>(wParam), static_cast<int>(lParam));
        return TRUE;
    }
    case WM_SETUP_REBOOT_RECORDER: {
        const int current = m_store.GetCurrentSite();
        if (m_pFacade && m_store.GetSiteInfo(current)) m_pFacade->SendSiteCommand(current, 465);
        return TRUE;
    }
    case WM_STATUS_TIME_CHECK_CHANGED: {
        RefreshSelection(FALSE);
        // Taken after RefreshSelection, so the lock covers just the lookup and the write to the
        // record. Only the low byte of wParam is stored: 0x101 would be kept as 1.
        std::lock_guard<std::recursive_mutex> guard(m_store.GetTableLock());
        if (SITE_INFO* info = m_store.GetSiteInfo(m_store.GetCurrentSite()))
            info->byTimeCheck = static_cast<uint8_t>(wParam & 0xFF);
        return TRUE;
    }
    case WM_HOLLIN_SHOW_CHANNEL: OnHollinShowChannel(static_cast<int>(wParam), site); return TRUE;
    case WM_HOLLIN_CREATED:
        m_hHollinWnd = static_cast<win::HWND>(wParam);
        m_hHollinPost = m_hHollinWnd;
        return TRUE;
    case WM_HOLLIN_CLOSED: OnHollinClosed(); return TRUE;
    case WM_JASKIN_CLOSED: OnJaskinClosed(); return TRUE;
    case WM_JASKIN_LAYOUT: OnJaskinLayout(reinterpret_cast<const uint32_t*>(wParam)); return TRUE;
    case WM_EXPORT_JOB_START:
        *result = OnExportJobStart(static_cast<int>(wParam), static_cast<int>(lParam));
        return TRUE;
    case WM_EXPORT_CURRENT_JOB: m_nExportJob = static_cast<int>(wParam); return TRUE;
    case WM_EXPORT_DZR_CLOSED: *result = OnExportDlgClosed(); return TRUE;
    default: return OnPaneMessage(msg, wParam, lParam, result);
    }
}

void CChildView::ShowViewBox(const std::u16string& text, const std::u16string& caption, win::UINT type) {
    ui::MessageBox(this, Q(text), Q(caption), type);
}

// Kind 4 is answered here with a box and the PTZ page; every other kind is passed to the view
// frame unchanged.
void CChildView::OnShowResult(int code, int kind) {
    if (kind != kPtzKind) {
        if (m_pViewFrame) m_pViewFrame->ShowPlayResult(code, kind);
        return;
    }
    if (!m_pTabDlg) return;
    CTabPTZDlg& ptz = m_pTabDlg->GetPtzTab();
    // Code 0 has its own text and any other code gets the no-channel text. Codes 0 and 1 then also
    // go back to the first live page and clear the PTZ state, so code 2, for example, shows the
    // box and leaves the page alone.
    if (code == 0) ui::AfxMessageBox(Q(m_main.GetText(u"MESSAGE", u"ID_MSG_PTZUSE", u"")));
    else ui::AfxMessageBox(ptz.GetNoChannelText());
    if (code == 0 || code == 1) {
        m_pTabDlg->m_wndTabLive.PageSelectionSet(0);
        ptz.ClearPtzActive();
    }
}

// Resets the current site, not one named by the message. It returns to live, clears the cameras'
// covert and off marks, then empties each tile that was showing the site.
void CChildView::OnSiteDisconnected() {
    if (m_pViewFrame) m_pViewFrame->SwitchMode(SCREEN_LIVE);
    const int current = m_store.GetCurrentSite();
    {
        // Held for the camera flags only; the block ends before the tiles and the display are
        // touched.
        std::lock_guard<std::recursive_mutex> guard(m_store.GetTableLock());
        if (SITE_INFO* info = m_store.GetSiteInfo(current)) {
            for (CAMERA_INFO& camera : info->Camera) {
                camera.byCovert = 0;
                camera.byCameraOff = 0;
            }
        }
    }
    CTileMap& tiles = m_store.GetTileMap();
    CDisplayWnd* display = m_main.GetDisplayWnd();
    for (int tile = 0; tile < TILE_COUNT; ++tile) {
        TILE_MAP_ENTRY entry{};
        // With no current site (a negative index) every tile is skipped. Tiles without an entry or
        // belonging to another site keep their picture.
        if (current < 0 || !tiles.GetTileEntry(tile, &entry) || entry.site != current) continue;
        tiles.SetKeyFrameSeen(tile, 0);
        tiles.SetTileState(tile, TILE_STATE_EMPTY);
        if (display) display->InvalidateChannel(tile, TRUE);
    }
    // Set directly as well, which covers the case where there is no view frame to switch the mode.
    m_flags.m_nScreenMode = SCREEN_LIVE;
}

// Splits one event code into its effects. Log off is matched whole and returns at once; the other
// groups are tested as separate bits, so one code can run several branches: 0x60000 does both the
// camera and the storage update. Inside the later groups the full code picks the action.
void CChildView::OnServerEvent(uint32_t code, int site) {
    // Held until the function returns, so events are handled one at a time. Being recursive, it
    // lets the same thread enter again.
    std::lock_guard<std::recursive_mutex> eventGuard(m_serverEventLock);
    // The pane's audio toggles belong to no site; every other code needs its site's record.
    if (!(code & EVENT_PANE_AUDIO) && !m_store.GetSiteInfo(site)) return;
    // Every mode except playback counts as live for the tree, backup included.
    const int treeMode = m_flags.m_nScreenMode.load() == SCREEN_PLAYBACK ? SCREEN_PLAYBACK : SCREEN_LIVE;

    if (code == EVENT_LOG_OFF) {
        if (m_pViewFrame) m_pViewFrame->LogOffSearchTreeSite(site);
        // Reuses the log-in failure path: code 40 finds the ID_MSG_LOGINFAIL text and kind 5
        // allows the box, unless the view frame is connecting unattended.
        OnLoginFailed(40, 5);
        return;
    }
    if (code & EVENT_SITE_STATE) {
        if (m_pViewFrame) {
            m_store.SetTreeUpdateGuard(1);
            // The guard value is 1 exactly while the tree is updated. The last argument is 16 only
            // when the code is exactly 0x4008; with the image bit added (0x10004008) it would be
            // 0.
            m_pViewFrame->UpdateTreeSite(treeMode, site, (code & EVENT_SITE_IMAGE) != 0,
                                         code == EVENT_SITE_GONE ? kTreeFlagsGone : 0);
            m_store.SetTreeUpdateGuard(0);
        }
    }
    if (code & EVENT_CAMERA_STATE) OnCameraStateChanged(site);
    if (code & EVENT_STORAGE) RefreshStorageInfo(site);
    if ((code & EVENT_INPUTS) && m_pViewFrame) m_pViewFrame->PostTreeInputsChanged(treeMode, site);
    if ((code & EVENT_OUTPUTS) && m_pViewFrame) m_pViewFrame->PostTreeOutputsChanged(treeMode, site);
    if (code & EVENT_PANE_AUDIO) {
        // Selector 1 or 2 switches off one toggle and selector 0 both; the state passed from here
        // is 0 in each case.
        switch (code) {
        case 0x400001: SetPaneToggles(1, 0); break;
        case 0x400002: SetPaneToggles(2, 0); break;
        case 0x400FFF: SetPaneToggles(0, 0); break;
        default: break;
        }
    }
    if (code & EVENT_QD_EXPORT) {
        switch (code) {
        case 0x200002: OnExportState(site, 0); break;
        case 0x200003: OnExportState(site, 7); break;
        case 0x200004: OnExportState(site, 1); break;
        default: break;
        }
    }
    if (code & EVENT_REMOTE_SETUP) {
        // dynamic_cast gives null both for a missing page and for a page of another type, so each
        // case below tests its pointer before use.
        CSetupRemoteDlgEx2555* series =
            m_pTabDlg ? dynamic_cast<CSetupRemoteDlgEx2555*>(m_pTabDlg->GetSetupRemoteExTab()) : nullptr;
        ILogSearchReplies* log = m_pTabDlg ? dynamic_cast<ILogSearchReplies*>(m_pTabDlg->GetPage(TAB_LOG)) : nullptr;
        uint8_t flags[32] = {};
        switch (code) {
        case 0x800001:
            if (series) series->LoadNavItems(site);
            break;
        case 0x800002: ClearSetupWaiting(1); break;
        // Ends the log page's wait for the month, then continues into 0x800004 to fetch and hand
        // out the same flags.
        case 0x800006:
            if (log) log->ClearMonthWait();
            [[fallthrough]];
        case 0x800004:
            if (m_pFacade) m_pFacade->GetLogFlags(site, flags);
            // Dispatched even without a facade; the flags are then all zero and the month has no
            // marked days.
            DispatchMonthInfo(MonthFromFlags(flags));
            break;
        // The records are moved into the log page first and the page is told by a posted message,
        // which it handles later, when the new records are already in place. m_pTabDlg needs no
        // test here, since log can only be non-null when it came from that dialog.
        case 0x800005: {
            std::vector<std::vector<uint8_t>> records;
            if (m_pFacade) m_pFacade->GetLogResults(site, &records);
            if (log) {
                log->RefillResults(std::move(records));
                if (CTabPage* page = m_pTabDlg->GetPage(TAB_LOG); page && page->GetSafeHwnd())
                    win::PostMessage(page->GetSafeHwnd(), kLogResultsRefilled, 0, 0);
            }
            break;
        }
        case 0x800007:
            if (log) log->SetReplyWord();
            break;
        default: break;  // 0x800003 and others: nothing
        }
    }
    if (code & EVENT_RECORD_TABLE) {
        if (code == 0x1000001) {
            uint8_t days[32] = {};
            if (m_pFacade) m_pFacade->GetRecordedDays(site, days);
            DispatchMonthInfo(MonthFromFlags(days));
        } else if (code == 0x1000002) {
            auto table = std::make_unique<tagTimeTable>();
            // The two-dimensional table is handed over as a pointer to its first byte, with the
            // camera count beside it. The table is freed when this branch ends.
            if (m_pFacade) m_pFacade->GetRecordedMinutes(site, &table->byMinute[0][0], kTimeTableCameras);
            OnTimeTableInfo(*table);
        }
    }
}

// Brings tiles and flags into line after a camera change at a site whose connect state is 3; other
// states are ignored. The first such event after the ready flag was cleared also starts the site's
// live video.
void CChildView::OnCameraStateChanged(int site) {
    if (m_store.GetConnectState(site) != 3) return;
    CTileMap& tiles = m_store.GetTileMap();
    CDisplayWnd* display = m_main.GetDisplayWnd();
    bool shown = false;
    {
        // Held through the tile loop too, because the loop keeps reading cameras through info.
        std::lock_guard<std::recursive_mutex> guard(m_store.GetTableLock());
        SITE_INFO* info = m_store.GetSiteInfo(site);
        if (!info) return;
        for (CAMERA_INFO& camera : info->Camera) {
            camera.byCameraOff = camera.byCameraOff ? 1 : 0;
            // User level 3 sees covert cameras, so the mark is dropped before the tile states are
            // worked out. TileAvailability treats that level the same way.
            if (info->nUserLevel == 3) camera.byCovert = 0;
        }
        for (int tile = 0; tile < TILE_COUNT; ++tile) {
            TILE_MAP_ENTRY entry{};
            if (!tiles.GetTileEntry(tile, &entry) || entry.site != site) continue;
            // Set before the camera range check, so a tile of this site with no usable camera
            // still counts as showing the site.
            shown = true;
            if (entry.camera < 0 || entry.camera >= MAX_CAMERAS) continue;
            const CAMERA_INFO& camera = info->Camera[entry.camera];
            // Off wins over covert: a camera with both marks gets TILE_STATE_CAMERA_OFF.
            const int state = camera.byCameraOff ? TILE_STATE_CAMERA_OFF
                              : camera.byCovert  ? TILE_STATE_COVERT
                                                 : TILE_STATE_VIDEO;
            const int before = tiles.GetTileState(tile);
            tiles.SetTileState(tile, state);
            // Cleared only on a change into off or covert, so a repeated event does not wipe the
            // tile again. A change back to video leaves the tile for the next picture.
            if (state != before && (state == TILE_STATE_CAMERA_OFF || state == TILE_STATE_COVERT) && display)
                display->ClearTile(tile);
        }
    }
    // The flag makes this a one-time step: later events skip it until something clears the flag.
    // Video is requested only if a tile shows the site and the view mode is 0.
    if (!m_store.GetReadyFlag(site)) {
        m_store.SetReadyFlag(site, 1);
        if (site == tiles.GetSelectedSite()) RefreshSelection(FALSE);
        if (shown && tiles.GetViewMode() == 0 && m_pFacade) m_pFacade->RequestLiveVideo(site);
    }
    if (!m_main.IsOverlayInUse() && display) display->Redraw();
}

// Kinds other than 5 and 6 are ignored. The box for kind 6 comes before the unattended test, so it
// appears even during automatic connection.
void CChildView::OnLoginFailed(int code, int kind) {
    if (kind == 6) {
        ShowViewBox(m_main.GetText(u"MESSAGE", u"ID_MSG_ANOTHER_USER_ALREADY_USE", u"Another user is already using"),
                    m_main.GetText(u"EXPORT", u"ID_EXPORT_WARNING", u"warning"), ui::MB_ICONEXCLAMATION);
        return;
    }
    if (kind != 5) return;
    // Unattended connection must not stop on a box.
    if (m_pViewFrame && (m_pViewFrame->IsAutoConnecting() || m_pViewFrame->IsMultiSiteConnecting())) return;
    for (const LoginText& entry : kLoginTexts) {
        if (entry.code != code) continue;
        ui::AfxMessageBox(Q(m_main.GetText(u"MESSAGE", entry.key, entry.defaultText)));
        return;
    }
}

void CChildView::OnHddNotice(win::UINT msg, int site, uint32_t disks) {
    // While one disk box is open further notices are dropped, not queued, so boxes cannot pile up.
    if (m_bHddBoxShown || site < 0) return;
    // The name is copied out under the lock so that the lock is free again while the box waits for
    // the user.
    std::u16string name;
    {
        std::lock_guard<std::recursive_mutex> guard(m_store.GetTableLock());
        const SITE_INFO* info = m_store.GetSiteInfo(site);
        if (!info) return;
        name.assign(info->szName, std::char_traits<char16_t>::length(info->szName));
    }
    std::u16string text = SiteNoticeText(m_main.GetText(u"MENU", u"ID_MENU_VIEW_OSD_SITE", u"Site Name"), name, u"");
    if (msg == WM_HDD_CONFIG_CHANGED) {
        text += m_main.GetText(u"MESSAGE", u"ID_MSG_HDD_RECOMPOSE", u"HDD configuration has been changed.");
    } else {
        text += m_main.GetText(u"MESSAGE", u"ID_MSG_HDD_DAMAGED",
                               u"Hard disk drive(s) damaged. Please contact your dealer for service.");
        text += u"\n";
        for (const DiskText& disk : kDiskTexts) {
            // A mask of 0 leaves just the general damage text. For a configuration change the mask
            // is not read at all.
            if (!(disks & disk.bit)) continue;
            text += m_main.GetText(u"MESSAGE", disk.key, disk.defaultText);
            text += u"\n";
        }
    }
    // Has to be set before the box opens and cleared after it closes, because notices handled
    // while the box is up test it.
    m_bHddBoxShown = true;
    ui::AfxMessageBox(Q(text));
    m_bHddBoxShown = false;
    // Sent after the user has closed the box, and only for a configuration change.
    if (msg == WM_HDD_CONFIG_CHANGED && m_pFacade) m_pFacade->SendSiteCommand(site, 871);
}

void CChildView::LogCallup(int site, int state, int region, int area, int address) {
    if (!m_pViewFrame) return;
    std::string addressText;
    {
        std::lock_guard<std::recursive_mutex> guard(m_store.GetTableLock());
        // strnlen stops at the end of the field, so an address that fills it without a terminator
        // is still read correctly. An unknown site leaves the address empty and the line is
        // written all the same.
        if (const SITE_INFO* info = m_store.GetSiteInfo(site))
            addressText.assign(info->szAddress, strnlen(info->szAddress, sizeof info->szAddress));
    }
    // Large enough for any values: the fixed text is 35 characters and a 32-bit int takes at most
    // 11, so 68 characters and the terminator.
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "  Region : %d, Area : %d, Address : %d \r\n", region, area, address);
    std::u16string line = u"DVR: ";
    line += win::AnsiToUtf16(addressText);
    // The space after ON makes both words equally long, which keeps the columns of the log
    // aligned.
    line += state ? u" EMC ON " : u" EMC OFF";
    line += win::AnsiToUtf16(numbers);
    m_pViewFrame->WriteClientLog(line);
}

// The word packs four bytes, highest first: state, region, area, address. 0x01020304 is state 1
// and gives the key "020304". The call-up is logged before any check, so refused ones appear in
// the log too.
void CChildView::OnFavoriteCallup(uint32_t word, int site) {
    const int state = static_cast<int>((word >> 24) & 0xFF);
    const int region = static_cast<int>((word >> 16) & 0xFF);
    const int area = static_cast<int>((word >> 8) & 0xFF);
    const int address = static_cast<int>(word & 0xFF);
    LogCallup(site, state, region, area, address);
    if (state == 0) {
        EndCallup();
        return;
    }
    // A byte can hold up to 255, but above 99 a number would need a third digit and the key would
    // no longer line up.
    if (region > kCallupMax || area > kCallupMax || address > kCallupMax || state > kCallupMax || !m_pViewFrame) return;
    char key[8];
    std::snprintf(key, sizeof key, "%02d%02d%02d", region, area, address);
    const std::u16string wanted = win::AnsiToUtf16(key);
    const std::vector<std::u16string> names = m_pViewFrame->GetFavoriteNames();
    int match = -1;
    // The key may stand anywhere in a favourite's name. The loop does not stop at a hit, so with
    // several matches the last one is called up.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i].find(wanted) != std::u16string::npos) match = static_cast<int>(i);
    if (match < 0) return;
    // The right to call up is judged by the current site, not the one that sent the notice: it
    // must be connected and the user level must be 2, 3 or 4.
    const int current = m_store.GetCurrentSite();
    const int level = m_store.GetUserLevel(current);
    if (m_store.GetConnectState(current) == 0 || level < 2 || level > 4) return;
    StartCallup(match);
}

// The caller must have checked m_pViewFrame, which is used here without a test. m_nCallupState
// records what EndCallup has to undo: 0 no call-up, 1 a call-up that stopped nothing, 2 one that
// stopped a running site sequence.
void CChildView::StartCallup(int favorite) {
    if (m_flags.m_nScreenMode.load() != SCREEN_LIVE) m_pViewFrame->SwitchMode(SCREEN_LIVE);
    if (m_pTabDlg) m_pTabDlg->m_wndTabLive.PageSelectionSet(kFavoritePage);
    m_pViewFrame->ShowFavorite(favorite);
    if (m_pViewFrame->IsSiteSequenceKind() && m_pViewFrame->IsSequenceRunning()) {
        m_pViewFrame->SetSequenceRunning(false);
        m_pViewFrame->StopSiteSequenceTimer();
        m_nCallupState = 2;
    } else if (m_nCallupState != 2) {
        m_nCallupState = 1;
    }
    if (m_main.IsFullScreen()) LeaveFullScreenQuietly(m_nCallupState == 2);
}

void CChildView::LeaveFullScreenQuietly(bool stopSequence) {
    CTileMap& tiles = m_store.GetTileMap();
    // Tile display is off while the window changes size and for the 30 ms after it, then comes on
    // with one full redraw. The wait blocks the calling thread.
    tiles.SetDisplayEnabled(0);
    if (stopSequence) m_pViewFrame->StopSiteSequenceTimer();
    m_main.ApplyFullScreen(0);
    win::ClockSleep(kFullScreenSettleMs);
    tiles.SetDisplayEnabled(1);
    if (CDisplayWnd* display = m_main.GetDisplayWnd()) display->Redraw();
}

// Undoes StartCallup: resumes the sequence it stopped, leaves full screen if it is on again, and
// forgets the call-up.
void CChildView::EndCallup() {
    if (!m_pViewFrame) {
        m_nCallupState = 0;
        return;
    }
    // If the sequence is running again already, or the view is no longer of the sequence kind,
    // there is nothing to resume here.
    if (m_nCallupState == 2 && m_pViewFrame->IsSiteSequenceKind() && !m_pViewFrame->IsSequenceRunning()) {
        if (m_pTabDlg && m_pTabDlg->m_wndTabLive.PageSelectionGet() != 0) m_pTabDlg->m_wndTabLive.PageSelectionSet(0);
        m_pViewFrame->SetSequenceRunning(true);
        // Without a timer the split layout is saved and the sequence started anew; with one, the
        // timer is stopped, the display redrawn and live video requested for all.
        if (!m_pViewFrame->HasSiteSequenceTimer()) {
            m_store.GetTileMap().SaveSplitLayout(16);
            m_pViewFrame->StartSiteSequence();
        } else {
            m_pViewFrame->StopSiteSequenceTimer();
            if (CDisplayWnd* display = m_main.GetDisplayWnd()) display->Redraw();
            m_main.RequestLiveVideoAll();
        }
    }
    if (m_main.IsFullScreen()) {
        m_pViewFrame->SwitchMode(SCREEN_LIVE);
        if (m_nCallupState == 2) {
            m_pViewFrame->SetSequenceRunning(true);
            m_pViewFrame->StartSiteSequence();
        }
        CTileMap& tiles = m_store.GetTileMap();
        tiles.SetDisplayEnabled(0);
        m_main.ApplyFullScreen(0);
        tiles.SetDisplayEnabled(1);
        Invalidate();
    }
    // Cleared last, since both blocks above still read the value.
    m_nCallupState = 0;
}

}  // namespace orvik
