/*
 * Searches recorded ATM/POS texts by time, channel, item and value, and shows the hits a page at a
 * time. OnSearch builds the condition and RequestPage asks for the page after or before; both
 * switch to the searching state, send the request and stay in Wait. TakeReply stores the records
 * under m_lock and OnSearchReply posts WM_TAB_SEARCH_NEXT, on which OnShowPage fills the list.
 * m_bRunning decides whether a reply is still wanted, m_bReplyDone ends the wait, and m_dwTimeout
 * at 0 cancels it.
 */
#include "orvik/panels/tab_atmpos_dlg.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "imports/yarrik/common_api.h"
#include "libs/playback/playback.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/core/time_utils.h"
#include "orvik/core/view_messages.h"
#include "orvik/panels/dst_row_colour.h"
#include "orvik/panels/panel_host.h"
#include "platform/ui/modal_service.h"
#include "platform/win/message_queue.h"
#include "platform/win/text_codec.h"

namespace orvik {

namespace {

constexpr int kListX = 5, kListY = 301, kListWidth = 249;
// The index of ">" in kCompareTexts, chosen at the start and after a reset.
constexpr int kCompareGreater = 4;
constexpr int kTkProtocol = 0;  // the TK family of recorders

// The chosen index goes into the request as wComparison, so the order is part of what is sent: "<"
// is 0 and ">" is 4.
const char* const kCompareTexts[] = {"<", "<=", "=", ">=", ">"};

// The text of a stored record: its 128 bytes, byte 127 taken as the end.
std::string RecordText(const char (&text)[128]) { return std::string(text, strnlen(text, sizeof text - 1)); }

QString FromAnsi(const std::string& ansi) { return QString::fromStdU16String(win::AnsiToUtf16(ansi)); }

}  // namespace

// Reads with the "C" locale, so the decimal sign is a point whatever locale the program runs in.
// The number ends at the first character that does not fit: "12.5 EUR" gives 12.5, "12,5" gives
// 12, and text without a leading number gives 0. The locale object is made once and kept.
double ReadValueText(const std::string& ansi) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return strtod_l(ansi.c_str(), nullptr, c);
}

// Bit c stands for the channel with index c. With four cameras, index 1 covert and a user level
// other than 3, the result is binary 1101, or 13. The clamp keeps the shift within the camera
// limit, and a count of 0 or less gives an empty mask.
uint32_t AllChannelMask(CSiteInfo& store, int site) {
    const int count = std::clamp(store.GetCameraCount(site), 0, MAX_CAMERAS);
    const bool allShown = store.GetUserLevel(site) == 3;
    uint32_t mask = 0;
    for (int c = 0; c < count; ++c) {
        if (!allShown && store.GetTileMap().GetTileState(c) == TILE_STATE_COVERT) continue;
        mask |= 1u << c;
    }
    return mask;
}

// Replaces byte for byte, so a CR LF pair leaves two blanks; DetailTooltip is the one that keeps
// the lines.
QString DetailText(const char (&text)[128]) {
    std::string s = RecordText(text);
    std::replace(s.begin(), s.end(), '\r', ' ');
    std::replace(s.begin(), s.end(), '\n', ' ');
    return FromAnsi(s);
}

QString DetailTooltip(const char (&text)[128]) {
    const std::string s = RecordText(text);
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' || s[i] == '\n') {
            // Steps over the LF of a CR LF pair, so that CR, LF and CR LF each give one break:
            // "A\r\nB\nC" becomes three lines.
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
            out += "\r\n";
        } else {
            out += s[i];
        }
    }
    return FromAnsi(out);
}

CTabAtmposDlgEx::CTabAtmposDlgEx(IPanelHost& host)
    : CSearchTabPage(IDD_TAB_ATMPOS, host), m_range(*this, kAtmPosDateRangeIds) {}

CTabAtmposDlgEx::~CTabAtmposDlgEx() = default;

// ---- building ----

