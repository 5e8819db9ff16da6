#pragma once
// CChildView: the form view inside the main frame. It owns the area right of
// the left panel and what is placed in it: the display window, the playback
// pane and the status page (two libraries), the left panel and the remote
// setup pages of the recorders. It lays them out for the screen size and the
// layout mode, polls the current site on its timers, holds the selection of
// tile, site, camera and day, and fills the per-tile day tables the pane
// draws. Everything runs on the GUI thread; the operations the workers call
// copy their data and hand the work to it.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "common/controls/dib_image.h"
#include "common/controls/skin_button.h"
#include "common/setup_entry/device_info.h"
#include "libs/carvell/export_dlg.h"
#include "libs/carvell/export_queue.h"
#include "libs/carvell/export_thread.h"
#include "libs/hollin/hollin_manager.h"
#include "libs/jaskin/jaskin.h"
#include "libs/playback/playback.h"
#include "orvik/media/pipeline/multi_window_output.h"
#include "libs/varrow/varrow.h"
#include "orvik/core/search_records.h"
#include "orvik/panels/panel_host.h"
#include "orvik/ui/client_app.h"
#include "orvik/ui/main_window.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"

namespace orvik {

class CSiteInfo;
class CFrameFlags;
class CServerControl;
class CTabDlg;
class IViewFrame;
class CExportChunkFeeder;
class CJaskinOutput;

// What the view is built on; the frame owns all of it.
struct ChildViewParts {
    IMainWindow& main;
    IClientApp& app;
    CSiteInfo& store;
    CFrameFlags& flags;
    CServerControl* facade = nullptr;  // null: no recorder conversation
    IPanelHost* panelHost = nullptr;   // null: no left panel
    // Puts pages into the panel's slots before it is created (tests).
    std::function<void(CTabDlg&)> preparePanel;
    // The frame's side of the notifications and the hosted libraries
    // (null: those steps are skipped).
    IViewFrame* viewFrame = nullptr;
};

class CChildView : public ui::CFormView {
public:
    static constexpr win::UINT kTemplateId = 101;
    // Controls of the form.
    static constexpr win::UINT IDC_DISPLAY_AREA = 1800;
    static constexpr win::UINT IDC_PANE_HOST = 2500;
    static constexpr win::UINT IDC_STATUS_HOST = 2503;
    static constexpr win::UINT IDC_SMART_GROUP = 2567;
    static constexpr win::UINT IDC_ARROW_FIRST = 3342;
    static constexpr int kArrowCount = 8;
    static constexpr int kArrowSize = 20;
    // Timers.
    static constexpr win::UINT_PTR TIMER_DAY_TABLE = 0;
    static constexpr win::UINT_PTR TIMER_SITE_INFO = 1;
    static constexpr win::UINT_PTR TIMER_SERVER_TIME = 3;
    static constexpr win::UINT_PTR TIMER_SEEK = 4;
    static constexpr win::UINT kDayTablePeriodMs = 60000;
    static constexpr win::UINT kSiteInfoPeriodMs = 60000;
    static constexpr win::UINT kServerTimePeriodMs = 10000;
    static constexpr win::UINT kSeekDelayMs = 200;
    // Layout modes.
    enum : int { LAYOUT_LIVE = 0, LAYOUT_SETUP = 1, LAYOUT_FULL_SCREEN = 2, LAYOUT_SMART_AREA = 3 };
    // Setup-page libraries, as the facade's GetQuorraKind names them.
    enum : int {
        SETUP_KIND_NONE = 0,
        SETUP_KIND_FIRST = 1,  // Quorra
        SETUP_KIND_TINDRA = 2,
        SETUP_KIND_EX2555 = 3,  // Ulmen
        SETUP_KIND_MEMORY = 4,  // Sallow
    };

    explicit CChildView(ChildViewParts parts);
    ~CChildView() override;
    // The facade, made by the frame after the view (null while there is none).
    void SetServerControl(CServerControl* facade) { m_pFacade = facade; }

