#pragma once
// CJaskinDlg: the multi-window itself (dialog 142): the tool bar 1036 of
// full screen and the nine divisions, the frame 1039 whose place the video
// area takes, full screen, and the host protocol: WM_JASKIN_CLOSED when the
// user closes it (the window stays until the host hides it) and
// WM_JASKIN_LAYOUT with the address of the 36-byte pane visibility map
// whenever the visible panes change.
//
// GUI thread, except SetVideoData and SetOsdInfo, which the host's display
// worker calls.
#include <atomic>
#include <memory>
#include <string>

#include "common/tile_records/tile_records.h"
#include "imports/yarrik/config_file_io.h"
#include "libs/jaskin/jaskin_messages.h"
#include "libs/jaskin/video_area_wnd.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"
#include "platform/ui/tool_bar.h"

namespace jaskin {

constexpr win::UINT IDC_TOOLBAR = 1036;
constexpr win::UINT IDC_VIDEO_FRAME = 1039;
constexpr win::UINT ID_FULL_SCREEN = 2011;
constexpr int kClientWidth = 721, kClientHeight = 586;
constexpr int kToolBarHeight = 45;

class CJaskinDlg : public ui::CDialog, public IVideoAreaOwner {
public:
    CJaskinDlg(win::HWND host, const std::u16string& languageFile, ui::CWnd* parent);
    ~CJaskinDlg() override;

    // Feed calls; ignored until the dialog is initialised and for a pane
    // outside 0..35.
    void SetVideoData(int pane, const uint8_t* i420, int width, int height, long time, int playback);
    void SetOsdInfo(int pane, const tagOSDInfo* osd);
    void SetOsdMenuInfo(uint32_t flags);
    void UpdateMWindowInfo(const tagMWindowInfo* info);
    // Any time: the pane's state (its slot is painted anew when it is on the page).
    void UpdateMWindowDisplaymap(int pane, int state);

    void SetDivisionScreen(win::UINT command, bool redraw);
    void OnDivisionScreen(win::UINT command) { SetDivisionScreen(command, true); }
    void OnNextScreen();
    void OnFullScreen() { SetFullScreen(true); }
    // mode 0 normal, 2 full screen.
    void SetViewSize(int mode, bool enable);
    void ChangeMWindowChannel() { PostLayout(); }
    void CloseJaskin();
    void InitControls();

    // IVideoAreaOwner
    bool IsInitialised() const override { return m_bInitialised; }
    uint32_t OsdItems() const override { return m_dwOsdItems; }
    bool IsFullScreen() const override { return m_bFullScreen; }
    void SetFullScreen(bool repaint) override;
    void PostLayout() override;

    ui::BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override {}
    win::BOOL PreTranslateMessage(win::MSG* msg) override;
    void OnUpdateCmdUI(ui::CCmdUI* cmdUI) override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    // State.
    SharedLayout& Shared() { return m_shared; }
    CVideoAreaWnd* GetVideoArea() { return m_pVideoArea.get(); }
    ui::CToolBar& GetToolBar() { return m_toolBar; }
    const std::u16string& GetTooltipText(int index) const { return m_tips[size_t(index)]; }
    win::UINT GetCurrentCommand();
    bool IsMaximised() const { return m_bMaximised; }
    int GetNormalWidth() const { return m_nNormalWidth; }
    int GetNormalHeight() const { return m_nNormalHeight; }

private:
    void OnSize();
    void OnSysCommand(win::WPARAM command);
    void EnableDrawing(bool enable);
    void RepaintArea();
    // Records the window's size while it is neither maximised nor full screen.
    void RecordNormalSize();

    win::HWND m_hHost;
    CConfigFileIO m_texts;
    SharedLayout m_shared;
    std::unique_ptr<CVideoAreaWnd> m_pVideoArea;
    std::atomic<bool> m_bInitialised{false};
    std::u16string m_tips[10];
    ui::CToolBar m_toolBar;
    ui::CStatic m_frame;
    bool m_bControlsLaidOut = false;
    std::atomic<uint32_t> m_dwOsdItems{127};
    int m_nNormalWidth = kClientWidth, m_nNormalHeight = kClientHeight;
    std::atomic<bool> m_bFullScreen{false};
    bool m_bMaximised = false;
};

}  // namespace jaskin
