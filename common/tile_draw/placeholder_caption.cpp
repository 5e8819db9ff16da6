/*
 * Draws the caption of a placeholder picture and can replace it by another text.
 * RelabelPlaceholder wipes the band on its own copy and then calls DrawPlaceholderCaption, which
 * takes the colour from CaptionOf and fits the font to the band.
 */
#include "common/tile_draw/placeholder_caption.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace tile_draw {

namespace {

constexpr int kCaptionPixels = 18;
constexpr int kMargin = 8;

}  // namespace

const PlaceholderCaption& CaptionOf(PlaceholderKind kind) {
    static const PlaceholderCaption kWaiting{u"COMMON", u"ID_CONNECTING_VIDEO", u"Connecting video...",
                                             QColor(214, 222, 232)};
    static const PlaceholderCaption kLoss{u"COMMON", u"ID_NO_VIDEO", u"NO VIDEO", QColor(230, 70, 70)};
    return kind == PlaceholderKind::Waiting ? kWaiting : kLoss;
}

void DrawPlaceholderCaption(QPainter& painter, const QString& text, PlaceholderKind kind) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    int pixels = kCaptionPixels;
    font.setPixelSize(pixels);
    // The band leaves 320 - 2 * 8 = 304 pixels for the text. The size goes down from 18 one pixel
    // at a time and stops at 8, even if the text is still wider.
    while (pixels > 8 && QFontMetrics(font).horizontalAdvance(text) > kCaptionBand.width() - 2 * kMargin) {
        font.setPixelSize(--pixels);
    }
    painter.setFont(font);
    painter.setPen(CaptionOf(kind).colour);
    painter.drawText(kCaptionBand, Qt::AlignCenter, text);
}

QImage RelabelPlaceholder(const QImage& picture, const QString& text, PlaceholderKind kind) {
    if (picture.width() != 320 || picture.height() != 240) return picture;
    // QPainter cannot draw on an indexed image, so the copy is brought to a 32-bit format first.
    QImage out = picture.convertToFormat(QImage::Format_RGB32);
    QPainter p(&out);
    for (int y = kCaptionBand.top(); y <= kCaptionBand.bottom(); ++y)
        p.fillRect(QRect(0, y, out.width(), 1), QColor(out.pixel(0, y)));
    p.setRenderHint(QPainter::Antialiasing);
    DrawPlaceholderCaption(p, text, kind);
    // The painter has to finish with the image before it is returned.
    p.end();
    return out;
}

}  // namespace tile_draw