    // ---- creation, layout and timers ----
    virtual void OnInitialUpdate();
    void ApplyLayout(int mode, win::BOOL replaceTiles);
    void ResizeView(int cx, int cy);
    void ShowSmartArrowButtons(win::BOOL show);
    void PlaceArrowButtons(const win::RECT& area);
    void CreateArrowButtons();
    void StartSiteInfoTimer();
    void StopSiteInfoTimer();
    // A pane time change while no search kind is active: seek 200 ms later.
    void ArmSeekTimer();

    // ---- selection ----
    // Selects a tile (-1 none): the frame's playback site, the page, the
    // day table, the pane's camera and the tree item follow.
    void SelectTile(int tile, win::BOOL store, uintptr_t treeItem);
    // SelectTile for the store's selected tile, or for none when its site is
    // not connected (any thread: run on the GUI thread).
    void RefreshSelection(win::BOOL store);
    // One date for the event, log, smart and ATM/POS tabs.
    void SetSearchDate(const win::SYSTEMTIME& date);
    // The search button of the tab of the frame's search kind.
    void EnableSearchTabs(win::BOOL enable);
    void SetTreeTabMode(int mode);
    void SelectInTreeTab(int mode, int tile);

    // ---- day tables and month records (any thread: copied, then run on
    // the GUI thread) ----
    void OnTimeTableInfo(const tagTimeTable& table);
    void DispatchMonthInfo(const tagMonthInfo& month);
    // The tile's repeated daylight-saving hour, 100 when its day has none.
    int GetChannelDstHour(int tile) const;
    const tagTimeTable& GetLastTimeTable() const { return m_TimeTable; }

    // ---- playback pane ----
    void SetPaneToggles(int selector, int state);
    void OnSearchKindChanged(int kind);
    void PostTileState(int tile);
    void SendCameraInfoToPane(int site, int camera);
    void ApplySplitLayout();
    void ClearPlayTable();
    // The day of search mode kept while a backup plays, and given back to
    // the view and the pane (which asks for its day) when the backup ends.
    void KeepDateBeforeBackup() { m_DateBeforeBackup = m_ViewTime; }
    void ReturnToDateBeforeBackup();
    CTabDlg* GetTabDlg() { return m_pTabDlg.get(); }

    // ---- remote setup ----
    win::BOOL CreateSetupLibrary();
    void ShowSetupLibrary();
    int SwitchRemotePage(int page, int pageOnly);
    win::BOOL CloseSetupLibrary();
    // SETUP_KIND_NONE while no setup pages are open.
    int GetOpenSetupKind() const { return m_nOpenSetupKind; }
    // WM_SETUP_PREVIEW_CHANNEL from a setup page.
    void OnSetupPreviewChannel(uint32_t cameraMask);
    // The upload count of the Ex2555 panel: 1 setup.cfg, 2 with the IP
    // camera file, 0 nothing.
    int GetSetupUploadCount() const { return m_nSetupUploadCount; }

    // ---- status page (the senders may be called on any thread) ----
    // The connection word (the user level while logged in) and the site's
    // 32-byte log-in user block (null: none); only once the pane exists.
    void UpdateStatusPage(int connected, const uint8_t* block);
    void UpdateStatusRecorderType();
    void RefreshStatusServerTime();
    // A 28-byte storage record; the caller waits until the page has it.
    void SendStorageInfo(const uint8_t* record);
    // A 60-byte recorder time record and its form.
    void PostTimeZoneInfo(const uint8_t* record, int value);
    void EnableStatusTimeCheck(int flag);
    void RefreshStorageInfo(int site);
    win::HWND GetStatusWnd() const { return m_hStatusWnd.load(); }
    win::HWND GetPaneWnd() const { return m_hPaneWnd.load(); }

