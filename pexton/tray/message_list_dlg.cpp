/*
 * Runs the message list window over m_list, its own copy of the store's records. WindowProc
 * handles list clicks, headings and keys directly, but posts the button operations back to the
 * window, where RunOperation carries them out. Status marks and deletions go to the store by
 * record id, and the changed copy is then handed to the list control. The object lives on the heap
 * and deletes itself after its window's end, but not while an operation is still on the stack.
 */
#include "pexton/tray/message_list_dlg.h"

#include "pexton/core/message_detail.h"
#include "pexton/core/record_status.h"
#include "pexton/tray/message_search_dlg.h"
#include "pexton/tray/pexton_bitmaps.h"
#include "pexton/tray/pexton_ids.h"
#include "pexton/tray/port_option_dlg.h"
#include "pexton/tray/tray_core.h"

#include <QLabel>
#include <QPalette>

#include <array>
#include <optional>

namespace pexton {

namespace {

// Posted to the window itself: wParam names the operation (a button id).
constexpr win::UINT WM_RUN_OPERATION = win::WM_APP + 1;

const QColor kDialogColour(188, 190, 207);
const QColor kButtonColour(102, 102, 204);
const QColor kDetailColour(240, 240, 240);

}  // namespace

// Ties each button to its bitmap, command id and picture kind, so creation and picture loading
// walk the same table. The entries refer to members and are valid only as long as the dialog.
std::array<CMessageListDlg::ButtonSpec, 5> CMessageListDlg::Buttons() {
    return {{
        {m_btnPort, m_bmpPort, IDC_LIST_PORT, ListButton::Port},
        {m_btnSearch, m_bmpSearch, IDC_LIST_SEARCH, ListButton::Search},
        {m_btnRefresh, m_bmpRefresh, IDC_LIST_REFRESH, ListButton::Refresh},
        {m_btnDelete, m_bmpDelete, IDC_LIST_DELETE, ListButton::Delete},
        {m_btnClose, m_bmpClose, IDC_LIST_CLOSE, ListButton::Close},
    }};
}

void CMessageListDlg::LoadButtonBitmaps() {
    for (const ButtonSpec& b : Buttons()) {
        b.bitmap.FromImage(LoadPextonBitmap(ListButtonBitmapId(m_core.GetLanguageIndex(), b.kind)));
        b.button.SetBitmap(&b.bitmap);
    }
}

void CMessageListDlg::ApplyLanguage() {
    if (!IsWindow()) return;
    SetWindowText(m_core.Text("MESSAGEBOXDLG", "TITLE"));
    LoadButtonBitmaps();
    m_listCtrl.ApplyTexts();
    // The detail is rebuilt from the row that shows m_detailId, whose subject ApplyTexts has just
    // localized. If no row has that id any more, the empty vector clears the detail.
    std::vector<CEventMessage> shown;
    for (const CEventMessage& r : m_listCtrl.GetShownRecords())
        if (m_detailId && r.m_id == m_detailId) shown.push_back(r);
    if (m_detailId) ShowDetailOf(shown);
}

CMessageListDlg::CMessageListDlg(CTrayCore& core) : ui::CDialog(IDD_MESSAGE_LIST), m_core(core) {
    SetInitialSize(kWidth, kHeight);
    SetResizable(TRUE);
}

IMessageListWindow* CMessageListDlg::Open(CTrayCore& core) {
    auto* dialog = new CMessageListDlg(core);
    if (dialog->Create()) return dialog;
    // Once a window exists, destroying it leads to PostNcDestroy, which frees the object; a delete
    // here as well would free it twice.
    if (dialog->IsWindow()) dialog->DestroyWindow();  // deletes itself
    else delete dialog;
    return nullptr;
}

win::BOOL CMessageListDlg::Create() {
    // OnInitDialog fills the list control from m_list, so the copy must be taken before the window
    // is created.
    m_list = m_core.GetStore().GetCopy();
    if (!ui::CDialog::Create(IDD_MESSAGE_LIST, nullptr)) return FALSE;
    // The outer top left at the screen's; the size stays the client's.
    GetWidget()->move(0, 0);
    return TRUE;
}

win::BOOL CMessageListDlg::OnInitDialog() {
    QWidget* w = GetWidget();
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, kDialogColour);
    w->setPalette(palette);

