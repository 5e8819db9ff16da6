/*
 * Runs the page that lists a site's bookmarks or protected time ranges, pages through the ranges,
 * deletes an entry and plays from a clicked bookmark. A request clears m_bReplied, sends a command
 * and waits. The receive worker stores the reply under m_lock and posts WM_TAB_SEARCH_NEXT, and
 * OnShowList then fills the grid on the GUI thread and sets m_bReplied, which ends the wait. Grid
 * rows and stored records share one order, so a row number is also the index into the vector,
 * checked under the lock before use.
 */
#include "orvik/panels/tab_bookmark_dlg.h"

#include <algorithm>

#include "imports/yarrik/common_api.h"
#include "libs/playback/playback.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/core/view_messages.h"
#include "orvik/panels/dst_row_colour.h"
#include "orvik/panels/panel_host.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"
#include "platform/win/tick_math.h"

namespace orvik {

namespace {

constexpr int kListX = 5, kListY = 93, kListWidth = 249;

// Only the protect list has next and previous commands, which is why OnNextPage and OnPrevPage
// return at once for bookmarks.
enum : int {
    CMD_BOOKMARKS = 771,
    CMD_PROTECTS = 781,
    CMD_PROTECT_NEXT = 783,
    CMD_PROTECT_PREV = 784,
};

// A record time through the shown calendar fields and back, as the
// recorder is given it; false when either conversion fails.
bool RoundTrip(uint32_t time, uint32_t* out) {
    win::SYSTEMTIME st{};
    if (!RecordTimeToSystemTime(time, &st)) return false;
    const int64_t back = CCommonAPI::GetTime(st, 0);
    // A negative result means the conversion failed; it has to be caught before the cast, which
    // would turn it into a huge unsigned time.
    if (back < 0) return false;
    *out = static_cast<uint32_t>(back);
    return true;
}

}  // namespace

// Gives the lowest set bit: mask 0x0C has bits 2 and 3 set and yields 2. An empty mask yields 0,
// the same answer as mask 0x01, so callers can't tell the two apart.
int BookmarkCamera(uint32_t cameraMask) {
    for (int bit = 0; bit < MAX_CAMERAS; ++bit)
        if (cameraMask & (1u << bit)) return bit;
    return 0;
}

CTabBookMarkDlg::CTabBookMarkDlg(IPanelHost& host) : CSearchTabPage(IDD_TAB_BOOKMARK, host) {}

CTabBookMarkDlg::~CTabBookMarkDlg() = default;

ui::BOOL CTabBookMarkDlg::OnInitDialog() {
    if (!CSearchTabPage::OnInitDialog()) return FALSE;
    // The panel makes its pages long before their windows: the delete
    // guard counts from the window's making.
    m_dwLastDelete = win::ClockGetTickCount();
    // The column texts must be loaded before SetColumns runs further down, since it builds the
    // headers from these members.
    m_textBookmark = Text(u"BOOKMARK_SEARCH", u"ID_BOOKMARK");
    m_textProtect = Text(u"BOOKMARK_SEARCH", u"ID_PROTECT");
    m_textChannel = Text(u"BOOKMARK_SEARCH", u"ID_BOOKMARK_CHANNEL");
    m_textTime = Text(u"BOOKMARK_SEARCH", u"ID_BOOKMARK_TIME");
    m_textNo = Text(u"LOG_SEARCH", u"ID_LOG_NO");
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    SetFont(font);

    const ui::DWORD visible = ui::WS_VISIBLE;
    m_group.Create(Text(u"BOOKMARK_SEARCH", u"ID_BOOKMARK_PROTECT"), ui::BS_GROUPBOX | visible,
                   ui::RECT{0, 5, 263, 5 + 540}, this, IDC_BOOKMARK_GROUP);
    m_kindLabel.Create(Text(u"COMMON", u"ID_TYPE"), visible, ui::RECT{12, 22, 100, 40}, this, IDC_BOOKMARK_KIND_LABEL);
    m_kinds.Create(ui::CBS_DROPDOWNLIST | visible, ui::RECT{110, 20, 250, 40}, this, IDC_BOOKMARK_KIND);
    CreateSearchButton(m_btnSearch, SearchButtonArt::Search, ui::RECT{218, 45, 250, 77}, IDC_BOOKMARK_SEARCH);
    m_btnDelete.Create(Text(u"BOOKMARK_SEARCH", u"ID_BOOKMARK_DELETE"), ui::BS_PUSHBUTTON | visible,
                       ui::RECT{6, 508, 87, 532}, this, IDC_BOOKMARK_DELETE);
    CreateResultControls(m_group, m_list, ui::RECT{kListX, kListY, kListX + kListWidth, kListY + 406}, m_btnPrev,
                         m_pageField, m_btnNext,
                         {IDC_BOOKMARK_LIST, IDC_BOOKMARK_PREV, IDC_BOOKMARK_PAGE, IDC_BOOKMARK_NEXT});
    SetColumns(BOOKMARK_KIND_BOOKMARKS);
    // Both buttons stay off until EnableControls turns them on, which also fills the kind list.
    m_btnSearch.EnableWindow(FALSE);
    m_btnDelete.EnableWindow(FALSE);
    LayoutControls(545);
    return TRUE;
}

void CTabBookMarkDlg::LayoutControls(int height) {
    const int h = LayoutResultControls();
    (void)height;
    // The button keeps its distance from the bottom edge: a height of 545 puts it at 545 - 37 =
    // 508, the top it was created with. A height of 0 or less leaves it where it is.
    if (m_btnDelete.IsWindow() && h > 0) m_btnDelete.MoveWindow(6, h - 37, 81, 24);
}

void CTabBookMarkDlg::SetColumns(int kind) {
    m_list.RowRemoveAll();
    m_list.ColumnRemoveAll();
    // These strings own the text that the column table points into, so they must outlive the
    // AddColumn call.
    const std::u16string first = (kind == BOOKMARK_KIND_PROTECT ? m_textNo : m_textChannel).toStdU16String();
    const std::u16string time = m_textTime.toStdU16String();
    const int firstWidth = kind == BOOKMARK_KIND_PROTECT ? 40 : 60;
    // The time column takes whatever the first leaves: with a client width of 249, ranges get 40
    // and 209, bookmarks 60 and 189.
    const tagGridColumn columns[] = {{first.c_str(), firstWidth, 0},
                                     {time.c_str(), m_list.ClientWidth() - firstWidth, 0}};
    m_list.AddColumn(columns, 2);
}

// ---- the panel's calls ----

void CTabBookMarkDlg::EnableControls(ui::BOOL enable) {
    m_btnSearch.EnableWindow(enable);
    m_btnDelete.EnableWindow(enable);
    if (!enable) return;
    // The list is rebuilt on every enable because the protect entry depends on the current site's
    // user right. OnKindChanged uses the list index as the kind, so the order of the entries
    // matters.
    m_kinds.ResetContent();
    m_kinds.AddString(m_textBookmark);
    if (m_host.GetServerControl().HasUserRight(CurrentSite(), 9, 0)) m_kinds.AddString(m_textProtect);
    m_kinds.SetCurSel(0);
    // SetColumns drops all rows, so it is skipped when the bookmark columns are already in place
    // and the shown results stay.
    if (m_nKind != BOOKMARK_KIND_BOOKMARKS) SetColumns(BOOKMARK_KIND_BOOKMARKS);
    m_nKind = BOOKMARK_KIND_BOOKMARKS;
}

void CTabBookMarkDlg::ClearGrid() {
    if (m_list.RowCountGet() > 0) EmptyResultList();
}

// ---- the receive worker's calls ----

void CTabBookMarkDlg::ClearLists() {
    std::lock_guard<std::mutex> g(m_lock);
    m_bookmarks.clear();
    m_protects.clear();
}

// Storing one kind empties the other, so at most one vector holds records after a reply. The lock
// is released before OnGui because OnShowList takes the same non-recursive mutex.
void CTabBookMarkDlg::OnBookmarkReply(const std::vector<tagBookmarkRecord>& records) {
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_protects.clear();
        m_bookmarks = records;
    }
    OnGui([this] { PostMessage(WM_TAB_SEARCH_NEXT, BOOKMARK_KIND_BOOKMARKS, 0); });
}

