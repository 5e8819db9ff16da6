#pragma once
// CTabSmartDlgEx: the smart (motion) search page of the search container
// (template 11010). The user picks a channel and a time range, marks an area
// on the display window's motion grid, chooses a sensitivity 1..10 and
// searches the recording of that channel for motion inside the area:
//   - kind 1 (and every kind but 2 and 3): the recorder searches 60-second
//     steps ("351"), each reply ("352") brings the step's hit times;
//   - kind 3: the same with "356", which adds the channel and direction masks;
//   - kind 2: the recorder sends pictures ("353" first, "354" next), the
//     page runs the client motion detector over them (OnSmartFrame);
//   - backup playback: each step goes to the backup search worker as a
//     tagBswSmartRequest (WM_BSW_SMART_SEARCH, then WM_BSW_SMART_NEXT), which
//     appends hits or hands pictures to OnSmartFrame as the recorder path does.
// Hits are listed with their channel and time; a click plays from the hit.
//
// Threads. Widgets are touched on the GUI thread only. The receive threads
// and the backup worker reach the page through the members of the "any
// thread" block below: the hit list is guarded by the hit lock; the kind-2
// loop's times, the detector, the area and the backup request record by the
// frame lock; the flags and search times are atomic.
// Neither lock is held while a control is touched or a message is sent, and
// callers hold no lock of their own page-side when they call in.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "common/controls/flat_combo_box.h"
#include "common/controls/grid_list.h"
#include "common/controls/skin_button.h"
#include "orvik/core/bsw_requests.h"
#include "orvik/panels/bsw_smart_tab.h"
#include "orvik/panels/motion/motion_detector.h"
#include "orvik/panels/search_date_range.h"
#include "orvik/panels/search_tab_page.h"
#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"

namespace orvik {

class CServerControlTK;

enum : ui::UINT {
    IDD_TAB_SMART = 11010,
    IDC_SMART_GROUP = 1600,
    IDC_SMART_MOTION_GROUP = 2561,
    IDC_SMART_LIST = 2553,
    IDC_SMART_CHANNEL = 3021,
    IDC_SMART_SEARCH = 2516,
    IDC_SMART_CLEAR = 2514,
    IDC_SMART_AREA_ALL = 2509,
    IDC_SMART_CANCEL = 2563,
    IDC_SMART_SEPARATOR = 2554,
    IDC_SMART_SENSITIVITY_LABEL = 2564,
    IDC_SMART_CHANNEL_LABEL = 2552,
    IDC_SMART_SENSITIVITY = 2565,
};

// Date group 3330, labels 3331/3332, dates 3333/3334, times 3337/3338,
// calendar buttons 3335/3336.
constexpr DateRangeIds kSmartDateRangeIds{3330, 3331, 3332, 3333, 3337, 3334, 3338, 3335, 3336};

// User-interface states.
enum : int { SMART_STATE_INITIAL = 0, SMART_STATE_READY = 1, SMART_STATE_SEARCHING = 2 };

// Smart-search kinds of a site (CServerControl::GetSmartSearchKind).
enum : int { SMART_KIND_RECORDER = 1, SMART_KIND_PICTURES = 2, SMART_KIND_DIRECTION = 3 };

constexpr int kSmartStepSeconds = 60;
constexpr int kSmartDefaultSensitivity = 5;

// The sensitivity tables (1..10; other values are taken as the nearest end).
unsigned SmartDetectorThreshold(int sensitivity);
int SmartSkipSeconds(int sensitivity);

// The detector's area mask of a motion-area grid of columns x rows cells
// (row after row, 1 = in the area): bit c of word r (12 x 8) takes the grid
// cell under the centre of that detector cell; words 8..23 stay 0.
void BuildSmartAreaMask(const uint8_t* grid, int columns, int rows, uint32_t mask[kMotionMaskWords]);

class CTabSmartDlgEx : public CSearchTabPage, public ITabSmartPage, public IBswSmartTab {
public:
    explicit CTabSmartDlgEx(IPanelHost& host);
    ~CTabSmartDlgEx() override;

    // ---- any thread: the receive threads and the backup search worker ----
    // One recorded picture of a kind-2 search: the 8-bit luminance plane
    // (row length = width; left untouched by the caller until its next call),
    // its time, the coded picture and whether it was decoded. Called by one
    // deliverer at a time (a TK receive thread for "355", or the backup
    // worker's thread); takes the frame lock. Returns at once unless a search
    // runs. Asks for the next picture ("354" or WM_BSW_SMART_NEXT) from the
    // caller's thread, posts WM_TAB_SEARCH_NEXT about once per recorded
    // minute and ends the search once the picture time passes the end.
    void OnSmartFrame(const uint8_t* luma, uint32_t time, int width, int height, const uint8_t* data, int length,
                      int decoded) override;
    // Ends the running state: the running flag clears at once; the controls
    // (state 1) and the playback pane's WM_PANE_SMART_DONE (0) follow on the
    // GUI thread (queued when called from another thread).
    void EnableControls() override;
    // The end of a search (the worker, "933", Cancel): kind 2 first brings in
    // the last hits (OnSearchNext), then EnableControls. Runs on the GUI
    // thread; called from another thread it is queued there.
    void OnSearchFinished() override;
    // The running flag: 1 from the start of a search to its end.
    bool IsRunning() const override { return m_bRunning.load(); }
    ui::BOOL IsSearchRunning() const override { return IsRunning() ? TRUE : FALSE; }
    // The search end (time_t) of the running or last search.
    uint32_t GetSearchEnd() const override { return m_searchEnd.load(); }
    // Appends hit times to the hit list (under the hit lock); the caller then
    // posts WM_TAB_SEARCH_NEXT (PostSearchNext) so the GUI thread lists them.
    void AppendHits(const uint32_t* times, size_t count) override;
    void AppendHit(uint32_t time) { AppendHits(&time, 1); }
    void PostSearchNext() override;
    // The recorder's "352" reply: appends and posts, ignored while no search runs.
    void TakeHits(const std::vector<uint32_t>& times);