    // The children start with an empty rectangle; Layout at the end of this method gives them
    // their places.
    const win::RECT none{0, 0, 0, 0};
    m_listCtrl.Create(ui::LVS_REPORT | ui::LVS_OWNERDATA | ui::LVS_SINGLESEL | ui::LVS_SHOWSELALWAYS | ui::WS_VISIBLE |
                          ui::WS_BORDER | ui::WS_TABSTOP,
                      none, this, IDC_MESSAGE_LIST);
    m_detail.Create(QString(), ui::SS_LEFT | ui::WS_VISIBLE, none, this, IDC_LIST_DETAIL);
    if (auto* label = qobject_cast<QLabel*>(m_detail.GetWidget())) {
        // Report texts come from the network: never taken as markup.
        label->setTextFormat(Qt::PlainText);
        QPalette p = label->palette();
        p.setColor(QPalette::Window, kDetailColour);
        label->setPalette(p);
        label->setAutoFillBackground(true);
    }
    QPalette buttonPalette = palette;
    buttonPalette.setColor(QPalette::Button, kButtonColour);
    buttonPalette.setColor(QPalette::ButtonText, Qt::black);
    for (const ButtonSpec& b : Buttons()) {
        b.button.Create(QString(), ui::BS_PUSHBUTTON | ui::BS_BITMAP | ui::WS_VISIBLE | ui::WS_TABSTOP, none, this,
                        b.id);
        if (QWidget* bw = b.button.GetWidget()) bw->setPalette(buttonPalette);
    }
    LoadButtonBitmaps();

    // Init reads the column texts through GetCore() and needs the list window created above.
    m_listCtrl.Init(m_list, this);
    m_core.SetNewMessageFlag(0);
    m_core.UpdateTrayTip('A');
    SetWindowText(m_core.Text("MESSAGEBOXDLG", "TITLE"));
    Layout(kWidth, kHeight);
    return TRUE;
}

void CMessageListDlg::Layout(int w, int h) {
    // A size message can arrive before the children exist. Close is the last button created, so
    // its window stands for the whole row.
    if (!m_listCtrl.IsWindow() || !m_detail.IsWindow() || !m_btnClose.IsWindow()) return;
    // At 700 by 560 the list covers y 5 to 310 and the detail 330 to 490. The left buttons span y
    // 505 to 555, while Delete and Close sit at x 585 and 645. Extra height goes to the list
    // alone.
    m_listCtrl.MoveWindow(5, 5, w - 10, h - 255);
    m_detail.MoveWindow(5, h - 230, w - 10, 160);
    m_btnPort.MoveWindow(5, h - 55, 55, 50);
    m_btnSearch.MoveWindow(65, h - 55, 55, 50);
    m_btnRefresh.MoveWindow(125, h - 55, 55, 50);
    m_btnDelete.MoveWindow(w - 115, h - 45, 50, 40);
    m_btnClose.MoveWindow(w - 55, h - 45, 50, 40);
    Invalidate();
}

win::BOOL CMessageListDlg::PreTranslateMessage(win::MSG* msg) {
    // Escape, Return and F1 never reach the dialog's own handling.
    if (msg->message == win::WM_KEYDOWN &&
        (msg->wParam == ui::VK_ESCAPE || msg->wParam == ui::VK_RETURN || msg->wParam == ui::VK_F1))
        return TRUE;
    // Alt+F4 on the list ends the window.
    if (msg->message == win::WM_SYSKEYDOWN && msg->wParam == ui::VK_F4 && msg->hwnd == m_listCtrl.GetSafeHwnd()) {
        Later(IDC_LIST_CLOSE);
        return TRUE;
    }
    return ui::CDialog::PreTranslateMessage(msg);
}

