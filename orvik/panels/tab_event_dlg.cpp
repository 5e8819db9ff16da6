/*
 * Runs the event search page: it asks a recorder, or the backup worker, for events, shows one page
 * of them at a time and plays from a clicked row. OnSearch and the paging steps clear the reply
 * flag, enter the searching state, send a request and wait in WaitForPage. A worker delivers
 * records through TakeReply, which stores them under m_lock and passes the outcome to the GUI
 * side; a posted message then makes OnShowPage fill the grid. Leaving the searching state is what
 * makes late replies be dropped, so the state must be set before a request goes out.
 */
#include "orvik/panels/tab_event_dlg.h"

#include <algorithm>

#include "common/recorder_model/recorder_model.h"
#include "libs/playback/playback.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/core/time_utils.h"
#include "orvik/core/view_messages.h"
#include "orvik/panels/dst_row_colour.h"
#include "orvik/panels/panel_host.h"
#include "platform/win/message_queue.h"

namespace orvik {

namespace {

constexpr int kListX = 5, kListY = 193, kListWidth = 249;

// The instant of local calendar fields (the first pass through a repeated
// hour): a conversion that gave the second pass is moved back an hour.
uint32_t SearchInstant(const win::SYSTEMTIME& local) {
    TIME32 t = 0;
    if (!SystemTimeToTimeT(local, &t, FALSE)) return 0;
    // In a repeated hour, t may be the second pass. If t - 3600 shows the same day and hour, it
    // was, and the earlier instant is taken: with 02:00 to 03:00 repeated, 02:30 less an hour is
    // again 02:30. From the first pass it would show 01:30, and t stays.
    if (CTabEventDlgEx::IsDstShiftedHour(local)) {
        win::SYSTEMTIME before{};
        if (TimeTToSystemTime(&before, t - 3600) && before.wDay == local.wDay && before.wHour == local.wHour) t -= 3600;
    }
    return t;
}

}  // namespace

int EventModelKind(int modelIndex) { return zr_model::Traits(modelIndex).eventSearchKind; }

CTabEventDlgEx::CTabEventDlgEx(IPanelHost& host)
    : CSearchTabPage(IDD_TAB_EVENT, host), m_range(*this, kEventDateRangeIds) {}

CTabEventDlgEx::~CTabEventDlgEx() = default;

bool CTabEventDlgEx::IsDstShiftedHour(const win::SYSTEMTIME& local) { return IsInRepeatedHour(local); }

win::SYSTEMTIME CTabEventDlgEx::SetPlayTimeT(uint32_t time) {
    RecordTimeToSystemTime(time, &m_playTime);
    return m_playTime;
}

// ---- building ----

ui::BOOL CTabEventDlgEx::OnInitDialog() {
    if (!CSearchTabPage::OnInitDialog()) return FALSE;
    const ui::DWORD visible = ui::WS_VISIBLE;
    m_group.Create(Text(u"EVENT_SEARCH", u"ID_EVENT_SEARCH"), ui::BS_GROUPBOX | visible, ui::RECT{0, 5, 263, 5 + 540},
                   this, IDC_EVENT_GROUP);
    m_range.Create();
    m_channelLabel.Create(Text(u"EVENT_SEARCH", u"ID_EVENT_CHANNEL"), visible, ui::RECT{12, 95, 92, 120}, this,
                          IDC_EVENT_CHANNEL_LABEL);
    m_typeLabel.Create(Text(u"EVENT_SEARCH", u"ID_EVENT_TYPE"), visible, ui::RECT{10, 120, 90, 145}, this,
                       IDC_EVENT_TYPE_LABEL);
    m_channels.Create(ui::CBS_DROPDOWNLIST | visible, ui::RECT{110, 95, 250, 115}, this, IDC_EVENT_CHANNEL);
    m_types.Create(ui::CBS_DROPDOWNLIST | visible, ui::RECT{110, 120, 250, 140}, this, IDC_EVENT_TYPE);
    // The order is fixed: OnSearch sends the chosen index plus 1 as the type, and AddResultRow
    // takes the motion and sensor names from places 1 and 2.
    m_typeText[0] = Text(u"EVENT_SEARCH", u"ID_EVENT_TYPE_ALL");
    m_typeText[1] = Text(u"EVENT_SEARCH", u"ID_EVENT_TYPE_MOTION");
    m_typeText[2] = Text(u"EVENT_SEARCH", u"ID_EVENT_TYPE_SENSOR");
    for (const QString& t : m_typeText) m_types.AddString(t);
    m_types.SetCurSel(0);

    CreateSearchButton(m_btnSearch, SearchButtonArt::Search, ui::RECT{183, 145, 215, 177}, IDC_EVENT_SEARCH);
    CreateSearchButton(m_btnCancel, SearchButtonArt::Cancel, ui::RECT{218, 145, 250, 177}, IDC_EVENT_CANCEL);
    m_separator.Create("", ui::SS_SUNKEN | visible, ui::RECT{8, 185, 252, 187}, this, IDC_EVENT_SEPARATOR);

    CreateResultControls(m_group, m_list, ui::RECT{kListX, kListY, kListX + kListWidth, kListY + 306}, m_btnPrev,
                         m_pageField, m_btnNext, {IDC_EVENT_LIST, IDC_EVENT_PREV, IDC_EVENT_PAGE, IDC_EVENT_NEXT});
    // These strings own the text the column table points into, so they must live until AddColumn
    // has run.
    const std::u16string no = Text(u"EVENT_SEARCH", u"ID_EVENT_NO").toStdU16String();
    const std::u16string channel = Text(u"EVENT_SEARCH", u"ID_EVENT_CHANNEL").toStdU16String();
    const std::u16string type = Text(u"EVENT_SEARCH", u"ID_EVENT_TYPE").toStdU16String();
    const std::u16string time = Text(u"EVENT_SEARCH", u"ID_EVENT_LIST").toStdU16String();
    // The time column takes what the first three leave: the client width less 40 + 40 + 80 = 160.
    const tagGridColumn columns[] = {{no.c_str(), 40, 0},
                                     {channel.c_str(), 40, 0},
                                     {type.c_str(), 80, 0},
                                     {time.c_str(), m_list.ClientWidth() - 160, 0}};
    // The record time is shown whole, its date above its time where the
    // column is narrower than both.
    m_list.SetWrapColumns(1u << 3);
    m_list.AddColumn(columns, 4);
    SetCancelButton(&m_btnCancel);
    LayoutControls(545);
    FillChannelList();
    return TRUE;
}

void CTabEventDlgEx::FillChannelList() {
    CSiteInfo& store = m_host.GetSiteStore();
    const int site = store.GetCurrentSite();
    const int model = store.GetModelIndex(site);
    // Models with network cameras are counted by channels, the others by cameras. The clamp keeps
    // a negative or too large count within 0 to MAX_CAMERAS.
    int count = zr_model::Traits(model).networkCameras ? store.GetChannelCount(site) : store.GetCameraCount(site);
    FillChannelChoices(m_channels, std::clamp(count, 0, MAX_CAMERAS));
}

// ---- the panel's calls ----

void CTabEventDlgEx::OnEnterPage() {
    m_nModelKind = EventModelKind(m_host.GetSiteStore().GetModelIndex(CurrentSite()));
    // Only kind 2 lets the user set the end of the range on its own. For the other kinds the end
    // follows the start and is locked.
    m_range.SetEndFollowsStart(m_nModelKind != 2);
    m_range.SetEndEditable(m_nModelKind == 2);
    FillChannelList();
    SetUiState(EVENT_STATE_INITIAL);
    EmptyResults();
}

// Empties the grid and the shared records but keeps the page number. With no shown rows,
// OnNextPage does nothing until a page has been filled again.
void CTabEventDlgEx::ClearResults() {
    EmptyResultList();
    ClearResultList();
    m_nShownRows = 0;
}

// Used where the old results no longer fit the choices on the page, so the numbering starts again
// at 1 as well.
void CTabEventDlgEx::EmptyResults() {
    ClearResults();
    m_nPage = 1;
    ShowPageNumber();
}

void CTabEventDlgEx::SelectChannel(int channel) { ShowSearchChannel(m_host, channel); }

void CTabEventDlgEx::SetSearchDate(const win::SYSTEMTIME& date) {
    // While the event search is the active kind, a date from outside does not replace the range
    // chosen on this page.
    if (m_host.GetSearchKind() == SEARCH_KIND_EVENT) return;
    m_range.SetDay(date);
}

// Clearing m_bSearching makes TakeReply discard a reply that is still on its way, and the wait
// limit drops to zero. The controls are left as they are; SetUiState is what enables them.
void CTabEventDlgEx::CancelSearch() {
    m_bSearching = false;
    m_dwTimeout = 0;
}

// Entry 0 means all channels and gives -1; entry 3 gives channel 2. No selection counts as entry
// 0.
int CTabEventDlgEx::ChosenChannel() const { return std::max(m_channels.GetCurSel(), 0) - 1; }

// Every state but the searching one enables the same controls. m_bSearching follows the state, so
// any other state also closes the door to replies.
void CTabEventDlgEx::SetUiState(int state) {
    m_nUiState = state;
    const bool searching = state == EVENT_STATE_SEARCHING;
    m_btnSearch.EnableWindow(!searching);
    m_channels.EnableWindow(!searching);
    m_types.EnableWindow(!searching);
    m_range.SetSearching(searching);
    m_bSearching = searching;
}

// ---- the workers' calls ----

bool CTabEventDlgEx::IsAfterEndTime(uint32_t time) const {
    // A time that cannot be converted counts as not past the end, and so does a record exactly at
    // the end, where the difference is 0. The lock is needed because OnSearch writes m_searchEnd
    // while workers may ask.
    win::SYSTEMTIME shown{};
    if (!RecordTimeToSystemTime(time, &shown)) return false;
    std::lock_guard<std::mutex> g(m_lock);
    return GetSystemTimeDiffMs(m_searchEnd, shown) > 0;
}

// Touches the shared records only, not the grid, which is why ClearResults empties both.
void CTabEventDlgEx::ClearResultList() {
    std::lock_guard<std::mutex> g(m_lock);
    m_results.clear();
}

void CTabEventDlgEx::AppendResult(const tagEventLogRecord& record) {
    std::lock_guard<std::mutex> g(m_lock);
    m_results.push_back(record);
}

size_t CTabEventDlgEx::GetResultCount() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_results.size();
}