ui::BOOL CTabAtmposDlgEx::OnInitDialog() {
    if (!CSearchTabPage::OnInitDialog()) return FALSE;
    const ui::DWORD visible = ui::WS_VISIBLE;
    auto text = [this](const char16_t* key) { return Text(u"EVENT_SEARCH", key); };
    m_group.Create(text(u"ID_EVENT_ATMPOS_SEARCH"), ui::BS_GROUPBOX | visible, ui::RECT{0, 5, 263, 545}, this,
                   IDC_ATMPOS_GROUP);
    m_range.Create();
    m_channelLabel.Create(text(u"ID_EVENT_ATMPOS_CHANNEL"), visible, ui::RECT{12, 95, 100, 115}, this,
                          IDC_ATMPOS_CHANNEL_LABEL);
    m_channels.Create(ui::CBS_DROPDOWNLIST | visible, ui::RECT{110, 93, 250, 113}, this, IDC_ATMPOS_CHANNEL);
    m_itemLabel.Create(text(u"ID_EVENT_ATMPOS_ITEM"), visible, ui::RECT{12, 120, 100, 140}, this,
                       IDC_ATMPOS_ITEM_LABEL);
    m_itemEdit.Create(ui::ES_AUTOHSCROLL | visible, ui::RECT{110, 118, 250, 138}, this, IDC_ATMPOS_ITEM);
    m_compLabel.Create(text(u"ID_EVENT_ATMPOS_COMP"), visible, ui::RECT{12, 145, 60, 165}, this, IDC_ATMPOS_COMP_LABEL);
    m_compare.Create(ui::CBS_DROPDOWNLIST | visible, ui::RECT{60, 143, 120, 163}, this, IDC_ATMPOS_COMPARE);
    m_conLabel.Create(text(u"ID_EVENT_ATMPOS_CON"), visible, ui::RECT{130, 145, 170, 165}, this, IDC_ATMPOS_CON_LABEL);
    m_conjunction.Create(ui::CBS_DROPDOWNLIST | visible, ui::RECT{170, 143, 250, 163}, this, IDC_ATMPOS_CONJUNCTION);
    m_valueLabel.Create(text(u"ID_EVENT_ATMPOS_VALUE"), visible, ui::RECT{12, 170, 100, 190}, this,
                        IDC_ATMPOS_VALUE_LABEL);
    m_valueEdit.Create(ui::ES_AUTOHSCROLL | visible, ui::RECT{110, 168, 250, 188}, this, IDC_ATMPOS_VALUE);
    m_btnReset.Create(text(u"ID_EVENT_ATMPOS_RESET"), ui::BS_PUSHBUTTON | visible, ui::RECT{12, 234, 92, 258}, this,
                      IDC_ATMPOS_RESET);

    CreateSearchButton(m_btnSearch, SearchButtonArt::Search, ui::RECT{183, 230, 215, 262}, IDC_ATMPOS_SEARCH);
    CreateSearchButton(m_btnCancel, SearchButtonArt::Cancel, ui::RECT{218, 230, 250, 262}, IDC_ATMPOS_CANCEL);

    m_detailGroup.Create(text(u"ID_EVENT_ATMPOS_DETAIL"), ui::BS_GROUPBOX | visible, ui::RECT{6, 262, 254, 298}, this,
                         IDC_ATMPOS_DETAIL_GROUP);
    m_detailEdit.Create(ui::ES_MULTILINE | ui::ES_READONLY | visible, ui::RECT{12, 275, 248, 294}, this,
                        IDC_ATMPOS_DETAIL);

    // The group has to exist by now, since its pointer is recorded here for every later layout.
    CreateResultControls(m_group, m_list, ui::RECT{kListX, kListY, kListX + kListWidth, kListY + 198}, m_btnPrev,
                         m_pageField, m_btnNext, {IDC_ATMPOS_LIST, IDC_ATMPOS_PREV, IDC_ATMPOS_PAGE, IDC_ATMPOS_NEXT});
    const std::u16string no = text(u"ID_EVENT_NO").toStdU16String();
    const std::u16string channel = text(u"ID_EVENT_CHANNEL").toStdU16String();
    const std::u16string time = text(u"ID_ATMPOS_TIME").toStdU16String();
    const std::u16string item = text(u"ID_EVENT_ATMPOS_ITEM").toStdU16String();
    // The columns point into the four strings above, which are therefore named locals that live
    // past AddColumn. The time column gets what the two columns of 40 leave over: a client width
    // of 249 gives it 169.
    const tagGridColumn columns[] = {{no.c_str(), 40, 0},
                                     {channel.c_str(), 40, 0},
                                     {time.c_str(), m_list.ClientWidth() - 80, 0},
                                     {item.c_str(), 0, 0}};
    m_list.AddColumn(columns, 4);

    // The index is sent as wCombination, so OR has to stay first (0) and AND second (1).
    m_conjunction.AddString(Text(u"EVENT_SEARCH", u"ID_ATMPOS_OR", u"OR"));
    m_conjunction.AddString(Text(u"EVENT_SEARCH", u"ID_ATMPOS_AND", u"AND"));
    m_conjunction.SetCurSel(0);
    for (const char* c : kCompareTexts) m_compare.AddString(QString::fromLatin1(c));
    m_compare.SetCurSel(kCompareGreater);
    ForgetClickedRow();
    SetCancelButton(&m_btnCancel);
    LayoutControls(545);
    FillChannelList();
    return TRUE;
}

