/*
 * Paints the program's icon with QPainter at whatever size is asked for, so no image file is
 * needed; the resource number merely selects the size.
 */
#include "pexton/tray/pexton_icons.h"

#include "pexton/tray/pexton_ids.h"

#include <QPainter>
#include <QPainterPath>

namespace pexton {

// A bell on a round blue badge: the alarm program.
QImage DrawPextonIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the area around the badge must be cleared first.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // All shapes are laid out on a 32 by 32 grid and scaled by s. At size 48, s is 1.5 and the
    // badge runs from 1.5 to 46.5.
    const qreal s = size / 32.0;
    p.setPen(QPen(QColor(20, 40, 110), 1.2 * s));
    p.setBrush(QColor(52, 98, 196));
    p.drawEllipse(QRectF(1 * s, 1 * s, 30 * s, 30 * s));
    QPainterPath bell;
    bell.moveTo(9 * s, 22 * s);
    bell.cubicTo(10.5 * s, 19 * s, 10 * s, 9 * s, 16 * s, 8 * s);
    bell.cubicTo(22 * s, 9 * s, 21.5 * s, 19 * s, 23 * s, 22 * s);
    bell.closeSubpath();
    p.setPen(QPen(QColor(120, 80, 0), 1.0 * s));
    p.setBrush(QColor(255, 206, 48));
    p.drawPath(bell);
    // The two small circles below and on top of the bell reuse its pen and brush, so they must
    // follow it.
    p.drawEllipse(QRectF(14 * s, 21.5 * s, 4 * s, 4 * s));
    p.drawEllipse(QRectF(14.8 * s, 5.5 * s, 2.4 * s, 2.4 * s));
    return image;
}

QImage LoadPextonIcon(win::UINT id) {
    switch (id) {
    case IDR_MAINFRAME: return DrawPextonIcon(32);
    case IDI_ABOUT: return DrawPextonIcon(48);
    default: return QImage();
    }
}

}  // namespace pexton
