/*
 * Carries the frame from page objects to page windows to saved sections. m_pages owns the pages
 * from construction on, while m_table holds borrowed pointers that are filled in OnInitDialog, so
 * Page finds nothing before then. m_bCreated opens ShowPage and ConfirmAndSave once set-up is
 * through, and DestroyPages closes them again. What the user edits stays inside the pages until
 * ConfirmAndSave has them store it.
 */
#include "libs/quorra/quorra_dlg.h"

#include "libs/quorra/quorra_app.h"

#include "common/setup_entry/setup_messages.h"
#include "platform/ui/modal_service.h"

namespace quorra {

using namespace win;

CQuorraDlg::CQuorraDlg(CQuorraApp& app, const SETUP_USER_INFO& user, const PageMaker& makePage)
    : ui::CDialog(IDD), m_app(app), m_user(user) {
    // Pages get the frame's own copy of the user record, which is declared before m_pages and so
    // outlives them. A null result is allowed for; every use of the table checks it.
    for (int i = 0; i < PAGE_COUNT; ++i) m_pages[i] = makePage(i, app, m_user);
}

CQuorraDlg::~CQuorraDlg() { DestroyPages(); }

CQuorraPage* CQuorraDlg::Page(int index) const { return index >= 0 && index < PAGE_COUNT ? m_table[index] : nullptr; }

ui::BOOL CQuorraDlg::CreateIn(ui::CWnd* parent) {
    if (!parent) return FALSE;
    const RECT& rc = m_app.HostRect();
    return CreateChild(parent, RECT{rc.left, rc.top, rc.left + rc.right, rc.top + rc.bottom}, IDD);
}

ui::BOOL CQuorraDlg::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    const RECT& rc = m_app.HostRect();
    win::PostMessage(m_app.Notify(), WM_SETUP_PAGE_CREATED, GetSafeHwnd(), 0);
    // The host's rectangle starts at 0, 0: right and bottom are its size.
    MoveWindow(rc.left, rc.top, rc.right, rc.bottom);
    ShowWindow(ui::SW_SHOW);
    m_pageArea.Create(QString(), ui::WS_CHILD | ui::BS_GROUPBOX, RECT{0, 0, kPageAreaWidth, kPageAreaHeight}, this,
                      IDC_PAGE_AREA);
    // Centres the area: in a 1000 x 700 host, 726 x 669 lands at 137, 15.
    m_pageArea.MoveWindow((rc.right - rc.left - kPageAreaWidth) / 2, (rc.bottom - rc.top - kPageAreaHeight) / 2,
                          kPageAreaWidth, kPageAreaHeight);
    for (int i = 0; i < PAGE_COUNT; ++i) {
        CQuorraPage* page = m_pages[i].get();
        // A page whose window fails to be created still enters the table, so an entry there
        // doesn't prove a window.
        if (page && page->CreateChild(&m_pageArea, kPageRect, page->GetTemplateId())) page->ShowWindow(ui::SW_HIDE);
        m_table[i] = page;
    }
    m_pageArea.ShowWindow(ui::SW_SHOW);
    // Shown directly, since ShowPage does nothing until m_bCreated is set; no preview request is
    // posted here.
    if (m_table[PAGE_CHANNEL]) m_table[PAGE_CHANNEL]->ShowWindow(ui::SW_SHOW);
    m_nCurrentPage = PAGE_CHANNEL;
    m_bCreated = true;
    return TRUE;
}

void CQuorraDlg::ShowPage(int index) {
    if (!m_bCreated || index < 0 || index >= PAGE_COUNT) return;
    const int camera = m_table[PAGE_CHANNEL] ? m_table[PAGE_CHANNEL]->CurrentCamera() : 0;
    for (int i = 0; i < PAGE_COUNT; ++i)
        if (i != index && m_table[i]) m_table[i]->ShowWindow(ui::SW_HIDE);
    ClosePopups();
    // One bit per camera, counted from 0: camera 3 gives 8. Another page, or a camera outside
    // 0..31, gives 0.
    const WPARAM mask = index == PAGE_CHANNEL && camera >= 0 && camera < 32 ? WPARAM{1} << camera : 0;
    win::PostMessage(m_app.Notify(), WM_SETUP_PREVIEW_CHANNEL, mask, 0);
    if (m_table[index]) m_table[index]->ShowWindow(ui::SW_SHOW);
    m_nCurrentPage = index;
}

void CQuorraDlg::ClosePopups() {
    for (CQuorraPage* page : m_table)
        if (page) page->ClosePopups();
}

int CQuorraDlg::ConfirmAndSave() {
    if (!m_bCreated) return 0;
    bool changed = false;
    for (CQuorraPage* page : m_table)
        if (page && page->IsChanged()) changed = true;  // every page gathers, even after a change
    if (!changed) return 0;
    std::u16string text;
    m_app.Lang().GetString(text, u"MESSAGE", u"ID_MSG_SETUPCHANGE", u"");
    if (ui::MessageBox(this, QString::fromStdU16String(text), "Confirm", ui::MB_OKCANCEL | ui::MB_ICONQUESTION) !=
        ui::IDOK)
        return 0;
    // The order matters: the Event page merges its bytes into the event section the Channel page
    // has just stored.
    for (CQuorraPage* page : m_table)
        if (page) page->Save();
    return 1;
}

void CQuorraDlg::DestroyPages() {
    m_bCreated = false;
    // Emptied before any window goes, so a preview report arriving during the teardown finds no
    // page.
    m_table.fill(nullptr);
    for (auto& page : m_pages) {
        if (page) page->DestroyWindow();
        page.reset();
    }
    DestroyWindow();
}

LRESULT CQuorraDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SETUP_PREVIEW_READY) {
        if (CQuorraPage* channel = Page(PAGE_CHANNEL)) channel->OnPreviewReady(wParam, lParam);
        return 0;
    }
    return ui::CDialog::WindowProc(msg, wParam, lParam);
}

}  // namespace quorra
