/*
 * Searches a recorder's log over a date range and pages through the entries found. OnSearch asks
 * for one day at a time and waits after each request, while the receive worker delivers blocks
 * through TakeReply, which appends them to m_results under m_lock. OnSearchReply then asks for
 * another block, releases the wait for the next day or, at the end, has OnShowPage turn the raw
 * records into m_pageList, the numbered list that pages are cut from. m_bReplied releases the
 * wait, and m_bSearching is the gate that drops late replies.
 */
#include "orvik/panels/tab_log_dlg.h"

#include <algorithm>

#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/core/time_utils.h"
#include "orvik/core/view_messages.h"
#include "orvik/panels/dst_row_colour.h"
#include "orvik/panels/log_export.h"
#include "orvik/panels/panel_host.h"
#include "platform/win/message_queue.h"

namespace orvik {

namespace {

constexpr int kListX = 5, kListY = 168, kListWidth = 249;
constexpr int kRowTextLimitQd = 255;
constexpr uint32_t kDaySeconds = 86400;
// WM_SHOW_RESULT (6, 2): the view's "no data" text of the log search.
constexpr ui::WPARAM kResultNoData = 6;
constexpr ui::LPARAM kResultLogSearch = 2;

struct TypeName {
    const char16_t* key;
    const char16_t* fallback;
};
// The order must follow the LOG_TYPE_ values: InitTexts adds the names in this order, and the
// list's index goes unchanged to LogTypeAdmits.
constexpr TypeName kTypeNames[LOG_TYPE_COUNT] = {
    {u"ID_LOG_TYPE_ALL", u"All"},       {u"ID_LOG_TYPE_SYSTEM", u"SYSTEM"}, {u"ID_LOG_TYPE_USER", u"USER"},
    {u"ID_LOG_TYPE_CONFIG", u"CONFIG"}, {u"ID_LOG_TYPE_BACKUP", u"BACKUP"}, {u"ID_LOG_TYPE_STORAGE", u"STORAGE"},
    {u"ID_LOG_TYPE_EVENT", u"EVENT"}};

// Number of records from which a reply counts as full, so that more of the same day may follow:
// with kind 1, a reply of 30 asks again and one of 29 ends the day.
int FullBlock(int logKind) { return logKind == 3 ? 100 : 30; }

}  // namespace

// Compares the top byte of the code: 0x03000012 >> 24 is 3, which passes CONFIG and All only.
// Types without a case, such as 5, show up under All alone.
bool LogTypeAdmits(int typeIndex, uint32_t code) {
    const uint32_t type = code >> 24;
    switch (typeIndex) {
    case LOG_TYPE_SYSTEM: return type == 0;
    case LOG_TYPE_USER: return type == 1 || type == 2;
    case LOG_TYPE_CONFIG: return type == 3;
    case LOG_TYPE_BACKUP: return type == 4;
    case LOG_TYPE_STORAGE: return type == 8;
    case LOG_TYPE_EVENT: return type == 9;
    default: return true;
    }
}

CTabLogDlgEx::CTabLogDlgEx(IPanelHost& host) : CSearchTabPage(IDD_TAB_LOG, host), m_range(*this, kLogDateRangeIds) {
    m_range.SetMonthRequest(
        [this](int site, const win::SYSTEMTIME& first) { m_host.GetServerControl().RequestLogList(site, first); });
    m_range.SetBeforeShow([this](int site) { m_host.GetServerControl().PostLogSearchEvent(site, 1); });
}

CTabLogDlgEx::~CTabLogDlgEx() = default;

// ---- building ----

ui::BOOL CTabLogDlgEx::OnInitDialog() {
    if (!CSearchTabPage::OnInitDialog()) return FALSE;
    m_table = std::make_unique<CLogTextTable>(m_host.GetConfigFileIO());
    m_tableEx = std::make_unique<CLogTextTableEx>(m_host.GetConfigFileIO());
    const ui::DWORD visible = ui::WS_VISIBLE;
    m_group.Create(Text(u"LOG_SEARCH", u"ID_SEARCH_LOG", u"Log Search"), ui::BS_GROUPBOX | visible,
                   ui::RECT{0, 0, 263, 540}, this, IDC_LOG_GROUP);
    m_range.Create();
    m_typeLabel.Create("", visible, ui::RECT{12, 95, 92, 120}, this, IDC_LOG_TYPE_LABEL);
    m_types.Create(ui::CBS_DROPDOWNLIST | visible, ui::RECT{110, 95, 250, 115}, this, IDC_LOG_TYPE);
    CreateSearchButton(m_btnSearch, SearchButtonArt::Search, ui::RECT{183, 120, 215, 152}, IDC_LOG_SEARCH);
    CreateSearchButton(m_btnCancel, SearchButtonArt::Cancel, ui::RECT{218, 120, 250, 152}, IDC_LOG_CANCEL);
    m_separator.Create("", ui::SS_SUNKEN | visible, ui::RECT{8, 160, 252, 162}, this, IDC_LOG_SEPARATOR);
    CreateResultControls(m_group, m_list, ui::RECT{kListX, kListY, kListX + kListWidth, kListY + 331}, m_btnPrev,
                         m_pageField, m_btnNext, {IDC_LOG_LIST, IDC_LOG_PREV, IDC_LOG_PAGE, IDC_LOG_NEXT});
    m_btnExport.Create("", ui::BS_PUSHBUTTON | visible, ui::RECT{6, 503, 87, 527}, this, IDC_LOG_EXPORT);
    InitTexts();
    const std::u16string no = Text(u"LOG_SEARCH", u"ID_LOG_NO").toStdU16String();
    const std::u16string entry = Text(u"LOG_SEARCH", u"ID_LOG_LIST").toStdU16String();
    const std::u16string time = Text(u"LOG_SEARCH", u"ID_LOG_TIME").toStdU16String();
    const tagGridColumn columns[] = {
        {no.c_str(), 35, 0}, {entry.c_str(), m_list.ClientWidth() - 120, 0}, {time.c_str(), 65, 0}};
    // Every text is shown whole and in view: an entry's text, which may run
    // to 63 characters, takes the room the number and the time leave, on
    // more lines where it needs them, and the time puts its date above its
    // time of day where the column is narrower than both.
    m_list.SetFitColumnsToTexts(TRUE);
    m_list.SetWrapColumns(1u << 1 | 1u << 2);
    m_list.AddColumn(columns, 3);
    SetCancelButton(&m_btnCancel);
    LayoutControls(540);
    ShowPageField();
    SetUiState(LOG_STATE_ENTERED);
    return TRUE;
}

void CTabLogDlgEx::InitTexts() {
    m_typeLabel.SetWindowText(Text(u"COMMON", u"ID_TYPE"));
    m_btnExport.SetWindowText(Text(u"EXPORT", u"ID_EXPORT_EXPORT"));
    m_types.ResetContent();
    for (int i = 0; i < LOG_TYPE_COUNT; ++i) {
        m_typeText[i] = Text(u"LOG_SEARCH", kTypeNames[i].key, kTypeNames[i].fallback);
        m_types.AddString(m_typeText[i]);
    }
    m_types.SetCurSel(0);
}

void CTabLogDlgEx::ShowPageField() {
    if (m_pageField.IsWindow()) m_pageField.SetWindowText(QStringLiteral("%1/%2").arg(m_nPage).arg(m_nPageCount));
}

// ---- the panel's calls ----

void CTabLogDlgEx::OnEnterPage() {
    ClearResults();
    const int site = CurrentSite();
    if (site < 0) return;
    // The kind has to be known before SetUiState below, which locks the start time and the type
    // list for kind 4.
    m_nLogKind = m_host.GetServerControl().GetLogKind(site);
    const bool qd = m_nLogKind == 4;
    m_range.SetEndFollowsStart(qd);
    m_range.SetEndEditable(!qd);
    m_types.SetCurSel(0);
    m_nTypeIndex = 0;
    SetUiState(LOG_STATE_ENTERED);
}

void CTabLogDlgEx::SetSearchDate(const win::SYSTEMTIME& date) {
    if (m_host.GetSearchKind() != SEARCH_KIND_DATETIME) return;
    m_range.SetDay(date);
}

void CTabLogDlgEx::OnMonthInfo(const tagMonthInfo& info) {
    m_bMonthPending = false;
    m_range.OnMonthInfo(info);
}

void CTabLogDlgEx::ClearMonthWait() { m_bMonthPending = false; }

// Ends a running search from outside its wait: the cleared flag makes TakeReply drop what still
// arrives, and the zero goes into the same atomic that OnSearch handed to WaitForReply. The
// controls come back when OnSearch resumes and calls EnterResults.
void CTabLogDlgEx::CancelSearch() {
    m_bSearching = false;
    m_dwTimeout = 0;
}

void CTabLogDlgEx::ClearResults() {
    EmptyResultList();
    m_pageList.clear();
    ClearResultList();
    m_nRowsOnPage = 0;
    m_nPage = 1;
    m_nPageCount = 1;
    ShowPageField();
}

void CTabLogDlgEx::SetUiState(int state) {
    m_nUiState = state;
    const bool searching = state == LOG_STATE_SEARCHING;
    const bool qd = m_nLogKind == 4;
    // Comes before the export button, which looks at m_pageList, and before m_bSearching goes up
    // at the end, after which replies may add to m_results.
    if (searching) ClearResults();
    m_btnExport.EnableWindow(state == LOG_STATE_RESULTS && !m_pageList.empty());
    m_btnSearch.EnableWindow(!searching);
    m_range.SetSearching(searching);
    // A QD search covers the start's day: only the start date is the user's.
    if (qd) m_range.StartTimeField().SetReadOnly(true);
    m_types.EnableWindow(!searching && !qd);
    m_bSearching = searching;
}

// ---- the receive worker's calls ----

bool CTabLogDlgEx::IsAfterEndTime(uint32_t time) {
    // Besides answering, a true result sets m_bEndReached, so the next short reply finishes the
    // whole search instead of just its day. A time equal to the end, or one that can't be
    // converted, counts as not after it.
    win::SYSTEMTIME shown{};
    if (!RecordTimeToSystemTime(time, &shown)) return false;
    std::lock_guard<std::mutex> g(m_lock);
    if (GetSystemTimeDiffMs(m_searchEnd, shown) <= 0) return false;
    m_bEndReached = true;
    return true;
}

bool CTabLogDlgEx::IsEndWithoutResults() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_bEndReached && m_results.empty();
}

