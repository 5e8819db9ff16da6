#include "art.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace art {

namespace {

constexpr int kPageWidth = 267;
constexpr int kPageHeight = 123;
constexpr int kDigitWidth = 14;
constexpr int kDigitHeight = 21;
const QColor kPanel(12, 20, 30);  // behind the clock digits
const QColor kLit(90, 220, 255);  // lit digit segments
const QColor kUnlit(22, 40, 54);  // unlit digit segments
constexpr QRgb kMagenta = 0xFFFF00FF;

// Seven segments a..g of a 14 x 21 cell at x0: bit i lights segment i.
void DrawSevenSegment(QPainter& p, int x0, int mask) {
    const int l = x0 + 2, r = x0 + 11, t = 2, m = 10, b = 18;
    const QRect segments[7] = {
        QRect(l + 1, t, r - l - 1, 2),      // a: top
        QRect(r, t + 1, 2, m - t - 1),      // b: upper right
        QRect(r, m + 1, 2, b - m - 1),      // c: lower right
        QRect(l + 1, b, r - l - 1, 2),      // d: bottom
        QRect(l - 1, m + 1, 2, b - m - 1),  // e: lower left
        QRect(l - 1, t + 1, 2, m - t - 1),  // f: upper left
        QRect(l + 1, m, r - l - 1, 2),      // g: middle
    };
    for (int i = 0; i < 7; ++i) p.fillRect(segments[i], (mask >> i) & 1 ? kLit : kUnlit);
}

// 151 x 21: digits 0-9 at x = 14 d, the time separator (colon) at 141 and
// the date separator (a low dash) at 146.
QImage ClockDigits() {
    static constexpr int kMasks[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    QImage strip(151, kDigitHeight, QImage::Format_RGB32);
    strip.fill(kPanel);
    QPainter p(&strip);
    for (int d = 0; d < 10; ++d) DrawSevenSegment(p, kDigitWidth * d, kMasks[d]);
    p.fillRect(QRect(142, 6, 2, 2), kLit);
    p.fillRect(QRect(142, 13, 2, 2), kLit);
    p.fillRect(QRect(146, 10, 4, 2), kLit);
    return strip;
}

// A small disk drive with its number, left of a disk row at y.
void DrawDisk(QPainter& p, int y, const QString& number, const QColor& accent) {
    p.setPen(QColor(150, 170, 190));
    p.setBrush(QColor(60, 74, 92));
    p.drawRoundedRect(QRectF(38.5, y + 0.5, 30, 13), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(QRectF(62, y + 5, 3, 3));
    QFont font("DejaVu Sans");
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(220, 230, 240));
    p.drawText(QRect(40, y, 20, 14), Qt::AlignCenter, number);
}

// 267 x 123: a dark blue panel, the clock window, the name line and the two
// disk bars' troughs.
QImage Background() {
    QImage page(kPageWidth, kPageHeight, QImage::Format_RGB32);
    QPainter p(&page);
    QLinearGradient g(0, 0, 0, kPageHeight);
    g.setColorAt(0, QColor(44, 62, 86));
    g.setColorAt(1, QColor(24, 34, 50));
    p.fillRect(page.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);

    // The clock window (digits at y 30-50, x 18-249).
    p.setPen(QColor(90, 120, 150));
    p.setBrush(kPanel);
    p.drawRoundedRect(QRectF(10.5, 25.5, 245, 30), 4, 4);

    // The recorder icon before the name.
    p.setPen(QColor(150, 170, 190));
    p.setBrush(QColor(60, 74, 92));
    p.drawRect(QRectF(38.5, 64.5, 16, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 220, 120));
    p.drawEllipse(QRectF(41, 68, 3, 3));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(80, 104, 130));
    p.drawLine(8, 80, 258, 80);

    // The troughs of the bars: 90 segments of 2 pixels from x = 78.
    for (int y : {82, 103}) p.fillRect(QRect(78, y, 180, 13), QColor(16, 24, 36));
    p.setRenderHint(QPainter::Antialiasing);
    DrawDisk(p, 82, "1", QColor(90, 220, 120));
    DrawDisk(p, 103, "2", QColor(90, 170, 255));
    return page;
}

// 2 x 13: one lit column and one dark gap, shaded top to bottom.
QImage Segment(const QColor& top, const QColor& bottom) {
    QImage image(2, 13, QImage::Format_RGB32);
    image.fill(QColor(16, 24, 36));
    for (int y = 0; y < 13; ++y) {
        const double f = y / 12.0;
        const QColor c = QColor::fromRgbF(top.redF() + (bottom.redF() - top.redF()) * f,
                                          top.greenF() + (bottom.greenF() - top.greenF()) * f,
                                          top.blueF() + (bottom.blueF() - top.blueF()) * f);
        image.setPixelColor(0, y, c);
    }
    return image;
}

// 156 x 13: twelve boxes (unchecked, checked, indeterminate; each normal,
// hot, pressed, disabled) on magenta.
QImage CheckBoxStrip() {
    QImage strip(156, 13, QImage::Format_RGB32);
    strip.fill(kMagenta);
    QPainter p(&strip);
    for (int i = 0; i < 12; ++i) {
        const int check = i / 4, mode = i % 4;
        const QRect box(i * 13, 0, 13, 13);
        const QColor frame = mode == 3   ? QColor(110, 120, 130)
                             : mode == 1 ? QColor(120, 220, 255)
                                         : QColor(170, 190, 210);
        const QColor face = mode == 3 ? QColor(50, 58, 68) : mode == 2 ? QColor(40, 80, 110) : QColor(20, 30, 44);
        const QColor mark = mode == 3 ? QColor(120, 130, 140) : kLit;
        p.setPen(frame);
        p.setBrush(face);
        p.drawRect(box.adjusted(0, 0, -1, -1));
        if (check == 1) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(mark, 2));
            p.drawLine(box.left() + 3, box.top() + 6, box.left() + 5, box.top() + 9);
            p.drawLine(box.left() + 5, box.top() + 9, box.left() + 10, box.top() + 3);
            p.setRenderHint(QPainter::Antialiasing, false);
        } else if (check == 2) {
            p.fillRect(box.adjusted(4, 4, -4, -4), mark);
        }
    }
    return strip;
}

}  // namespace

bool WriteVarrowArt(const QString& outFolder) {
    QDir dir(outFolder);
    if (!dir.mkpath(".")) return false;
    auto save = [&](const QImage& image, int id) { return SaveBmp(image, dir.filePath(QString::number(id) + ".bmp")); };
    return save(ClockDigits(), 7003) && save(Background(), 7016) &&
           save(Segment(QColor(140, 255, 160), QColor(30, 150, 60)), 7022) &&
           save(Segment(QColor(150, 210, 255), QColor(30, 100, 200)), 7023) &&
           save(Segment(QColor(255, 230, 90), QColor(230, 80, 30)), 7025) && save(CheckBoxStrip(), 7027);
}

}  // namespace art
