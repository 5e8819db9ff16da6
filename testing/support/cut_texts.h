#pragma once
// The texts of a window's controls that do not fit their control: labels,
// push buttons, check boxes, radio buttons and group-box titles (shown ones,
// at any depth) whose text in the control's own font is wider than the room
// the control leaves for it. Tests of translated windows expect none.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QWidget>

#include <string>
#include <vector>

namespace testutil {

inline std::vector<std::string> CutTexts(const QWidget* root) {
    std::vector<std::string> cut;
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || w->width() <= 0) continue;
        QString text;
        int room = w->width();
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            if (label->textFormat() == Qt::RichText || !label->pixmap().isNull()) continue;
            if (label->wordWrap()) {  // cut when its lines need more height than it has
                const int height = label->heightForWidth(label->width());
                if (!label->text().trimmed().isEmpty() && height > label->height())
                    cut.push_back(label->text().toStdString() + " (" + std::to_string(height) + " high > " +
                                  std::to_string(label->height()) + ")");
                continue;
            }
            text = label->text();
        } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
            text = static_cast<const QAbstractButton*>(w)->text();
            room -= w->style()->pixelMetric(QStyle::PM_IndicatorWidth) + w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
        } else if (const auto* button = qobject_cast<const QPushButton*>(w)) {
            text = button->text();
            room -= 6;  // the frame and a pixel of air on each side
        } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
            text = group->title();
            room -= 8;
        } else {
            continue;
        }
        text.remove('&');
        if (text.trimmed().isEmpty()) continue;
        const int need = w->fontMetrics().horizontalAdvance(text);
        if (need > room)
            cut.push_back(text.toStdString() + " (" + std::to_string(need) + " > " + std::to_string(room) + ")");
    }
    return cut;
}

}  // namespace testutil