void CTabLogDlgEx::ClearResultList() {
    std::lock_guard<std::mutex> g(m_lock);
    m_results.clear();
}

size_t CTabLogDlgEx::GetResultCount() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_results.size();
}

// Records that don't decode are dropped, but OnSearchReply still gets the caller's count, so they
// can't make a full block look like the last one. The lock is released before that call because
// GetResultCount takes it again, and std::mutex is not recursive.
void CTabLogDlgEx::TakeReply(const std::vector<std::vector<uint8_t>>& records, int count, int site) {
    if (!m_bSearching) return;
    {
        std::lock_guard<std::mutex> g(m_lock);
        for (const std::vector<uint8_t>& bytes : records)
            if (auto record = DecodeLogRecord(bytes, m_nSearchKind)) m_results.push_back(*record);
    }
    OnSearchReply(count, site);
}

// A full block asks for more of the day, a shorter one ends the day, and a shorter one with
// m_bEndReached set ends the search. In the last case m_bReplied is set only on the GUI thread,
// once the rows or the empty state are in place, so OnSearch stays in its wait until then.
void CTabLogDlgEx::OnSearchReply(int count, int site) {
    if (m_bSearching && count >= FullBlock(m_nSearchKind)) {
        // The day goes on in another block.
        m_dwTimeout += kBlockExtensionMs;
        OnGui([this, site] {
            if (m_bSearching) m_host.GetServerControl().SendSiteCommand(site, 753);
        });
        return;
    }
    if (!m_bEndReached) {
        m_bReplied = true;  // the loop asks for the next day
        return;
    }
    const bool empty = GetResultCount() == 0;
    OnGui([this, empty] {
        if (!m_bSearching) return;
        if (empty) {
            PostToView(WM_SHOW_RESULT, kResultNoData, kResultLogSearch);
            SetUiState(LOG_STATE_EMPTY);
            m_bReplied = true;
        } else {
            PostMessage(WM_TAB_SEARCH_NEXT, m_nSearchKind == 2 || m_nSearchKind == 3 ? 1 : 0, 0);
        }
    });
}

