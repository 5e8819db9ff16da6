/*
 * Keeps the colours, pointer and frame of an edit in step with its read-only and enabled state.
 * When the widget paints, ApplyLook first carries the colours chosen by CtlColor into the Qt
 * palette, then PaintOverControl is given OnNcPaint to draw the frame. The colour setters go
 * through Redraw, which applies the look at once and then asks for the repaint.
 */
#include "common/controls/flat_edit.h"

#include "common/controls/paint_over.h"
#include "platform/ui/system_metrics.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

using namespace ui;

void CExtFlatEdit::SetTextColor(COLORREF color) {
    m_colours.text = color;
    Redraw();
}

void CExtFlatEdit::SetBkColor(COLORREF color) {
    m_colours.back = color;
    Redraw();
}

CBrush* CExtFlatEdit::CtlColor(CDC* dc, UINT kind) {
    if (kind != CTLCOLOR_MSGBOX && kind != CTLCOLOR_EDIT && kind != CTLCOLOR_STATIC) return nullptr;
    const COLORREF text = CControlColours::Or(m_colours.text, g_PaintManager.GetColor(COLOR_WINDOWTEXT, this));
    // An owner's background colour wins over the state, so such an edit looks the same when
    // read-only or disabled.
    const COLORREF back = CControlColours::Or(
        m_colours.back,
        g_PaintManager.GetColor(IsReadOnly() || !IsWindowEnabled() ? COLOR_BTNFACE : COLOR_WINDOW, this));
    if (dc) {
        dc->SetTextColor(text);
        dc->SetBkColor(back);
    }
    return m_colours.BrushFor(back);
}

void CExtFlatEdit::OnNcPaint(CDC& dc) {
    QWidget* w = GetWidget();
    if (!w) return;
    const RECT window{0, 0, w->width(), w->height()};
    // Scroll bars of a multi-line edit widen the area the frame leaves alone.
    int vScroll = 0, hScroll = 0;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
        if (area->verticalScrollBar()->isVisible()) vScroll = GetSystemMetrics(SM_CXVSCROLL);
        if (area->horizontalScrollBar()->isVisible()) hScroll = GetSystemMetrics(SM_CYHSCROLL);
    }
    const int f = kFrameWidth;
    // Two visible bars leave a square between their ends. In a 200 by 100 edit with bars of 17 and
    // a frame of 2 it starts at 181, 81 and is 17 by 17.
    if (vScroll && hScroll)
        dc.FillSolidRect(window.right - f - vScroll, window.bottom - f - hScroll, vScroll, hScroll,
                         g_PaintManager.GetColor(COLOR_WINDOW, this));
    // The strip keeps its colour when the edit is disabled: only read-only
    // turns it to the dialog face.
    const COLORREF strip = g_PaintManager.GetColor(IsReadOnly() ? COLOR_BTNFACE : COLOR_WINDOW, this);
    dc.FillSolidRect(0, 0, window.right, f, strip);
    dc.FillSolidRect(0, window.bottom - f, window.right, f, strip);
    dc.FillSolidRect(0, 0, f, window.bottom, strip);
    dc.FillSolidRect(window.right - f, 0, f, window.bottom, strip);
    // Drawn last, because the strips above fill the outermost pixels too and would cover the line.
    g_PaintManager.PaintResizableBarChildNcAreaRect(dc, window);
}

void CExtFlatEdit::Redraw() {
    if (QWidget* w = GetWidget()) {
        ApplyLook();
        w->update();
        // A scroll area shows its text in the viewport, a widget of its own that needs its own
        // update.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) area->viewport()->update();
    }
}

void CExtFlatEdit::ApplyLook() {
    QWidget* w = GetWidget();
    if (!w) return;
    CDC probe;
    CtlColor(&probe, CTLCOLOR_EDIT);
    const QColor text = ToQColor(probe.GetTextColor()), back = ToQColor(probe.GetBkColor());
    QPalette p = w->palette();
    if (p.color(QPalette::Active, QPalette::Base) != back || p.color(QPalette::Disabled, QPalette::Base) != back ||
        p.color(QPalette::Active, QPalette::Text) != text) {
        // All colour groups get the same values because CtlColor has already allowed for the
        // disabled state. The test above avoids a palette change, and with it another repaint, on
        // every paint.
        p.setColor(QPalette::All, QPalette::Base, back);
        p.setColor(QPalette::All, QPalette::Text, text);
        w->setPalette(p);
    }
    // No I-beam over a read-only edit.
    const Qt::CursorShape shape = IsReadOnly() ? Qt::ArrowCursor : Qt::IBeamCursor;
    QWidget* target = w;
    // Over a multi-line edit the pointer is on the viewport, so the shape is set there.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) target = area->viewport();
    if (target->cursor().shape() != shape) target->setCursor(shape);
}

bool CExtFlatEdit::OnWidgetEvent(QWidget* widget, QEvent* event) {
    if (widget == GetWidget() && event->type() == QEvent::Paint) {
        // Comes before the painting, which uses the palette set here.
        ApplyLook();
        const bool done = PaintOverControl(widget, event, m_bPainting, [this](QPainter& painter) {
            CDC dc;
            dc.AttachPainter(&painter);
            OnNcPaint(dc);
        });
        if (done) return true;
    }
    return CEdit::OnWidgetEvent(widget, event);
}
