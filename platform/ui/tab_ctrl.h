#pragma once
// Tab containers: the parent gets TCN_SELCHANGING before a page change by
// the user (a non-zero answer refuses it; GetCurSel still gives the old
// page then) and TCN_SELCHANGE after it. SetCurSel by code notifies nothing.
// A derived container may refuse a change itself (AllowSelChange, asked
// before the parent) and follow one (OnSelChanged, after the parent).
#include "platform/ui/wnd.h"

class QTabBar;

namespace ui {

constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);

class ZR_EXPORT CTabCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int InsertItem(int index, const QString& text);  // -1 on failure
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    int GetCurSel() const { return m_nCur; }
    int SetCurSel(int index);  // previous page, -1 for a bad index
    QString GetItemText(int index) const;
    BOOL SetItemText(int index, const QString& text);
    BOOL GetItemRect(int index, RECT* rect) const;
    // As a user's click on a page tab (with the notifications).
    void ClickTab(int index);
    // Tabs along the left edge (text read bottom to top) instead of the top.
    void SetTabsOnLeft(BOOL left);
    // Tabs share the bar's length instead of fitting their texts; when the
    // bar is too short for them, their captions are drawn smaller until
    // every tab shows whole.
    void SetExpandingTabs(BOOL expanding);

protected:
    virtual bool AllowSelChange(int oldIndex, int newIndex) {
        (void)oldIndex;
        (void)newIndex;
        return true;
    }
    virtual void OnSelChanged(int oldIndex, int newIndex) {
        (void)oldIndex;
        (void)newIndex;
    }

private:
    void OnBarChanged(int index);
    QTabBar* Bar() const;
    int m_nCur = -1;
};

}  // namespace ui
