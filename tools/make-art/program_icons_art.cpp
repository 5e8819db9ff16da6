#include "art.h"

#include "pexton/tray/pexton_icons.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace art {

namespace {

// The sizes of the desktop's icon theme that the programs ship.
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

// A rounded tile in the program's colour, drawn on a 32-unit grid.
void Tile(QPainter& p, const QColor& light, const QColor& dark) {
    QLinearGradient g(0, 1, 0, 31);
    g.setColorAt(0, light);
    g.setColorAt(1, dark);
    p.setPen(QPen(dark.darker(150), 0.8));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
}

// Orvik, the client: a camera on its bracket over a dark blue tile.
void DrawOrvik(QPainter& p) {
    Tile(p, QColor(70, 110, 180), QColor(24, 42, 86));
    p.setPen(QPen(QColor(30, 34, 44), 0.8));
    p.setBrush(QColor(150, 156, 170));
    p.drawRect(QRectF(13, 18, 2.5, 7));  // bracket
    p.drawRect(QRectF(9, 24, 10, 2.5));  // wall plate
    QPainterPath body;
    body.addRoundedRect(QRectF(5, 9, 19, 9), 2, 2);
    p.setBrush(QColor(236, 238, 242));
    p.drawPath(body);
    p.setBrush(QColor(40, 44, 56));
    p.drawRect(QRectF(24, 10.5, 3.5, 6));  // hood
    p.setBrush(QColor(90, 200, 255));
    p.drawEllipse(QRectF(24.6, 12, 2.4, 3));  // lens
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 40, 40));
    p.drawEllipse(QRectF(7, 11, 2.2, 2.2));  // recording light
}

// Tavelo, the export viewer: a film frame with a play mark on a green tile.
void DrawTavelo(QPainter& p) {
    Tile(p, QColor(70, 170, 110), QColor(20, 80, 46));
    p.setPen(QPen(QColor(20, 24, 30), 0.8));
    p.setBrush(QColor(34, 38, 46));
    p.drawRoundedRect(QRectF(5, 7, 22, 18), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 224, 230));
    for (int i = 0; i < 5; ++i) {
        p.drawRect(QRectF(6.5 + i * 4.2, 8.2, 2.2, 1.8));
        p.drawRect(QRectF(6.5 + i * 4.2, 22, 2.2, 1.8));
    }
    QPainterPath play;
    play.moveTo(13, 11.5);
    play.lineTo(21, 16);
    play.lineTo(13, 20.5);
    play.closeSubpath();
    p.setBrush(QColor(255, 206, 48));
    p.drawPath(play);
}

QImage Draw(int size, void (*paint)(QPainter&)) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    paint(p);
    return image;
}

}  // namespace

bool WriteProgramIcons(const QString& outFolder) {
    const QDir dir(outFolder);
    bool ok = true;
    for (int size : kIconSizes) {
        const QString folder = QString("hicolor/%1x%1/apps").arg(size);
        if (!dir.mkpath(folder)) return false;
        ok = ok && Draw(size, DrawOrvik).save(dir.filePath(folder + "/zr-orvik.png"), "PNG");
        ok = ok && Draw(size, DrawTavelo).save(dir.filePath(folder + "/zr-tavelo.png"), "PNG");
        ok = ok && pexton::DrawPextonIcon(size).save(dir.filePath(folder + "/zr-pexton.png"), "PNG");
    }
    return ok;
}

}  // namespace art
