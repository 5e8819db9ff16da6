#include "art.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace art {

namespace {

// The busy popup's background: a dark blue band with a thin light rim; the
// popup writes its text over the middle.
QImage MessageBack() {
    constexpr int kWidth = 360, kHeight = 72;
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, kHeight);
    g.setColorAt(0, QColor(46, 70, 112));
    g.setColorAt(0.5, QColor(26, 40, 68));
    g.setColorAt(1, QColor(14, 22, 40));
    p.fillRect(image.rect(), g);
    p.setPen(QPen(QColor(120, 150, 196), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1, 1, kWidth - 2, kHeight - 2));
    p.setPen(QPen(QColor(70, 100, 150), 1));
    p.drawLine(12, kHeight - 14, kWidth - 12, kHeight - 14);
    return image;
}

}  // namespace

bool WriteStartupArt(const QString& outFolder) {
    const QDir dir(outFolder);
    if (!dir.mkpath("Image")) return false;
    return MessageBack().save(dir.filePath("Image/msgback.bmp"), "BMP");
}

}  // namespace art
