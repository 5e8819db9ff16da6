#include "orvik/panels/tab_page_container.h"

#include "orvik/panels/tab_dlg.h"
#include "orvik/panels/tab_pages.h"

namespace orvik {

int CTabPageContainer::PageInsert(CTabPage* page, const QString& caption) {
    const int index = InsertItem(GetItemCount(), caption);
    if (index < 0) return -1;
    m_pages.insert(m_pages.begin() + std::min<size_t>(static_cast<size_t>(index), m_pages.size()), page);
    // A new page is not selected: keep it hidden unless it is the only one.
    if (page && page->IsWindow() && GetCurSel() != index) page->ShowWindow(ui::SW_HIDE);
    return index;
}

CTabPage* CTabPageContainer::PageGet(int index) const {
    if (index < 0 || index >= static_cast<int>(m_pages.size())) return nullptr;
    return m_pages[static_cast<size_t>(index)];
}

void CTabPageContainer::PageSelectionSet(int index) {
    if (SetCurSel(index) < 0 && GetCurSel() != index) return;
    ShowOnly(index);
}

void CTabPageContainer::ShowOnly(int index) {
    for (size_t i = 0; i < m_pages.size(); ++i) {
        CTabPage* page = m_pages[i];
        if (!page || !page->IsWindow()) continue;
        page->ShowWindow(static_cast<int>(i) == index ? ui::SW_SHOW : ui::SW_HIDE);
    }
}

void CTabPageContainer::SetEqualTabWidths(ui::BOOL equal) { SetExpandingTabs(equal); }

void CTabPageContainer::SetTabOrientation(int orientation) { SetTabsOnLeft(orientation == 2 ? TRUE : FALSE); }

bool CTabPageContainer::OnTabWndSelectionChange(long oldPage, long newPage, bool preTest) {
    // 1: only the test before a change does anything; a busy container
    // refuses every change.
    if (!preTest || m_nBusy != 0) return false;
    if (m_pPanel && !m_pPanel->RunPageChange(*this, oldPage, newPage)) return false;
    return BaseSelectionChange(oldPage, newPage, preTest);
}

bool CTabPageContainer::BaseSelectionChange(long, long, bool) { return true; }

bool CTabPageContainer::AllowSelChange(int oldIndex, int newIndex) {
    return OnTabWndSelectionChange(oldIndex, newIndex, true);
}

void CTabPageContainer::OnSelChanged(int oldIndex, int newIndex) {
    // The container shows the chosen page; the hook's own showing (search
    // pages above the fifth show nothing) has already been done.
    (void)oldIndex;
    if (newIndex < static_cast<int>(m_pages.size())) ShowOnly(newIndex);
    OnTabWndSelectionChange(oldIndex, newIndex, false);
}

}  // namespace orvik
