#pragma once
// Painting over a stock control: inside the control's own paint event the
// control paints as usual first, then the caller draws on top. Used by the
// flat controls for their frames.
#include <QEvent>
#include <QPainter>
#include <QWidget>

#include <functional>

// Call from a control's widget-event hook for its QEvent::Paint; `inside`
// is a flag the caller keeps for the control. Returns true when the event
// has been painted (the hook then swallows it); false for the nested paint.
bool PaintOverControl(QWidget* widget, QEvent* paint, bool& inside, const std::function<void(QPainter&)>& over);