// ---- searching ----

bool CTabLogDlgEx::CheckLogDay(const win::SYSTEMTIME& day) {
    // For kind 4 the recorder's log list decides whether the day is searched at all; anything but
    // an answer within the wait counts as a day without a log.
    if (m_nLogKind != 4) return true;
    const int site = CurrentSite();
    // Raised before the request, so that an answer arriving at once is not overwritten;
    // OnMonthInfo lowers it.
    m_bMonthPending = true;
    m_host.GetServerControl().RequestLogList(site, day);
    SearchWaitRules rules;
    rules.site = site;
    std::atomic<win::DWORD> timeout{CSearchDateRange::kMonthWaitMs};
    const SearchWaitEnd end = WaitForReply(
        rules, [this] { return !m_bMonthPending.load(); }, timeout);
    m_bMonthPending = false;
    if (end != SearchWaitEnd::Replied) return false;
    uint8_t flags[32] = {};
    m_host.GetServerControl().GetLogFlags(site, flags);
    return day.wDay < 32 && flags[day.wDay] != 0;
}

// Runs the whole search before it returns. The waits must let window messages through, since the
// last day is released only by OnShowPage or by the empty branch of OnSearchReply, both on this
// thread.
void CTabLogDlgEx::OnSearch() {
    const int site = CurrentSite();
    if (site < 0) return;
    const win::SYSTEMTIME start = m_range.Start(), end = m_range.End();
    if (!IsSearchRangeValid(start, end)) return;
    if (!CheckLogDay(start)) {
        PostToView(WM_SHOW_RESULT, kResultNoData, kResultLogSearch);
        return;
    }
    // Timeout, end flag, kind and range are all in place before SetUiState raises m_bSearching,
    // because from then on replies are accepted and judged by them.
    m_dwTimeout = kReplyTimeoutMs;
    m_bEndReached = false;
    m_nSearchKind = m_nLogKind;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_searchStart = start;
        m_searchEnd = end;
    }
    SetUiState(LOG_STATE_SEARCHING);
    CServerControl& control = m_host.GetServerControl();
    SearchWaitRules rules;
    rules.site = site;
    SearchWaitEnd wait = SearchWaitEnd::Replied;
    if (m_nLogKind != 4) {
        TIME32 from = 0, to = 0;
        SystemTimeToTimeT(start, &from, FALSE);
        SystemTimeToTimeT(end, &to, FALSE);
        // From the 1st 00:00:00 to the 3rd 23:59:59 this makes three requests; on the 3rd, t +
        // 86400 passes the end and the end flag goes up. Both flags are set before the request
        // goes out, so a fast reply finds them ready. The 64-bit counter keeps the sum from
        // overflowing near the top of TIME32.
        for (int64_t t = from; t < to; t += kDaySeconds) {
            m_bReplied = false;
            win::SYSTEMTIME day{};
            TimeTToSystemTime(&day, static_cast<TIME32>(t));
            if (t + kDaySeconds >= to) m_bEndReached = true;
            control.StartLogSearch(site, day, 0, 0);
            wait = WaitForReply(
                rules, [this] { return m_bReplied.load(); }, m_dwTimeout);
            if (wait != SearchWaitEnd::Replied) break;
        }
    } else {
        m_bReplied = false;
        m_bEndReached = true;
        control.StartLogSearch(site, start, 0, 0);
        rules.capture = this;
        wait = WaitForReply(
            rules, [this] { return m_bReplied.load(); }, m_dwTimeout);
    }
    if (wait == SearchWaitEnd::Quit) return;
    m_bEndReached = false;
    // After a reply, OnShowPage or the empty branch has already set the state. After a timeout or
    // a cancel this gives the controls back, and records of finished days stay out of sight, since
    // m_pageList was cleared at the start.
    if (wait != SearchWaitEnd::Replied) EnterResults();
    m_nSelectedRow = -1;
    ForgetClickedRow();
    control.PostLogSearchEvent(site, 0);
}

