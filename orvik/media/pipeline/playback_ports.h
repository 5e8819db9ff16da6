#pragma once
// What the playback engine calls outside itself: the recorder side (the
// facade and its TK client), the window side (the playback pane, message
// boxes and dialogs, the search tabs, the main frame and the view), and the
// backup search worker. The program's implementations marshal window work
// onto the GUI thread; tests use the recording doubles of testing/client_host.
#include <cstdint>

#include "orvik/core/channel_play_table.h"
#include "platform/win/win_types.h"

namespace orvik {

class IPlaybackTransport {
public:
    virtual ~IPlaybackTransport() = default;

    // ---- the facade ----
    // The QD family plays by itself and answers non-zero; 0 leaves pacing to the engine.
    virtual int StartPlayback(int site, uint32_t time, uint32_t cameraMask, int speed, int mode) = 0;
    virtual void StopPlayback() = 0;
    virtual void SetPlaybackSpeed(int speed) = 0;
    virtual int GetDuplicateCount(int site, int hour, int minute) = 0;
    virtual void SelectDuplicate(int site, int choice) = 0;
    // Live video of the site again (without the one-tile playback camera).
    virtual int RequestLiveVideo(int site) = 0;
    virtual void SetPlaybackAudio(int on) = 0;
    virtual void SetAudioListen(int on) = 0;
    virtual void SetAudioTalk(int on) = 0;
    // The stamp form of the site's recorded streams (STAMP_KIND_COUNTER or STAMP_KIND_CLOCK).
    virtual int GetStampKind(int site) = 0;
    // The program is closing its network.
    virtual bool IsShuttingDown() = 0;

    // ---- the TK client: requests that wait for the first answer ----
    // 1 answered, 0 no answer in time, -1 not sent.
    virtual int SendPlay331(int site, uint32_t time, uint32_t mask, uint32_t allChannels) = 0;
    virtual int SendPlay343(int site, uint32_t time, uint32_t mask, uint32_t requestMode, uint32_t audioSite) = 0;
    virtual int SendPlay344(int site, uint32_t time, uint32_t mask, uint32_t requestMode) = 0;
    // "343" count times without waiting; each counts one pending answer.
    virtual int SendPlay343NoWait(int site, uint32_t time, uint32_t mask, uint32_t requestMode, uint32_t audioSite,
                                  int count) = 0;
    virtual bool IsPlaybackWaiting() = 0;
    // Ends a wait under way.
    virtual void ClearPlaybackWait() = 0;
    virtual bool IsConnectionValid(int site) = 0;
};

class IPlaybackHost {
public:
    virtual ~IPlaybackHost() = default;

    // ---- the playback pane ----
    virtual void SetPaneFrameTime(const win::SYSTEMTIME& time) = 0;  // DLL_SetFrameTime
    virtual void PostPaneResetPlayState() = 0;                       // WM_PANE_RESET_PLAY_STATE
    // WM_PANE_BUSY: sent (waits for the pane) or posted.
    virtual void SetPaneBusy(bool busy, bool send) = 0;

    // ---- boxes and dialogs (each returns when the user has answered) ----
    // The text of section "MESSAGE", `key`, with its English default.
    virtual void ShowMessage(const char* key, const char16_t* defaultText) = 0;
    // CDataSelectDlg with `count` choices: the chosen index, -1 when cancelled.
    virtual int RunDataSelectDialog(int count) = 0;
    // CMainFrame::RunDstDialog: 1 picks the first of the two hours.
    virtual int RunDstDialog() = 0;
    virtual void NoteDstChoice(int answer) = 0;
    // The event tab's test: the local time lies in the hour that repeats when summer time ends.
    virtual bool IsRepeatedHour(const win::SYSTEMTIME& localTime) = 0;

    // ---- the search tabs ----
    virtual void EnableSearchTabs(bool enable) = 0;
    virtual void EnableSmartSearchButton(bool enable) = 0;
    virtual void SetSearchDate(const win::SYSTEMTIME& date) = 0;
    virtual void SetEventTabPlayTime(uint32_t time) = 0;
    // After a result box: context 1 the event tab's, 2 the log tab's, 3 and 7 the bookmark tab's search ended.
    virtual void MarkSearchEnded(int context) = 0;

    // ---- the main frame and the view ----
    virtual void SetCloseItemEnabled(bool enable) = 0;
    virtual void SetPlaybackActive(bool active) = 0;
    virtual void RepaintIfPending() = 0;
    virtual void RepaintDisplay() = 0;
    virtual void RepaintTile(int tile) = 0;
    // The tile shows a recorded picture (one arrived since its last reset).
    virtual bool TileShowsRecordedPicture(int tile) = 0;
    // The multi-window shows the tile's on-screen display again.
    virtual void RestoreTileOsd(int tile) = 0;
    virtual void SetViewTime(const win::SYSTEMTIME& time) = 0;
    // WM_SHOW_RESULT (code, kind) to the view.
    virtual void PostViewResult(int code, int kind) = 0;
    // A copy of the application's 64 day tables.
    virtual void CopyPlayTable(CHANNEL_PLAY_INFO* out) = 0;
};

// The backup search worker's requests.
class IBackupRequests {
public:
    virtual ~IBackupRequests() = default;
    // kind 0 start, 1 forward, 2 backward; waits up to 60 s: 0 on time-out,
    // above 0 when frames were delivered.
    virtual int SendRequestAndWait(int kind, uint32_t time, uint32_t mask, int allChannels, int requestMode,
                                   int audioSite) = 0;
    virtual int PostRequest(uint32_t time, uint32_t mask, int allChannels, int requestMode, int audioSite,
                            int level) = 0;
};

}  // namespace orvik
