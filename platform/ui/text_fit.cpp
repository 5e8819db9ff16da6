#include "platform/ui/text_fit.h"

#include "platform/ui/wnd.h"

#include <QStyle>
#include <QWidget>

namespace ui {

int TextWidthIn(const CWnd& control, const QString& text) {
    const QWidget* widget = control.GetWidget();
    if (!widget) return 0;
    QString shown = text;
    shown.remove(QLatin1Char('&'));
    return widget->fontMetrics().horizontalAdvance(shown);
}

int CheckBoxWidthFor(const CWnd& control, const QString& text) {
    const QWidget* widget = control.GetWidget();
    if (!widget) return 0;
    const QStyle* style = widget->style();
    // One pixel of air after the text.
    return style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget) +
           style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, widget) + TextWidthIn(control, text) + 1;
}

}  // namespace ui