void CTabAtmposDlgEx::FillChannelList() {
    const int site = CurrentSite();
    // A negative count becomes 0, which leaves "all channels" as the only entry.
    m_nCameraCount = std::clamp(m_host.GetSiteStore().GetCameraCount(site), 0, MAX_CAMERAS);
    FillChannelChoices(m_channels, m_nCameraCount);
}

// Entry 3 gives 1 << 2, or 4. The first entry, or no selection at all (-1), gives the mask of the
// channels this user may see, worked out anew at each call.
uint32_t CTabAtmposDlgEx::MaskOfChoice() const {
    const int index = m_channels.GetCurSel();
    if (index > 0 && index <= MAX_CAMERAS) return 1u << (index - 1);
    return AllChannelMask(m_host.GetSiteStore(), CurrentSite());
}

// ---- states ----

void CTabAtmposDlgEx::SetUiState(int state) {
    m_nUiState = state;
    const bool searching = state == ATMPOS_STATE_SEARCHING;
    // Drops the stored records too, so the searching state must be set before a request goes out;
    // set later, it could throw away the first records of the reply.
    if (searching) ClearResults();
    m_btnSearch.EnableWindow(!searching);
    m_range.SetSearching(searching);
    // The Cancel button is not among the controls switched off, as it has to work during the
    // search.
    for (ui::CWnd* w : std::initializer_list<ui::CWnd*>{&m_channels, &m_itemEdit, &m_valueEdit, &m_detailEdit})
        w->EnableWindow(!searching);
    // Follows the state: leaving the searching state for any other one also means that records
    // arriving later are not stored.
    m_bRunning = searching;
}

void CTabAtmposDlgEx::ShowControlsBack() {
    // Goes through the finished state to switch the controls back on, then records that results
    // are shown.
    SetUiState(ATMPOS_STATE_FINISHED);
    m_nUiState = ATMPOS_STATE_SHOWN;
}

// ---- the panel's calls ----

void CTabAtmposDlgEx::OnEnterPage() {
    ClearResults();
    FillChannelList();
    m_nShownRows = 0;
    m_nPage = 1;
    SetUiState(ATMPOS_STATE_INITIAL);
    // FillChannelList has just chosen "all channels", so the mask is set to match it.
    m_dwChannelMask = AllChannelMask(m_host.GetSiteStore(), CurrentSite());
    ShowPageNumber();
    OnReset();
}

