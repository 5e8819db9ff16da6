// The site tree's cells of the tree strip: group, site (not connected and
// connected), cameras folder, camera, the camera's settings (resolution,
// frame rate, quality, recording mode, audio), sensor inputs (active, idle,
// folder) and relay outputs (on, off, folder). Black is the mask colour, so
// outlines are drawn in a dark grey.
#include "art.h"

#include <QPainter>
#include <QPainterPath>

namespace art {

namespace {

constexpr int kCell = 16;
const QColor kOutline(60, 60, 70);

QRectF Cell(int index, double x, double y, double w, double h) { return QRectF(index * kCell + x, y, w, h); }

void Folder(QPainter& p, int index, const QColor& badge) {
    p.setPen(QPen(QColor(140, 110, 30), 1));
    p.setBrush(QColor(240, 200, 90));
    p.drawRect(Cell(index, 1.5, 2.5, 5, 2));
    p.drawRect(Cell(index, 1.5, 4.5, 13, 9));
    p.setPen(QPen(kOutline, 1));
    p.setBrush(badge);
    p.drawEllipse(Cell(index, 8.5, 7.5, 5, 5));
}

void Recorder(QPainter& p, int index, const QColor& lamp) {
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(170, 180, 195));
    p.drawRoundedRect(Cell(index, 1.5, 4.5, 13, 8), 1.5, 1.5);
    p.setBrush(QColor(90, 100, 120));
    p.drawRect(Cell(index, 3.5, 7.5, 6, 2));
    p.setBrush(lamp);
    p.drawEllipse(Cell(index, 10.5, 7, 3, 3));
}

void Camera(QPainter& p, int index) {
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(210, 215, 225));
    p.drawRoundedRect(Cell(index, 1.5, 5.5, 10, 6), 1.5, 1.5);
    QPainterPath lens;
    lens.moveTo(index * kCell + 11.5, 7.5);
    lens.lineTo(index * kCell + 14.5, 5.5);
    lens.lineTo(index * kCell + 14.5, 11.5);
    lens.lineTo(index * kCell + 11.5, 9.5);
    lens.closeSubpath();
    p.drawPath(lens);
    p.setBrush(QColor(60, 130, 220));
    p.drawEllipse(Cell(index, 3.5, 7, 3, 3));
}

void Lamp(QPainter& p, int index, const QColor& fill) {
    p.setPen(QPen(kOutline, 1));
    p.setBrush(fill);
    p.drawEllipse(Cell(index, 3.5, 3.5, 9, 9));
}

void Relay(QPainter& p, int index, const QColor& box, const QColor& bolt) {
    p.setPen(QPen(kOutline, 1));
    p.setBrush(box);
    p.drawRect(Cell(index, 2.5, 2.5, 11, 11));
    QPainterPath z;
    const double x = index * kCell;
    z.moveTo(x + 9, 3.5);
    z.lineTo(x + 5, 8.5);
    z.lineTo(x + 8, 8.5);
    z.lineTo(x + 6.5, 12.5);
    z.lineTo(x + 11, 7);
    z.lineTo(x + 8, 7);
    z.closeSubpath();
    p.setBrush(bolt);
    p.drawPath(z);
}

}  // namespace

void DrawSiteTreeCells(QPainter& p) {
    p.save();
    // 1 group: three recorders stacked.
    p.setPen(QPen(kOutline, 1));
    for (int i = 0; i < 3; ++i) {
        p.setBrush(QColor(120, 160, 220));
        p.drawRect(Cell(1, 2.5 + i * 2, 2.5 + i * 4, 9, 3));
    }
    Recorder(p, 2, QColor(200, 60, 50));  // not connected
    Recorder(p, 3, QColor(60, 200, 80));  // connected
    Folder(p, 4, QColor(60, 130, 220));
    Camera(p, 5);
    // 8 resolution: a frame with its diagonal.
    p.setPen(QPen(QColor(40, 90, 170), 1));
    p.setBrush(QColor(200, 220, 245));
    p.drawRect(Cell(8, 2.5, 3.5, 11, 9));
    p.drawLine(QPointF(8 * kCell + 4, 11), QPointF(8 * kCell + 12, 5));
    // 9 frame rate: a film strip.
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(90, 90, 100));
    p.drawRect(Cell(9, 3.5, 1.5, 9, 13));
    p.setBrush(QColor(230, 230, 235));
    for (int i = 0; i < 3; ++i) p.drawRect(Cell(9, 5.5, 2.5 + i * 4, 5, 3));
    // 10 quality: a gem.
    QPainterPath gem;
    gem.moveTo(10 * kCell + 8, 2.5);
    gem.lineTo(10 * kCell + 13.5, 7);
    gem.lineTo(10 * kCell + 8, 13.5);
    gem.lineTo(10 * kCell + 2.5, 7);
    gem.closeSubpath();
    p.setBrush(QColor(80, 200, 210));
    p.drawPath(gem);
    // 12 recording mode: the record dot.
    Lamp(p, 12, QColor(220, 40, 40));
    // 14 audio: a speaker.
    QPainterPath speaker;
    speaker.moveTo(14 * kCell + 2.5, 6.5);
    speaker.lineTo(14 * kCell + 5.5, 6.5);
    speaker.lineTo(14 * kCell + 9.5, 3.5);
    speaker.lineTo(14 * kCell + 9.5, 12.5);
    speaker.lineTo(14 * kCell + 5.5, 9.5);
    speaker.lineTo(14 * kCell + 2.5, 9.5);
    speaker.closeSubpath();
    p.setBrush(QColor(200, 200, 210));
    p.drawPath(speaker);
    p.drawLine(QPointF(14 * kCell + 11.5, 5.5), QPointF(14 * kCell + 13.5, 4));
    p.drawLine(QPointF(14 * kCell + 11.5, 10.5), QPointF(14 * kCell + 13.5, 12));
    Lamp(p, 19, QColor(250, 140, 30));   // input active
    Lamp(p, 20, QColor(170, 170, 175));  // input idle
    Folder(p, 21, QColor(250, 140, 30));
    Relay(p, 22, QColor(120, 200, 100), QColor(250, 230, 40));   // output on
    Relay(p, 23, QColor(200, 200, 205), QColor(150, 150, 155));  // output off
    Folder(p, 24, QColor(250, 220, 40));
    p.restore();
}

}  // namespace art