// A reply that nobody is searching for is dropped, but the flag is still set so that a waiting
// loop can end. The rest are filtered, stored and reported by the number kept, so a page whose
// records were all hidden counts as empty.
void CTabEventDlgEx::TakeReply(const std::vector<tagEventLogRecord>& records, int site, bool countValid, bool pastEnd) {
    if (!m_bSearching) {
        m_bReplied = true;
        return;
    }
    CSiteInfo& store = m_host.GetSiteStore();
    // Needed only for a search over all channels: OnSearch already refuses a single covert channel
    // to users below this right. The check on MAX_CAMERAS keeps the tile lookup within range.
    const bool hideCovert = m_nChannel < 0 && store.GetUserLevel(site) != 3;
    std::vector<tagEventLogRecord> kept;
    kept.reserve(records.size());
    for (const tagEventLogRecord& r : records) {
        if (hideCovert && r.dwChannel < static_cast<uint32_t>(MAX_CAMERAS) &&
            store.GetTileMap().GetTileState(static_cast<int>(r.dwChannel)) == TILE_STATE_COVERT)
            continue;
        kept.push_back(r);
    }
    // A page replaces the one before it. An empty reply leaves the old records in place, so the
    // rows still on show can be clicked.
    if (!kept.empty()) {
        std::lock_guard<std::mutex> g(m_lock);
        m_results = kept;
    }
    OnSearchReply(static_cast<int>(kept.size()), site, countValid, pastEnd);
}

