#pragma once
// CMainFrame: the one top-level window of the client. It owns nearly every
// long-lived part of the program (the site store, the frame pool, the audio
// player, the video manager, the recorder-control facade, the connection
// queue, the favourites and group stores, the display window, the language
// text, the menu bar and the tool bar), builds them in a fixed order when
// its window is created and takes them down in a fixed order when it
// closes. It switches the four screen modes, lays out the split layouts,
// runs the channel and site sequences, sizes the window and switches full
// screen, and carries out the menu and tool-bar commands. The windows built
// before it reach it through IMainWindow, IPanelHost and IFavoriteHost; the
// receive side reaches the windows through the hosts of main_frame_hosts.h.
// Everything here runs on the GUI thread unless a method says otherwise.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "orvik/core/favorite_host.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/language_text.h"
#include "orvik/media/pipeline/video_manager.h"
#include "orvik/panels/panel_host.h"
#include "orvik/ui/client_app.h"
#include "orvik/ui/display_wnd.h"
#include "orvik/ui/frame_engine.h"
#include "orvik/ui/main_menu_bar.h"
#include "orvik/ui/main_window.h"
#include "platform/ui/frame_wnd.h"
#include "platform/ui/static_ctrl.h"
#include "platform/ui/tool_bar.h"

namespace win {
class CWorkerThread;
}

class COverlay;
class CAudioPlayer;

namespace media {
class CFramePool;
}  // namespace media

namespace orvik {

class CSiteInfo;
class CSetupRemotePanel;
class CServerControl;
class CConnectionQueue;
class CVideoManager;
class CBSWorker;
class CBackupDB;
class CServerControlTK;
class CChildView;
class CFavoriteStore;
class CGroupListStore;
class IQdFamilyClient;
class IViewFrame;
class IStillHost;
class CAudioLink;
class CFramePlayback;
class CFramePlaybackHost;
class CUpdateDlg;
class CMainFrameHosts;
class CMediaIntake;
class CTabDlg;
class CDVRTree;
class IFrameSiteTree;

// The client-log sink: keeps nothing.
class CClientLog {
public:
    int Write(const std::u16string& text);
};

// What the application (or a test) may choose when it makes the frame.
struct MainFrameOptions {
    // The QD family's client; null: the program's own (CServerControlQD).
    std::function<std::unique_ptr<IQdFamilyClient>()> makeQdClient;
    // Names of the video manager's shared memories and its decoders.
    VideoManagerOptions video;
    // The tool-bar strip (36 x 32 per button); null: the program's own art.
    std::function<QImage()> loadToolBarStrip;
    // After the frame's window is gone (the application ends its loop).
    std::function<void()> onWindowDestroyed;
    // Puts pages into the panel's slots after the frame's own (tests).
    std::function<void(CTabDlg&)> preparePanel;
};

class CMainFrame : public ui::CFrameWnd, public IMainWindow, public IFavoriteHost, public IPanelHost {
public:
    // Resources and control ids.
    static constexpr win::UINT IDR_MAINFRAME = 128;
    static constexpr win::UINT IDR_TOOLBAR = 138;
    static constexpr win::UINT IDI_MAINFRAME = 137;
    static constexpr int kToolButtonWidth = 36, kToolButtonHeight = 32;
    // Frame timers.
    static constexpr win::UINT_PTR TIMER_CHANNEL_SEQUENCE = 1;
    static constexpr win::UINT_PTR TIMER_OVERLAY_REPAINT = 2;
    static constexpr win::UINT_PTR TIMER_MODE_LOCK = 3;
    static constexpr win::UINT_PTR TIMER_SITE_SEQUENCE = 5;
    static constexpr win::UINT_PTR TIMER_AUTO_CONNECT = 6;
    // The enable and check states of the tool bar, as the framework's idle
    // update would refresh them.
    static constexpr win::UINT_PTR TIMER_COMMAND_STATE = 7;
    static constexpr win::UINT kAutoConnectDelayMs = 500;
    static constexpr win::UINT kModeLockMs = 500;
    static constexpr win::UINT kOverlayRepaintDelayMs = 1000;
    static constexpr win::UINT kCommandStatePeriodMs = 250;
    // Which remote-setup panel has its page open.
    enum : int { SETUP_PANEL_NONE = 0, SETUP_PANEL_FIRST = 1, SETUP_PANEL_EX2555 = 2 };
    // How long after a log-on from the site tree closing is refused.
    static constexpr win::DWORD kCloseAfterLogonMs = 3000;
    // The style the application loads the frame with.
    static constexpr win::DWORD kFrameStyle = 0x00CF8000;

