/*
 * Runs the frame that hosts the six pages. The page objects are made in the constructor, but their
 * windows come only with the frame's own, in `OnInitDialog`, as hidden children of the centred
 * area. Block, counts and aux pointer are therefore handed on only to pages that have a window, so
 * `CreateIn` must come before them. `OnSwitch` then loads one page from the block and shows it.
 */
#include "libs/sallow/sallow_dlg.h"

#include "libs/sallow/sallow_messages.h"

#include "common/setup_entry/setup_messages.h"

namespace sallow {

using namespace win;

CSallowDlg::CSallowDlg(const PageMaker& makePage) : CTindraPage(IDD) {
    for (int i = 0; i < PAGE_COUNT; ++i) m_pages[i] = makePage(i);
}

// The popup is closed first, while the pages still exist. The pages then go before the frame's
// window, which is the ancestor of theirs.
CSallowDlg::~CSallowDlg() {
    ClosePopup();
    for (int i = PAGE_COUNT - 1; i >= 0; --i) m_pages[i].reset();
    DestroyWindow();
}

CTindraPage* CSallowDlg::Page(int index) const {
    return index >= 0 && index < PAGE_COUNT ? m_pages[index].get() : nullptr;
}

template <class Fn>
void CSallowDlg::ForEachPage(Fn fn) {
    // Pages the maker returned as null are skipped, as are those whose window was not made, so
    // callers need no checks of their own.
    for (const auto& page : m_pages)
        if (page && page->IsWindow()) fn(*page);
}

ui::BOOL CSallowDlg::CreateIn(ui::CWnd* parent, const RECT& rect) { return parent && CreateChild(parent, rect, IDD); }

ui::BOOL CSallowDlg::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    m_pageArea.Create(QString(), ui::WS_CHILD | ui::WS_VISIBLE, RECT{0, 0, kPageAreaWidth, kPageAreaHeight}, this,
                      IDC_PAGE_AREA);
    CentrePageArea();
    for (const auto& page : m_pages)
        if (page && page->CreateChild(&m_pageArea, RECT{0, 0, kPageAreaWidth, kPageAreaHeight}, page->GetTemplateId()))
            page->ShowWindow(ui::SW_HIDE);
    m_bInitialized = true;
    return TRUE;
}

// For a client area of 1000 x 700 the offset is (1000 - 726) / 2 = 137 across and (700 - 669) / 2
// = 15 down. A smaller frame gives negative offsets, which cut the area on both sides. A size
// message can come before the area exists, hence the guard.
void CSallowDlg::CentrePageArea() {
    if (!m_pageArea.IsWindow()) return;
    RECT rc{};
    GetClientRect(&rc);
    m_pageArea.MoveWindow((ui::RectWidth(rc) - kPageAreaWidth) / 2, (ui::RectHeight(rc) - kPageAreaHeight) / 2,
                          kPageAreaWidth, kPageAreaHeight);
}

LRESULT CSallowDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SIZE: CentrePageArea(); break;
    case WM_SALLOW_POPUP:
        // The order matters: `ClosePopup` acts on the stored handle and clears it, so storing the
        // new one first would close the new popup.
        ClosePopup();
        m_hPopup = static_cast<HWND>(wParam);
        return 0;
    case WM_SETUP_PREVIEW_CHANNEL:
        if (notifyWnd) win::PostMessage(notifyWnd, WM_SETUP_PREVIEW_CHANNEL, wParam, 0);
        return 0;
    default: break;
    }
    return CTindraPage::WindowProc(msg, wParam, lParam);
}

void CSallowDlg::SetBlock(QD_SETUP_DATA* setupBlock) {
    CTindraPage::SetBlock(setupBlock);
    ForEachPage([setupBlock](CTindraPage& p) { p.SetBlock(setupBlock); });
}

void CSallowDlg::SetData(uint8_t* counts) {
    CTindraPage::SetData(counts);
    ForEachPage([counts](CTindraPage& p) { p.SetData(counts); });
}

void* CSallowDlg::SetAux(void* pointer) {
    CTindraPage::SetAux(pointer);
    ForEachPage([pointer](CTindraPage& p) { p.SetAux(pointer); });
    return pointer;
}

void CSallowDlg::SaveData() {
    ForEachPage([](CTindraPage& p) { p.SaveData(); });
}

void CSallowDlg::LoadData() {
    ForEachPage([](CTindraPage& p) { p.LoadData(); });
}

void CSallowDlg::OnSwitch(int index, int) {
    CTindraPage* target = Page(index);
    if (!target || !target->IsWindow()) return;
    // Loaded while still hidden, so the page appears with its values in place. An index without a
    // page window returns earlier and leaves the current page showing.
    target->LoadData();
    for (int i = 0; i < PAGE_COUNT; ++i)
        if (m_pages[i] && m_pages[i]->IsWindow()) m_pages[i]->ShowWindow(i == index ? ui::SW_SHOW : ui::SW_HIDE);
}

void CSallowDlg::ClosePopup() {
    const HWND popup = m_hPopup;
    // Cleared before the send: `SendMessage` returns only after the popup has handled the close,
    // and a nested call meanwhile must find nothing to close.
    m_hPopup = 0;
    if (ui::CWnd* window = ui::CWnd::FromHandle(popup); window && window->IsWindowVisible())
        window->SendMessage(WM_CLOSE);
}

}  // namespace sallow