    // ---- state read by the frame, the tabs and the tests ----
    int GetArrowMask() const { return m_nArrowMask; }
    win::BOOL AreArrowsShown() const { return m_bArrowsShown; }
    int GetLayout() const { return m_nLayout; }
    int GetDisplayWidth() const { return m_nDisplayWidth; }
    int GetDisplayHeight() const { return m_nDisplayHeight; }
    int GetClientWidth() const { return m_nClientWidth; }
    int GetClientHeight() const { return m_nClientHeight; }
    int GetSmartWidth() const { return m_nSmartWidth; }
    int GetSmartHeight() const { return m_nSmartHeight; }
    win::RECT GetDisplayRect() const { return m_rcDisplay; }
    win::RECT GetPaneRect() const { return m_rcPane; }
    win::RECT GetStatusRect() const { return m_rcStatus; }
    const win::SYSTEMTIME& GetViewTime() const { return m_ViewTime; }
    void SetViewTime(const win::SYSTEMTIME& time) { m_ViewTime = time; }
    win::BOOL IsSeekPending() const { return m_bSeekPending; }
    win::HWND GetSetupWnd() const { return m_hSetupWnd.load(); }
    int GetRemotePage() const { return m_nRemotePage; }
    win::BOOL IsSeriesSetup() const { return m_bSeriesSetup; }
    win::BOOL IsAdminUser() const { return m_bAdminUser; }
    const SETUP_USER_INFO& GetSetupUser() const { return m_SetupUser; }
    ui::CWnd* GetArrowButton(int index) { return &m_btnArrow[static_cast<size_t>(index)]; }
    ui::CWnd* GetDisplayArea() { return &m_stcDisplay; }
    ui::CWnd* GetSmartGroup() { return &m_grpSmartArea; }

    win::BOOL OnInitDialog() override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    // ==== notifications (GUI thread) ====
    void OnServerEvent(uint32_t code, int site);
    void OnCameraStateChanged(int site);
    void OnLoginFailed(int code, int kind);
    void OnHddNotice(win::UINT msg, int site, uint32_t disks);
    void OnFavoriteCallup(uint32_t word, int site);
    // Call-up state: 0 none, 1 active, 2 active after a site sequence was interrupted.
    int GetCallupState() const { return m_nCallupState; }
    // The remote-setup panel stops waiting (any thread): series panel 1, first design 0.
    void ClearSetupWaiting(int seriesPanel);

    // ==== export (QueueExportChunk and OnExportJobFailed: any thread) ====
    void OpenExportDialog();
    win::LRESULT OnExportJobStart(int job, int mode);
    void QueueExportChunk(const uint8_t* typeWord, uint32_t value, int dataLength, const uint8_t* data, uint32_t extra,
                          uint32_t headerWord);
    void OnExportState(int site, int status);
    void OnExportJobFailed(int kind, int job);
    void CloseExportDialog();
    win::LRESULT OnExportDlgClosed();
    win::BOOL IsExportJobOfSite(int job, int site) const;
    int GetExportJobState(int site) const;
    void DropExportJobs(int site);
    void ClearExportInProgress();
    // The export dialog's state (null before the first export).
    carvell::CExportDlg* GetExportDialog() { return m_pExportDlg.get(); }
    carvell::CExportThread* GetExportThread() { return m_pExportThread.get(); }
    carvell::CExportQueue* GetExportQueue() { return m_pExportQueue.get(); }
    int GetExportJob() const { return m_nExportJob; }
    int GetExportMode() const { return m_nExportMode; }
    win::BOOL IsExportCancelled() const { return m_bExportCancelled; }
    // Whether the recorder is sending an export (cleared by its end).
    bool IsExportInProgress() const { return m_nExportingSite.load() >= 0; }
    // Pumps for this long after a QD export step before the next job (tests shorten it).
    void SetExportStepPauseMs(win::DWORD ms) { m_dwExportStepPauseMs = ms; }