    // ---- GUI thread: the panel, the view and the display window ----
    void OnEnterPage() override;
    void StopSearch() override;
    void ClearResults();
    void ClearResultGrid() override { ClearResults(); }
    void SetSearchDate(const win::SYSTEMTIME& date) override;
    void SetPlayTime(const win::SYSTEMTIME& time) override;
    void EnableCalendarButtons(ui::BOOL enable) override { m_range.EnableCalendarButtons(enable); }
    void EnableSearchButton(ui::BOOL enable) override { m_btnSearch.EnableWindow(enable); }
    ui::BOOL IsCalendarBusy() const override { return m_range.IsBusy(); }
    void OnMonthInfo(const tagMonthInfo& info) override { m_range.OnMonthInfo(info); }
    ui::BOOL IsCalendarOpen() const override { return m_range.IsOpen(); }
    void CloseCalendar() override { m_range.Close(); }
    void CancelSearch() override { OnSearchFinished(); }
    int GetStateWord() const override { return IsRunning() ? 1 : 0; }
    // The display window while it shows recorded video or the user draws the
    // area: state 1. Any thread (the painters call it); the controls change
    // on the GUI thread. A running search keeps its state.
    void EnterAreaEditState() override;

    // ---- GUI thread: what the controls do ----
    void OnSearch();
    void OnSearchNext();
    void OnListClick();
    void OnChannelChanged();
    void OnSensitivityChanged();
    void OnAreaClear();
    void OnAreaAll();

    // ---- state, for the view and tests ----
    int GetUiState() const { return m_nUiState.load(); }
    int GetKind() const { return m_nKind; }
    int GetChannel() const { return m_nChannel.load(); }
    int GetSensitivity() const { return m_nSensitivity.load(); }
    uint32_t GetSearchStart() const { return m_searchStart.load(); }
    uint32_t GetNextStepTime() const { return m_nextStep.load(); }
    int GetShownRows() const { return m_nShownRows; }
    std::vector<uint32_t> GetHits() const;
    const tagBswSmartRequest& GetBswRequest() const { return m_bswRequest; }
    const win::SYSTEMTIME& GetPlayedTime() const { return m_played; }
    CSearchDateRange& GetDateRange() { return m_range; }
    CExtGridList& GetList() { return m_list; }
    CExtFComboBox& GetChannelList() { return m_channels; }
    CExtFComboBox& GetSensitivityList() { return m_sensitivities; }
    CSkinButton& GetSearchButton() { return m_btnSearch; }
    CSkinButton& GetCancelButton() { return m_btnCancel; }
    CSkinButton& GetAreaAllButton() { return m_btnAreaAll; }
    CSkinButton& GetClearButton() { return m_btnClear; }

    // ---- window ----
    ui::BOOL OnInitDialog() override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;
    ui::BOOL PreTranslateMessage(ui::MSG* msg) override;

private:
    void SetUiState(int state);
    void AddResultRow(uint32_t hit);
    // Sends one step from `from` (first: the search's first request). False
    // when the send or post failed.
    bool SendStep(uint32_t from, bool first);
    bool AskPicture(uint32_t time, bool first);
    void EmptyHits();
    bool InBackup() const;

    CSearchDateRange m_range;
    ui::CButton m_group, m_motionGroup;
    ui::CStatic m_channelLabel, m_sensitivityLabel, m_separator;
    CExtFComboBox m_channels, m_sensitivities;
    CSkinButton m_btnSearch, m_btnCancel, m_btnAreaAll, m_btnClear;
    CDibImage m_areaStrip;
    CExtGridList m_list;

    win::SYSTEMTIME m_played{};
    std::atomic<int> m_nUiState{SMART_STATE_INITIAL};
    // A change to state 1 is queued for the GUI thread.
    std::atomic<bool> m_bAreaEditQueued{false};
    int m_nShownRows = 0;
    int m_nKind = 0;
    tagBswSmartRequest m_bswRequest{};  // under the frame lock
    tagMotionContext* m_pMotion = nullptr;

    // Fixed while a search runs; read by the delivering threads.
    std::atomic<int> m_nSite{-1};
    std::atomic<int> m_nChannel{0};
    std::atomic<int> m_nSensitivity{kSmartDefaultSensitivity};
    std::atomic<int> m_nRunKind{0};
    std::atomic<bool> m_bRunBackup{false};
    std::atomic<bool> m_bRunning{false};
    // Set by the first picture of a search: the pictures drive it.
    std::atomic<bool> m_bPictureChain{false};
    std::atomic<uint32_t> m_userStart{0};
    std::atomic<win::DWORD> m_dwWorkerThread{0};
    std::atomic<CServerControlTK*> m_pTk{nullptr};
    std::atomic<win::UINT> m_connection{0};
    std::atomic<uint32_t> m_searchStart{0}, m_searchEnd{0}, m_nextStep{0};
    uint8_t m_area[BSW_SMART_AREA_SIZE] = {};
    uint32_t m_dwDirectionMask = 0;
    uint32_t m_dwVideoStandard = 1;

    // The hit list.
    mutable std::mutex m_hitLock;
    std::vector<uint32_t> m_hits;

    // The kind-2 loop (under the frame lock).
    std::mutex m_frameLock;
    uint32_t m_skipUntil = 0, m_lastPicture = 0, m_lastFlush = 0;
};

}  // namespace orvik
