// The central view's hosting of the multi-window: opening it over the
// frame's output map, its OSD menu, hiding it, and its two notices.
#include <cstring>
#include <ctime>

#include "imports/yarrik/common_api.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "common/media/frame_pool.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/display_wnd.h"
#include "orvik/ui/jaskin_output.h"
#include "orvik/ui/view_frame.h"
#include "platform/ui/modal_service.h"
#include "platform/win/win_time.h"

namespace orvik {

namespace {

// Creates the multi-window on first opening and afterwards hides it instead of destroying it, so a
// later opening refreshes its map and shows it again. The frame's multi-window flag records
// whether it is in use, and the tile map's output switch and the CJaskinOutput target are changed
// along with it. Split changes and the window's own layout notices both pass through the tile map,
// which relates tiles to output panes.
constexpr int kOsdOptions = 6;
constexpr int kAllWindows = 64;
// Both byte numbers count from 6: playback byte 7 lands in osd.zero[1] and date byte 6 in
// osd.zero[0].
constexpr int kOsdPlaybackByte = 7;
constexpr int kOsdDateByte = 6;

}  // namespace

// Created on first request, so callers get an object even before a window is set as its target.
IMultiWindowOutput* CChildView::GetMultiWindowOutput() {
    if (!m_pJaskinOutput) m_pJaskinOutput = std::make_unique<CJaskinOutput>();
    return m_pJaskinOutput.get();
}

void CChildView::OpenJaskin() {
    if (!m_pViewFrame) return;
    if (!m_pJaskin) {
        m_pJaskin = std::make_unique<CJaskin>(this, m_pViewFrame->GetLanguageFilePath());
        SetJaskinOsdMenu();
        if (!m_pJaskin->Create(IDD_JASKIN, this)) {
            // The rest of the program goes on without the multi-window.
            m_pJaskin.reset();
            ui::AfxMessageBox(QString::fromStdU16String(
                m_main.GetText(u"MESSAGE", u"ID_MSG_MULTIWINDOW_OPEN", u"The multi-window could not be opened.")));
            return;
        }
    }
    CTileMap& tiles = m_store.GetTileMap();
    // The output is switched on before the map is built, and the map is built before it is read
    // for the window.
    tiles.SetOutputEnabled(1);
    tiles.BuildOutputMap();
    auto info = std::make_unique<tagMWindowInfo>();
    tiles.GetOutputMap(info.get());
    m_pJaskin->UpdateMWindowInfo(info.get());
    m_pViewFrame->SetMultiWindowFlag(true);
    static_cast<CJaskinOutput*>(GetMultiWindowOutput())->SetTarget(m_pJaskin.get());
    m_pJaskin->ShowWindow(ui::SW_SHOW);
}

void CChildView::SetJaskinOsdMenu() {
    if (!m_pJaskin || !m_pViewFrame || !m_pViewFrame->GetMultiWindowFlag()) return;
    int flags = 0;
    if (m_pViewFrame->GetOsdOption(0)) {
        flags = JASKIN_OSD_ALL;
    } else {
        // Option n sets bit n - 1: options 1 and 3 give 1 | 4 = 5. Option 0 stands for all of them
        // and skips this loop.
        for (int option = 1; option <= kOsdOptions; ++option)
            if (m_pViewFrame->GetOsdOption(option)) flags |= 1 << (option - 1);
    }
    m_pJaskin->SetOsdMenuInfo(flags);
}

// In live mode a split of 16 gives true and one of 64 gives false; outside live mode the split
// does not matter.
bool CChildView::IsLiveWithFewerWindows() const {
    return m_flags.m_nScreenMode.load() == SCREEN_LIVE && m_store.GetTileMap().GetSplitCount() < kAllWindows;
}

void CChildView::RelayJaskinForSplit() {
    CTileMap& tiles = m_store.GetTileMap();
    // Shown: opened and not closed or hidden since (the frame's flag).
    const bool shown = m_pJaskin && m_pViewFrame && m_pViewFrame->GetMultiWindowFlag();
    // HideJaskin makes the same test and so lowers the flag, which ends this method at the check
    // after the map is rebuilt.
    if (shown && !IsLiveWithFewerWindows()) HideJaskin();
    tiles.BuildOutputMap();
    if (!m_pJaskin || !m_pViewFrame || !m_pViewFrame->GetMultiWindowFlag()) return;
    auto info = std::make_unique<tagMWindowInfo>();
    tiles.GetOutputMap(info.get());
    m_pJaskin->UpdateMWindowInfo(info.get());
}

void CChildView::HideJaskin() {
    if (!m_pJaskin || !m_pViewFrame) return;
    m_pJaskin->ShowWindow(ui::SW_HIDE);
    // In live mode with fewer than 64 windows only the window is hidden; the flag, the output and
    // the target stay on.
    if (!IsLiveWithFewerWindows()) {
        m_pViewFrame->SetMultiWindowFlag(false);
        m_store.GetTileMap().SetOutputEnabled(0);
        static_cast<CJaskinOutput*>(GetMultiWindowOutput())->SetTarget(nullptr);
    }
}

// Unlike HideJaskin, this switches the output off whatever the mode and split, then has live video
// requested again for the changed state.
void CChildView::OnJaskinClosed() {
    if (m_pViewFrame) m_pViewFrame->SetMultiWindowFlag(false);
    m_store.GetTileMap().SetOutputEnabled(0);
    if (m_pJaskinOutput) m_pJaskinOutput->SetTarget(nullptr);
    if (m_pJaskin) m_pJaskin->ShowWindow(ui::SW_HIDE);
    if (m_pFacade) m_pFacade->RequestLiveVideoAll();
}

void CChildView::OnJaskinLayout(const uint32_t* words) {
    if (!words || !m_pViewFrame) return;
    m_pViewFrame->SetMultiWindowLayout(words);
    CTileMap& tiles = m_store.GetTileMap();
    // The nine words hold the 36 visibility bytes of the panes, in order.
    uint8_t visible[OUTPUT_PANE_COUNT];
    std::memcpy(visible, words, sizeof visible);
    for (int pane = 0; pane < OUTPUT_PANE_COUNT; ++pane) tiles.SetOutputPaneVisible(pane, visible[pane] != 0);
    const PlaybackTileRecord play = tiles.GetPlaybackTile();
    CDisplayWnd* display = m_main.GetDisplayWnd();
    media::CFramePool* pool = m_pViewFrame->GetFramePool();
    // With no active playback the index is -1, which fails the test below.
    const int index = play.active ? tiles.TileToOutputIndex(play.tile) : -1;
    if (m_pJaskin && pool && display && m_main.GetEngineState() != 0 && index >= 0 &&
        display->GetPlaybackPictureFlag(play.tile) == 1) {
        // The playback picture is sent again from the frame pool, whereas live pictures are asked
        // of the facade at the end.
        media::CFrameHold hold(*pool, play.tile);
        if (hold.picture() && hold.width() && hold.height()) {
            tagOSDInfo osd{};
            tiles.GetTileOsdInfo(play.tile, &osd);
            osd.zero[kOsdPlaybackByte - 6] = 1;
            const time_t at = hold.frameTime();
            win::SYSTEMTIME local{};
            CCommonAPI::ConvertTimetToSystemtime(&local, &at);
            // A frame time of zero converts to a year around 1970, so such a picture gets no date.
            if (local.wYear > 2000) {
                win::TIME_ZONE_INFORMATION zone{};
                win::GetTimeZoneInformation(&zone);
                // In the hour that occurs twice when daylight time ends, the second pass goes
                // without the date: with a DST hour of 1, 01:30 standard time leaves the byte 0,
                // while 01:30 daylight time sets it.
                const bool repeatedHour =
                    local.wHour == GetChannelDstHour(play.tile) && !win::IsDaylightLocalTime(zone, local);
                if (!repeatedHour) osd.zero[kOsdDateByte - 6] = 1;
            }
            m_pJaskin->SetOsdInfo(index, &osd);
            m_pJaskin->SetVideoData(index, hold.picture(), static_cast<int>(hold.width()),
                                    static_cast<int>(hold.height()), static_cast<long>(hold.frameTime()), 1);
        }
    }
    if (m_pFacade) m_pFacade->RequestLiveVideoAll();
}

// The arguments are captured by value and the window is tested inside the task, as it may have
// changed by the time the task runs on the GUI thread.
void CChildView::OnOutputTileState(int outputIndex, int state) {
    RunOnGui([this, outputIndex, state] {
        if (m_pJaskin && m_pJaskin->GetSafeHwnd()) m_pJaskin->UpdateMWindowDisplaymap(outputIndex, state);
    });
}

}  // namespace orvik