void CTabEventDlgEx::OnSearchReply(int added, int site, bool countValid, bool pastEnd) {
    (void)site;
    OnGui([this, added, countValid, pastEnd] {
        // Tested again because the search may have been cancelled since TakeReply looked.
        if (m_bSearching) {
            m_bLastPage = pastEnd;
            if (added > 0) {
                // Filling the grid is left to OnShowPage through the message queue; that step also
                // ends the searching state.
                PostMessage(WM_TAB_SEARCH_NEXT, 0, 0);
                m_bReplied = true;
                return;
            }
            // Remembered for OnShowPage: the next step back then leaves the page number alone.
            if (countValid) m_bEmptyReply = true;
            ShowNoData();
            SetUiState(EVENT_STATE_FINISHED);
        }
        m_bReplied = true;
    });
}

int CTabEventDlgEx::FinishSearch() {
    OnGui([this] { SetUiState(EVENT_STATE_FINISHED); });
    return 1;
}

// ---- searching and paging ----

bool CTabEventDlgEx::WaitForPage(bool disconnectEndsInBackup, ui::CWnd* capture) {
    // Returns false only when the wait ended in Quit, and then touches nothing more. An end
    // without a reply restores the controls, which also shuts out a late answer. A row clicked
    // during the wait is forgotten so it does not start playback.
    SearchWaitRules rules;
    rules.site = CurrentSite();
    rules.disconnectEndsInBackup = disconnectEndsInBackup;
    rules.capture = capture;
    const SearchWaitEnd end = WaitForReply(
        rules, [this] { return m_bReplied.load(); }, m_dwTimeout);
    if (end == SearchWaitEnd::Quit) return false;
    if (end != SearchWaitEnd::Replied) SetUiState(EVENT_STATE_RESTORED);
    ForgetClickedRow();
    return true;
}

