#pragma once
// CExtFComboBox: the flat combo box of every dialog. It paints itself: a
// white face (also when disabled, with the text in grey), the current text,
// and the paint manager's combo frame (hot under the pointer or with the
// focus, pressed while dropped, neither when disabled). A closed box ignores
// the four arrow keys; other keys keep their usual effect.
#include "common/controls/control_colours.h"
#include "common/controls/paint_manager.h"
#include "platform/ui/combo_box.h"

// Control kinds of a colour request (the WM_CTLCOLOR kinds).
constexpr win::UINT CTLCOLOR_MSGBOX = 0;
constexpr win::UINT CTLCOLOR_EDIT = 1;
constexpr win::UINT CTLCOLOR_LISTBOX = 2;
constexpr win::UINT CTLCOLOR_STATIC = 6;

class CExtFComboBox : public ui::CComboBox {
public:
    // Own colours in place of the theme's; CLR_DEFAULT_COLOR goes back to it.
    void SetTextColor(win::COLORREF color);
    void SetBkColor(win::COLORREF color);
    win::COLORREF GetTextColor() const { return m_colours.text; }
    win::COLORREF GetBkColor() const { return m_colours.back; }

    // Sets the context's colours for a part of the box of `kind` and gives
    // the brush of its background (white); null for other kinds.
    ui::CBrush* CtlColor(ui::CDC* dc, win::UINT kind);
    // Draws the frame; `dc` null paints on the window now.
    void OnPaintComboFrame(bool dropped, bool hover, ui::CDC* dc);
    bool IsDropped() const;
    bool IsHot() const;

    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

protected:
    bool OnWidgetEvent(QWidget* widget, QEvent* event) override;

private:
    void Paint(ui::CDC& dc);
    CControlColours m_colours;
    bool m_bHover = false;
};