// ---- pages ----

void CTabLogDlgEx::EnterResults() {
    m_nUiState = LOG_STATE_RESULTS;
    m_btnExport.EnableWindow(!m_pageList.empty());
    m_btnSearch.EnableWindow(TRUE);
    m_range.SetSearching(false);
    if (m_nLogKind == 4) m_range.StartTimeField().SetReadOnly(true);
    m_types.EnableWindow(m_nLogKind != 4);
    m_bSearching = false;
}

int CTabLogDlgEx::OnShowPage() {
    std::vector<LogRecord> results;
    win::SYSTEMTIME searchStart{};
    {
        std::lock_guard<std::mutex> g(m_lock);
        results = m_results;
        searchStart = m_searchStart;
    }
    if (results.empty()) {
        SetUiState(LOG_STATE_EMPTY);
        return 0;
    }
    m_pageList.clear();
    uint32_t index = 0;
    // Walks backwards, so the record received last becomes number 1. Indices count admitted
    // entries only and have no gaps, which ShowPage relies on to cut pages.
    for (auto it = results.rbegin(); it != results.rend(); ++it) {
        LogPageEntry entry{index, m_nLogKind, *it};
        if (auto* qd = std::get_if<tagQDLogRecord>(&entry.record)) {
            entry.kind = 4;
            // A QD record keeps only its own time of day; the date comes from the day searched.
            // Such records also skip the type filter.
            qd->stTime.wYear = searchStart.wYear;
            qd->stTime.wMonth = searchStart.wMonth;
            qd->stTime.wDay = searchStart.wDay;
        } else if (!LogTypeAdmits(m_nTypeIndex, LogEntryCode(entry))) {
            continue;
        }
        m_pageList.push_back(entry);
        ++index;
    }
    const int admitted = static_cast<int>(m_pageList.size());
    // Rounds up, with at least one page: no admitted entry still reads 1/1, and one entry beyond a
    // full page makes 2.
    m_nPageCount = std::max(1, admitted / kRowsPerPage + (admitted % kRowsPerPage ? 1 : 0));
    ShowPage(1);
    EnterResults();
    // Comes last because it lets the wait in OnSearch go on: by now the rows and buttons are
    // ready.
    m_bReplied = true;
    return 1;
}