    explicit CMainFrame(IClientApp& app, MainFrameOptions options = {});
    ~CMainFrame() override;
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // Creates the window (OnCreate builds every part), then lets the view
    // make its panel, panes and display window. FALSE when a fatal step
    // failed; nothing is then left running. The owner deletes the frame
    // after its window is gone (the store saves its files then).
    win::BOOL LoadFrame(win::DWORD style = kFrameStyle);
    // The window's creation steps (WM_CREATE): 0, or -1 when a fatal step failed.
    int OnCreate();
    // The close box, Alt+F4 and the Exit command (WM_CLOSE).
    void OnClose();

    // The start-up prompt's "Auto Connection" choice (before LoadFrame).
    void SetAutoConnect(int flag) { m_bAutoConnect.store(flag); }
    int GetAutoConnect() const { return m_bAutoConnect.load(); }
    int GetAutoConnectRunning() const { return m_nAutoConnectRunning.load(); }
    // The receive threads of the recorder protocol (the application, after
    // showing the frame).
    void StartNetwork();
    // The site trees (live and search) and the playback engine; null: none.
    void SetSiteTrees(IFrameSiteTree* live, IFrameSiteTree* search);
    void SetPlaybackEngine(IFrameEngine* engine) { m_pEngine = engine; }
    // The frame's own playback chain (null before OnCreate and after OnClose).
    CFramePlayback* GetPlayback() { return m_pPlayback.get(); }
    CAudioLink* GetAudioLink() { return m_pAudioLink.get(); }
    CUpdateDlg* GetUpdateDialog() { return m_pUpdateDlg.get(); }
    // The frame's side of the view's notifications and hosted libraries.
    IViewFrame& ViewFrame();
    // What the still-image export and the protect dialog ask of the frame.
    IStillHost& StillHost();
    CMainFrameHosts& GetHosts() { return *m_pHosts; }

    // ---- parts (valid between OnCreate and OnClose) ----
    CServerControl& GetServerControl() override;
    CSiteInfo& GetSiteStore() override;
    CFrameFlags& GetFrameFlags() { return m_flags; }
    CLanguageText& GetLanguageText() { return m_text; }
    CConnectionQueue* GetConnectionQueue() { return m_pConnectionQueue.get(); }
    CVideoManager* GetVideoManager() { return m_pVideoManager.get(); }
    ::CAudioPlayer* GetAudioPlayer() { return m_pAudioPlayer.get(); }
    media::CFramePool& GetFramePool();
    CFavoriteStore& GetFavoriteStore();
    CGroupListStore& GetGroupListStore();
    CChildView* GetView() { return m_pView; }
    CMainMenuBar& GetMenuBar() { return m_wndMenuBar; }
    ui::CToolBar& GetToolBar() { return m_wndToolBar; }
    IClientApp& GetApp() { return m_app; }

    // ---- modes, splits, sequences, full screen ----
    int GetScreenMode() const { return m_flags.m_nScreenMode.load(); }
    // 1 when the mode was entered; 0 when it was refused (the mode stays).
    int SwitchMode(int mode) override;
    // A split command with page-forward and redraw flags (one
    // implementation for every caller).
    void SetSplitCommand(int command, ui::BOOL pageForward, ui::BOOL redraw) override;
    void NextPage();
    // The split table, both ways (16 and 2123 for anything else).
    static int SplitCommandToCount(int command);
    static int SplitCountToCommand(int count);
    // The dwell table, both ways (5 s and 32878 for anything else).
    static int DwellCommandToSeconds(int command);
    static int DwellSecondsToCommand(int seconds);
    void StopSequenceTimer();
    void StartSiteSequence();
    // The layout before a one-tile playback: saved once; the saved tile.
    int SaveLayoutForPlayback();
    void ApplyFullScreen();
    void UpdateOverlayRect() override;
    // 1 picks the first of the two repeated hours.
    int RunDstDialog();

