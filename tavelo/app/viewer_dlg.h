#pragma once
// CViewerDlg: the viewer's main window (template 102 with menu 129). It owns
// the display thread and drives it with thread messages; the display thread
// and the playback timer call back into it (IViewerWindow) to draw, fill the
// information panel, move the position slider and show messages. Widget
// work asked for from those threads runs on the window's thread: control
// updates are handed over and not waited for, modal prompts are waited for.
#include "common/controls/busy_window.h"
#include "common/controls/dib_image.h"
#include "common/controls/skin_button.h"
#include "common/media/mm_timer.h"
#include "platform/ui/button.h"
#include "platform/ui/menu.h"
#include "platform/ui/static_ctrl.h"
#include "tavelo/app/still_host.h"
#include "tavelo/player/display_thread.h"
#include "tavelo/ui/resize_dlg.h"
#include "tavelo/ui/searching_dlg.h"
#include "tavelo/ui/skin_slider.h"
#include "tavelo/ui/static_view.h"
#include "tavelo/ui/viewer_display.h"
#include "tavelo/ui/viewer_ids.h"
#include "tavelo/ui/viewer_language.h"
#include "tavelo/ui/viewer_texts.h"

#include <QSize>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace tavelo {

// The speed slider's positions 0 to 6.
struct ViewerSpeed {
    int value;         // -8 ... 8; negative: that fraction of normal speed
    const char* text;  // shown beside the slider
};
const ViewerSpeed& ViewerSpeedAt(int position);

// The kind of file a path names, by the last extension of its name without
// regard to case; -1 for none the viewer opens.
int ViewerFileKindOf(const std::string& path);

