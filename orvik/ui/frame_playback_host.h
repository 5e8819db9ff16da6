#pragma once
// CFramePlaybackHost: what the playback engine asks of the windows in the
// program: the playback pane, the boxes and dialogs, the search tabs, the
// frame, the view and the display window. The engine calls from the GUI
// thread and from its timer thread: work on a window runs on the GUI thread,
// and calls that answer something (a box, a dialog) wait for it there. Once
// closed (the frame's shutdown) nothing reaches a window any more and a
// waiting call returns at once, so the frame may wait for the engine's
// timer thread without waiting on itself.
#include "orvik/media/pipeline/playback_ports.h"
#include "orvik/ui/gui_call_gate.h"

namespace orvik {

class CMainFrame;

class CFramePlaybackHost : public IPlaybackHost {
public:
    explicit CFramePlaybackHost(CMainFrame& frame) : m_frame(frame) {}
    void Close() { m_gate.Close(); }

    // ---- the playback pane ----
    void SetPaneFrameTime(const win::SYSTEMTIME& time) override;
    void PostPaneResetPlayState() override;
    void SetPaneBusy(bool busy, bool send) override;

    // ---- boxes and dialogs ----
    void ShowMessage(const char* key, const char16_t* defaultText) override;
    int RunDataSelectDialog(int count) override;
    int RunDstDialog() override;
    void NoteDstChoice(int answer) override;
    bool IsRepeatedHour(const win::SYSTEMTIME& localTime) override;

    // ---- the search tabs ----
    void EnableSearchTabs(bool enable) override;
    void EnableSmartSearchButton(bool enable) override;
    void SetSearchDate(const win::SYSTEMTIME& date) override;
    void SetEventTabPlayTime(uint32_t time) override;
    void MarkSearchEnded(int context) override;

    // ---- the main frame and the view ----
    void SetCloseItemEnabled(bool enable) override;
    void SetPlaybackActive(bool active) override;
    void RepaintIfPending() override;
    void RepaintDisplay() override;
    void RepaintTile(int tile) override;
    bool TileShowsRecordedPicture(int tile) override;
    void RestoreTileOsd(int tile) override;
    void SetViewTime(const win::SYSTEMTIME& time) override;
    void PostViewResult(int code, int kind) override;
    void CopyPlayTable(CHANNEL_PLAY_INFO* out) override;

private:
    win::HWND PaneWindow() const;

    CMainFrame& m_frame;
    CGuiCallGate m_gate;
};

}  // namespace orvik