void CTabEventDlgEx::OnSearch() {
    CSiteInfo& store = m_host.GetSiteStore();
    const int site = store.GetCurrentSite();
    if (site < 0) return;
    // The checks come before any state is changed, so a refused search leaves the results and page
    // number as they were.
    if (!IsSearchRangeValid(m_range.Start(), m_range.End())) return;
    const int entry = m_channels.GetCurSel();
    if (entry > 0 && store.GetUserLevel(site) != 3 && store.GetTileMap().GetTileState(entry - 1) == TILE_STATE_COVERT)
        return;
    m_nChannel = std::max(entry, 0) - 1;
    // The list index 0, 1 or 2 is sent as type 1, 2 or 3; no selection is sent as 1.
    const uint32_t type = static_cast<uint32_t>(std::max(m_types.GetCurSel(), 0) + 1);
    m_nShownRows = 0;
    m_nPage = 1;
    ShowPageNumber();
    m_bLastPage = false;
    m_nDirection = 0;
    m_bEmptyReply = false;
    // Cleared before the request is sent; clearing it afterwards could wipe out a quick reply and
    // leave the wait to run into its limit.
    m_bReplied = false;
    m_dwTimeout = kReplyTimeoutMs;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_searchEnd = m_range.End();
    }
    SetUiState(EVENT_STATE_SEARCHING);
    SelectChannel(m_nChannel.load());
    const uint32_t start = SearchInstant(m_range.Start());
    const uint32_t end = SearchInstant(m_range.End());
    if (InBackupPlayback()) {
        // Kept in a member because RequestPage sends it again for paging with the same site,
        // channel, type and times, changing only the kind and the command.
        m_bswRequest = {BSW_EVENT_SEARCH, nullptr, site, m_nChannel.load(), type, start, end};
        PostBswRequest(m_host.GetBackupWorkerThreadId(), WM_BSW_GET_EVENT_LOG, m_bswRequest);
        WaitForPage(false, this);
    } else {
        // For all channels, -1 becomes 0xFFFFFFFF in the unsigned argument.
        m_host.GetServerControl().StartEventSearch(site, start, static_cast<uint32_t>(m_nChannel.load()), type);
        WaitForPage(false, nullptr);
    }
    ForgetClickedRow();
}

void CTabEventDlgEx::RequestPage(int direction, int code) {
    // Only noted here: OnShowPage changes the page number once the page has arrived, so a timeout
    // leaves it unchanged. Callers must clear m_bReplied first, or the wait would end at once.
    m_nDirection = direction;
    SetUiState(EVENT_STATE_SEARCHING);
    SelectChannel(ChosenChannel());
    m_dwTimeout = kReplyTimeoutMs;
    const int site = CurrentSite();
    if (InBackupPlayback()) {
        m_bswRequest.dwKind = BSW_EVENT_COMMAND;
        m_bswRequest.pszCommand = code == 723 ? "723" : "724";
        PostBswRequest(m_host.GetBackupWorkerThreadId(), WM_BSW_GET_EVENT_LOG, m_bswRequest);
    } else {
        m_host.GetServerControl().SendSiteCommand(site, code);
    }
    WaitForPage(false, this);
}

void CTabEventDlgEx::OnNextPage() {
    m_bReplied = false;
    if (m_nShownRows == 0) return;
    // The last reply said the results end here, so the user is told at once and no request is
    // sent.
    if (m_bLastPage) {
        ShowNoData();
        return;
    }
    RequestPage(1, 723);
}

void CTabEventDlgEx::OnPrevPage() {
    // The flag is cleared only after this test, so on page 1 nothing at all changes.
    if (m_nPage <= 1) return;
    m_bReplied = false;
    RequestPage(2, 724);
}

// ---- showing and playing ----

