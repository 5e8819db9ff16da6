#pragma once
// Push buttons, check boxes, radio buttons and group boxes (by BS_ style);
// clicks reach the parent as WM_COMMAND / BN_CLICKED. A push button with
// BS_OWNERDRAW (at creation or later through BM_SETSTYLE) is painted by
// its DrawItem; it still presses, clicks and takes the focus as before.
// A push button with BS_BITMAP shows the bitmap given by SetBitmap, centred,
// in place of its text. A check or radio button with BS_PUSHLIKE looks like
// a push button that stays pressed while it is checked.
#include "platform/ui/wnd.h"

#include <QImage>

class QAbstractButton;

namespace ui {

class CBitmap;
class CDC;

// What an owner-drawn button is given to paint itself.
struct DRAWITEMSTRUCT {
    UINT CtlType;  // ODT_BUTTON
    UINT CtlID;
    UINT itemID;
    UINT itemAction;  // ODA_DRAWENTIRE
    UINT itemState;   // ODS_SELECTED (held down), ODS_FOCUS, ODS_DISABLED
    HWND hwndItem;
    CDC* hDC;     // the context to draw into, valid during the call
    RECT rcItem;  // the whole button, in its client coordinates
    DWORD_PTR itemData;
};

class ZR_EXPORT CButton : public CWnd {
public:
    BOOL Create(const QString& text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetCheck(int check);
    int GetCheck() const;
    UINT GetButtonStyle() const { return m_dwStyle & BS_TYPEMASK; }
    // BM_SETSTYLE: only push types and BS_OWNERDRAW can be exchanged.
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);
    // As a user's click: toggles auto buttons and notifies the parent.
    void Click();
    void SetWindowText(const QString& text) override;
    QString GetWindowText() const override;
    // The picture of a BS_BITMAP button (copied); null clears it.
    void SetBitmap(const CBitmap* bitmap);
    const QImage& GetBitmap() const { return m_bitmap; }
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Paints a BS_OWNERDRAW button; the default draws nothing.
    virtual void DrawItem(DRAWITEMSTRUCT* item);

private:
    friend class OwnerDrawPushButton;
    void OnClicked();
    void UncheckGroupSiblings();
    QAbstractButton* Button() const;
    int m_nCheck = BST_UNCHECKED;
    QImage m_bitmap;
};

}  // namespace ui
