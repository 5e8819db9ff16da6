/*
 * Gives the search pages their common machinery. A page builds its list through
 * CreateResultControls or CreateResultList, which record the controls in m_result; layout, row
 * clicks, the page number and refills then work from that record. OnGui carries work from other
 * threads to the GUI thread, and WaitForReply keeps messages flowing while a request is out. The
 * free functions at the end bring a channel's tile up and start playback of a result row, setting
 * up tile, pane and position before the play command goes out.
 */
#include "orvik/panels/search_tab_page.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "common/controls/flat_combo_box.h"
#include "common/controls/flat_edit.h"
#include "common/controls/grid_list.h"
#include "common/controls/skin_button.h"
#include "imports/yarrik/common_api.h"
#include "imports/yarrik/config_file_io.h"
#include "libs/playback/playback.h"
#include "orvik/core/site_info.h"
#include "orvik/core/time_utils.h"
#include "orvik/core/view_messages.h"
#include "orvik/panels/panel_host.h"
#include "platform/ui/gui_thread.h"
#include "platform/ui/modal_service.h"
#include "platform/win/message_queue.h"

namespace orvik {

// The alive flag is shared rather than a plain member, because work queued by OnGui may still hold
// it after the page has gone.
CSearchTabPage::CSearchTabPage(ui::UINT idTemplate, IPanelHost& host)
    : CTabPage(idTemplate), m_host(host), m_alive(std::make_shared<std::atomic<bool>>(true)) {}

CSearchTabPage::~CSearchTabPage() { m_alive->store(false); }

QString CSearchTabPage::Text(const char16_t* section, const char16_t* key, const char16_t* defaultText) const {
    return QString::fromStdU16String(m_host.GetConfigFileIO().IniFileReadStringEx(section, key, defaultText));
}

// On the GUI thread the work is done when this returns; from another thread it is only queued, so
// a caller there must not count on its effect yet, and `fn` must not hold references to the
// caller's locals.
void CSearchTabPage::OnGui(std::function<void()> fn) {
    if (ui::IsGuiThread()) {
        fn();
        return;
    }
    // The page is destroyed on the GUI thread, so the flag read there
    // cannot change before the work has run.
    ui::RunOnGuiThread([alive = m_alive, fn = std::move(fn)] {
        if (alive->load()) fn();
    });
}

int CSearchTabPage::CurrentSite() const { return m_host.GetSiteStore().GetCurrentSite(); }

bool CSearchTabPage::InBackupPlayback() const { return m_host.GetMainMode() == MAIN_MODE_BACKUP; }

// An engine state of 0 counts as stopped, so an idle engine gets no stop call.
void CSearchTabPage::StopPlaybackIfRunning() {
    if (m_host.GetEngineState() != 0) m_host.StopEngine(FALSE);
}

void CSearchTabPage::PostToView(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    win::PostMessage(m_host.GetViewWindow(), msg, wParam, lParam);
}

void CSearchTabPage::ShowNoData() { PostToView(WM_SHOW_RESULT, 6, 1); }

// Equal times are refused as well: a range from 10:00:00 to 10:00:00 brings up the message.
bool CSearchTabPage::IsSearchRangeValid(const win::SYSTEMTIME& start, const win::SYSTEMTIME& end) const {
    if (CompareSystemTime(start, end, COMPARE_SECONDS) < 0) return true;
    ui::AfxMessageBox(Text(u"MESSAGE", u"ID_MSG_INVALID_TIME_RANGE"));
    return false;
}

SearchWaitEnd CSearchTabPage::WaitForReply(SearchWaitRules rules, const std::function<bool()>& replied,
                                           const std::atomic<win::DWORD>& timeoutMs) {
    // A counter and not a flag: the wait pumps messages, so a handler may start a second wait
    // inside the first, and IsWaiting must stay true until the outer one has ended.
    ++m_nWaits;
    const SearchWaitEnd end = WaitForSearchReply(m_host, rules, replied, timeoutMs);
    --m_nWaits;
    return end;
}

// The entry's index is its channel number counted from 1, with 0 for all channels;
// CTabAtmposDlgEx::MaskOfChoice depends on that. Numbers are padded to two digits, so channel 3
// ends in "03".
void CSearchTabPage::FillChannelChoices(CExtFComboBox& list, int count) const {
    list.ResetContent();
    list.AddString(Text(u"EVENT_SEARCH", u"ID_EVENT_CHANNEL_ALL"));
    const QString name = Text(u"EVENT_SEARCH", u"ID_EVENT_CHANNEL");
    for (int n = 1; n <= count; ++n) list.AddString(QString("%1 %2").arg(name).arg(n, 2, 10, QChar('0')));
    list.SetCurSel(0);
}

// Both buttons cut their pictures from the same strip, and the value of `art` is the block used: 0
// for Search, 1 for Cancel.
void CSearchTabPage::CreateSearchButton(CSkinButton& button, SearchButtonArt art, const ui::RECT& rect, ui::UINT id) {
    LoadStrip(m_searchStrip, "Image\\Search_cancel.bmp");
    button.Create("", ui::BS_PUSHBUTTON | ui::WS_VISIBLE, rect, this, id);
    SkinFromStateBlocks(button, m_searchStrip, static_cast<int>(art), 2, 32);
}

void CSearchTabPage::CreateResultControls(ui::CWnd& group, CExtGridList& list, const ui::RECT& listRect,
                                          CSkinButton& prev, CExtFlatEdit& number, CSkinButton& next,
                                          const ResultControlIds& ids) {
    const ui::DWORD visible = ui::WS_VISIBLE;
    // Must come before the step controls are recorded, since it overwrites the whole of m_result,
    // leaving them null and the bottom gap at 18. The lines below then fill them in and widen the
    // gap to 41 to make room for the buttons.
    CreateResultList(group, list, listRect, ids.list);
    LoadStrip(m_pageStrip, "Image\\prenext.bmp");
    prev.Create("", ui::BS_PUSHBUTTON | visible, ui::RECT{150, 508, 173, 529}, this, ids.prev);
    next.Create("", ui::BS_PUSHBUTTON | visible, ui::RECT{231, 508, 254, 529}, this, ids.next);
    SkinFromStateBlocks(prev, m_pageStrip, 0, 2, 20);
    SkinFromStateBlocks(next, m_pageStrip, 1, 2, 20);
    number.Create(ui::ES_READONLY | ui::ES_CENTER | visible, ui::RECT{176, 508, 229, 529}, this, ids.number);
    m_result.prev = &prev;
    m_result.number = &number;
    m_result.next = &next;
    m_result.listBottomGap = 41;
    ShowPageNumber();
}

void CSearchTabPage::CreateResultList(ui::CWnd& group, CExtGridList& list, const ui::RECT& listRect, ui::UINT id) {
    list.Create(ui::WS_VISIBLE, listRect, this, id);
    list.SetNotifyOwner(this);
    list.InitListStyle(28, 12, FALSE, 16);
    // Times, channels and translated headings are shown whole; the list
    // scrolls sideways when they need more than its width.
    list.SetFitColumnsToTexts(TRUE);
    // Only the left, top and width of `listRect` are kept; the height serves for creation and is
    // worked out again at each layout.
    m_result = {&group,  &list, listRect.left, listRect.top, listRect.right - listRect.left, nullptr, nullptr,
                nullptr, 18};
}

ui::BOOL CSearchTabPage::TakeSystemKey(const ui::MSG* msg) {
    if (!msg || msg->message != ui::WM_SYSKEYDOWN) return FALSE;
    if (msg->wParam == ui::VK_F4) win::PostMessage(m_host.GetFrameWindow(), ui::WM_CLOSE, 0, 0);
    return TRUE;
}

void CSearchTabPage::EmptyResultList() {
    if (!m_result.list) return;
    m_result.list->RowRemoveAll();
    m_result.list->OnSwDoRedraw();
}

// A click without a selection leaves the remembered row alone. Since -1 is never a valid row,
// ForgetClickedRow makes the next click count whichever row it hits.
int CSearchTabPage::TakeClickedRow() {
    const int row = m_result.list ? m_result.list->SelectionGetFirstRowInColumn(0) : -1;
    if (row < 0 || row == m_nLastClickedRow) return -1;
    m_nLastClickedRow = row;
    StopPlaybackIfRunning();
    return row;
}

void CSearchTabPage::PlaceMainControl(int width, int height) {
    if (m_result.group && m_result.group->IsWindow()) m_result.group->MoveWindow(0, 0, width, height);
}

void CSearchTabPage::LayoutControls(int height) {
    (void)height;
    // The height passed in is not needed, because the layout measures the group itself.
    LayoutResultControls();
}

int CSearchTabPage::LayoutResultControls() {
    const ResultControls& c = m_result;
    if (!c.group || !c.group->IsWindow()) return 0;
    ui::RECT client{};
    c.group->GetClientRect(&client);
    const int h = client.bottom - client.top;
    // With a client height of 540 the list ends at 499 and the buttons below run from 503 to 524.
    // The lower limit of 0 matters on a short page: height 300 with the list top at 301 would
    // otherwise give -42.
    if (c.list) c.list->MoveWindow(c.listLeft, c.listTop, c.listWidth, std::max(0, h - c.listTop - c.listBottomGap));
    if (c.prev) c.prev->MoveWindow(150, h - 37, 23, 21);
    if (c.number) c.number->MoveWindow(176, h - 37, 53, 21);
    if (c.next) c.next->MoveWindow(231, h - 37, 23, 21);
    return h;
}

void CSearchTabPage::ShowPageNumber() {
    if (m_result.number && m_result.number->IsWindow()) m_result.number->SetWindowText(QString::number(m_nPage));
}

// The list must have been created first. Rows are made before `fillRow` runs, so it can write
// straight into existing cells, and painting has to be on again before the single redraw at the
// end.
void CSearchTabPage::RefillResultList(int rows, const std::function<void(int row)>& fillRow) {
    CExtGridList& list = *m_result.list;
    list.RowRemoveAll();
    StopPlaybackIfRunning();
    list.SendMessage(ui::WM_SETREDRAW, FALSE, 0);
    list.SetRowCount(rows);
    for (int row = 0; row < rows; ++row) fillRow(row);
    list.SendMessage(ui::WM_SETREDRAW, TRUE, 0);
    list.OnSwDoRedraw();
}

void CSearchTabPage::LoadStrip(CDibImage& strip, const char* path) {
    // A strip that failed to load is tried again at the next call, as it still counts as not
    // loaded.
    if (!strip.IsLoaded()) strip.LoadFile(path);
}

ui::LRESULT CSearchTabPage::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    // Steps in only while this page itself holds the capture and the button could really be
    // clicked; otherwise the press takes its normal way.
    if (msg == ui::WM_LBUTTONDOWN && m_pCancelButton && ui::CWnd::GetCapture() == this && m_pCancelButton->IsWindow() &&
        m_pCancelButton->IsWindowEnabled() && m_pCancelButton->IsWindowVisible()) {
        // The position is relative to the page and can be negative, because a captured press may
        // lie outside it. It is turned into screen coordinates to match the button's window
        // rectangle.
        ui::POINT at{ui::GET_X_LPARAM(lParam), ui::GET_Y_LPARAM(lParam)};
        ClientToScreen(&at);
        ui::RECT button{};
        m_pCancelButton->GetWindowRect(&button);
        // The right and bottom edges lie outside the button: one from 218 to 250 takes 249 but not
        // 250.
        if (at.x >= button.left && at.x < button.right && at.y >= button.top && at.y < button.bottom) {
            const auto id = static_cast<ui::WORD>(m_pCancelButton->GetDlgCtrlID());
            // Sent, not posted, so the page has handled the click before this returns. Returning 0
            // then keeps the press from the base class.
            SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(id, ui::BN_CLICKED), 0);
            return 0;
        }
    }
    return CTabPage::WindowProc(msg, wParam, lParam);
}