win::LRESULT CMessageListDlg::WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
    case win::WM_COMMAND:
        if (win::HIWORD(wParam) == ui::BN_CLICKED) {
            switch (win::LOWORD(wParam)) {
            case IDC_LIST_PORT:
            case IDC_LIST_SEARCH:
            case IDC_LIST_REFRESH:
            case IDC_LIST_DELETE:
            case IDC_LIST_CLOSE: Later(win::LOWORD(wParam)); return 0;
            default: break;
            }
        }
        break;
    case win::WM_NOTIFY: {
        const auto* header = reinterpret_cast<const ui::NMHDR*>(lParam);
        // Notifications from other controls go on to the base class.
        if (!header || header->idFrom != IDC_MESSAGE_LIST) break;
        if (header->code == ui::NM_CLICK) {
            ShowDetailOf(m_listCtrl.GetSelectedRecords(0));
        } else if (header->code == ui::LVN_COLUMNCLICK) {
            OnColumnClick(reinterpret_cast<const ui::NMLISTVIEW*>(lParam)->iSubItem);
        } else if (header->code == ui::LVN_KEYDOWN) {
            OnListKey(reinterpret_cast<const ui::NMLVKEYDOWN*>(lParam)->wVKey);
        }
        return 0;
    }
    case WM_RUN_OPERATION: RunOperation(static_cast<win::UINT>(wParam)); return 0;
    case win::WM_SIZE: {
        // The base class handles the size first; the children are then placed by the new client
        // width (low word) and height (high word).
        const win::LRESULT r = ui::CDialog::WindowProc(msg, wParam, lParam);
        Layout(win::LOWORD(static_cast<uintptr_t>(lParam)), win::HIWORD(static_cast<uintptr_t>(lParam)));
        return r;
    }
    // The core is told while this object still exists; deletion follows only in PostNcDestroy.
    case win::WM_DESTROY: m_core.OnMessageListClosed(this); break;
    default: break;
    }
    return ui::CDialog::WindowProc(msg, wParam, lParam);
}

void CMessageListDlg::OnCancel() { Later(IDC_LIST_CLOSE); }

void CMessageListDlg::Close() { DestroyWindow(); }

void CMessageListDlg::PostNcDestroy() {
    // An operation further up the stack still uses this object, so RunOperation deletes it on the
    // way out.
    if (m_nRunning > 0) m_bDeleteLater = true;
    else delete this;
}

void CMessageListDlg::Later(win::UINT operation) { PostMessage(WM_RUN_OPERATION, operation, 0); }

void CMessageListDlg::RunOperation(win::UINT operation) {
    // A count is needed because a modal dialog's loop can deliver another operation. With the Port
    // dialog open the count is 1, and a Close arriving then makes it 2. Close destroys the window
    // and sets m_bDeleteLater, the inner call returns at 1 without deleting, and the outer one
    // reaches 0 and deletes. Nothing may touch a member after that.
    ++m_nRunning;
    switch (operation) {
    case IDC_LIST_PORT: OnPort(); break;
    case IDC_LIST_SEARCH: OnSearch(); break;
    case IDC_LIST_REFRESH: OnRefreshButton(); break;
    case IDC_LIST_DELETE: OnDelete(); break;
    case IDC_LIST_CLOSE: Close(); break;
    default: break;
    }
    --m_nRunning;
    // Destroyed meanwhile (its Close, or the core's while a dialog was open).
    if (m_bDeleteLater && m_nRunning == 0) delete this;
}

void CMessageListDlg::Activate() {
    if (!IsWindow()) return;
    ShowWindow(ui::SW_SHOW);
    BringWindowToTop();
    m_listCtrl.SetFocus();
}

void CMessageListDlg::MarkReadable() {
    // The rule works on m_list and returns the ids concerned, so the store can be given the same
    // marks without copying the list back.
    const std::vector<uint64_t> marked = MarkReadableRecords(m_list);
    if (!marked.empty()) m_core.GetStore().MarkStatusById(marked, 1);
}

