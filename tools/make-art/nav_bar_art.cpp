/*
 * Draws the navigation icons from a table that pairs each bitmap number with a tile colour and a
 * glyph. Icon paints the parts common to them all, then switches on the glyph for the white sign.
 * WriteNavBarArt saves the results below res, a folder that must already exist because
 * QImage::save does not create one.
 */
#include "art.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace art {

namespace {

// One 32 x 32 icon: a rounded tile in the page's colour with a white glyph,
// on magenta (the transparent colour).
enum class Glyph { Camera, Clock, Bell, Network, User, Gear, Device, Display, Record };

// Glyph coordinates are pixels of the 32 x 32 image, whose centre is (16, 16).
QImage Icon(const QColor& tile, Glyph glyph) {
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(tile.darker(140), 1));
    p.setBrush(tile);
    // The 1-wide pen is centred on the half pixel, so the border fills pixels 1 and 30 and leaves
    // a magenta margin of one pixel on each side.
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without a brush the closed shapes below are outlines and the tile colour shows through them.
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::Camera:
        p.drawRoundedRect(QRectF(6, 11, 15, 11), 2, 2);
        p.drawPolygon(QPolygonF({QPointF(21, 14), QPointF(26, 11), QPointF(26, 22), QPointF(21, 19)}));
        break;
    case Glyph::Clock:
        p.drawEllipse(QPointF(16, 16), 10, 10);
        p.drawLine(QPointF(16, 16), QPointF(16, 9));
        p.drawLine(QPointF(16, 16), QPointF(21, 19));
        break;
    case Glyph::Bell: {
        QPainterPath bell;
        bell.moveTo(9, 22);
        // The two curves mirror each other about x = 16: 9, 11 and 10 on the left match 23, 21 and
        // 22 on the right.
        bell.cubicTo(11, 19, 10, 8, 16, 8);
        bell.cubicTo(22, 8, 21, 19, 23, 22);
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawEllipse(QPointF(16, 25), 2, 2);
        break;
    }
    case Glyph::Network:
        p.drawRect(QRectF(12, 6, 8, 6));
        p.drawRect(QRectF(5, 21, 8, 6));
        p.drawRect(QRectF(19, 21, 8, 6));
        p.drawLine(QPointF(16, 12), QPointF(16, 17));
        p.drawLine(QPointF(9, 17), QPointF(23, 17));
        p.drawLine(QPointF(9, 17), QPointF(9, 21));
        p.drawLine(QPointF(23, 17), QPointF(23, 21));
        break;
    case Glyph::User:
        p.drawEllipse(QPointF(16, 11), 5, 5);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so
        // this is the upper half of the ellipse: the shoulders.
        p.drawArc(QRectF(7, 18, 18, 14), 0, 180 * 16);
        break;
    case Glyph::Gear:
        p.drawEllipse(QPointF(16, 16), 4, 4);
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(16, 16);
            // Each turn is about the translated origin, so the same short line gives eight teeth,
            // 45 degrees apart, that start on the ring of radius 7 drawn after the loop.
            p.rotate(i * 45.0);
            p.drawLine(QPointF(0, 7), QPointF(0, 10));
            p.restore();
        }
        p.drawEllipse(QPointF(16, 16), 7, 7);
        break;
    case Glyph::Device:
        p.drawRect(QRectF(6, 10, 20, 12));
        p.drawLine(QPointF(9, 19), QPointF(15, 19));
        p.drawEllipse(QPointF(22, 16), 1.5, 1.5);
        break;
    case Glyph::Display:
        p.drawRect(QRectF(6, 7, 20, 14));
        p.drawLine(QPointF(16, 21), QPointF(16, 25));
        p.drawLine(QPointF(11, 25), QPointF(21, 25));
        break;
    case Glyph::Record:
        p.drawEllipse(QPointF(16, 16), 9, 9);
        // The outer ring is already drawn hollow; the brush set here fills just the inner dot.
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(16, 16), 4, 4);
        break;
    }
    return image;
}

}  // namespace

bool WriteNavBarArt(const QString& outFolder) {
    struct Entry {
        int id;
        QColor tile;
        Glyph glyph;
    };
    const Entry entries[] = {
        {198, QColor(52, 120, 196), Glyph::Camera},  {194, QColor(46, 150, 110), Glyph::Clock},
        {196, QColor(210, 120, 40), Glyph::Bell},    {195, QColor(90, 100, 190), Glyph::Network},
        {210, QColor(150, 80, 160), Glyph::User},    {197, QColor(100, 110, 120), Glyph::Gear},
        {215, QColor(100, 110, 120), Glyph::Gear},   {211, QColor(52, 120, 196), Glyph::Device},
        {212, QColor(40, 140, 160), Glyph::Display}, {214, QColor(190, 60, 60), Glyph::Record},
        {213, QColor(210, 120, 40), Glyph::Bell},
    };
    bool ok = true;
    // Once a save fails, ok stays false and the remaining icons are neither drawn nor written.
    for (const Entry& e : entries)
        ok = ok && Icon(e.tile, e.glyph).save(outFolder + QString("/res/%1.bmp").arg(e.id), "BMP");
    return ok;
}

}  // namespace art