    // ==== multi-window ====
    void OpenJaskin();
    void SetJaskinOsdMenu();
    void HideJaskin();
    // The split changed: a shown multi-window is hidden unless the view is
    // live with fewer than 64 windows a page; while it is on it gets the new
    // output map.
    void RelayJaskinForSplit();
    void OnJaskinLayout(const uint32_t* words);
    void OnJaskinClosed();
    // A tile on the output changed state (any thread): the pane follows on
    // the GUI thread while the multi-window exists.
    void OnOutputTileState(int outputIndex, int state);
    // What the video manager draws on the multi-window through.
    IMultiWindowOutput* GetMultiWindowOutput();
    CJaskin* GetJaskin() const { return m_pJaskin.get(); }

    // ==== e-map (the notices: any thread, they only post) ====
    void OpenHollin();
    void OnHollinShowChannel(int camera, int site);
    void NotifyHollinAlarmIn(int site, uint32_t time, uint32_t value);
    void NotifyHollinMotion(int site, uint32_t time, uint32_t bits);
    void NotifyHollinVideoLoss(int site, uint32_t time, uint32_t bits);
    void OnHollinClosed();
    win::BOOL IsHollinOpen() const { return m_bHollinOpen.load(); }
    win::HWND GetHollinWnd() const { return m_hHollinWnd; }