void CTabEventDlgEx::AddResultRow(int row, const tagEventLogRecord& record) {
    // Row numbers start at 1 again on each page. Channels are stored from 0 and shown from 1; the
    // sum is done in 64 bits so the largest value cannot wrap round to 0.
    m_list.SetCellText(QString::number(row + 1), 0, row);
    m_list.SetCellText(QString::number(static_cast<int64_t>(record.dwChannel) + 1), 1, row);
    // A type that is neither motion nor sensor gets an empty cell.
    const QString type = record.dwType == EVENT_TYPE_MOTION   ? m_typeText[1]
                         : record.dwType == EVENT_TYPE_SENSOR ? m_typeText[2]
                                                              : QString();
    m_list.SetCellText(type, 2, row);
    m_list.SetCellText(FormatRecordTime(record.dwTime), 3, row);
    ColourDstChangeRow(m_list, row, 4, record.dwTime);
}

void CTabEventDlgEx::OnShowPage() {
    std::vector<tagEventLogRecord> page;
    {
        // The page is copied so that the grid is filled without holding up the workers on the
        // lock. It can be empty if the results were cleared after the message was posted.
        std::lock_guard<std::mutex> g(m_lock);
        page = m_results;
    }
    if (page.empty()) {
        SetUiState(EVENT_STATE_FINISHED);
        return;
    }
    RefillResultList(static_cast<int>(page.size()),
                     [&](int row) { AddResultRow(row, page[static_cast<size_t>(row)]); });
    m_nShownRows = static_cast<int>(page.size());
    // Direction 1 turns page 2 into 3, and 2 turns 3 into 2. If a step forward from page 3 came
    // back empty, the number stayed 3, and the next step back keeps it at 3 and clears the flag. A
    // new search has direction 0 and stays at 1.
    if (m_nDirection == 1) {
        ++m_nPage;
    } else if (m_nDirection == 2) {
        if (m_bEmptyReply) m_bEmptyReply = false;
        else --m_nPage;
    }
    ShowPageNumber();
    SetUiState(EVENT_STATE_RESTORED);
    m_bReplied = true;
}

void CTabEventDlgEx::OnListClick() {
    const int row = TakeClickedRow();
    if (row < 0) return;
    tagEventLogRecord record{};
    {
        std::lock_guard<std::mutex> g(m_lock);
        // The row is an index into the shared records, which may have been cleared or replaced by
        // a shorter page since the click. The record is copied so that playback starts after the
        // lock is released.
        if (static_cast<size_t>(row) >= m_results.size()) return;
        record = m_results[static_cast<size_t>(row)];
    }
    PlayResultOnTile(m_host, CurrentSite(), record.dwChannel, record.dwTime, m_playTime);
}

// The old rows belong to the former channel, so they are removed along with the page number.
void CTabEventDlgEx::OnChannelChanged() {
    SelectChannel(ChosenChannel());
    EmptyResults();
}

ui::LRESULT CTabEventDlgEx::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    bool datePicked = false;
    // The date range sees each message first and ends it when it was its own. A picked date stops
    // playback and empties the results, because both belong to the old range.
    if (m_range.OnMessage(msg, wParam, lParam, &datePicked)) {
        if (datePicked) {
            StopPlaybackIfRunning();
            SelectChannel(ChosenChannel());
            EmptyResults();
        }
        return 0;
    }
    switch (msg) {
    case ui::WM_COMMAND: {
        const ui::UINT id = ui::LOWORD(wParam);
        const ui::UINT code = ui::HIWORD(wParam);
        if (code == ui::BN_CLICKED) {
            switch (id) {
            case IDC_EVENT_SEARCH: OnSearch(); return 0;
            case IDC_EVENT_CANCEL: OnCancel(); return 0;
            case IDC_EVENT_PREV: OnPrevPage(); return 0;
            case IDC_EVENT_NEXT: OnNextPage(); return 0;
            default: break;
            }
        }
        // Only the channel list is handled here; a new event type takes effect at the next search.
        if (code == ui::CBN_SELCHANGE && id == IDC_EVENT_CHANNEL) {
            OnChannelChanged();
            return 0;
        }
        break;
    }
    case WM_TAB_SEARCH_NEXT: OnShowPage(); return 0;
    case WM_GRID_LIST_CLICK: OnListClick(); return 0;
    default: break;
    }
    return CSearchTabPage::WindowProc(msg, wParam, lParam);
}

}  // namespace orvik