void CTabAtmposDlgEx::SetSearchDate(const win::SYSTEMTIME& date) {
    // While the ATM/POS search is the active kind, a date from outside leaves the range on the
    // page as it is.
    if (m_host.GetSearchKind() == SEARCH_KIND_ATMPOS) return;
    m_range.SetDay(date);
}

void CTabAtmposDlgEx::OnCancelSearch() {
    // Cleared first, so that records arriving from here on are dropped. The time-out of 0 then
    // ends a running wait at its next look, since no elapsed time is below 0.
    m_bRunning = false;
    m_dwTimeout = 0;
}

// Clears the search terms and the detail text; the date range, the channel and the result rows
// stay.
void CTabAtmposDlgEx::OnReset() {
    m_itemEdit.SetWindowText(QString());
    m_detailEdit.SetWindowText(QString());
    m_detailEdit.SetToolTip(QString());
    m_valueEdit.SetWindowText(QString());
    m_compare.SetCurSel(kCompareGreater);
    m_conjunction.SetCurSel(0);
}

void CTabAtmposDlgEx::ClearResults() {
    if (m_list.RowCountGet() > 0) EmptyResultList();
    FreeRecords();
    m_nShownRows = 0;
}

// Brings up the chosen channel's tile as well, because results found under the earlier choice no
// longer apply.
void CTabAtmposDlgEx::EmptyResults() {
    ShowSearchChannel(m_host, m_channels.GetCurSel() - 1);
    ClearResults();
    m_nPage = 1;
    ShowPageNumber();
}

void CTabAtmposDlgEx::OnChannelChanged() {
    EmptyResults();
    m_dwChannelMask = MaskOfChoice();
}

// ---- the workers' calls ----

void CTabAtmposDlgEx::FreeRecords() {
    // The records are written by the thread that brings the reply and read by the GUI thread, so
    // each access takes the lock.
    std::lock_guard<std::mutex> g(m_lock);
    m_records.clear();
}

void CTabAtmposDlgEx::AppendRecord(const tagAtmPosRecord& record) {
    std::lock_guard<std::mutex> g(m_lock);
    m_records.push_back(record);
    // Ends the text inside its 128 bytes, whatever the recorder sent in the last one.
    m_records.back().szText[sizeof record.szText - 1] = 0;
}

// Shifts every stored record by one place, so a record's index, which is also its row, changes.
void CTabAtmposDlgEx::PrependRecord(const tagAtmPosRecord& record) {
    std::lock_guard<std::mutex> g(m_lock);
    m_records.insert(m_records.begin(), record);
    m_records.front().szText[sizeof record.szText - 1] = 0;
}

size_t CTabAtmposDlgEx::GetRecordCount() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_records.size();
}

// Returns a copy, so the caller can go through it without the lock while replies come in.
std::vector<tagAtmPosRecord> CTabAtmposDlgEx::GetRecords() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_records;
}

void CTabAtmposDlgEx::TakeReply(const std::vector<tagAtmPosRecord>& records, int count, int site) {
    // Storing comes before the reply is reported, so OnShowPage finds the records in place. When
    // the search is no longer running they are dropped, but the report still goes out, because it
    // sets the flag a wait looks at.
    if (m_bRunning)
        for (const tagAtmPosRecord& r : records) AppendRecord(r);
    OnSearchReply(count, site);
}

void CTabAtmposDlgEx::OnSearchReply(int count, int site) {
    (void)site;
    OnGui([this, count] {
        // Nobody wants this result any more, so the list and the view stay untouched and only the
        // flag is set.
        if (!m_bRunning) {
            m_bReplyDone = true;
            return;
        }
        if (count > 0) {
            // Posted, so the list is filled by a later message and not inside this call. The flag
            // below may end the wait before that happens; m_bRunning stays true until OnShowPage
            // has run.
            PostMessage(WM_TAB_SEARCH_NEXT, 0, 0);
        } else {
            ShowNoData();
            SetUiState(ATMPOS_STATE_FINISHED);
        }
        m_bReplyDone = true;
    });
}