    // ==== others ====
    void PrintImage();
    void OpenProtectDialog();
    void LogCallup(int site, int state, int region, int area, int address);

private:
    void OnTimer(win::UINT_PTR id);
    void OnArrowClicked(int index);
    void OnDestroy();
    // The messages of the hosted libraries; TRUE when taken.
    win::BOOL OnLibraryMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result);
    int CurrentSetupKind() const;
    // The site's records as the setup pages get them, and the admin test.
    void CopySiteForSetup(int site);
    // Runs at once on the GUI thread; from another thread it is queued and
    // dropped when the view has gone meanwhile.
    void RunOnGui(std::function<void()> work);
    void CreateStatusPage();
    void CreateControlPane();
    void PostToPane(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
    int TileAvailability(int tile) const;
    void FillDayTables(const tagTimeTable& source);
    void RouteMonthInfo(const tagMonthInfo& month);
    void SelectionPtzStep(int tile, int site, int camera);
    struct SiteStatusFacts {
        int site = -1;
        int timeReply = 0;  // capability bit 0x80
        int timeCheck = 0;  // the site's time-check byte
        int model = 0;
    };
    SiteStatusFacts CurrentSiteFacts() const;
    void PostRecorderType(int timeFlag, int model);

    static constexpr int kPaneBelowTop = 130;  // the pane's y above the client bottom
    static constexpr size_t kLoginBlockSize = 32;
    static constexpr int kViewSites = 300;

    IMainWindow& m_main;
    IClientApp& m_app;
    CSiteInfo& m_store;
    CFrameFlags& m_flags;
    CServerControl* m_pFacade;
    IPanelHost* m_pPanelHost;
    std::function<void(CTabDlg&)> m_preparePanel;
    std::unique_ptr<CTabDlg> m_pTabDlg;
    tagPaneCameraInfo m_CameraInfo{};  // posted by address
    tagTimeTable m_TimeTable{};
    int m_nPtzSite = -1, m_nPtzCamera = -1;  // the camera the PTZ page controls

    ui::CStatic m_stcDisplay, m_stcPane, m_stcStatus;
    win::RECT m_rcPane{}, m_rcStatus{}, m_rcDisplay{};
    std::atomic<win::HWND> m_hPaneWnd{0}, m_hStatusWnd{0};
    std::atomic<win::HWND> m_hSetupWnd{0};  // read by the receive threads
    win::HWND m_hHollinWnd = 0;
    bool m_bPaneCreated = false, m_bStatusCreated = false;
    STATUS_TIME_INFO m_RecorderTime{};  // the page reads it in place
    std::mutex m_storageLock;
    STATUS_STORAGE_INFO m_StorageInfo{};  // the last record and the site it came from
    int m_nStorageSite = -1;
    int m_nRemotePage = 0;
    win::SYSTEMTIME m_ViewTime{};
    win::SYSTEMTIME m_DateBeforeBackup{};  // the pane reads it in place
    win::BOOL m_bAllChannels = 0;
    ui::CButton m_grpSmartArea;
    int m_nDisplayWidth = 721, m_nDisplayHeight = 541;
    int m_nClientWidth = 1024, m_nClientHeight = 768;
    int m_nSmartWidth = 352, m_nSmartHeight = 288;
    int m_nLayout = LAYOUT_LIVE;
    SETUP_USER_INFO m_SetupUser{};
    DEVICE_INFO m_SetupDevice{};  // the copy the pages are created with
    win::BOOL m_bSeriesSetup = 0, m_bAdminUser = 0;
    int m_nSetupUploadCount = 0;
    int m_nOpenSetupKind = SETUP_KIND_NONE;  // the library whose pages are open
    int m_nOpenSetupSite = -1;
    win::BOOL m_bSeekPending = 0;
    std::array<CSkinButton, kArrowCount> m_btnArrow;
    CDibImage m_arrowStrip;
    win::BOOL m_bArrowsShown = 1;  // made visible with the form
    int m_nArrowMask = 0;
    bool m_bCreated = false;
    // ==== notifications, export, multi-window and e-map ====
    // The remote-setup panels go into their slots unless a test put pages there.
    void PrepareSetupPanels();
    win::BOOL OnViewMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result);
    // The playback pane's notices; TRUE when taken.
    win::BOOL OnPaneMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result);
    void OnPaneSetTime(const win::SYSTEMTIME& time, int jump);
    void OnPaneCommand(int code, int value);
    void OnSiteDisconnected();
    void OnShowResult(int code, int kind);
    void ShowViewBox(const std::u16string& text, const std::u16string& caption, win::UINT type);
    void EndCallup();
    void StartCallup(int favorite);
    void LeaveFullScreenQuietly(bool stopSequence);
    void PostHollinEvent(win::UINT msg, int site, uint32_t time, uint32_t value);
    void NotifyHollinBits(win::UINT msg, std::array<std::atomic<uint32_t>, kViewSites>& last, int site, uint32_t time,
                          uint32_t bits);
    bool SiteOnHollin(int site) const;
    bool IsLiveWithFewerWindows() const;

    IViewFrame* m_pViewFrame = nullptr;
    std::recursive_mutex m_serverEventLock;
    int m_nCallupState = 0;
    bool m_bHddBoxShown = false;
    std::unique_ptr<carvell::CExportQueue> m_pExportQueue;
    std::unique_ptr<carvell::CExportThread> m_pExportThread;
    std::unique_ptr<carvell::CExportDlg> m_pExportDlg;
    std::unique_ptr<CExportChunkFeeder> m_pExportFeeder;
    std::atomic<CExportChunkFeeder*> m_pFeeder{nullptr};  // what the receive workers read
    // The current job: the one started last, or the running job's new
    // index after a job before it was deleted; "the shown job" of a failure.
    std::atomic<int> m_nExportJob{-1};
    std::atomic<int> m_nExportingSite{-1};  // the site whose recorder sends an export; -1 none
    int m_nExportMode = 0;
    win::BOOL m_bExportCancelled = 0;
    win::DWORD m_dwExportStepPauseMs = 1000;
    std::unique_ptr<CJaskin> m_pJaskin;
    std::unique_ptr<CJaskinOutput> m_pJaskinOutput;
    std::unique_ptr<CHollinManager> m_pHollin;
    mutable std::mutex m_hollinLock;  // the workers ask the e-map while the GUI thread may close it
    std::atomic<win::BOOL> m_bHollinOpen{0};
    std::atomic<win::HWND> m_hHollinPost{0};  // the e-map's window for the notices of the workers
    std::array<std::atomic<uint32_t>, kViewSites> m_dwLastMotion{};
    std::array<std::atomic<uint32_t>, kViewSites> m_dwLastVideoLoss{};

    // Expires with the view: work queued for the GUI thread checks it.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace orvik