void CMessageListDlg::Refresh() {
    // A refresh from the core leaves search results standing; the Refresh button gets past this by
    // ending search mode first.
    if (!IsWindow() || m_listCtrl.GetSearchMode() == 1) return;
    m_core.GetStore().CopyTo(m_list);
    // Marking comes before SetItems, so that the list control's copies carry the new status too.
    MarkReadable();
    m_listCtrl.SetItems(m_list);
}

void CMessageListDlg::OnRefreshButton() {
    // This must precede Refresh, which returns at once in search mode.
    m_listCtrl.SetSearchMode(0);
    Refresh();
}

void CMessageListDlg::OnColumnClick(int column) {
    // Sorting starts from a new copy of the store, so records that arrived meanwhile appear, even
    // in search mode if they pass the filter.
    m_list = m_core.GetStore().GetCopy();
    MarkReadable();
    m_listCtrl.SortByColumn(m_list, column);
}

void CMessageListDlg::OnDelete() {
    // The handle is kept to find out after the question whether it still belongs to this window.
    // The object itself is still there then, since RunOperation's count holds back its deletion.
    const win::HWND self = m_hWnd;
    std::optional<uint64_t> removed;
    std::list<CEventMessage> left = m_listCtrl.DeleteSelected(&removed);
    // This comes before the window check, so a confirmed deletion reaches the store even if the
    // window ended during the question.
    if (removed) m_core.GetStore().DeleteById(*removed);
    // The question's wait may have seen the window end.
    if (!self || CWnd::FromHandle(self) != this) return;
    // The list left also holds records hidden by a search. SetItems sorts it later first and
    // applies the filter again.
    m_list = std::move(left);
    m_listCtrl.SetItems(m_list);
}

void CMessageListDlg::OnPort() {
    CPortOptionDlg dialog(this);
    dialog.DoModal();
}

void CMessageListDlg::OnSearch() {
    CMessageSearchDlg dialog(this);
    dialog.DoModal();
}

void CMessageListDlg::ApplySearch(const CMessageSearchCriteria& criteria) {
    if (!IsWindow()) return;
    // The search covers the window's copy, so records stored since it was taken are not among the
    // results.
    m_listCtrl.Search(m_list, criteria);
}

void CMessageListDlg::OnListKey(win::UINT key) {
    switch (key) {
    // The key is reported before the selection moves, so the offset names the row the key leads
    // to. Up on row 0 gives -1, which falls back to row 0.
    case ui::VK_UP: ShowDetailOf(m_listCtrl.GetSelectedRecords(-1)); break;
    case ui::VK_DOWN: ShowDetailOf(m_listCtrl.GetSelectedRecords(1)); break;
    case ui::VK_DELETE:
        // The detail is emptied before the question is asked and stays empty if the answer is No.
        SetDetail(QString());
        Later(IDC_LIST_DELETE);
        break;
    default: break;
    }
}

void CMessageListDlg::ShowDetailOf(const std::vector<CEventMessage>& records) {
    // The id is set before SetDetail, which resets it to 0 when the text is empty.
    m_detailId = records.size() == 1 ? records.front().m_id : 0;
    if (records.size() != 1) {
        SetDetail(QString());
        return;
    }
    SetDetail(QString::fromStdU16String(MessageDetailText(m_core.GetTexts(), records.front())));
}

void CMessageListDlg::SetDetail(const QString& text) {
    if (text.isEmpty()) m_detailId = 0;
    // The member keeps the text with its own line ends; only the label's copy is changed.
    m_strDetail = text;
    // The label breaks lines at LF; CR LF is one line end.
    QString shown = text;
    // The pairs must be replaced before single CRs are removed: "a\r\nb\rc" becomes "a\nbc".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).remove(QLatin1Char('\r'));
    m_detail.SetWindowText(shown);
}

}  // namespace pexton
