// The central view's answers to the playback pane's notices: the pane's
// time and date, its calendar's month request, its play commands, its
// refresh and its option toggle.
#include "imports/yarrik/common_api.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/core/view_messages.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/view_frame.h"
#include "platform/win/clock.h"

namespace orvik {

namespace {

constexpr int kPaneSpeed = 9;
constexpr int kPaneChannel = 10;
constexpr int kPanePlaybackAudio = 11;
constexpr int kPaneListen = 13;
constexpr int kPaneTalk = 14;
constexpr int kCommandPause = 3;
constexpr int kCommandStop = 4;
constexpr int kPlayButtonPaused = 5;
constexpr int kCommandFirst = 7;
constexpr int kCommandLast = 8;
constexpr uint32_t kWorkerPlaybackBit = 32;
constexpr win::DWORD kPlayButtonSettleMs = 100;
// The pane sends an index into this table, not a speed: 3 is normal speed, 0 is -8 and 5 is 4.
constexpr int kSpeeds[] = {-8, -4, -2, 1, 2, 4, 8};

}  // namespace

win::BOOL CChildView::OnPaneMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) {
    *result = 0;
    switch (msg) {
    case WM_PANE_SET_TIME:
        // A null time is skipped, yet the reply is still 1.
        if (wParam) OnPaneSetTime(*reinterpret_cast<const win::SYSTEMTIME*>(wParam), static_cast<int>(lParam));
        *result = 1;
        return TRUE;
    case WM_PANE_DATE_CHANGED: {
        if (!wParam) return TRUE;
        // The date is copied into the member first; the backup worker is then given the member's
        // address, which stays valid after the pane's own buffer is gone.
        m_ViewTime = *reinterpret_cast<const win::SYSTEMTIME*>(wParam);
        if (m_flags.m_nScreenMode.load() == SCREEN_BACKUP) {
            m_main.PostToBackupWorker(WM_BSW_GET_TIMETABLE, reinterpret_cast<win::WPARAM>(&m_ViewTime), 0);
        } else if (const int site = m_main.GetPlaybackSite(); m_pFacade && m_store.GetConnectState(site) != 0) {
            m_pFacade->SearchByTime(site, m_ViewTime);
        }
        if (m_pViewFrame) m_pViewFrame->SetPlayPosition(m_ViewTime, TRUE);
        SetSearchDate(m_ViewTime);
        return TRUE;
    }
    case WM_PANE_MONTH_REQUEST: {
        const int site = m_main.GetPlaybackSite();
        if (!m_store.GetSiteInfo(site)) return TRUE;
        if (m_flags.m_nScreenMode.load() == SCREEN_BACKUP) {
            m_main.PostToBackupWorker(WM_BSW_GET_MONTH_INFO, wParam, lParam);
        } else if (m_pFacade) {
            // Only year and month are set, from wParam and lParam; the other fields stay 0.
            win::SYSTEMTIME month{};
            month.wYear = static_cast<win::WORD>(wParam);
            month.wMonth = static_cast<win::WORD>(lParam);
            m_pFacade->RequestRecordTable(site, month);
        }
        return TRUE;
    }
    case WM_PANE_COMMAND: OnPaneCommand(static_cast<int>(wParam), static_cast<int>(lParam)); return TRUE;
    case WM_PANE_REFRESH:
        if (wParam == 0 && m_pFacade) {
            const int64_t time = CCommonAPI::GetTime(m_ViewTime, 0);
            // A negative result means the view time could not be turned into a time value, so no
            // seek is made.
            if (time >= 0) m_pFacade->SeekPlayback(m_store.GetCurrentSite(), static_cast<uint32_t>(time), 0);
        }
        return TRUE;
    case WM_PANE_OPTION_TOGGLE:
        if (m_pViewFrame) m_pViewFrame->SetStopNotify(static_cast<win::BOOL>(wParam));
        return TRUE;
    default: return FALSE;
    }
}

// With jump 1 only the play position moves. Otherwise playback is stopped, the new time goes to
// the search page in use, and a delayed seek may be armed.
void CChildView::OnPaneSetTime(const win::SYSTEMTIME& time, int jump) {
    m_ViewTime = time;
    if (!m_pViewFrame) return;
    if (jump == 1) {
        m_pViewFrame->SetPlayPosition(time, TRUE);
        return;
    }
    // Read before the engine is stopped, so it is the command that was in force when the user
    // moved the time.
    const int code = m_pViewFrame->GetPlayCommand();
    if (m_main.GetEngineState() != 0) m_main.StopEngine();
    const int kind = m_flags.m_nSearchKind.load();
    ITabSmartPage* smart = m_pTabDlg ? m_pTabDlg->GetSmartTab() : nullptr;
    // A smart search that is stopped or paused takes the time on its own page; every other case
    // goes to the event page, if there is one, and the play position.
    if (kind == SEARCH_KIND_SMART && (code == kCommandStop || code == kCommandPause)) {
        if (smart) smart->SetPlayTime(time);
    } else {
        if (ITabEventPage* event = m_pTabDlg ? m_pTabDlg->GetEventTab() : nullptr) event->SetPlayTime(time);
        m_pViewFrame->SetPlayPosition(time, FALSE);
    }
    // Only for an ordinary search, and not while a seek is already waiting, so repeated moves arm
    // one timer.
    if (kind == 0 && !m_bSeekPending) ArmSeekTimer();
    if (code != kCommandStop) {
        // The button number equals the command except for pause, where command 3 becomes button 5.
        // A stopped player keeps its button and skips the 100 ms wait.
        PostToPane(WM_PANE_SET_PLAY_BUTTON, static_cast<win::WPARAM>(code == kCommandPause ? kPlayButtonPaused : code),
                   0);
        win::ClockSleep(kPlayButtonSettleMs);
    }
}

// Speed, channel and the three audio codes return from the switch. Everything else is taken as a
// play command and continues below it.
void CChildView::OnPaneCommand(int code, int value) {
    switch (code) {
    case kPaneSpeed:
        if (m_pViewFrame && value >= 0 && value < static_cast<int>(std::size(kSpeeds)))
            m_pViewFrame->SetPlaySpeed(kSpeeds[value]);
        return;
    case kPaneChannel:
        // A value of -1 selects all channels.
        m_bAllChannels = value == -1 ? 1 : 0;
        if (m_pViewFrame) m_pViewFrame->SelectPlayChannel(value);
        return;
    case kPanePlaybackAudio:
        if (m_pFacade) m_pFacade->SetPlaybackAudio(value);
        return;
    case kPaneListen:
        if (m_pFacade) m_pFacade->SetAudioListen(value);
        return;
    case kPaneTalk:
        if (m_pFacade) m_pFacade->SetAudioTalk(value);
        return;
    default: break;
    }
    // The playback bit of the selected site's worker is set for every play command except stop,
    // which clears it.
    if (m_pFacade)
        m_pFacade->SetWorkerState(m_store.GetTileMap().GetSelectedSite(), kWorkerPlaybackBit, code != kCommandStop);
    if (!m_pViewFrame) return;
    // True for pause (3) and codes 5 to 8. Only then is a channel with data looked for, and
    // playback counts as active only if one is found.
    const bool needsData = code == kCommandPause || (code >= 5 && code <= kCommandLast);
    m_main.SetPlaybackActive(needsData && m_pViewFrame->FindChannelWithData(false) ? 1 : 0);
    // The last argument is FALSE for commands 7 and 8 and TRUE for the rest.
    m_pViewFrame->DoPlayCommand(code, 1, code == kCommandFirst || code == kCommandLast ? FALSE : TRUE);
}

}  // namespace orvik
