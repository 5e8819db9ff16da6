/*
 * Runs the six pages through one window. The constructor makes the page objects, CreateIn makes
 * the container's window, and OnInitDialog then gives each page its window inside the group box.
 * From there a switch applies the page being left and reloads the page entered, both through the
 * store's image. What the pages report as changed gathers in the application object's flag, and
 * ConfirmApply turns that flag into the question to the user. Switching and confirming do nothing
 * until OnInitDialog has finished.
 */
#include "libs/ulmen/ulmen_dlg.h"

#include "libs/ulmen/ulmen_app.h"

#include "common/setup_entry/setup_messages.h"
#include "platform/ui/modal_service.h"

namespace ulmen {

using namespace win;

// A null from `makePage` is kept as an empty slot, so whoever reads the table has to test the
// pointer. The table only borrows the pages; m_pages owns them.
CUlmenDlg::CUlmenDlg(CUlmenApp& app, const PageMaker& makePage) : ui::CDialog(IDD), m_app(app) {
    for (int i = 0; i < PAGE_COUNT; ++i) {
        m_pages[i] = makePage(i, app);
        m_table[i] = PageEntry{m_pages[i].get(), 1};
    }
}

// The pages go in reverse order and before the container's window, because their windows are
// children of the group box inside it.
CUlmenDlg::~CUlmenDlg() {
    for (int i = PAGE_COUNT - 1; i >= 0; --i) m_pages[i].reset();
    DestroyWindow();
}

CUlmenPage* CUlmenDlg::Page(int page) const { return page >= 0 && page < PAGE_COUNT ? m_table[page].page : nullptr; }

ui::BOOL CUlmenDlg::CreateIn(ui::CWnd* parent) {
    const RECT& rc = m_app.Context().host_rect;
    if (!parent || !CreateChild(parent, RECT{rc.left, rc.top, rc.right, rc.bottom}, IDD)) return FALSE;
    ShowWindow(ui::SW_HIDE);  // until the host shows it
    return TRUE;
}

ui::BOOL CUlmenDlg::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    m_group.Create(QString(), ui::WS_CHILD | ui::BS_GROUPBOX, RECT{0, 0, kPageAreaWidth, kPageAreaHeight}, this,
                   IDC_PAGE_GROUP);
    m_unusedList.Create(ui::WS_CHILD, RECT{0, 0, 10, 10}, this, IDC_UNUSED_LIST);
    PlaceWindow();
    for (int i = 0; i < PAGE_COUNT; ++i) {
        CUlmenPage* page = m_table[i].page;
        if (page && page->CreateChild(&m_group, kPageRect, page->GetTemplateId())) page->ShowWindow(ui::SW_HIDE);
    }
    // Set after the page windows have been tried, since SwitchPage and ConfirmApply take this flag
    // as leave to work on them.
    m_bInitialized = true;
    return TRUE;
}

// The announcement is posted, so the host handles it later from its queue. Centring uses
// whole-number division: an area of 800 x 700 puts the group box at (37, 15). An area narrower
// than the box gives a negative offset, so both sides are cut equally.
void CUlmenDlg::PlaceWindow() {
    const CLibraryContext& ctx = m_app.Context();
    win::PostMessage(ctx.notify, WM_SETUP_PAGE_CREATED, GetSafeHwnd(), 0);
    m_unusedList.ShowWindow(ui::SW_HIDE);
    const int width = ui::RectWidth(ctx.host_rect);
    const int height = ui::RectHeight(ctx.host_rect);
    m_group.MoveWindow((width - kPageAreaWidth) / 2, (height - kPageAreaHeight) / 2, kPageAreaWidth, kPageAreaHeight);
    m_group.ShowWindow(ui::SW_SHOW);
    ShowWindow(ui::SW_HIDE);
    MoveWindow(ctx.host_rect.left, ctx.host_rect.top, width, height);
}

