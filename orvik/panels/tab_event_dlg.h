#pragma once
// CTabEventDlgEx: the event search page of the search container (template
// 11008). The user picks a date-time range, one channel or all and an event
// type; the page asks the current recorder ("721", then "723"/"724" for the
// next and previous page) or, in backup playback, the backup search worker
// (WM_BSW_GET_EVENT_LOG) for the event records, shows one page of them and
// plays from the time of a clicked row.
//
// The receive and backup workers reach the page from their threads: the
// result list is guarded by the page's lock, the flags are atomic, and
// everything that touches a control runs on the GUI thread.
#include <atomic>
#include <mutex>
#include <vector>

#include "common/controls/flat_combo_box.h"
#include "common/controls/flat_edit.h"
#include "common/controls/grid_list.h"
#include "common/controls/skin_button.h"
#include "orvik/core/bsw_requests.h"
#include "orvik/core/search_records.h"
#include "orvik/panels/search_date_range.h"
#include "orvik/panels/search_tab_page.h"
#include "platform/ui/static_ctrl.h"

namespace orvik {

enum : ui::UINT {
    IDD_TAB_EVENT = 11008,
    IDC_EVENT_GROUP = 1300,
    IDC_EVENT_CHANNEL = 2506,
    IDC_EVENT_TYPE = 2507,
    IDC_EVENT_SEARCH = 2508,
    IDC_EVENT_CANCEL = 2512,
    IDC_EVENT_LIST = 2513,
    IDC_EVENT_PREV = 2514,
    IDC_EVENT_PAGE = 2515,
    IDC_EVENT_NEXT = 2516,
    IDC_EVENT_CHANNEL_LABEL = 2518,
    IDC_EVENT_TYPE_LABEL = 2519,
    IDC_EVENT_SEPARATOR = 2520,
};

constexpr DateRangeIds kEventDateRangeIds{3311, 3313, 3314, 3315, 3319, 3316, 3320, 3317, 3318};

// Request codes of the type list (index + 1) and the record types.
enum : uint32_t {
    EVENT_REQUEST_ALL = 1,
    EVENT_REQUEST_MOTION = 2,
    EVENT_REQUEST_SENSOR = 3,
    EVENT_TYPE_SENSOR = 1,
    EVENT_TYPE_MOTION = 2,
};

// User-interface states.
enum : int { EVENT_STATE_INITIAL = 0, EVENT_STATE_FINISHED = 1, EVENT_STATE_SEARCHING = 2, EVENT_STATE_RESTORED = 3 };

class CTabEventDlgEx : public CSearchTabPage, public ITabEventPage {
public:
    static constexpr win::DWORD kReplyTimeoutMs = 30000;

    explicit CTabEventDlgEx(IPanelHost& host);
    ~CTabEventDlgEx() override;

    // ---- the panel and the view (GUI thread) ----
    void OnEnterPage() override;
    void ClearResults() override;
    void SelectChannel(int channel) override;
    void SetSearchDate(const win::SYSTEMTIME& date) override;
    void SetPlayTime(const win::SYSTEMTIME& time) override { m_playTime = time; }
    win::SYSTEMTIME SetPlayTimeT(uint32_t time);
    const win::SYSTEMTIME& GetPlayTime() const { return m_playTime; }
    void EnableCalendarButtons(ui::BOOL enable) override { m_range.EnableCalendarButtons(enable); }
    void EnableSearch(ui::BOOL enable) { EnableCalendarButtons(enable); }
    ui::BOOL IsCalendarBusy() const override { return m_range.IsBusy(); }
    void OnMonthInfo(const tagMonthInfo& info) override { m_range.OnMonthInfo(info); }
    ui::BOOL IsCalendarOpen() const override { return m_range.IsOpen(); }
    void CloseCalendar() override { m_range.Close(); }
    void CancelSearch() override;

    // True when the instant an hour before the local time, taken to local
    // fields and back, is another instant: the time lies in the hour that
    // the clock repeats when daylight time ends.
    static bool IsDstShiftedHour(const win::SYSTEMTIME& local);
    static bool GetHourBefore(const win::SYSTEMTIME& local) { return IsDstShiftedHour(local); }