int CTabAtmposDlgEx::FinishSearch() {
    // The 1 is returned at once, but for a call from another thread the controls change only when
    // the queued work runs.
    OnGui([this] { SetUiState(ATMPOS_STATE_FINISHED); });
    return 1;
}

// ---- searching and paging ----

void CTabAtmposDlgEx::Wait(bool capture) {
    SearchWaitRules rules;
    rules.site = CurrentSite();
    // With the capture, presses go to the page and Cancel works through
    // CSearchTabPage::WindowProc; without it, the buttons get their clicks directly.
    rules.capture = capture ? this : nullptr;
    const SearchWaitEnd end = WaitForReply(
        rules, [this] { return m_bReplyDone.load(); }, m_dwTimeout);
    // A cancel that runs out the time-out arrives here as TimedOut, so it takes this branch too.
    // After a reply the controls are left to the reply's own handlers, and on Quit the program is
    // ending.
    if (end == SearchWaitEnd::TimedOut || end == SearchWaitEnd::Disconnected) {
        ShowControlsBack();
        m_bRunning = false;
    }
    // The same row number may now stand for a different record, so a click on it has to count
    // again.
    ForgetClickedRow();
}

void CTabAtmposDlgEx::OnSearch() {
    const int site = CurrentSite();
    if (site < 0) return;
    if (!IsSearchRangeValid(m_range.Start(), m_range.End())) return;
    const QString item = m_itemEdit.GetWindowText().trimmed();
    const QString valueText = m_valueEdit.GetWindowText().trimmed();
    // Text of blanks alone counts as empty. An item without a value searches by item, a value
    // without an item by value, and with both empty every record in the range is asked for.
    uint16_t kind = ATMPOS_KIND_ALL;
    if (!item.isEmpty() && !valueText.isEmpty()) kind = ATMPOS_KIND_ITEM_AND_VALUE;
    else if (!item.isEmpty()) kind = ATMPOS_KIND_ITEM;
    else if (!valueText.isEmpty()) kind = ATMPOS_KIND_VALUE;
    // Starts as zeros, so a search without a value sends 0 for the value, the comparison and the
    // combination.
    tagAtmPosCondition condition{};
    if (kind == ATMPOS_KIND_VALUE || kind == ATMPOS_KIND_ITEM_AND_VALUE) {
        if (m_compare.GetCurSel() < 0) {
            ui::AfxMessageBox(Text(u"EVENT_SEARCH", u"ID_ATMPOS_SELECT_COMPARE", u"Select a compare!!!"));
            return;
        }
        condition.dValue = ReadValueText(win::Utf16ToAnsi(valueText.toStdU16String()));
        condition.wComparison = static_cast<uint16_t>(m_compare.GetCurSel());
        // Without a selection the index is -1, which is raised to 0, the entry for OR.
        condition.wCombination = static_cast<uint16_t>(std::max(m_conjunction.GetCurSel(), 0));
    }
    condition.dwFrom = static_cast<uint32_t>(CCommonAPI::GetTime(m_range.Start(), 0));
    condition.dwTo = static_cast<uint32_t>(CCommonAPI::GetTime(m_range.End(), 0));
    m_itemText = win::Utf16ToAnsi(item.toStdU16String());
    // Leaves at least one byte of the zeroed buffer below unused, so the sent text is ended by a
    // 0.
    m_itemText.resize(std::min<size_t>(m_itemText.size(), kItemTextSize - 1));

    // Reset before the request goes out: a quick reply may set the flag before Wait begins, and a
    // reset after sending would wipe that out.
    m_bReplyDone = false;
    // 0 means neither forward nor back, so OnShowPage leaves the page number at 1.
    m_nDirection = 0;
    m_nShownRows = 0;
    m_nPage = 1;
    ShowPageNumber();
    m_condition = condition;
    m_wSearchKind = kind;
    m_dwChannelMask = MaskOfChoice();
    // A cancel leaves 0 here, and a wait started with that would end at its first look.
    m_dwTimeout = kReplyTimeoutMs;
    SetUiState(ATMPOS_STATE_SEARCHING);
    ShowSearchChannel(m_host, m_channels.GetCurSel() - 1);
    if (InBackupPlayback()) {
        // The request carries the address of m_condition, not a copy. That is why the condition is
        // kept in a member, where it outlasts this call and serves the page requests as well.
        m_bswRequest = {"851", site, m_wSearchKind, m_dwChannelMask, &m_condition};
        PostBswRequest(m_host.GetBackupWorkerThreadId(), WM_BSW_GET_ATMPOS, m_bswRequest);
    } else {
        uint8_t query[sizeof m_condition];
        std::memcpy(query, &m_condition, sizeof query);
        uint8_t itemText[kItemTextSize] = {};
        std::memcpy(itemText, m_itemText.data(), m_itemText.size());
        m_host.GetServerControl().SendAtmPos851(site, m_wSearchKind, m_dwChannelMask, query, itemText);
    }
    Wait(false);
}