void CTabBookMarkDlg::OnProtectReply(const std::vector<tagProtectRange>& records) {
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_bookmarks.clear();
        m_protects = records;
    }
    OnGui([this] { PostMessage(WM_TAB_SEARCH_NEXT, BOOKMARK_KIND_PROTECT, 0); });
}

size_t CTabBookMarkDlg::GetBookmarkCount() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_bookmarks.size();
}

size_t CTabBookMarkDlg::GetProtectCount() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_protects.size();
}

// ---- requests ----

void CTabBookMarkDlg::Wait(bool disconnectEndsInBackup) {
    SearchWaitRules rules;
    rules.site = CurrentSite();
    rules.disconnectEndsInBackup = disconnectEndsInBackup;
    rules.capture = this;
    m_dwTimeout = kReplyTimeoutMs;
    WaitForReply(
        rules, [this] { return m_bReplied.load(); }, m_dwTimeout);
    ForgetClickedRow();
}

void CTabBookMarkDlg::OnSearch() {
    const int site = CurrentSite();
    if (site < 0) return;
    // Cleared before the command is sent, or a true left by the previous request would end the
    // wait at once.
    m_bReplied = false;
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_nKind == BOOKMARK_KIND_PROTECT) m_protects.clear();
        else m_bookmarks.clear();
    }
    if (m_nKind == BOOKMARK_KIND_PROTECT) m_nProtectRows = 0;
    else m_nBookmarkRows = 0;
    EmptyResultList();
    m_host.GetServerControl().SendSiteCommand(site, m_nKind == BOOKMARK_KIND_PROTECT ? CMD_PROTECTS : CMD_BOOKMARKS);
    m_nPage = 1;
    m_nDirection = 0;  // a new list starts at its first page
    Wait(true);
}

