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

// A strip of `count` 16 x 16 cells on white (transparent), with the
// cells that `draw` fills.
template <typename Draw>
QImage CellStrip(int count, Draw draw) {
    QImage strip(16 * count, 16, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    return OnWhite(strip);
}

// The event log's icons (144): 43 video loss, 46 motion, 47 alarm in.
QImage LogIcons() {
    return CellStrip(48, [](QPainter& p) {
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(QColor(90, 90, 100));
        p.drawRoundedRect(QRectF(43 * 16 + 1.5, 3.5, 13, 9), 1.5, 1.5);
        p.setPen(QPen(QColor(220, 30, 30), 2));
        p.drawLine(QPointF(43 * 16 + 2, 14), QPointF(43 * 16 + 14, 2));
        p.setPen(QPen(QColor(20, 90, 30), 1));
        p.setBrush(QColor(60, 190, 80));
        p.drawEllipse(QPointF(46 * 16 + 8, 8), 6, 6);
        p.setBrush(QColor(230, 250, 230));
        p.drawEllipse(QPointF(46 * 16 + 8, 8), 2, 2);
        p.setPen(QPen(QColor(110, 16, 12), 1));
        p.setBrush(QColor(212, 44, 32));
        p.drawEllipse(QPointF(47 * 16 + 8, 8), 7, 7);
        p.setPen(QPen(QColor(250, 246, 236), 2));
        p.drawLine(QPointF(47 * 16 + 8, 4), QPointF(47 * 16 + 8, 9));
        p.drawPoint(QPointF(47 * 16 + 8, 12));
    });
}

// The editor's tree images (157): 1 group, 2 closed site, 3 site,
// 4 cameras, 5 camera, 19 and 20 sensor, 21 sensors.
QImage TreeImages() {
    return CellStrip(22, [](QPainter& p) {
        auto cell = [](int i) { return i * 16.0; };
        p.setPen(QPen(QColor(120, 90, 20), 1));
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(QRectF(cell(1) + 1.5, 4.5, 13, 9));
        for (int i : {2, 3}) {
            p.setPen(QPen(QColor(30, 40, 60), 1));
            p.setBrush(i == 3 ? QColor(60, 150, 220) : QColor(150, 150, 160));
            p.drawRect(QRectF(cell(i) + 2.5, 2.5, 11, 8));
            p.drawRect(QRectF(cell(i) + 5.5, 11.5, 5, 3));
        }
        for (int i : {4, 5}) {
            p.setPen(QPen(QColor(20, 36, 64), 1));
            p.setBrush(i == 4 ? QColor(28, 52, 92) : QColor(48, 84, 140));
            p.drawRoundedRect(QRectF(cell(i) + 1.5, 4.5, 10, 7), 1, 1);
            p.drawRect(QRectF(cell(i) + 11.5, 6.5, 3, 3));
        }
        for (int i : {19, 20, 21}) {
            p.setPen(QPen(QColor(110, 16, 12), 1));
            p.setBrush(i == 21 ? QColor(160, 30, 20) : QColor(212, 44, 32));
            p.drawEllipse(QPointF(cell(i) + 8, 8), 6, 6);
        }
    });
}

// The map view's tool bar (129): five 36 x 32 buttons on 192,192,192: one,
// four, nine and sixteen divisions, and the settings.
QImage ToolBarStrip() {
    QImage strip(36 * 5, 32, QImage::Format_RGB32);
    strip.fill(QColor(192, 192, 192));
    QPainter p(&strip);
    const int grids[] = {1, 2, 3, 4};
    for (int b = 0; b < 4; ++b) {
        const int g = grids[b];
        const double cell = 22.0 / g;
        for (int r = 0; r < g; ++r)
            for (int c = 0; c < g; ++c) {
                p.setPen(QColor(30, 50, 90));
                p.setBrush(QColor(70, 120, 200));
                p.drawRect(QRectF(b * 36 + 7 + c * cell, 5 + r * cell, cell - 1.5, cell - 1.5));
            }
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(50, 50, 60), 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(4 * 36 + 18, 16), 7, 7);
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(4 * 36 + 18, 16);
        p.rotate(i * 45);
        p.drawLine(QPointF(0, -8), QPointF(0, -12));
        p.restore();
    }
    return strip;
}

}  // namespace

bool WriteHollinBitmaps(const QString& resFolder) {
    QDir dir(resFolder);
    if (!dir.mkpath(".")) return false;
    auto save = [&](const QImage& image, int id) { return SaveBmp(image, dir.filePath(QString::number(id) + ".bmp")); };
    return save(CameraIcon(), 218) && save(SensorIcon(), 220) && save(DrawingPlaceholder(), 190) &&
           save(LogIcons(), 144) && save(TreeImages(), 157) && save(ToolBarStrip(), 129);
}

}  // namespace art
