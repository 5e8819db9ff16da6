#pragma once
// CTabPageContainer: one page container of the left panel, a tab control
// with its tabs along the left edge and the page windows beside them. A
// user's page change first runs the panel's selection-change hook
// (OnTabWndSelectionChange), which may refuse it; PageSelectionSet selects by
// code and runs no hook.
#include "platform/ui/tab_ctrl.h"

#include <vector>

namespace orvik {

class CTabDlg;
class CTabPage;

class CTabPageContainer : public ui::CTabCtrl {
public:
    // Width of the tab column on the left edge; pages start there.
    static constexpr int kTabColumnWidth = 30;

    CTabPageContainer() = default;

    // The panel whose hook serves the container.
    void SetPanel(CTabDlg* panel) { m_pPanel = panel; }
    CTabDlg* GetPanel() const { return m_pPanel; }

    // Adds a page at the end with its caption, not selected. The page's
    // window may be missing (its creation failed): the caption still shows.
    int PageInsert(CTabPage* page, const QString& caption);
    int PageGetCount() const { return static_cast<int>(m_pages.size()); }
    CTabPage* PageGet(int index) const;
    // Selects a page by code (no hook): shows it and hides the others.
    void PageSelectionSet(int index);
    int PageSelectionGet() const { return GetCurSel(); }

    // Tabs of equal width along the container's height.
    void SetEqualTabWidths(ui::BOOL equal);
    // The kit's orientation 2: tabs along the left edge (the only one used).
    void SetTabOrientation(int orientation);

    // The selection-change hook (the panel's page-change rules); TRUE lets
    // the change happen. preTest is TRUE before the change and FALSE after.
    virtual bool OnTabWndSelectionChange(long oldPage, long newPage, bool preTest);

    // While non-zero every page change is refused.
    int m_nBusy = 0;
    // What the PTZ page's begin step returned when the page was last entered.
    int m_nPtzControlResult = 0;

protected:
    bool AllowSelChange(int oldIndex, int newIndex) override;
    void OnSelChanged(int oldIndex, int newIndex) override;
    // What the container itself does with a change: TRUE.
    bool BaseSelectionChange(long oldPage, long newPage, bool preTest);

private:
    void ShowOnly(int index);

    CTabDlg* m_pPanel = nullptr;
    std::vector<CTabPage*> m_pages;
};

}  // namespace orvik