// Direction 1 asks for the next page (852) and 2 for the one before (853).
void CTabAtmposDlgEx::RequestPage(int direction) {
    const int site = CurrentSite();
    CSiteInfo& store = m_host.GetSiteStore();
    if (site < 0 || !store.GetSiteInfo(site)) return;
    // Has to be read before the searching state is set, since that puts m_nShownRows back to 0. It
    // also means Next does nothing after a request that brought no rows, until a page is shown
    // again.
    if (direction == 1 && m_nShownRows <= 0) return;
    if (direction == 2 && m_nPage <= 1) return;
    m_dwChannelMask = MaskOfChoice();
    m_bReplyDone = false;
    SetUiState(ATMPOS_STATE_SEARCHING);
    const char* command = direction == 1 ? "852" : "853";
    if (InBackupPlayback()) {
        // The search kind is not set here; the request keeps the one stored by OnSearch.
        m_bswRequest.pszCommand = command;
        m_bswRequest.nSite = site;
        m_bswRequest.dwChannelMask = m_dwChannelMask;
        m_bswRequest.pCondition = &m_condition;
        PostBswRequest(m_host.GetBackupWorkerThreadId(), WM_BSW_GET_ATMPOS, m_bswRequest);
    } else {
        CServerControl& control = m_host.GetServerControl();
        if (store.GetProtocol(site) == kTkProtocol) {
            if (direction == 1) control.GetTkClient().SendAtmPos852(control.TkConnection(site), m_dwChannelMask);
            else control.GetTkClient().SendAtmPos853(control.TkConnection(site), m_dwChannelMask);
        }
    }
    // Setting this after sending is early enough: OnShowPage reads it on this same thread, from a
    // message that is handled only once messages are pumped again.
    m_nDirection = direction;
    ShowSearchChannel(m_host, m_channels.GetCurSel() - 1);
    m_dwTimeout = kReplyTimeoutMs;
    Wait(true);
}

void CTabAtmposDlgEx::OnNextPage() { RequestPage(1); }

void CTabAtmposDlgEx::OnPrevPage() { RequestPage(2); }

// ---- showing and playing ----

void CTabAtmposDlgEx::AddResultRow(int row, tagAtmPosRecord& record) {
    m_list.SetCellText(QString::number(row + 1), 0, row);
    // Widened before adding 1, so the highest 32-bit channel value does not wrap round to 0.
    m_list.SetCellText(QString::number(static_cast<int64_t>(record.dwChannel) + 1), 1, row);
    m_list.SetCellText(FormatRecordTime(record.dwTime), 2, row);
    // Changes only the first CR or LF found from byte 1 on: in "AB\r\nCD" the CR becomes a blank
    // and the LF stays. The record itself is altered, and OnShowPage stores it back that way.
    for (size_t i = 1; i < sizeof record.szText - 1; ++i) {
        if (record.szText[i] == '\r' || record.szText[i] == '\n') {
            record.szText[i] = ' ';
            break;
        }
    }
    record.szText[sizeof record.szText - 1] = 0;
    m_list.SetCellText(FromAnsi(RecordText(record.szText)), 3, row);
    ColourDstChangeRow(m_list, row, 4, record.dwTime);
}

