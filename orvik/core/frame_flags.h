#pragma once
// The words of the main frame and the central view that the client's
// workers read or write: the screen mode, the dialog-open flags that pause
// the connection worker, the view's counter of pending play requests, the
// stop-all-live flag and the handles the workers post to. The main frame
// owns the one instance and hands its address to the workers; every word is
// atomic, so any thread may read or write it without a lock.
#include <atomic>
#include <cstdint>

#include "platform/win/win_types.h"

namespace orvik {

// Screen modes of the main frame.
enum : int {
    SCREEN_LIVE = 0,
    SCREEN_PLAYBACK = 1,
    SCREEN_REMOTE_SETUP = 2,
    SCREEN_BACKUP = 3,
};

// Render modes of the display window.
enum : int {
    RENDER_OVERLAY = 0,
    RENDER_GDI = 1,
};

constexpr int kVideoChannels = 64;

class CFrameFlags {
public:
    CFrameFlags() {
        for (auto& hour : m_nChannelDstHour) hour.store(-1);
    }

    std::atomic<int> m_nScreenMode{SCREEN_LIVE};
    std::atomic<int> m_bSiteListDlgOpen{0};          // site list and group editor shown
    std::atomic<int> m_bRemoteLoginDlgOpen{0};       // remote login dialog shown
    std::atomic<int32_t> m_nPendingPlayRequests{0};  // the view's counter of play requests sent without wait
    std::atomic<int> m_bStopAllLive{0};              // set while every site is being disconnected
    std::atomic<win::HWND> m_hMainFrame{0};          // main frame window
    std::atomic<win::HWND> m_hView{0};               // central view window
    std::atomic<int> m_nSearchKind{0};               // search tab shown (3 = smart search), 0 none
    std::atomic<int> m_bAdjustPicture{0};            // recorded pictures get the picture adjustment
    std::atomic<int> m_bInputLocked{0};              // double- and right-click do nothing meanwhile
    // The setup model word the receive side takes from the recorder's setup
    // data; the setup-library choice and the Ex2555 pages read it.
    std::atomic<int> m_nSetupModel{0};
    // The remote-setup panels' wait for the recorder's setup data: 1 while
    // the first-design panel ([0]) or the series panel ([1]) waits; the
    // receive side clears it when the data is stored.
    std::atomic<int> m_bSetupWaiting[2] = {};

    // ---- what the video path reads ----
    std::atomic<int> m_nRenderMode{RENDER_GDI};   // RENDER_OVERLAY or RENDER_GDI
    std::atomic<int> m_bSuspendDisplay{0};        // pictures are stored but not presented
    std::atomic<int> m_nSetupPreviewChannel{-1};  // camera the remote-setup page previews, -1 none
    std::atomic<int> m_bHollinKeySeen{0};         // the e-map stream may be decoded
    std::atomic<int> m_bHollinPreview{0};         // the e-map shows one camera live
    std::atomic<int> m_nHollinSite{-1};
    std::atomic<int> m_nHollinCamera{-1};
    std::atomic<int> m_bHideVideo{0};                           // diagnostic: frames are counted, not decoded
    std::atomic<int> m_bDiagnostic{0};                          // the store's diagnostic switch: the frame rate shows
    std::atomic<int> m_bSoundOutput{1};                         // received sound is played
    std::atomic<int> m_bPlaybackRunning{0};                     // the view plays back: frame times go to it
    std::atomic<uint32_t> m_nChannelKind[kVideoChannels] = {};  // kind of each channel's last recorded picture
    std::atomic<uint32_t> m_nLastRecordedKind{0};  // frame flag of the last recorded picture presented, 0 until one was
    std::atomic<int> m_nChannelDstHour[kVideoChannels] = {};  // hour that repeats at the DST change, -1 none

    // The connection worker pauses while this holds.
    bool IsConnectPaused() const {
        const int mode = m_nScreenMode.load();
        return mode == SCREEN_REMOTE_SETUP || mode == SCREEN_BACKUP || m_bSiteListDlgOpen.load() != 0 ||
               m_bRemoteLoginDlgOpen.load() != 0;
    }
};

}  // namespace orvik
