/*
 * Maps the IDC_ cursor numbers to Qt cursor shapes on a window's widget and back, keeping no state
 * of its own.
 */
#include "platform/ui/cursor_shape.h"

#include "platform/ui/wnd.h"

#include <QCursor>

namespace ui {

BOOL SetWindowCursor(CWnd* wnd, UINT cursorId) {
    QWidget* widget = wnd ? wnd->GetWidget() : nullptr;
    if (!widget) return FALSE;
    switch (cursorId) {
    case IDC_ARROW: widget->unsetCursor(); return TRUE;
    case IDC_WAIT: widget->setCursor(Qt::WaitCursor); return TRUE;
    case IDC_HAND: widget->setCursor(Qt::PointingHandCursor); return TRUE;
    default: return FALSE;
    }
}

UINT GetWindowCursor(const CWnd* wnd) {
    const QWidget* widget = wnd ? wnd->GetWidget() : nullptr;
    // Without WA_SetCursor, cursor() would give a parent's shape, so a window with no cursor of
    // its own counts as the arrow.
    if (!widget || !widget->testAttribute(Qt::WA_SetCursor)) return IDC_ARROW;
    switch (widget->cursor().shape()) {
    case Qt::WaitCursor: return IDC_WAIT;
    case Qt::PointingHandCursor: return IDC_HAND;
    default: return IDC_ARROW;
    }
}

}  // namespace ui