void CTabAtmposDlgEx::OnShowPage() {
    std::vector<tagAtmPosRecord> page;
    {
        // Works on a copy, so the lock is not held while the list is filled and replies can still
        // be stored.
        std::lock_guard<std::mutex> g(m_lock);
        page = m_records;
    }
    // The records may have been cleared between the posting of the message and now; the controls
    // then come back without a new page.
    if (page.empty()) {
        SetUiState(ATMPOS_STATE_FINISHED);
        return;
    }
    RefillResultList(static_cast<int>(page.size()),
                     [&](int row) { AddResultRow(row, page[static_cast<size_t>(row)]); });
    m_nShownRows = static_cast<int>(page.size());
    {
        // The shown records keep the texts as the rows show them.
        std::lock_guard<std::mutex> g(m_lock);
        // If the number of records has changed while the rows were written, the newer set is kept
        // instead of being overwritten.
        if (m_records.size() == page.size()) m_records = page;
    }
    // The number moves only once a page is really shown, so a Next from page 2 that times out
    // leaves it at 2.
    if (m_nDirection == 1) ++m_nPage;
    if (m_nDirection == 2) --m_nPage;
    ShowPageNumber();
    ShowControlsBack();
    m_bRunning = false;
    m_bReplyDone = true;
}

void CTabAtmposDlgEx::OnListClick() {
    const int row = TakeClickedRow();
    if (row < 0) return;
    tagAtmPosRecord record{};
    {
        std::lock_guard<std::mutex> g(m_lock);
        // The list may still show a row whose record has been removed from the store.
        if (static_cast<size_t>(row) >= m_records.size()) return;
        record = m_records[static_cast<size_t>(row)];
    }
    m_detailEdit.SetWindowText(DetailText(record.szText));
    m_detailEdit.SetToolTip(DetailTooltip(record.szText));
    // m_played is a member because its address is posted to the pane, which reads it after this
    // call has returned.
    PlayResultOnTile(m_host, m_host.GetSiteStore().GetTileMap().GetSelectedSite(), record.dwChannel, record.dwTime,
                     m_played);
}

ui::LRESULT CTabAtmposDlgEx::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    bool datePicked = false;
    // The range controls see each message first. A newly picked date makes the shown hits out of
    // date, so playback stops and the list is emptied.
    if (m_range.OnMessage(msg, wParam, lParam, &datePicked)) {
        if (datePicked) {
            StopPlaybackIfRunning();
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
            case IDC_ATMPOS_SEARCH: OnSearch(); return 0;
            case IDC_ATMPOS_CANCEL: OnCancelSearch(); return 0;
            case IDC_ATMPOS_RESET: OnReset(); return 0;
            case IDC_ATMPOS_NEXT: OnNextPage(); return 0;
            case IDC_ATMPOS_PREV: OnPrevPage(); return 0;
            default: break;
            }
        }
        if (code == ui::CBN_SELCHANGE && id == IDC_ATMPOS_CHANNEL) {
            OnChannelChanged();
            return 0;
        }
        break;
    }
    case WM_TAB_SEARCH_NEXT: OnShowPage(); return 0;
    case WM_GRID_LIST_CLICK: OnListClick(); return 0;
    default: break;
    }
    // Also the way for a press caught during a page wait: the base class turns one on Cancel into
    // a click, which comes back here as WM_COMMAND.
    return CSearchTabPage::WindowProc(msg, wParam, lParam);
}

}  // namespace orvik
