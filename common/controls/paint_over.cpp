/*
 * Sends a control its own paint event again with a flag raised, then draws over the result.
 */
#include "common/controls/paint_over.h"

#include <QCoreApplication>

bool PaintOverControl(QWidget* widget, QEvent* paint, bool& inside, const std::function<void(QPainter&)>& over) {
    if (inside) return false;  // the nested call: the control paints itself
    inside = true;
    QCoreApplication::sendEvent(widget, paint);
    inside = false;
    // Opened only after the nested paint has returned, as Qt allows one painter on a widget at a
    // time.
    QPainter painter(widget);
    over(painter);
    return true;
}
