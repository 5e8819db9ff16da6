#pragma once
// CTabAtmposDlgEx: the ATM/POS text search page of the search container
// (template 11009). The user picks a channel (or all), a time range and an
// optional condition: an item text and a numeric comparison joined by OR
// or AND. The page sends it as "851" (or posts WM_BSW_GET_ATMPOS to the
// backup search worker in backup playback), lists one page of matching text
// records, pages with "852"/"853", shows the text of a clicked record in the
// Detail box and plays from its time.
//
// The receive and backup workers fill the record list from their threads
// under the page's lock; controls change on the GUI thread only.
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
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

class CSiteInfo;

enum : ui::UINT {
    IDD_TAB_ATMPOS = 11009,
    IDC_ATMPOS_ITEM_LABEL = 2521,
    IDC_ATMPOS_VALUE_LABEL = 2522,
    IDC_ATMPOS_COMP_LABEL = 2523,
    IDC_ATMPOS_CON_LABEL = 2526,
    IDC_ATMPOS_GROUP = 2577,
    IDC_ATMPOS_SEARCH = 2578,
    IDC_ATMPOS_CANCEL = 2579,
    IDC_ATMPOS_LIST = 2580,
    IDC_ATMPOS_RESET = 2582,
    IDC_ATMPOS_DETAIL_GROUP = 2583,
    IDC_ATMPOS_CHANNEL_LABEL = 2584,
    IDC_ATMPOS_CHANNEL = 2586,
    IDC_ATMPOS_PREV = 2589,
    IDC_ATMPOS_NEXT = 2590,
    IDC_ATMPOS_PAGE = 2591,
    IDC_ATMPOS_COMPARE = 2593,
    IDC_ATMPOS_CONJUNCTION = 2594,
    IDC_ATMPOS_ITEM = 2538,
    IDC_ATMPOS_VALUE = 2539,
    IDC_ATMPOS_DETAIL = 2540,
};

constexpr DateRangeIds kAtmPosDateRangeIds{3321, 3322, 3323, 3324, 3326, 3325, 3327, 3328, 3329};

// The search condition (176 bytes) as "851" carries it and the store
// reader reads bytes 128..175 of it. The 32-bit slot at 136 is always 0:
// the item text travels beside the condition (the request's 52-byte text
// field), so no address of this process leaves it.
struct tagAtmPosCondition {
    uint8_t byReserved[128];
    uint32_t dwFrom;        // time_t
    uint32_t dwTo;          // time_t
    uint32_t dwItemText;    // always 0
    uint16_t wCombination;  // 0 OR, 1 AND
    uint16_t wComparison;   // 0 <, 1 <=, 2 =, 3 >=, 4 >
    double dValue;
    uint16_t wStartColumn;  // 0
    uint16_t wLineOffset;   // 0
    uint32_t dwReserved;
    uint16_t wCaseRule;  // 0: ignore case
    uint8_t byReserved2[14];
};
static_assert(sizeof(tagAtmPosCondition) == 176);
static_assert(offsetof(tagAtmPosCondition, dwFrom) == 128 && offsetof(tagAtmPosCondition, dwItemText) == 136);
static_assert(offsetof(tagAtmPosCondition, wCombination) == 140 && offsetof(tagAtmPosCondition, dValue) == 144);
static_assert(offsetof(tagAtmPosCondition, wCaseRule) == 160);

// Search kinds (the store reader's match modes).
enum : uint16_t {
    ATMPOS_KIND_ALL = 0,
    ATMPOS_KIND_ITEM = 1,
    ATMPOS_KIND_VALUE = 2,
    ATMPOS_KIND_ITEM_AND_VALUE = 3,
};

enum : int { ATMPOS_STATE_INITIAL = 0, ATMPOS_STATE_FINISHED = 1, ATMPOS_STATE_SEARCHING = 2, ATMPOS_STATE_SHOWN = 3 };

// A value text as the runtime's atof reads it in the C locale: leading
// white space skipped, reading stops at the first character that does not
// fit, 0 when nothing fits.
double ReadValueText(const std::string& ansi);

// The channels of an all-channel request: bit c for every camera below the
// site's camera count (at most 24), without a camera whose tile holds a
// covert camera unless the user level is 3.
uint32_t AllChannelMask(CSiteInfo& store, int site);

// The Detail box's text of a record text (at most 127 bytes, ANSI): every
// carriage return and line feed a space; and its tooltip, with every line
// break (CR, LF or CR LF) one CR LF.
QString DetailText(const char (&text)[128]);
QString DetailTooltip(const char (&text)[128]);

class CTabAtmposDlgEx : public CSearchTabPage, public ITabAtmposPage {
public:
    static constexpr win::DWORD kReplyTimeoutMs = 30000;
    static constexpr int kItemTextSize = 52;

