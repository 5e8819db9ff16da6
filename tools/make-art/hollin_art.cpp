#include "art.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace art {

namespace {

constexpr int kIconSize = 40;

// Drawn smooth on a clear image, then put on white (the transparent colour)
// with hard edges: a pixel is the shape's, opaque, or white, so no light
// fringe stays when the white is keyed out.
QImage OnWhite(const QImage& drawn) {
    QImage out(drawn.size(), QImage::Format_RGB32);
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor c = QColor::fromRgba(drawn.pixel(x, y));
            out.setPixel(x, y, c.alpha() < 128 ? qRgb(255, 255, 255) : qRgb(c.red(), c.green(), c.blue()));
        }
    return out;
}

QImage Clear(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// A dome camera on its wall bracket, looking right.
QImage CameraIcon() {
    QImage image = Clear(kIconSize, kIconSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 36, 64), 1.5));
    // Bracket.
    p.setBrush(QColor(90, 100, 115));
    p.drawRect(QRectF(13.5, 23.5, 5, 8));
    p.drawRoundedRect(QRectF(7.5, 30.5, 17, 5), 1.5, 1.5);
    // Body and sun hood.
    p.setBrush(QColor(48, 84, 140));
    p.drawRoundedRect(QRectF(3.5, 11.5, 25, 12), 2, 2);
    p.setBrush(QColor(28, 52, 92));
    p.drawRect(QRectF(2.5, 7.5, 28, 4));
    // Lens barrel and glass.
    QPainterPath lens;
    lens.moveTo(28.5, 13.5);
    lens.lineTo(36.5, 10.5);
    lens.lineTo(36.5, 24.5);
    lens.lineTo(28.5, 21.5);
    lens.closeSubpath();
    p.setBrush(QColor(80, 124, 190));
    p.drawPath(lens);
    p.setBrush(QColor(150, 220, 250));
    p.drawEllipse(QPointF(33, 17.5), 2.6, 3.6);
    // Recording lamp.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 40, 40));
    p.drawEllipse(QPointF(8, 15), 2, 2);
    p.end();
    return OnWhite(image);
}

// An alarm input: a red disc with an exclamation mark (off-white, so that
// it is not keyed out).
QImage SensorIcon() {
    QImage image = Clear(kIconSize, kIconSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(110, 16, 12), 2));
    p.setBrush(QColor(212, 44, 32));
    p.drawEllipse(QPointF(20, 20), 16, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 246, 236));
    QPainterPath mark;
    mark.moveTo(17, 8);
    mark.lineTo(23, 8);
    mark.lineTo(21.5, 24);
    mark.lineTo(18.5, 24);
    mark.closeSubpath();
    p.drawPath(mark);
    p.drawEllipse(QPointF(20, 29.5), 3, 3);
    p.end();
    return OnWhite(image);
}

// 95 x 87: the thumbnail of a map that is a CAD drawing: a plan sheet.
QImage DrawingPlaceholder() {
    QImage image(95, 87, QImage::Format_RGB32);
    image.fill(QColor(232, 238, 246));
    QPainter p(&image);
    p.setPen(QPen(QColor(40, 80, 150), 1));
    p.setBrush(QColor(250, 252, 255));
    p.drawRect(8, 6, 78, 62);
    // Walls of two rooms and a door arc.
    p.setPen(QPen(QColor(40, 80, 150), 2));
    p.drawRect(16, 14, 62, 46);
    p.drawLine(46, 14, 46, 42);
    p.setPen(QPen(QColor(40, 80, 150), 1, Qt::DashLine));
    p.drawArc(QRect(34, 42, 24, 24), 0, 90 * 16);
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(40, 80, 150));
    p.drawText(QRect(0, 70, 95, 16), Qt::AlignCenter, "DXF");
    return image;
}

}  // namespace

bool WriteHollinBitmaps(const QString& resFolder) {
    QDir dir(resFolder);
    if (!dir.mkpath(".")) return false;
    auto save = [&](const QImage& image, int id) {
        return SaveBmp(image, dir.filePath(QString::number(id) + ".bmp"));
    };
    return save(CameraIcon(), 218) && save(SensorIcon(), 220) && save(DrawingPlaceholder(), 190);
}

}  // namespace art