int CTabLogDlgEx::OnShowQDPage() { return OnShowPage(); }

void CTabLogDlgEx::RefillResults(std::vector<std::vector<uint8_t>> records) {
    std::lock_guard<std::mutex> g(m_lock);
    m_results.clear();
    for (const std::vector<uint8_t>& bytes : records)
        if (auto record = DecodeLogRecord(bytes, 4)) m_results.push_back(*record);
}

void CTabLogDlgEx::ShowPage(int page) {
    m_nPage = page;
    // Pages count from 1, so page 3 takes the indices from 2 * kRowsPerPage up to, but not
    // including, 3 * kRowsPerPage. The row pointers aim into m_pageList, which must not change
    // until RefillResultList returns.
    const uint32_t first = static_cast<uint32_t>((page - 1) * kRowsPerPage);
    std::vector<const LogPageEntry*> rows;
    for (const LogPageEntry& e : m_pageList)
        if (e.index >= first && e.index < first + kRowsPerPage) rows.push_back(&e);
    RefillResultList(static_cast<int>(rows.size()),
                     [&](int row) { AddResultRow(row, *rows[static_cast<size_t>(row)]); });
    m_nRowsOnPage = static_cast<int>(rows.size());
    ShowPageField();
    m_nSelectedRow = -1;
}