void CTabBookMarkDlg::OnNextPage() {
    if (m_nKind != BOOKMARK_KIND_PROTECT) return;
    m_bReplied = false;
    m_host.GetServerControl().SendSiteCommand(CurrentSite(), CMD_PROTECT_NEXT);
    // Records only the direction; OnShowList changes the page number once a reply with rows
    // arrives, so an empty page leaves it as it was.
    m_nDirection = 1;
    Wait(false);
}

void CTabBookMarkDlg::OnPrevPage() {
    if (m_nKind != BOOKMARK_KIND_PROTECT || m_nPage <= 1) return;
    m_bReplied = false;
    m_host.GetServerControl().SendSiteCommand(CurrentSite(), CMD_PROTECT_PREV);
    m_nDirection = 2;
    Wait(true);
}

// Deletes the selected row's record. The guard time restarts only once a request is really about
// to be sent, so a missing selection, a stale row or a failed time conversion doesn't block the
// next attempt.
void CTabBookMarkDlg::OnDelete() {
    const win::DWORD now = win::ClockGetTickCount();
    if (win::TickElapsed(now, m_dwLastDelete) < kDeleteGuardMs) return;
    const int row = m_list.SelectionGetFirstRowInColumn(0);
    const int site = CurrentSite();
    if (row < 0 || site < 0) return;
    CServerControl& control = m_host.GetServerControl();
    if (m_nKind == BOOKMARK_KIND_PROTECT) {
        tagProtectRange range{};
        {
            // The record is copied out so that the lock isn't held during the conversions and the
            // request.
            std::lock_guard<std::mutex> g(m_lock);
            if (static_cast<size_t>(row) >= m_protects.size()) return;
            range = m_protects[static_cast<size_t>(row)];
        }
        uint32_t start = 0, end = 0;
        if (!RoundTrip(range.dwStart, &start) || !RoundTrip(range.dwEnd, &end)) return;
        m_dwLastDelete = now;
        // Makes the next protect list shown count as page 1.
        m_bResetPaging = true;
        control.RequestProtect(site, start, end, range.dwValue, 0, 0);
    } else {
        tagBookmarkRecord mark{};
        {
            std::lock_guard<std::mutex> g(m_lock);
            if (static_cast<size_t>(row) >= m_bookmarks.size()) return;
            mark = m_bookmarks[static_cast<size_t>(row)];
        }
        m_dwLastDelete = now;
        control.RequestBookmark(site, mark.dwTime, static_cast<uint32_t>(BookmarkCamera(mark.dwCameraMask)),
                                mark.dwIndex, 0);
    }
    // When the deleted row was the only one, the grid is emptied here without waiting for a new
    // list.
    if (m_list.RowCountGet() == 1) ClearGrid();
}

// ---- showing and playing ----

void CTabBookMarkDlg::OnShowList(int kind) {
    // A reply for a kind that is no longer chosen is dropped, because the grid has the other
    // kind's columns; m_bReplied stays unchanged.
    if (kind != m_nKind) return;
    if (kind == BOOKMARK_KIND_PROTECT) {
        if (m_bResetPaging) {
            m_bResetPaging = false;
            // Without this, the direction of an earlier Next or Previous would be counted again
            // when the list comes back after a delete.
            m_nDirection = 0;
            ForgetClickedRow();
            m_nPage = 1;
        }
        std::vector<tagProtectRange> ranges;
        {
            std::lock_guard<std::mutex> g(m_lock);
            // Works on a copy, so the worker can store a new reply while the grid is being filled.
            ranges = m_protects;
        }
        RefillResultList(static_cast<int>(ranges.size()), [&](int row) {
            const tagProtectRange& r = ranges[static_cast<size_t>(row)];
            m_list.SetCellText(QString::number(row + 1), 0, row);
            m_list.SetCellText(FormatRecordTime(r.dwStart, TimeStyle::Dots) + QStringLiteral(" ~ ") +
                                   FormatRecordTime(r.dwEnd, TimeStyle::Dots),
                               1, row);
            ColourDstChangeRow(m_list, row, 2, r.dwStart);
        });
        m_nProtectRows = static_cast<int>(ranges.size());
        // On page 3, Next with rows gives 4 and Previous gives 2; a reply without rows keeps 3.
        if (m_nProtectRows > 0) {
            if (m_nDirection == 1) ++m_nPage;
            if (m_nDirection == 2) --m_nPage;
        }
    } else {
        std::vector<tagBookmarkRecord> marks;
        {
            std::lock_guard<std::mutex> g(m_lock);
            marks = m_bookmarks;
        }
        RefillResultList(static_cast<int>(marks.size()), [&](int row) {
            const tagBookmarkRecord& m = marks[static_cast<size_t>(row)];
            // Cameras are shown counting from 1: mask 0x04 gives bit 2 and the text shows 3.
            m_list.SetCellText(QStringLiteral("   %1").arg(BookmarkCamera(m.dwCameraMask) + 1), 0, row);
            m_list.SetCellText(FormatRecordTime(m.dwTime, TimeStyle::Dots), 1, row);
            ColourDstChangeRow(m_list, row, 2, m.dwTime);
        });
        m_nBookmarkRows = static_cast<int>(marks.size());
    }
    ShowPageNumber();
    m_bReplied = true;
}