// Callers with a channel list pass its index less 1: the first entry, all channels, gives -1 and
// the third gives tile 1.
void ShowSearchChannel(IPanelHost& host, int channel) {
    if (host.GetEngineState() != 0) host.StopEngine(FALSE);
    win::PostMessage(host.GetPaneWindow(), WM_PANE_SET_MODE, static_cast<ui::WPARAM>(host.GetSearchKind()), 0);
    CSiteInfo& store = host.GetSiteStore();
    store.GetTileMap().GoToTile(channel);
    host.SendCameraInfoToPane(store.GetCurrentSite(), channel);
    host.PostTileState(channel);
    host.ResetAllTiles();
    host.RepaintDisplay();
}

// Time, position and channel must be set before the play command, which carries none of them
// itself.
void PlayResult(IPanelHost& host, uint32_t time, const win::SYSTEMTIME& shown, int channel, int playValue) {
    host.SetPlayCurrentTime(time);
    host.SetPlayPosition(shown, TRUE);
    host.SelectPlayChannel(channel);
    host.DoPlayCommand(7, playValue, 0);
}

bool PlayResultOnTile(IPanelHost& host, int paneSite, uint32_t channel, uint32_t time, win::SYSTEMTIME& shown,
                      int playValue) {
    // Both tests come before the host is touched. The channel is compared unsigned, so a huge
    // stored value is refused too and the cast to int below cannot turn negative.
    if (channel >= static_cast<uint32_t>(MAX_CAMERAS) || !RecordTimeToSystemTime(time, &shown)) return false;
    const int tile = static_cast<int>(channel);
    host.GetSiteStore().GetTileMap().GoToTile(tile);
    host.ApplySplitLayout();
    host.SelectTile(tile, 0, 0);
    win::PostMessage(host.GetPaneWindow(), WM_PANE_SET_TIME_INDICATOR, reinterpret_cast<ui::WPARAM>(&shown), 0);
    host.SendCameraInfoToPane(paneSite, tile);
    PlayResult(host, time, shown, tile, playValue);
    return true;
}

bool RecordTimeToSystemTime(uint32_t time, win::SYSTEMTIME* out) {
    const time_t t = static_cast<time_t>(time);
    return CCommonAPI::ConvertTimetToSystemtime(out, &t) != 0;
}

QString FormatRecordTime(uint32_t time, TimeStyle style) {
    win::SYSTEMTIME st{};
    if (!RecordTimeToSystemTime(time, &st)) return QString();
    // Four-digit years give 19 characters with dashes and 20 with dots, which has the second
    // blank; snprintf keeps longer text within the buffer.
    char text[40];
    if (style == TimeStyle::Dots)
        std::snprintf(text, sizeof text, "%04d.%02d.%02d  %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour,
                      st.wMinute, st.wSecond);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour,
                      st.wMinute, st.wSecond);
    return QString::fromLatin1(text);
}

}  // namespace orvik