class CViewerDlg : public CResizeDlg,
                   public IViewerWindow,
                   public IViewerStillHost,
                   public IBusyWindow,
                   public media::IMMTimerOwner {
public:
    // `services` makes what the display thread is given (null: the real
    // audio device and clocks).
    explicit CViewerDlg(std::function<DisplayThreadServices()> services = nullptr);
    ~CViewerDlg() override;

    // Creates and starts the display thread. Returns 1.
    win::BOOL StartDisplayThread();
    // The file to open when the window initialises (the command line's).
    void SetOpenPath(const std::string& path);

    win::BOOL OnInitDialog() override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;
    win::BOOL PreTranslateMessage(ui::MSG* msg) override;
    // Enter does not end the window; closing it does (see OnCancel).
    void OnOK() override {}
    void OnCancel() override;

    // Opens the file of the open path by its kind; FALSE (after the
    // message) for a name of no kind the viewer opens.
    win::BOOL OpenCurrentFile();
    // While the display thread scans for a seek: waits for its end (at most
    // 5 s), keeping the window's messages flowing.
    void WaitDisplayIdle();
    // The position slider at the shown frame; the paused state at the ends
    // and after a single step.
    void UpdatePosition(uint32_t frameIndex);
    void UpdateSpeed();
    // The playback timer's tick (timer thread).
    void OnPlaybackTick(win::UINT timerId);
    void OnTimer(win::UINT timerId) override { OnPlaybackTick(timerId); }
    void EnablePlayControls(bool enable);
    void ClearInfoPanel() override;

    // File > Print and File > JPEG Saving.
    void OnFilePrint();
    void OnJpegSave();

    // ---- IViewerStillHost ----------------------------------------------
    CViewerTexts& Texts() override { return m_texts; }
    CViewerDisplay& Display() override { return m_display; }
    QString InfoFieldText(int id) override { return GetDlgItemText(id); }
    bool CopyShownPicture(std::vector<uint8_t>& out, int* width, int* height, bool withBars) override;
    bool RecorderTimeChecked() override;
    std::string MakeStillFileName() const override;
    std::string GetStillFolder() override;
    const std::string& StartFolder() const override { return m_startFolder; }
    ui::CWnd* StillOwner() override { return this; }

    // ---- IViewerWindow -----------------------------------------------
    CViewerSharedFields& Shared() override { return m_shared; }
    void DispatchPendingMessages() override;
    std::string GetFileName() override;
    void ShowMessage(const char* section, const char* key, int action) override;
    bool AskPassword(const uint8_t digest[16]) override;
    void EnableCheckBox(bool enabled) override;
    void SetRecorderTimeBox(bool enabled, bool checked) override;
    void ClearFileInfo() override { m_display.ClearFileInfo(); }
    void ZeroShownRecord() override { m_display.ZeroShownRecord(); }
    void ShowStillInfo(const tagJpegInfo& info) override { m_display.ShowStillInfo(info); }
    void SetStillPrintable(bool printable) override { m_bStillPrintable = printable; }
    void SetFileInfo(const ExpFileInfo& info) override { m_display.SetFileInfo(info); }
    void ShowExpInfo(const uint8_t* header) override { m_display.ShowExpInfo(header); }
    void ShowAviInfo(const AviPictureInfo& info) override { m_display.ShowAviInfo(info); }
    void SetAviFileInfo(const AviFileFacts& facts) override;
    void ForgetFile() override;
    void SetPosition(uint32_t recordIndex) override { UpdatePosition(recordIndex); }
    void EnablePlayButtons(bool enabled) override;
    void RepaintVideoSurface() override { m_display.DrawBackground(); }
    void DrawPicture(const uint8_t* bgr, int width, int height) override {
        m_display.PaintPicture(bgr, width, -height);
    }
    void ShowSearching(bool shown) override;
    void StartTimer(win::DWORD delayMs) override { m_timer.Start(delayMs); }
    void KillTimer() override { m_timer.Kill(); }

    bool IsBusy() const override { return m_bSearching.load(); }

    // What the window holds, for the program's parts that build on it.
    CDisplayThread* DisplayThread() const { return m_thread.get(); }
    ui::CMenu& Menu() { return m_menu; }
    CSkinSlider& PositionSlider() { return m_position; }
    CSkinSlider& SpeedSlider() { return m_speed; }
    CSkinButton* PlayButton(int id);
    int FileKind() const { return m_nFileKind.load(); }
    bool FileLoaded() const { return m_bFileLoaded.load(); }
    bool IsPausedState() const;
    // Play, Pause or Reverse play as pressed (0: none).
    int PressedButton() const { return m_nPressed.load(); }

protected:
    // Every thread message to the display thread goes through here.
    virtual void PostToDisplay(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
    void PostCommand(int code, win::LPARAM argument = 0) { PostToDisplay(WM_VIEWER_COMMAND, code, argument); }

private:
    void StorePath(const std::string& path);
    void CreateControls();
    void RegisterAnchors();
    void LoadButtonFaces();
    void SetupSliders();
    // The play group: Play, Pause and Reverse play.
    // The window keeps which of them is pressed (none, or one of the three).
    void ShowPlayGroup(int pressed);
    void ShowReleasedState() { ShowPlayGroup(0); }
    void ShowPausedState() { ShowPlayGroup(IDC_PAUSE); }
    bool IsPressed(int id) const;
    // Runs on the window's thread: at once there, else handed over.
    void OnWindowThread(std::function<void()> fn);

    void OnCommand(win::UINT id, win::UINT code);
    void OnPlaybackButton(win::UINT id);
    void OnFileOpen();
    void OnExit(bool cancel);
    void OnOptionClicked(int id);
    void OnVideoSize(win::UINT item);
    void OnInitMenuPopup();
    void OnPaint();
    void OnSized();
    ui::LRESULT OnSliderMoving(int id, int position);
    ui::LRESULT OnSliderMoved(int id);
    void ShowAbout();
    // The end of the display thread, awaited while messages flow.
    void WaitDisplayThreadEnd();

    std::function<DisplayThreadServices()> m_makeServices;
    std::string m_startFolder;
    CViewerTexts m_texts;
    CViewerDisplay m_display{m_texts};
    CViewerLanguage m_language;
    CViewerSettings m_settings;
    ui::CMenu m_menu;

    CStaticView m_area;
    CSkinSlider m_position, m_speed;
    CSkinButton m_buttons[8];
    CDibImage m_faces;
    ui::CStatic m_statics[17];
    ui::CButton m_groups[3];
    ui::CButton m_watermark, m_dvrTime;
    std::unique_ptr<CSearchingDlg> m_searching;

    std::unique_ptr<CDisplayThread> m_thread;
    bool m_bQuitPosted = false;
    CViewerSharedFields m_shared;
    media::CMMTimer m_timer{10};

    mutable std::mutex m_pathLock;  // the open path
    std::string m_openPath;
    std::string m_fileName;
    std::atomic<bool> m_bFileLoaded{false};
    std::atomic<int> m_nFileKind{VIEWER_FILE_EXP};
    std::atomic<bool> m_bSearching{false};
    std::atomic<bool> m_bStillPrintable{false};
    std::atomic<int> m_nPressed{0};
    int m_nSliderDrag = 0;
    int m_nVideoSizeItem = 0;
    int m_nTop = 0;      // client top below the menu bar
    QSize m_openedSize;  // until the first change of size
};

}  // namespace tavelo