void CTabBookMarkDlg::OnKindChanged() {
    // With no selection GetCurSel is negative, and the kind falls back to 0, the first entry.
    m_nKind = std::max(m_kinds.GetCurSel(), 0);
    SetColumns(m_nKind);
    ForgetClickedRow();
    m_nPage = 1;
    ShowPageNumber();
    m_nDirection = 0;
    m_host.SelectTile(-1, 1, 0);
    ShowSearchChannel(m_host, -1);
    m_host.GetSiteStore().GetTileMap().GoToTile(0);
    EmptyResultList();
    // Back on bookmarks, this shows the marks still stored without asking the recorder again; for
    // the protect kind OnShowList ignores the message.
    PostMessage(WM_TAB_SEARCH_NEXT, BOOKMARK_KIND_BOOKMARKS, 0);
}

// Plays from the clicked bookmark; a click on a protected range takes the row and does nothing
// more.
void CTabBookMarkDlg::OnListClick() {
    const int row = TakeClickedRow();
    if (row < 0) return;
    if (m_nKind == BOOKMARK_KIND_PROTECT) return;
    tagBookmarkRecord mark{};
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (static_cast<size_t>(row) >= m_bookmarks.size()) return;
        mark = m_bookmarks[static_cast<size_t>(row)];
    }
    m_host.ClearPlayTable();
    win::PostMessage(m_host.GetPaneWindow(), WM_PANE_RESET_PLAY_STATE, 0, 0);
    if (!RecordTimeToSystemTime(mark.dwTime, &m_playTime)) return;
    const int camera = BookmarkCamera(mark.dwCameraMask);
    // Posted messages are handled later, so the address must point at a member; a local time would
    // be gone by then.
    const auto address = reinterpret_cast<ui::WPARAM>(&m_playTime);
    win::PostMessage(m_host.GetPaneWindow(), WM_PANE_SET_TIME_INDICATOR, address, 0);
    win::PostMessage(m_host.GetPaneWindow(), WM_PANE_SET_DATE, address, 0);
    CSiteInfo& store = m_host.GetSiteStore();
    m_host.SendCameraInfoToPane(store.GetCurrentSite(), camera);
    store.GetTileMap().GoToTile(camera);
    m_host.ApplySplitLayout();
    m_host.SelectTile(camera, 0, 0);
    PlayResult(m_host, mark.dwTime, m_playTime, camera);
}

ui::LRESULT CTabBookMarkDlg::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (msg) {
    case ui::WM_COMMAND: {
        const ui::UINT id = ui::LOWORD(wParam);
        const ui::UINT code = ui::HIWORD(wParam);
        if (code == ui::BN_CLICKED) {
            switch (id) {
            case IDC_BOOKMARK_SEARCH: OnSearch(); return 0;
            case IDC_BOOKMARK_DELETE: OnDelete(); return 0;
            case IDC_BOOKMARK_NEXT: OnNextPage(); return 0;
            case IDC_BOOKMARK_PREV: OnPrevPage(); return 0;
            default: break;
            }
        }
        if (code == ui::CBN_SELCHANGE && id == IDC_BOOKMARK_KIND) {
            OnKindChanged();
            return 0;
        }
        break;
    }
    // wParam carries the kind the poster meant, which OnShowList compares with the kind chosen
    // now.
    case WM_TAB_SEARCH_NEXT: OnShowList(static_cast<int>(wParam)); return 0;
    case WM_GRID_LIST_CLICK: OnListClick(); return 0;
    default: break;
    }
    return CSearchTabPage::WindowProc(msg, wParam, lParam);
}

}  // namespace orvik
