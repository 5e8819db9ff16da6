/*
 * Draws a single-row strip of arrow buttons and saves it as a BMP in the Image folder. One loop
 * over eight directions calls DrawArrow twice per direction, filling the first half of the strip
 * with grey buttons and the second half with blue ones in the same order.
 */
#include "art.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace art {

namespace {

constexpr int kCell = 20;
constexpr int kArrows = 8;

// An arrow in the cell at x0 pointing at `degrees` (0 = left, turning
// clockwise in steps of 45: left, left-up, up, right-up, right, ...).
void DrawArrow(QPainter& p, int x0, double degrees, const QColor& face, const QColor& fill) {
    p.setPen(QPen(face.darker(160), 1));
    p.setBrush(face);
    p.drawRoundedRect(QRectF(x0 + 0.5, 0.5, kCell - 1, kCell - 1), 3, 3);
    p.save();
    // Moving the origin to the cell's centre before rotating turns the arrow in place. At 90
    // degrees the tip (-7, 0) lands on (0, -7), which is up.
    p.translate(x0 + kCell / 2.0, kCell / 2.0);
    p.rotate(degrees);
    const QPolygonF arrow({{-7, 0}, {-1, -6}, {-1, -2.5}, {6, -2.5}, {6, 2.5}, {-1, 2.5}, {-1, 6}});
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPolygon(arrow);
    p.restore();
}

}  // namespace

bool WriteSmartArrowArt(const QString& outFolder) {
    QImage strip(kCell * kArrows * 2, kCell, QImage::Format_RGB888);
    strip.fill(Qt::black);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < kArrows; ++i) {
        DrawArrow(p, i * kCell, i * 45.0, QColor(70, 74, 82), QColor(220, 224, 230));
        DrawArrow(p, (kArrows + i) * kCell, i * 45.0, QColor(40, 110, 200), QColor(255, 255, 255));
    }
    p.end();
    if (!QDir().mkpath(outFolder + "/Image")) return false;
    return strip.save(outFolder + "/Image/smart_search_arrow.bmp", "BMP");
}

}  // namespace art
