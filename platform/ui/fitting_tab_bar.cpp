/*
 * Makes a tab bar's captions smaller, within a limit, when the tabs do not fit along it. Refit
 * picks the largest type that fits and runs on resizing, a font change, and tabs coming or going.
 * The chosen type then has to act in two places: tabSizeHint shortens each tab by what its caption
 * saves, and the shared style paints the captions in that type.
 */
#include "platform/ui/fitting_tab_bar.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>

namespace ui {

namespace {

// The captions' type shrinks in these steps, to this share of the font.
constexpr qreal kTypeStep = 0.25;
// A 12 point font may go down to 7.2, so the last step is 7.25.
constexpr qreal kSmallestTypeShare = 0.6;

// Draws a fitting bar's captions in the bar's caption type; everything else
// as the application's style draws it.
class CCaptionTypeStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        // The style may be asked to draw for other widgets or for none; the cast then gives null
        // and drawing goes on as usual.
        const auto* bar = dynamic_cast<const CFittingTabBar*>(widget);
        if (element != CE_TabBarTabLabel || !bar || bar->CaptionType() == bar->font()) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // Restoring the painter keeps the smaller type out of whatever is drawn next.
        painter->save();
        painter->setFont(bar->CaptionType());
        QProxyStyle::drawControl(element, option, painter, widget);
        painter->restore();
    }
};

// One style serves every fitting bar; it goes with the application.
QStyle* CaptionTypeStyle() {
    static QPointer<QStyle> shared;
    if (!shared) {
        shared = new CCaptionTypeStyle;
        // setStyle does not take ownership, so the application has to. The QPointer turns null
        // once the style is deleted, and a later call makes a new one.
        shared->setParent(qApp);
    }
    return shared;
}

int CaptionLength(const QFontMetrics& metrics, const QString& text) {
    // A mnemonic "&" is not drawn as a character, so it must not add to the length.
    return metrics.size(Qt::TextShowMnemonic, text).width();
}

}  // namespace

CFittingTabBar::CFittingTabBar(QWidget* parent) : QTabBar(parent), m_type(font()) {}

void CFittingTabBar::SetFitCaptions(bool fit) {
    if (fit == m_fit) return;
    m_fit = fit;
    // The style stays when fitting is turned off: Refit sets the type back to the bar's font, and
    // the style then draws as usual.
    if (fit) setStyle(CaptionTypeStyle());
    Refit();
}

bool CFittingTabBar::Vertical() const {
    switch (shape()) {
    case RoundedWest:
    case RoundedEast:
    case TriangularWest:
    case TriangularEast: return true;
    default: return false;
    }
}

int CFittingTabBar::Saving(int index, const QFont& type) const {
    if (type == font()) return 0;
    const QString text = tabText(index);
    // Only the caption's share changes: at 80 pixels in the bar's font and 60 in the smaller type,
    // a tab 100 long becomes 80, its padding and icon untouched.
    return CaptionLength(fontMetrics(), text) - CaptionLength(QFontMetrics(type), text);
}

QSize CFittingTabBar::tabSizeHint(int index) const {
    QSize hint = QTabBar::tabSizeHint(index);
    const int saving = Saving(index, m_type);
    if (Vertical()) hint.rheight() -= saving;
    else hint.rwidth() -= saving;
    return hint;
}

int CFittingTabBar::LengthNeeded(const QFont& type) const {
    int needed = 0;
    for (int i = 0; i < count(); ++i) {
        // Asks the base class on purpose; this class's own hint already has the saving of m_type
        // taken off, and it would count twice.
        const QSize hint = QTabBar::tabSizeHint(i);
        needed += (Vertical() ? hint.height() : hint.width()) - Saving(i, type);
    }
    return needed;
}

void CFittingTabBar::Refit() {
    // Each search starts from the full font, so captions grow again when there is room.
    QFont type = font();
    const int length = Vertical() ? height() : width();
    const qreal full = type.pointSizeF();
    // A font sized in pixels reports -1 points and is left as it is.
    if (m_fit && count() > 0 && length > 0 && full > 0) {
        qreal size = full;
        // If even the smallest type is too long, the loop ends there and the tabs still exceed the
        // bar.
        while (LengthNeeded(type) > length && size - kTypeStep >= full * kSmallestTypeShare) {
            size -= kTypeStep;
            type.setPointSizeF(size);
        }
    }
    if (type == m_type) return;
    // Must be set before the new layout, which reads it through tabSizeHint. Setting the elide
    // mode to its own value is done for the layout it causes.
    m_type = type;
    // The tabs are laid out anew for their new sizes.
    setElideMode(elideMode());
    update();
}

void CFittingTabBar::resizeEvent(QResizeEvent* event) {
    // Goes first so that the base class works with the type for the new size.
    Refit();
    QTabBar::resizeEvent(event);
}

void CFittingTabBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) Refit();
    QTabBar::changeEvent(event);
}

void CFittingTabBar::tabInserted(int index) {
    QTabBar::tabInserted(index);
    Refit();
}

void CFittingTabBar::tabRemoved(int index) {
    QTabBar::tabRemoved(index);
    Refit();
}

}  // namespace ui
