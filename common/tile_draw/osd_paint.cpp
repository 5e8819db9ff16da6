#include "common/tile_draw/osd_paint.h"

#include <QHash>
#include <QPainter>
#include <QStaticText>

#include <algorithm>

#include "platform/ui/gdi_objects.h"

namespace tile_draw {

namespace {

QRect ToQRect(const win::RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}  // namespace

// A single left-to-right line aligned left and top is drawn from a layout
// kept for its text and font (the same pixels, without shaping the text
// again: the on-screen display draws the same few texts with every
// picture); anything else goes to drawText.
void DrawOsdText(QPainter& painter, const QRect& rect, int flags, const QString& text) {
    const bool kept = (flags & ~int(Qt::TextDontClip)) == int(Qt::AlignLeft | Qt::AlignTop) &&
                      painter.layoutDirection() != Qt::RightToLeft && !text.isRightToLeft() &&
                      !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) &&
                      !text.contains(QLatin1Char('\t'));
    if (!kept) {
        painter.drawText(rect, flags, text);
        return;
    }
    struct Layout {
        QFont font;
        QStaticText text;
    };
    // One store a drawing thread; the texts of 64 tiles fit many times over.
    thread_local QHash<QString, Layout> layouts;
    if (layouts.size() > 1024) layouts.clear();
    Layout& l = layouts[text];
    if (l.text.text() != text || l.font != painter.font()) {
        l.font = painter.font();
        l.text = QStaticText(text);
        l.text.setTextFormat(Qt::PlainText);
        l.text.setPerformanceHint(QStaticText::AggressiveCaching);
    }
    if (flags & Qt::TextDontClip) {
        painter.drawStaticText(rect.topLeft(), l.text);
        return;
    }
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawStaticText(rect.topLeft(), l.text);
    painter.restore();
}

QFont OsdFont(int height, int weight) {
    static const QString face = ui::ResolveFontFace(QStringLiteral("Tahoma"));
    QFont font(face);
    font.setStyleHint(QFont::SansSerif);
    // A positive GDI height is the cell's, internal leading included.
    font.setPixelSize(std::max(1, height * 4 / 5));
    font.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
    return font;
}

void DrawShadowText(QPainter& painter, const QRect& rect, const QString& text, const QColor& colour, int flags) {
    if (rect.isEmpty() || text.isEmpty()) return;
    painter.setPen(Qt::black);
    DrawOsdText(painter, rect.translated(1, 1), flags, text);
    painter.setPen(colour);
    DrawOsdText(painter, rect, flags, text);
}

void DrawRectFrame(QPainter& painter, const win::RECT& rect, bool selected) {
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0) return;
    // Four one-pixel fills: cheaper than a stroked rectangle.
    const QColor colour = selected ? QColor(255, 0, 0) : QColor(255, 255, 255);
    painter.fillRect(rect.left, rect.top, w, 1, colour);
    painter.fillRect(rect.left, rect.bottom - 1, w, 1, colour);
    painter.fillRect(rect.left, rect.top, 1, h, colour);
    painter.fillRect(rect.right - 1, rect.top, 1, h, colour);
}

QImage BlackTransparent(const QImage& icon) {
    QImage out = icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((row[x] & 0xFFFFFFu) == 0) row[x] = 0;
    }
    return out;
}

void DrawIcon(QPainter& painter, const win::RECT& box, const QImage& icon) {
    if (icon.isNull() || box.right <= box.left || box.bottom <= box.top) return;
    painter.drawImage(ToQRect(box), icon);
}

}  // namespace tile_draw
