#include "art.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace art {

namespace {

constexpr int kCell = 16;
constexpr int kCells = 25;

// A five-pointed star in the cell at x0.
void DrawStar(QPainter& p, int x0, const QColor& fill) {
    QPainterPath star;
    const QPointF c(x0 + 8, 8.5);
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? 3.0 : 7.0;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        i ? star.lineTo(pt) : star.moveTo(pt);
    }
    star.closeSubpath();
    p.setPen(QPen(QColor(150, 100, 0), 1));
    p.setBrush(fill);
    p.drawPath(star);
}

// A folder in the cell at x0, with a star on it.
void DrawFolder(QPainter& p, int x0) {
    p.setPen(QPen(QColor(140, 110, 30), 1));
    p.setBrush(QColor(240, 200, 90));
    p.drawRect(QRectF(x0 + 1.5, 4.5, 13, 9));
    p.drawRect(QRectF(x0 + 1.5, 2.5, 5, 2));
    DrawStar(p, x0 + 3, QColor(255, 240, 120));
}

}  // namespace

bool WriteTreeImagesArt(const QString& outFolder) {
    // Black is the mask colour: cells left black are empty. The site and
    // backup trees draw their own cells into this strip.
    QImage strip(kCell * kCells, kCell, QImage::Format_RGB888);
    strip.fill(Qt::black);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    DrawStar(p, 16 * kCell, QColor(255, 210, 40));  // a favourite
    DrawFolder(p, 18 * kCell);                      // the favourites' root
    DrawSiteTreeCells(p);
    p.end();
    if (!QDir().mkpath(outFolder + "/res")) return false;
    return strip.save(outFolder + "/res/157.bmp", "BMP");
}

}  // namespace art
