#pragma once
// CTabLogDlgEx: the log search page of the search container (template
// 11005). The user picks a date-time range and a log type; the page asks the
// current recorder for its system log (TK family: day by day, "751", with
// "753" for each further block of a day; QD family: one day through the QD
// worker), lists the entries ten to a page and hands the listed entries to
// the log export dialog.
//
// The receive worker reaches the page from its thread: the result list is
// guarded by the page's lock, the flags are atomic, and everything that
// touches a control runs on the GUI thread.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "common/controls/flat_combo_box.h"
#include "common/controls/flat_edit.h"
#include "common/controls/grid_list.h"
#include "common/controls/skin_button.h"
#include "orvik/panels/log_records.h"
#include "orvik/panels/log_search_replies.h"
#include "orvik/panels/log_text_table.h"
#include "orvik/panels/search_date_range.h"
#include "orvik/panels/search_tab_page.h"
#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"

namespace orvik {

enum : ui::UINT {
    IDD_TAB_LOG = 11005,
    IDC_LOG_GROUP = 1500,
    IDC_LOG_LIST = 2529,
    IDC_LOG_SEPARATOR = 2546,
    IDC_LOG_PAGE = 2547,
    IDC_LOG_TYPE = 3289,
    IDC_LOG_TYPE_LABEL = 3290,
    IDC_LOG_CANCEL = 3291,
    IDC_LOG_SEARCH = 3292,
    IDC_LOG_PREV = 3293,
    IDC_LOG_NEXT = 3294,
    IDC_LOG_EXPORT = 3295,
};

constexpr DateRangeIds kLogDateRangeIds{3310, 3285, 2534, 3288, 3296, 2593, 2594, 3287, 2537};

// The log type filter, in the order of its list.
enum : int {
    LOG_TYPE_ALL = 0,
    LOG_TYPE_SYSTEM,
    LOG_TYPE_USER,
    LOG_TYPE_CONFIG,
    LOG_TYPE_BACKUP,
    LOG_TYPE_STORAGE,
    LOG_TYPE_EVENT,
    LOG_TYPE_COUNT
};

// User-interface states.
enum : int { LOG_STATE_ENTERED = 0, LOG_STATE_EMPTY = 1, LOG_STATE_SEARCHING = 2, LOG_STATE_RESULTS = 3 };

// True when the filter of `typeIndex` keeps a TK entry of `code`.
bool LogTypeAdmits(int typeIndex, uint32_t code);

class CTabLogDlgEx : public CSearchTabPage, public ITabLogPage, public ILogSearchReplies {
public:
    static constexpr win::DWORD kReplyTimeoutMs = 10000;
    static constexpr win::DWORD kBlockExtensionMs = 3000;
    static constexpr int kRowsPerPage = 10;

    explicit CTabLogDlgEx(IPanelHost& host);
    ~CTabLogDlgEx() override;

    // ---- the panel and the view (GUI thread) ----
    void OnEnterPage() override;
    void SetSearchDate(const win::SYSTEMTIME& date) override;
    ui::BOOL IsCalendarBusy() const override { return m_range.IsBusy() || m_bMonthPending; }
    void OnMonthInfo(const tagMonthInfo& info) override;
    ui::BOOL IsCalendarOpen() const override { return m_range.IsOpen(); }
    void CloseCalendar() override { m_range.Close(); }
    void CancelSearch() override;
    void ClearResults();
    // The QD notices: the worker's records in place of the list's, the end
    // of the month-flags wait, the end of the search's wait.
    void RefillResults(std::vector<std::vector<uint8_t>> records) override;
    void ClearMonthWait() override;
    void SetReplyWord() override { m_bReplied = true; }
    void MarkSearchEnded() override { SetReplyWord(); }

    // ---- the receive worker (any thread) ----
    // True when the time lies after the search end; marks the end reached.
    bool IsAfterEndTime(uint32_t time);
    bool IsEndWithoutResults() const;
    bool IsSearching() const { return m_bSearching.load(); }
    void ClearResultList();
    // One "752": the records are appended, then OnSearchReply. Ignored
    // while no search runs (after a cancel).
    void TakeReply(const std::vector<std::vector<uint8_t>>& records, int count, int site);
    void OnSearchReply(int count, int site);

    // ---- the page's own steps (also what the controls do) ----
    void OnSearch();
    void OnNextPage();
    void OnPrevPage();
    int OnShowPage();
    int OnShowQDPage();
    void OnExport();
    void OnListClick();

    // ---- state, for the export, the view and tests ----
    std::vector<LogPageEntry> GetPageList() const;
    const CLogTextTable* GetTextTable() const { return m_table.get(); }
    const CLogTextTableEx* GetTextTableEx() const { return m_tableEx.get(); }
    int GetUiState() const { return m_nUiState; }
    int GetLogKind() const { return m_nLogKind; }
    int GetPageCount() const { return m_nPageCount; }
    int GetSelectedRow() const { return m_nSelectedRow; }
    int GetRowsOnPage() const { return m_nRowsOnPage; }
    size_t GetResultCount() const;
    std::atomic<win::DWORD>& Timeout() { return m_dwTimeout; }
    CSearchDateRange& GetDateRange() { return m_range; }
    CExtGridList& GetList() { return m_list; }
    CExtFComboBox& GetTypeList() { return m_types; }
    CExtFlatEdit& GetPageField() { return m_pageField; }
    ui::CButton& GetExportButton() { return m_btnExport; }
    CSkinButton& GetSearchButton() { return m_btnSearch; }
    CSkinButton& GetCancelButton() { return m_btnCancel; }

    // ---- window ----
    ui::BOOL OnInitDialog() override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;
    ui::BOOL PreTranslateMessage(ui::MSG* msg) override;
    void LayoutControls(int height) override;

private:
    void InitTexts();
    void SetUiState(int state);
    // The QD day check: the day of the start has log entries.
    bool CheckLogDay(const win::SYSTEMTIME& day);
    void ShowPage(int page);
    void ShowPageField();
    void AddResultRow(int row, const LogPageEntry& entry);
    void EnterResults();

    CSearchDateRange m_range;
    std::unique_ptr<CLogTextTable> m_table;
    std::unique_ptr<CLogTextTableEx> m_tableEx;
    ui::CButton m_group, m_btnExport;
    ui::CStatic m_typeLabel, m_separator;
    CExtFComboBox m_types;
    CSkinButton m_btnSearch, m_btnCancel, m_btnPrev, m_btnNext;
    CExtGridList m_list;
    CExtFlatEdit m_pageField;
    QString m_typeText[LOG_TYPE_COUNT];

    int m_nLogKind = 0;
    int m_nUiState = LOG_STATE_ENTERED;
    int m_nPageCount = 1;
    int m_nRowsOnPage = 0;
    int m_nSelectedRow = -1;
    int m_nTypeIndex = 0;
    std::vector<LogPageEntry> m_pageList;

    // Shared with the receive worker.
    mutable std::mutex m_lock;
    std::vector<LogRecord> m_results;
    win::SYSTEMTIME m_searchStart{}, m_searchEnd{};
    std::atomic<int> m_nSearchKind{0};  // the log kind of the running search
    std::atomic<bool> m_bSearching{false};
    std::atomic<bool> m_bReplied{true};
    std::atomic<bool> m_bEndReached{false};
    std::atomic<bool> m_bMonthPending{false};
    std::atomic<win::DWORD> m_dwTimeout{kReplyTimeoutMs};
};

}  // namespace orvik
