#pragma once
// Push buttons, check boxes, radio buttons and group boxes (by BS_ style);
// clicks reach the parent as WM_COMMAND / BN_CLICKED.
#include "platform/ui/wnd.h"

class QAbstractButton;

namespace ui {

class ZR_EXPORT CButton : public CWnd {
public:
    BOOL Create(const QString& text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetCheck(int check);
    int GetCheck() const;
    UINT GetButtonStyle() const { return m_dwStyle & BS_TYPEMASK; }
    // As a user's click: toggles auto buttons and notifies the parent.
    void Click();
    void SetWindowText(const QString& text) override;
    QString GetWindowText() const override;
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void OnClicked();
    void UncheckGroupSiblings();
    QAbstractButton* Button() const;
    int m_nCheck = BST_UNCHECKED;
};

}  // namespace ui
