#pragma once
// The texts of a window's controls that do not fit their control: labels,
// push buttons, check boxes, radio buttons, group-box titles and the entries
// of drop-down lists (shown controls, at any depth) whose text in the
// control's own font is wider than the room the control leaves for it (a
// wrapped label: taller), or whose text runs under a shown sibling to its
// right. Tests of translated windows expect none.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QRadioButton>
#include <QStyle>
#include <QWidget>

#include <string>
#include <vector>

namespace testutil {

// The width of `w` that no shown sibling to its right covers.
inline int UncoveredWidth(const QWidget* w, const QWidget* root) {
    int width = w->width();
    if (!w->parentWidget()) return width;
    const QRect g = w->geometry();
    for (const QObject* o : w->parentWidget()->children()) {
        const auto* s = qobject_cast<const QWidget*>(o);
        if (!s || s == w || !s->isVisibleTo(root) || s->isWindow()) continue;
        const QRect r = s->geometry();
        if (r.left() > g.left() && r.left() < g.left() + width && r.top() < g.bottom() && r.bottom() > g.top() &&
            !r.contains(g))
            width = r.left() - g.left();
    }
    return width;
}

inline std::vector<std::string> CutTexts(const QWidget* root) {
    std::vector<std::string> cut;
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || w->width() <= 0) continue;
        QString text;
        int room = qobject_cast<const QGroupBox*>(w) ? w->width() : UncoveredWidth(w, root);
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            if (label->textFormat() == Qt::RichText || !label->pixmap().isNull()) continue;
            if (label->wordWrap()) {  // cut when its lines need more height than it has, or a word is too wide
                const int height = label->heightForWidth(label->width());
                if (!label->text().trimmed().isEmpty() && height > label->height())
                    cut.push_back(label->text().toStdString() + " (" + std::to_string(height) + " high > " +
                                  std::to_string(label->height()) + ", " + std::to_string(room) + " wide)");
                for (const QString& word : label->text().split(' ', Qt::SkipEmptyParts)) {
                    const int need = w->fontMetrics().horizontalAdvance(word);
                    if (need > room)
                        cut.push_back(word.toStdString() + " (" + std::to_string(need) + " > " + std::to_string(room) +
                                      ")");
                }
                continue;
            }
            text = label->text();
        } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
            text = static_cast<const QAbstractButton*>(w)->text();
            room -= w->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                    w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
        } else if (const auto* button = qobject_cast<const QPushButton*>(w)) {
            text = button->text();
            room -= 6;  // the frame and a pixel of air on each side
        } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            // Each entry as the closed list shows it, beside the arrow.
            const int entryRoom = room - w->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 4;
            for (int i = 0; i < combo->count(); ++i) {
                const int need = w->fontMetrics().horizontalAdvance(combo->itemText(i));
                if (need > entryRoom)
                    cut.push_back(combo->itemText(i).toStdString() + " (" + std::to_string(need) + " > " +
                                  std::to_string(entryRoom) + ")");
            }
            continue;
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