    // ---- the receive and backup workers (any thread) ----
    // True when the time lies after the search end.
    bool IsAfterEndTime(uint32_t time) const;
    bool IsBeforeEndTime(uint32_t time) const { return IsAfterEndTime(time); }
    void ClearResultList();
    void AppendResult(const tagEventLogRecord& record);
    // One reply: an all-channel search leaves out records of covert
    // cameras unless the user level is 3; when records are left, the list
    // takes them in place of its old ones; then OnSearchReply. Ignored
    // while no search runs (after a cancel).
    void TakeReply(const std::vector<tagEventLogRecord>& records, int site, bool countValid, bool pastEnd);
    void OnSearchReply(int added, int site, bool countValid, bool pastEnd);
    // State 1: the controls back, the search over; 1.
    int FinishSearch();
    int ShowFirstPage() { return FinishSearch(); }
    // The backup worker's end of a page it has put into the list.
    void SetReplied() { m_bReplied = true; }
    void MarkSearchEnded() override { SetReplied(); }

    // ---- the page's own steps (also what the controls do) ----
    void OnSearch();
    void OnCancel() { CancelSearch(); }
    void OnNextPage();
    void OnPrevPage();
    void OnShowPage();
    void OnListClick();
    void OnChannelChanged();

    // ---- state, for the view and tests ----
    int GetUiState() const { return m_nUiState; }
    int GetShownRows() const { return m_nShownRows; }
    int GetModelKind() const { return m_nModelKind; }
    bool IsSearching() const { return m_bSearching.load(); }
    size_t GetResultCount() const;
    std::atomic<win::DWORD>& Timeout() { return m_dwTimeout; }
    CSearchDateRange& GetDateRange() { return m_range; }
    CExtGridList& GetList() { return m_list; }
    CExtFComboBox& GetChannelList() { return m_channels; }
    CExtFComboBox& GetTypeList() { return m_types; }
    CSkinButton& GetSearchButton() { return m_btnSearch; }
    CSkinButton& GetCancelButton() { return m_btnCancel; }
    CExtFlatEdit& GetPageField() { return m_pageField; }

    // ---- window ----
    ui::BOOL OnInitDialog() override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

private:
    void SetUiState(int state);
    void FillChannelList();
    void EmptyResults();
    void AddResultRow(int row, const tagEventLogRecord& record);
    bool WaitForPage(bool disconnectEndsInBackup, ui::CWnd* capture);
    void RequestPage(int direction, int code);
    int ChosenChannel() const;

    CSearchDateRange m_range;
    ui::CButton m_group;
    ui::CStatic m_channelLabel, m_typeLabel, m_separator;
    CExtFComboBox m_channels, m_types;
    CSkinButton m_btnSearch, m_btnCancel, m_btnPrev, m_btnNext;
    CExtGridList m_list;
    CExtFlatEdit m_pageField;
    QString m_typeText[3];

    win::SYSTEMTIME m_playTime{};
    int m_nModelKind = 0;
    int m_nUiState = EVENT_STATE_INITIAL;
    int m_nShownRows = 0;
    int m_nDirection = 0;
    tagBswEventRequest m_bswRequest{};

    // Shared with the workers.
    mutable std::mutex m_lock;
    std::vector<tagEventLogRecord> m_results;
    win::SYSTEMTIME m_searchEnd{};
    std::atomic<int> m_nChannel{-1};  // of the running search
    std::atomic<bool> m_bSearching{false};
    std::atomic<bool> m_bReplied{false};
    std::atomic<bool> m_bLastPage{false};
    std::atomic<bool> m_bEmptyReply{false};
    std::atomic<win::DWORD> m_dwTimeout{kReplyTimeoutMs};
};

// The event page's model kind of a recorder model index: 1 for 0..4, 2 for
// 5, 6, 7 and 9 (the only kind with a free end date), 0 otherwise.
int EventModelKind(int modelIndex);

}  // namespace orvik
