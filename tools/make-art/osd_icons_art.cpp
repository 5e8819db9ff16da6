/*
 * Draws the small display icons on black and writes them below res, each in a lit and a grey
 * version, along with the check-box strip. SpeakerIcon and DomeIcon are shared with the
 * multi-window's bitmaps, so a change to either alters both sets.
 */
#include "art.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include "common/controls/dvr_check_box.h"

namespace art {

namespace {

constexpr int kIcon = 12;

// Black is transparent where the display window draws these.
QImage Blank() {
    QImage icon(kIcon, kIcon, QImage::Format_RGB888);
    icon.fill(Qt::black);
    return icon;
}

}  // namespace

// Drawn without antialiasing, so each pixel is either the full colour or the transparent black.
QImage SpeakerIcon(const QColor& colour) {
    QImage icon = Blank();
    QPainter p(&icon);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRect(1, 4, 3, 4);
    const QPoint cone[] = {{4, 4}, {8, 1}, {8, 10}, {4, 7}};
    p.drawPolygon(cone, 4);
    p.setPen(colour);
    p.drawLine(10, 3, 10, 8);
    return icon;
}

// A dome camera seen from the side: the half dome under its ceiling plate.
QImage DomeIcon(const QColor& colour) {
    QImage icon = Blank();
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRect(1, 2, 10, 2);
    // The ellipse is centred on (6, 4); half a turn from 180 degrees takes its lower half, whose
    // flat side meets the plate's lower edge at y = 4.
    p.drawChord(QRectF(2, -1, 8, 10), 180 * 16, 180 * 16);
    // The lens is painted in the transparent colour, so the picture behind shows through it.
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(6, 7), 1.3, 1.3);
    return icon;
}

namespace {

// The PTZ mark: a triangle pointing down.
QImage Triangle(const QColor& colour) {
    QImage icon = Blank();
    QPainter p(&icon);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const QPoint down[] = {{1, 3}, {10, 3}, {5, 10}, {6, 10}};
    p.drawPolygon(down, 4);
    return icon;
}

}  // namespace

bool WriteOsdArt(const QString& outFolder) {
    // The folder is made first because QImage::save does not create missing folders.
    if (!QDir().mkpath(outFolder + "/res")) return false;
    const QString res = outFolder + "/res/";
    return SpeakerIcon(kOsdIconLit).save(res + "188.bmp", "BMP") &&
           SpeakerIcon(kOsdIconGrey).save(res + "192.bmp", "BMP") &&
           Triangle(kOsdIconLit).save(res + "190.bmp", "BMP") && Triangle(kOsdIconGrey).save(res + "191.bmp", "BMP") &&
           MakeCheckBoxStrip().convertToFormat(QImage::Format_RGB888).save(res + "17.bmp", "BMP");
}

}  // namespace art