void CTabLogDlgEx::AddResultRow(int row, const LogPageEntry& entry) {
    m_list.SetCellText(QString::asprintf("%03u", entry.index + 1), 0, row);
    m_list.SetCellText(LogEntryText(entry, *m_table, *m_tableEx, kRowTextLimitQd), 1, row);
    m_list.SetCellText(LogEntryTime(entry), 2, row);
    if (entry.kind != 4) ColourDstChangeRow(m_list, row, 3, LogEntryTkTime(entry));
}

void CTabLogDlgEx::OnNextPage() {
    if (m_bSearching || m_nPage >= m_nPageCount) return;
    ShowPage(m_nPage + 1);
}

void CTabLogDlgEx::OnPrevPage() {
    if (m_bSearching || m_nPage <= 1) return;
    ShowPage(m_nPage - 1);
}

void CTabLogDlgEx::OnListClick() {
    const int row = m_list.SelectionGetFirstRowInColumn(0);
    if (row >= 0) m_nSelectedRow = row;
}

// A copy of the admitted entries of all pages, not just the page shown.
std::vector<LogPageEntry> CTabLogDlgEx::GetPageList() const { return m_pageList; }

void CTabLogDlgEx::OnExport() {
    CLogExport dialog(m_host, this);
    dialog.SetSource(this);
    dialog.DoModal();
}

// ---- window ----

void CTabLogDlgEx::LayoutControls(int height) {
    (void)height;
    const int h = LayoutResultControls();
    // Keeps the button at the foot of the group: a height of 540 gives 540 - 37 = 503, the top it
    // was created with.
    if (h > 0 && m_btnExport.IsWindow()) m_btnExport.MoveWindow(6, h - 37, 81, 24);
}

ui::BOOL CTabLogDlgEx::PreTranslateMessage(ui::MSG* msg) {
    if (TakeSystemKey(msg)) return TRUE;
    return CSearchTabPage::PreTranslateMessage(msg);
}

ui::LRESULT CTabLogDlgEx::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    bool datePicked = false;
    // The date range sees each message first, and what it takes goes no further. A newly picked
    // date clears the rows, which belong to the old range.
    if (m_range.OnMessage(msg, wParam, lParam, &datePicked)) {
        if (datePicked) ClearResults();
        return 0;
    }
    switch (msg) {
    case ui::WM_COMMAND: {
        const ui::UINT id = ui::LOWORD(wParam);
        const ui::UINT code = ui::HIWORD(wParam);
        if (code == ui::BN_CLICKED) {
            switch (id) {
            case IDC_LOG_SEARCH: OnSearch(); return 0;
            case IDC_LOG_CANCEL: CancelSearch(); return 0;
            case IDC_LOG_PREV: OnPrevPage(); return 0;
            case IDC_LOG_NEXT: OnNextPage(); return 0;
            case IDC_LOG_EXPORT: OnExport(); return 0;
            default: break;
            }
        }
        if (code == ui::CBN_SELCHANGE && id == IDC_LOG_TYPE) {
            // A negative index, meaning no selection, falls back to 0, the All entry. The choice
            // takes effect at the next OnShowPage; rows already shown stay.
            m_nTypeIndex = std::max(m_types.GetCurSel(), 0);
            return 0;
        }
        break;
    }
    case WM_TAB_SEARCH_NEXT: return OnShowPage();
    case kLogResultsRefilled: return OnShowQDPage();
    case WM_GRID_LIST_CLICK: OnListClick(); return 0;
    default: break;
    }
    return CSearchTabPage::WindowProc(msg, wParam, lParam);
}

}  // namespace orvik