    // ---- small operations of other windows ----
    void SetStatusConnected(int flag);
    // The site's 32-byte log-in user ID for the status page (the site tree).
    void ShowStatusLoginUser(const char (&loginUserID)[32]);
    // The site trees that the panel's tree tabs host (null until the panel asked for them).
    CDVRTree* GetLiveTree() const { return m_pLiveTree; }
    CDVRTree* GetSearchTree() const { return m_pSearchTree; }
    void SetTabTexts();
    int WriteClientLog(const std::u16string& text) { return m_clientLog.Write(text); }
    // The operating-system code of a Windows version (platform 1 the 9x
    // line, 2 the NT line); GetOsCode gives 4 here (the GDI path).
    static int GetOsCodeFor(int platform, int major, int minor);
    // The tool bar's and menus' states anew.
    void UpdateFrame();
    // One line of text on the frame at (x, y) until it is cleared.
    void ShowFrameText(int x, int y, const QString& text);
    // The nine labels SetTabTexts read, in its order.
    QString GetTabText(int index) const {
        return index >= 0 && index < static_cast<int>(m_tabTexts.size()) ? m_tabTexts[static_cast<size_t>(index)]
                                                                         : QString();
    }

    // ---- menu texts (the menu bar's rebuild) ----
    void ApplyMenuTexts();
    void SetCommandTip(const std::u16string& text, win::UINT command);
    bool IsMenuRebuildBlocked() const { return m_bMenuRebuildBlocked; }
    // The tip (tooltip and status tip) of a tool-bar command.
    QString GetCommandTip(win::UINT command) const;
    // Menu and tool-bar commands the frame itself carries out or enables.
    static bool IsFrameCommand(win::UINT id);

    // ---- state the tests and the other windows read ----
    int GetSplitCommand() const override { return m_nSplitCommand; }
    int GetSavedSplitCommand() const override { return m_nSavedSplitCommand; }
    int GetSavedTile() const override { return m_nSavedTile; }
    int IsSequenceRunning() const { return m_bSequenceRunning; }
    int GetSequenceKind() const { return m_nSequenceKind; }
    int GetSequenceModeCommand() const { return m_nSequenceModeCommand; }
    win::UINT_PTR GetChannelSequenceTimer() const { return m_nChannelSequenceTimer; }
    win::UINT_PTR GetSiteSequenceTimer() const { return m_nSiteSequenceTimer; }
    int GetLastShownSite() const { return m_nLastShownSite; }
    int GetDwellCommand() const { return m_nDwellCommand; }
    int GetResolutionCommand() const { return m_nResolutionCommand; }
    int IsLayoutChanged() const { return m_bLayoutChanged; }
    int IsModeSwitchLocked() const { return m_bModeSwitchLock; }
    int GetPlaybackActive() const { return m_nPlaybackActive.load(); }
    OsdSwitches& GetOsdSwitches() { return m_osd; }
    // The seven item flags (2051..2057 order) and the "all" flag.
    int GetOsdFlag(int command) const;
    const std::array<uint8_t, 8>& GetTypedKeys() const { return m_typedKeys; }
    int GetTypedKeyCount() const { return m_nTypedKeys; }
    win::RECT GetWindowRectForSetting() const;
    bool IsCloseItemEnabled() const { return m_bCloseItemEnabled; }
    int GetOpenSetupPanel() const { return m_nSetupPanelOpen; }