    explicit CTabAtmposDlgEx(IPanelHost& host);
    ~CTabAtmposDlgEx() override;

    // ---- the panel and the view ----
    void OnEnterPage() override;
    void SetSearchDate(const win::SYSTEMTIME& date) override;
    void EnableCalendarButtons(ui::BOOL enable) override { m_range.EnableCalendarButtons(enable); }
    ui::BOOL IsCalendarBusy() const override { return m_range.IsBusy(); }
    void OnMonthInfo(const tagMonthInfo& info) override { m_range.OnMonthInfo(info); }
    ui::BOOL IsCalendarOpen() const override { return m_range.IsOpen(); }
    void CloseCalendar() override { m_range.Close(); }
    void CancelSearch() override { OnCancelSearch(); }

    // ---- the receive and backup workers (any thread) ----
    // The records of one "854" reply (while a search runs), then
    // OnSearchReply (count, site).
    void TakeReply(const std::vector<tagAtmPosRecord>& records, int count, int site);
    void OnSearchReply(int count, int site);
    int FinishSearch();
    int ShowFirstPage() { return FinishSearch(); }
    void FreeRecords();
    void AppendRecord(const tagAtmPosRecord& record);
    void PrependRecord(const tagAtmPosRecord& record);
    void SetReplyDone() { m_bReplyDone = true; }

    // ---- the page's own steps ----
    void OnSearch();
    void OnCancelSearch();
    void OnNextPage();
    void OnPrevPage();
    void OnShowPage();
    void OnListClick();
    void OnChannelChanged();
    void OnReset();
    void ClearResults();

    // ---- state, for tests ----
    int GetUiState() const { return m_nUiState; }
    int GetShownRows() const { return m_nShownRows; }
    uint16_t GetSearchKind() const { return m_wSearchKind; }
    uint32_t GetChannelMask() const { return m_dwChannelMask; }
    const tagAtmPosCondition& GetCondition() const { return m_condition; }
    const std::string& GetItemText() const { return m_itemText; }
    size_t GetRecordCount() const;
    std::vector<tagAtmPosRecord> GetRecords() const;
    std::atomic<win::DWORD>& Timeout() { return m_dwTimeout; }
    CSearchDateRange& GetDateRange() { return m_range; }
    CExtGridList& GetList() { return m_list; }
    CExtFComboBox& GetChannelList() { return m_channels; }
    CExtFComboBox& GetCompareList() { return m_compare; }
    CExtFComboBox& GetConjunctionList() { return m_conjunction; }
    CExtFlatEdit& GetItemEdit() { return m_itemEdit; }
    CExtFlatEdit& GetValueEdit() { return m_valueEdit; }
    CExtFlatEdit& GetDetailEdit() { return m_detailEdit; }
    CExtFlatEdit& GetPageField() { return m_pageField; }
    CSkinButton& GetSearchButton() { return m_btnSearch; }
    CSkinButton& GetCancelButton() { return m_btnCancel; }

    // ---- window ----
    ui::BOOL OnInitDialog() override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

private:
    void SetUiState(int state);
    void ShowControlsBack();
    void FillChannelList();
    uint32_t MaskOfChoice() const;
    void AddResultRow(int row, tagAtmPosRecord& record);
    void EmptyResults();
    void Wait(bool capture);
    void RequestPage(int direction);

    CSearchDateRange m_range;
    ui::CButton m_group, m_detailGroup;
    ui::CStatic m_channelLabel, m_itemLabel, m_compLabel, m_conLabel, m_valueLabel;
    CExtFComboBox m_channels, m_compare, m_conjunction;
    CExtFlatEdit m_itemEdit, m_valueEdit, m_detailEdit, m_pageField;
    ui::CButton m_btnReset;
    CSkinButton m_btnSearch, m_btnCancel, m_btnPrev, m_btnNext;
    CExtGridList m_list;

    tagAtmPosCondition m_condition{};
    std::string m_itemText;  // ANSI, kept for the whole search
    tagBswAtmPosRequest m_bswRequest{};
    uint16_t m_wSearchKind = ATMPOS_KIND_ALL;
    int m_nShownRows = 0;
    win::SYSTEMTIME m_played{};
    uint32_t m_dwChannelMask = 0;
    int m_nCameraCount = 0;
    int m_nDirection = 0;
    int m_nUiState = ATMPOS_STATE_INITIAL;

    // Shared with the workers.
    mutable std::mutex m_lock;
    std::vector<tagAtmPosRecord> m_records;
    std::atomic<bool> m_bReplyDone{true};
    std::atomic<bool> m_bRunning{false};
    std::atomic<win::DWORD> m_dwTimeout{kReplyTimeoutMs};
};

}  // namespace orvik