template <class Fn>
void CUlmenDlg::ForEachPageRecordLast(Fn fn) {
    for (int i = 0; i < PAGE_COUNT; ++i)
        if (i != PAGE_RECORD && m_table[i].page) fn(*m_table[i].page);
    if (m_table[PAGE_RECORD].page) fn(*m_table[PAGE_RECORD].page);
}

void CUlmenDlg::ReloadPages() {
    ForEachPageRecordLast([](CUlmenPage& p) { p.LoadPageData(); });
}

void CUlmenDlg::InitPages() {
    ForEachPageRecordLast([](CUlmenPage& p) { p.InitPageControls(); });
}

void CUlmenDlg::ShowPages() {
    ForEachPageRecordLast([](CUlmenPage& p) { p.ShowFirstItem(); });
}

void CUlmenDlg::NotifyPagesReloaded() {
    ForEachPageRecordLast([](CUlmenPage& p) { p.OnPagesReloaded(); });
}

void CUlmenDlg::ShowFirstPage() {
    ShowWindow(ui::SW_SHOW);
    m_nCurrentPage = PAGE_SYSTEM;
    for (int i = 0; i < PAGE_COUNT; ++i)
        if (m_table[i].page) m_table[i].page->ShowWindow(i == m_nCurrentPage ? ui::SW_SHOW : ui::SW_HIDE);
}

// The page being left is applied first, because the target's LoadPageData reads the image that
// ApplyPage may just have written. Switching to the page already shown therefore applies it and
// loads it again. An invalid number returns before anything is applied.
void CUlmenDlg::SwitchPage(int page) {
    if (!m_bInitialized || page < 0 || page >= PAGE_COUNT) return;
    CUlmenPage* current = m_table[m_nCurrentPage].page;
    const int applied = current ? current->ApplyPage() : 0;
    for (int i = 0; i < PAGE_COUNT; ++i)
        if (i != page && m_table[i].page) m_table[i].page->ShowWindow(ui::SW_HIDE);
    if (applied == 1) m_app.SetSetupChanged();
    win::PostMessage(m_app.Context().notify, WM_SETUP_PREVIEW_CHANNEL, page == PAGE_DISPLAY ? 1 : 0, 0);
    if (CUlmenPage* target = m_table[page].page) {
        target->LoadPageData();
        target->ShowFirstItem();
        target->ShowWindow(ui::SW_SHOW);
    }
    m_nCurrentPage = page;
}

// The current page is applied first, as its edits have not been through a switch yet. If it
// reports no change, the flag from earlier switches still decides: a change on the System page
// followed by an untouched User page still brings the question. Either answer clears the flag, so
// the same changes are not asked about twice.
int CUlmenDlg::ConfirmApply() {
    if (!m_bInitialized) return 0;
    CUlmenPage* current = m_table[m_nCurrentPage].page;
    if (current && current->ApplyPage() == 1) m_app.SetSetupChanged();
    else if (!m_app.SetupChanged()) return 0;
    std::u16string text;
    m_app.Lang().GetString(text, u"MESSAGE", u"ID_MSG_SETUPCHANGE", u"");
    const int answer =
        ui::MessageBox(this, QString::fromStdU16String(text), "Confirm", ui::MB_OKCANCEL | ui::MB_ICONQUESTION);
    m_app.ClearSetupChanged();
    return answer == ui::IDOK ? 1 : 0;
}

void CUlmenDlg::HideAll() {
    for (const PageEntry& e : m_table)
        if (e.page) e.page->ShowWindow(ui::SW_HIDE);
    ShowWindow(ui::SW_HIDE);
}

// Both host messages end here with 0, even when the page's slot is empty.
LRESULT CUlmenDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SETUP_PREVIEW_READY:
        if (CUlmenPage* display = Page(PAGE_DISPLAY)) display->OnPreviewReady(wParam, lParam);
        return 0;
    case WM_SETUP_IPCAM_VERIFY_REPLY:
        if (CUlmenPage* device = Page(PAGE_DEVICE)) device->OnIpCamVerifyReply(wParam);
        return 0;
    default: return ui::CDialog::WindowProc(msg, wParam, lParam);
    }
}

}  // namespace ulmen