    // ---- IMainWindow ----
    void SelectTile(int tile, int redraw, int flag) override;
    void ApplySplitLayout() override;
    void SetSplitCommand(int command) override;
    bool IsFullScreen() const override { return m_bFullScreen; }
    void ApplyFullScreen(int on) override;
    void ResetOverlay(int toGdi) override;
    bool IsOverlayInitialised() const override;
    void RequestLiveVideoAll() override;
    int GetEngineState() const override;
    void StopEngine() override;
    ISmartAreaTab* GetSmartTab() override;
    std::u16string GetBackupSourceName() const override;
    int GetOsCode() const override;
    int GetGdiDrawing() const override { return m_bGdiDrawing; }
    void SetGdiDrawing(int flag) override { m_bGdiDrawing = flag; }
    int IsOverlayInUse() const override { return m_bOverlayInUse; }
    void SetOverlayInUse(int flag) override { m_bOverlayInUse = flag; }
    void ResizeOverlay(int cx, int cy) override;
    CDisplayWnd* GetDisplayWnd() override;
    CDisplayWnd* CreateDisplayWnd(ui::CWnd* parent, const win::RECT& rect) override;
    int GetScreenSizeSetting() const override;
    win::SIZE GetScreenSize() const override;
    void OnViewCreated() override;
    int GetLangId() const override { return m_text.GetEffectiveLangId(); }
    std::u16string GetText(std::u16string_view section, std::u16string_view key,
                           std::u16string_view defaultText) override;
    void SetPlaybackSite(int site, int camera) override;
    int GetPlaybackSite() const override { return m_nPlaybackSite; }
    int GetPlaybackCamera() const override { return m_nPlaybackCamera; }
    void SetSetupPreviewChannel(int camera) override;
    void ClearSearchKind() override;
    void SetPlaybackActive(int active) override;
    void SetPageCount(int pages) override { m_nPageCount = pages; }
    void PostToBackupWorker(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    // ---- IFavoriteHost ----
    void AddConnectJob(int site, int automatic) override;
    void ShowBusyPopup(const std::u16string& text) override;
    void SetAutoConnectRunning(int value) override { m_nAutoConnectRunning.store(value); }
    void RepaintDisplay() override;
    std::u16string Text(const std::u16string& section, const std::u16string& key,
                        const std::u16string& defaultText) override;

    // ---- IPanelHost ----
    CConfigFileIO& GetConfigFileIO() override;
    int GetMainMode() const override { return GetScreenMode(); }
    int GetSearchKind() const override { return m_flags.m_nSearchKind.load(); }
    void SetSearchKind(int kind) override { m_flags.m_nSearchKind.store(kind); }
    int GetCurrentSite() const override;
    int GetCurrentCamera() const override { return m_nPlaybackCamera; }
    ui::BOOL GetSingleChannelLayout() const override { return m_bSingleChannelLayout; }
    void SetSingleChannelLayout(ui::BOOL on) override { m_bSingleChannelLayout = on; }
    void SetSavedSplitCommand(int command) override { m_nSavedSplitCommand = command; }
    void SetSavedTile(int tile) override { m_nSavedTile = tile; }
    ui::RECT GetDisplayRect() const override;
    int SaveSplitCommand() override;
    ui::HWND GetFrameWindow() const override { return m_hWnd; }
    ui::HWND GetViewWindow() const override;
    ui::HWND GetPaneWindow() const override;
    void ClearPlayTable() override;
    void SetDisplayLayout(int layout, ui::BOOL refresh) override;
    void SendCameraInfoToPane(int site, int camera) override;
    void PostTileState(int tile) override;
    void ShowSmartArrowButtons(ui::BOOL show) override;
    void SetSearchDate(const win::SYSTEMTIME& date) override;
    void StopEngine(ui::BOOL keepTile) override;
    void SetPlayCurrentTime(uint32_t time) override;
    uint32_t SetPlayPosition(const win::SYSTEMTIME& position, ui::BOOL keepShown) override;
    void SelectPlayChannel(int channel) override;
    void DoPlayCommand(int command, int value, ui::BOOL checkData) override;
    void ResetAllTiles() override;
    ui::RECT GetSmartDragRect() const override;
    void GetSmartArea(uint8_t area[99], int* columns, int* rows) const override;
    void MarkSmartArea() override;
    void SelectWholeSmartArea(int all) override;
    int GetVideoStandardFlag() const override;
    uint32_t GetSmartDirectionMask() const override;
    int GetChannelDstHour(int channel) const override;
    int GetRepeatedHourChoice() const override { return m_nRepeatedHourChoice.load(); }
    // The answer of the hour choice: the engine moves the play time an hour
    // back unless it is 1, and so does the smart page for choice 0.
    void NoteRepeatedHourChoice(int answer) { m_nRepeatedHourChoice.store(answer == 1 ? 1 : 0); }
    win::DWORD GetBackupWorkerThreadId() const override;
    void RedrawDisplaySelection() override;
    ISiteTree* GetHostedSiteTree(int slot) override;
    IFavoriteTree* GetHostedFavoriteTree() override;
    void UpdateStatusRecorderType() override;
    ui::HWND GetStatusPageWindow() const override;
    IPlaybackPort* GetPlaybackPort() override;
    void AddPendingFrame() override;
    void SendBackupPlayRequest(int level) override;
    int TileForFrame(const media::tagFrameHeader& head) override;
    win::BOOL DecodeFrame(const media::tagFrameHeader& head, const media::tagFrameInfo& info, uint8_t* payload,
                          int tile) override;
    int PlayAudio(int byteCount, const uint8_t* data, int codec, const media::tagFrameStamp& stamp,
                  const media::tagFrameInfo& info) override;
    // The backup search worker while the network runs, else null.
    CBSWorker* GetBackupWorker() const override;
    CBackupDB& GetBackupDB() { return *m_pBackupDB; }
    bool BrowseFolder(const QString& caption, const QString& prompt, const QString& initialFolder, ui::CWnd* owner,
                      QString* chosen) override;

    // ---- window ----
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;
    win::BOOL PreTranslateMessage(win::MSG* msg) override;
    void OnUpdateCmdUI(ui::CCmdUI* cmdUI) override;
    win::BOOL DestroyWindow();

private:
    friend class CMainFrameHosts;
    friend class CFramePlaybackHost;
    class CSmartTabAdapter;
    class CViewFrameAdapter;
    class CTreeFrameAdapter;
    class CFrameSiteTree;
    class CFrameFavoriteTree;
    class CStillHostAdapter;

    // creation and shutdown (main_frame.cpp)
    bool CreateBars();
    bool CreateComponents();
    // The backup search worker over this frame's engine, play-out, view and tabs.
    std::unique_ptr<win::CWorkerThread> MakeBackupWorker(CServerControlTK& owner);
    void ReleaseComponents();
    void OnActivateApp();
    void PreparePanel(CTabDlg& panel);
    // commands (main_frame_commands.cpp)
    bool OnCommand(win::UINT id);
    void UpdateCommand(ui::CCmdUI* cmdUI);
    void UpdateModeButton(ui::CCmdUI* cmdUI);
    void UpdateSequenceButton(ui::CCmdUI* cmdUI);
    void OnModeCommand(int command);
    void OnOsdCommand(int command);
    void OnDwellCommand(int command);
    void OnSequenceModeCommand(int command);
    void OnSequenceCommand();
    void OnLanguageCommand(int command);
    void OnSiteList();
    void OnVideoAdjustment();
    void OnClientPassword();
    void OnJpegSaving();
    void OnAbout();
    void OnSoftwareUpdate();
    bool IsConnected() const;
    bool HasRight(int right) const;
    bool IsHollinLiveActive() const;
    bool IsSetupPageOpen() const;
    bool IsSetupPageOpen(int panel) const;
    int WorkerState() const;
    // splits, modes and sequences (main_frame_splits.cpp)
    int EnterMode(int oldMode, int newMode);
    int SetupPanelOfSite() const;
    void ShowPaneArea(bool show);
    void ShowPanelContainer(win::UINT id);
    void CloseSetupPage();
    // The remote-setup panel of the left tab container (SETUP_PANEL_FIRST or _EX2555).
    CSetupRemotePanel* SetupPanel(int panel) const;
    void RestoreSavedSplit();
    void OnChannelSequenceStep();
    void OnSiteSequenceStep();
    void CommonSiteStep();
    void RelayoutPage();
    // window size, full screen, overlay, keys, timers (main_frame_screen.cpp)
    void PlaceWindowAtCreation();
    void OnResolutionCommand(int command);
    win::RECT WindowRectFor(int command) const;
    void OnTimer(win::UINT_PTR id);
    void OnMove();
    void OnAutoConnectDone(win::WPARAM wParam);
    void OnOverlayRepaintTimer();
    void ClearOverlayIfUsed(bool hide = false);
    void SetDisplayEnabled(int flag);
    void InvalidateDisplay();
    void WaitMs(win::DWORD ms);
    void EnableCloseItem(bool enable);

    IClientApp& m_app;
    MainFrameOptions m_options;

    // Declaration order follows the frame's own member list; destruction runs
    // backwards (the store saves its files when it goes).
    CMainMenuBar m_wndMenuBar;
    ui::CToolBar m_wndToolBar;
    CChildView* m_pView = nullptr;  // owned through m_view
    std::unique_ptr<CSiteInfo> m_pStore;
    CFrameFlags m_flags;
    OsdSwitches m_osd;
    std::unique_ptr<CDisplayWnd> m_pDisplay;
    std::unique_ptr<COverlay> m_pOverlay;
    std::unique_ptr<IOverlaySink> m_pOverlaySink;
    std::unique_ptr<CMainFrameHosts> m_pHosts;
    std::unique_ptr<CFramePlaybackHost> m_pPlaybackHost;
    std::unique_ptr<CFramePlayback> m_pPlayback;
    std::unique_ptr<CAudioLink> m_pAudioLink;
    std::unique_ptr<CServerControl> m_pServerControl;
    std::unique_ptr<CVideoManager> m_pVideoManager;
    std::unique_ptr<::CAudioPlayer> m_pAudioPlayer;
    std::unique_ptr<CMediaIntake> m_pMediaIntake;
    std::unique_ptr<CConnectionQueue> m_pConnectionQueue;
    std::unique_ptr<media::CFramePool> m_pFramePool;
    std::unique_ptr<CUpdateDlg> m_pUpdateDlg;
    std::unique_ptr<CChildView> m_view;

    // screen, layout, sequence and on-screen-display state
    int m_bModeSwitchLock = 0;
    int m_nSplitCommand = 2123;
    int m_nSavedSplitCommand = -1;
    int m_nSavedTile = -1;
    int m_bSequenceRunning = 0;
    int m_nSequenceKind = 0;
    int m_nSequenceModeCommand = 32910;
    win::UINT_PTR m_nChannelSequenceTimer = 0;
    win::UINT_PTR m_nSiteSequenceTimer = 0;
    int m_nSiteSequenceIndex = -1;
    int m_nLastShownSite = -1;
    int m_nDwellCommand = 32878;
    int m_bLayoutChanged = 0;
    int m_bOsdAtmPos = 1;
    int m_bOsdAll = 1;
    int m_nResolutionCommand = 40056;
    int m_nPrevResolutionCommand = 40056;
    int m_bFullScreen = 0;
    win::RECT m_rcSavedPlacement{};
    int m_nFullScreenDeltaX = 0, m_nFullScreenDeltaY = 0;
    std::array<uint8_t, 8> m_typedKeys{};
    int m_nTypedKeys = 0;

    // language and menu
    CLanguageText m_text;
    bool m_bMenuRebuildBlocked = false;

    std::unique_ptr<CFavoriteStore> m_pFavoriteStore;
    std::unique_ptr<CGroupListStore> m_pGroupListStore;
    std::atomic<int> m_bAutoConnect{0};
    std::atomic<int> m_nAutoConnectRunning{0};

    std::atomic<int> m_nPlaybackActive{0};
    std::atomic<int> m_nRepeatedHourChoice{0};  // 0: the first pass of a repeated hour
    int m_bStatusConnected = 1;
    uint8_t m_loginUser[32] = {};
    int m_bVideoAdjustOpen = 0;
    int m_bOverlayInUse = 0;
    int m_bGdiDrawing = 0;
    win::RECT m_rcOverlay{};
    int m_nPlaybackSite = -1, m_nPlaybackCamera = -1;
    ui::BOOL m_bSingleChannelLayout = 0;
    int m_nPageCount = 1;
    bool m_bCloseItemEnabled = true;
    bool m_bCreated = false;
    int m_nSetupPanelOpen = SETUP_PANEL_NONE;
    int m_bBackupSearchKind = 0;
    // The backup opener; its reader closes when backup playback ends.
    std::unique_ptr<CBackupDB> m_pBackupDB;
    IFrameEngine* m_pEngine = nullptr;
    std::map<win::UINT, QString> m_commandTips;
    std::array<QString, 9> m_tabTexts;
    std::unique_ptr<ui::CStatic> m_frameText;
    std::shared_ptr<CSmartTabAdapter> m_pSmartTab;  // made where the class is complete
    std::shared_ptr<CTreeFrameAdapter> m_pTreeFrame;
    // The trees the panel's tabs host; their windows live in the tabs.
    std::shared_ptr<CFrameSiteTree> m_pLiveSiteTree, m_pSearchSiteTree;
    std::shared_ptr<CFrameFavoriteTree> m_pFavoriteTree;
    std::shared_ptr<CViewFrameAdapter> m_pViewFrame;
    std::shared_ptr<CStillHostAdapter> m_pStillHost;
    // The busy popup of a multi-site connection is shown.
    bool m_bBusyPopupShown = false;
    // The view's multi-window, e-map and export words.
    bool m_bMultiWindow = false;
    std::array<uint32_t, 9> m_multiWindowLayout{};
    bool m_bEmapOpen = false;
    bool m_bExportRunning = false;
    CDVRTree* m_pLiveTree = nullptr;  // the controls of m_pLiveSiteTree and m_pSearchSiteTree
    CDVRTree* m_pSearchTree = nullptr;
    CClientLog m_clientLog;
};

}  // namespace orvik
