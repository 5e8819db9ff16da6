/*
 * Paints a combo box by hand in a flat style and decides its colours and hot state. The widget's
 * paint event first gives the inner edit, if the box has one, the same colours, then runs Paint,
 * which takes the face and text colour from CtlColor and ends with OnPaintComboFrame for the
 * button strip and the frame. Enter and leave events keep m_bHover current and, like focus
 * changes, ask for a repaint. Arrow keys are stopped both as Qt key events and as WM_KEYDOWN
 * messages.
 */
#include "common/controls/flat_combo_box.h"

#include "platform/ui/system_metrics.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>

using namespace ui;

namespace {

QComboBox* ComboOf(QWidget* w) { return qobject_cast<QComboBox*>(w); }

}  // namespace

void CExtFComboBox::SetTextColor(COLORREF color) {
    m_colours.text = color;
    Invalidate();
}

void CExtFComboBox::SetBkColor(COLORREF color) {
    m_colours.back = color;
    Invalidate();
}

CBrush* CExtFComboBox::CtlColor(CDC* dc, UINT kind) {
    if (kind != CTLCOLOR_MSGBOX && kind != CTLCOLOR_EDIT && kind != CTLCOLOR_STATIC) return nullptr;
    // A text colour set by the owner stays when the box is disabled; only the theme's colour turns
    // grey.
    const COLORREF text = CControlColours::Or(
        m_colours.text, g_PaintManager.GetColor(IsWindowEnabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT, this));
    // White whether enabled or not.
    const COLORREF white = RGB(255, 255, 255);
    if (dc) {
        dc->SetBkColor(white);
        dc->SetTextColor(text);
    }
    return m_colours.BrushFor(white);
}

bool CExtFComboBox::IsDropped() const {
    QComboBox* c = ComboOf(GetWidget());
    return c && c->view() && c->view()->isVisible();
}

bool CExtFComboBox::IsHot() const {
    if (!IsWindowEnabled()) return false;
    // The open list of this box is itself a popup, so it is excepted.
    if (QApplication::activePopupWidget() && !IsDropped()) return false;  // a popup menu is being tracked
    return m_bHover || (GetWidget() && GetWidget()->hasFocus());
}

void CExtFComboBox::OnPaintComboFrame(bool dropped, bool hover, CDC* dc) {
    if ((GetStyle() & 0x3) == CBS_SIMPLE || !GetWidget()) return;
    if (!dc) {
        Invalidate();  // painting happens in the window's paint
        return;
    }
    RECT client;
    GetClientRect(&client);
    const bool enabled = IsWindowEnabled();
    const bool pressed = enabled && (dropped || IsDropped());
    bool hot = enabled && (hover || IsHot());
    if (pressed) hot = false;
    const int strip = GetSystemMetrics(SM_CXHTHUMB) + 2;
    // The owner's background colour shows in the strip only; CtlColor gives white for the rest of
    // the face.
    const COLORREF face =
        CControlColours::Or(m_colours.back, g_PaintManager.GetColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE, this));
    dc->FillSolidRect(RECT{client.right - strip, client.top, client.right, client.bottom}, face);
    g_PaintManager.PaintComboFrame(*dc, client, strip, hot, pressed, enabled);
    if (!hot && !pressed) g_PaintManager.PaintResizableBarChildNcAreaRect(*dc, client);
}

void CExtFComboBox::Paint(CDC& dc) {
    QComboBox* c = ComboOf(GetWidget());
    if (!c) return;
    RECT client;
    GetClientRect(&client);
    CBrush* face = CtlColor(&dc, CTLCOLOR_EDIT);
    dc.FillRect(client, face);
    if (!c->isEditable()) {
        // Must equal the strip width in OnPaintComboFrame, so that the text ends before the
        // button. With a client width of 100 and a thumb of 17 the strip is 19 wide and starts at
        // 81, and the text area ends at 80.
        const int strip = GetSystemMetrics(SM_CXHTHUMB) + 2;
        RECT text{client.left + 3, client.top + 2, client.right - strip - 1, client.bottom - 2};
        if (c->hasFocus() && IsWindowEnabled() && !IsDropped()) {
            dc.FillSolidRect(text, g_PaintManager.GetColor(COLOR_HIGHLIGHT, this));
            dc.SetTextColor(g_PaintManager.GetColor(COLOR_HIGHLIGHTTEXT, this));
        }
        text.left += 2;
        dc.SetBkMode(TRANSPARENT);
        CFont font;
        font.m_font = c->font();
        font.m_bCreated = true;
        dc.SelectObject(&font);
        dc.DrawText(c->currentText(), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // The font is a local of this block, so it is taken out of the context before the frame is
        // drawn with that same context.
        dc.SelectObject(static_cast<CFont*>(nullptr));
    }
    OnPaintComboFrame(IsDropped(), m_bHover, &dc);
}

bool CExtFComboBox::OnWidgetEvent(QWidget* widget, QEvent* event) {
    QComboBox* c = ComboOf(GetWidget());
    if (widget == c) {
        switch (event->type()) {
        case QEvent::Paint: {
            // The inner edit of a drop-down box paints itself on top.
            if (QLineEdit* edit = c->lineEdit()) {
                // No painter is attached here; the context only catches the text colour that
                // CtlColor sets.
                CDC probe;
                CtlColor(&probe, CTLCOLOR_EDIT);
                QPalette p = edit->palette();
                const QColor text = ToQColor(probe.GetTextColor());
                // A new palette makes the edit repaint, so it is set only on a difference;
                // otherwise one paint could keep causing the next.
                if (p.color(QPalette::All, QPalette::Text) != text || p.color(QPalette::Base) != Qt::white) {
                    p.setColor(QPalette::All, QPalette::Text, text);
                    p.setColor(QPalette::All, QPalette::Base, Qt::white);
                    edit->setPalette(p);
                }
            }
            QPainter painter(c);
            CDC dc;
            dc.AttachPainter(&painter);
            Paint(dc);
            return true;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) return true;
            break;
        }
        case QEvent::Enter:
            m_bHover = true;
            c->update();
            break;
        case QEvent::Leave:
            m_bHover = false;
            c->update();
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut: c->update(); break;
        default: break;
        }
    }
    return CComboBox::OnWidgetEvent(widget, event);
}

// The arrow key codes are consecutive, left 0x25, up 0x26, right 0x27 and down 0x28, so one range
// test covers all four.
LRESULT CExtFComboBox::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Arrow keys sent to the box change nothing either.
    if (msg == WM_KEYDOWN && wParam >= VK_LEFT && wParam <= VK_DOWN) return 0;
    return CComboBox::WindowProc(msg, wParam, lParam);
}
