/*
 * Paints the viewer's pictures: the sheet of playback buttons, the video background, slider
 * channels and thumbs, and the size grip. Each picture comes from a function that returns a
 * finished QImage, and the two public functions pass these to SaveBmp. WriteTaveloArt writes into
 * a res folder below the given one, while WriteTaveloBitmaps writes numbered files straight into
 * the folder it gets. Both chain their saves with &&, so the first failure ends the run and
 * returns false, leaving earlier files in place.
 */
#include "art.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace art {

namespace {

const QColor kDialog(83, 83, 83);  // the viewer's dialog background

// ---- Playback buttons: 8 rows (one per button) of 4 looks of 32 x 32 ------

enum Look { kDisabled, kNormal, kPressed, kHover, kLooks };

// Paints the button body for one look. The 1.5 pixel inset puts the one-pixel outline on pixel
// centres, so a cell from 0 to 32 gets a frame from 1.5 to 30.5. The pressed gradient runs from
// dark to light, the reverse of the others, which makes the button look sunken.
void ButtonFace(QPainter& p, const QRectF& r, int look) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    const QColor top = look == kPressed ? QColor(40, 44, 50)
                       : look == kHover ? QColor(120, 126, 136)
                                        : QColor(100, 104, 112);
    const QColor bottom = look == kPressed ? QColor(70, 76, 86)
                          : look == kHover ? QColor(76, 82, 92)
                                           : QColor(58, 60, 66);
    // The choices above know only pressed, hover and the rest, so a disabled button has the normal
    // colours until they are replaced here.
    g.setColorAt(0, look == kDisabled ? QColor(92, 92, 92) : top);
    g.setColorAt(1, look == kDisabled ? QColor(78, 78, 78) : bottom);
    p.setPen(look == kHover ? QColor(150, 200, 255) : QColor(30, 30, 34));
    p.setBrush(g);
    p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
}

QColor ButtonInk(int look) {
    switch (look) {
    case kDisabled: return QColor(120, 120, 120);
    case kPressed: return QColor(120, 210, 255);
    default: return QColor(235, 238, 242);
    }
}

// The tip is the exact point of the triangle and the body reaches w pixels back from it, so
// `right` decides on which side of the tip the base lies.
void Arrow(QPainter& p, QPointF tip, double w, double h, bool right, const QColor& c) {
    QPainterPath path;
    const double back = right ? tip.x() - w : tip.x() + w;
    path.moveTo(tip);
    path.lineTo(back, tip.y() - h / 2);
    path.lineTo(back, tip.y() + h / 2);
    path.closeSubpath();
    p.fillPath(path, c);
}

using Glyph = std::function<void(QPainter&, const QPointF& centre, const QColor&)>;

// Rows: First, Prev, Reverse play, Play, Pause, Stop, Next, End.
std::vector<Glyph> PlayGlyphs() {
    // The position in this list is the row in the sheet: inserting or reordering entries moves the
    // buttons in the bitmap.
    return {
        [](QPainter& p, const QPointF& c, const QColor& ink) {
            p.fillRect(QRectF(c.x() - 8, c.y() - 6, 2.5, 12), ink);
            Arrow(p, QPointF(c.x() - 5, c.y()), 7, 12, false, ink);
            Arrow(p, QPointF(c.x() + 1, c.y()), 7, 12, false, ink);
        },
        [](QPainter& p, const QPointF& c, const QColor& ink) {
            Arrow(p, QPointF(c.x() - 4, c.y()), 7, 12, false, ink);
            p.fillRect(QRectF(c.x() + 4, c.y() - 6, 3, 12), ink);
        },
        [](QPainter& p, const QPointF& c, const QColor& ink) {
            Arrow(p, QPointF(c.x() - 6, c.y()), 12, 14, false, ink);
        },
        [](QPainter& p, const QPointF& c, const QColor& ink) {
            // Only the normal and hover looks get the green. Disabled ink has a lightness of 120
            // and fails the first test; pressed ink has about 187 and would pass, so it is
            // excluded by its exact colour. That colour must stay equal to the one ButtonInk
            // returns for kPressed.
            Arrow(p, QPointF(c.x() + 6, c.y()), 12, 14, true,
                  ink.lightness() > 140 && ink != QColor(120, 210, 255) ? QColor(120, 230, 140) : ink);
        },
        [](QPainter& p, const QPointF& c, const QColor& ink) {
            p.fillRect(QRectF(c.x() - 6, c.y() - 6, 4, 12), ink);
            p.fillRect(QRectF(c.x() + 2, c.y() - 6, 4, 12), ink);
        },
        [](QPainter& p, const QPointF& c, const QColor& ink) {
            // The same test as for Play: red for normal and hover, the plain ink otherwise.
            p.fillRect(QRectF(c.x() - 6, c.y() - 6, 12, 12),
                       ink.lightness() > 140 && ink != QColor(120, 210, 255) ? QColor(240, 110, 100) : ink);
        },
        [](QPainter& p, const QPointF& c, const QColor& ink) {
            p.fillRect(QRectF(c.x() - 7, c.y() - 6, 3, 12), ink);
            Arrow(p, QPointF(c.x() + 4, c.y()), 7, 12, true, ink);
        },
        [](QPainter& p, const QPointF& c, const QColor& ink) {
            Arrow(p, QPointF(c.x() - 1, c.y()), 7, 12, true, ink);
            Arrow(p, QPointF(c.x() + 5, c.y()), 7, 12, true, ink);
            p.fillRect(QRectF(c.x() + 5.5, c.y() - 6, 2.5, 12), ink);
        },
    };
}

QImage PlayButtons() {
    const std::vector<Glyph> glyphs = PlayGlyphs();
    // Four looks across and eight glyphs down give 128 x 256 pixels; the height follows the glyph
    // list.
    QImage image(32 * kLooks, 32 * static_cast<int>(glyphs.size()), QImage::Format_RGB32);
    image.fill(kDialog);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int row = 0; row < static_cast<int>(glyphs.size()); ++row) {
        for (int look = 0; look < kLooks; ++look) {
            const QRectF cell(32 * look, 32 * row, 32, 32);
            ButtonFace(p, cell, look);
            // A pressed glyph moves one pixel right and down while its face stays put, so the
            // button seems to give way.
            const QPointF centre = cell.center() + (look == kPressed ? QPointF(1, 1) : QPointF(0, 0));
            glyphs[static_cast<size_t>(row)](p, centre, ButtonInk(look));
        }
    }
    return image;
}

// ---- The video area's background ------------------------------------------

QImage VideoBackground() {
    QImage image(400, 300, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, 300);
    g.setColorAt(0, QColor(18, 22, 30));
    g.setColorAt(1, QColor(6, 8, 12));
    p.fillRect(image.rect(), g);
    p.setPen(QColor(30, 36, 48));
    // The grid is drawn before antialiasing is switched on, which keeps its lines one crisp pixel
    // wide.
    for (int x = 0; x <= 400; x += 25) p.drawLine(x, 0, x, 300);
    for (int y = 0; y <= 300; y += 25) p.drawLine(0, y, 400, y);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font("DejaVu Sans");
    font.setPixelSize(30);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(52, 62, 80));
    // Shifting the whole rectangle keeps the text centred across: the title's middle lies at y =
    // 130 and the smaller line's at y = 176.
    p.drawText(image.rect().adjusted(0, -20, 0, -20), Qt::AlignCenter, "ZR Tavelo");
    font.setPixelSize(12);
    font.setBold(false);
    p.setFont(font);
    p.drawText(image.rect().adjusted(0, 26, 0, 26), Qt::AlignCenter, "export viewer");
    return image;
}

// ---- Built-in slider bitmaps and the size grip ------------------------------

// A channel: a groove along the middle, `fill` for the passed part.
QImage Channel(int width, int height, const QColor& fill, int ticks) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kDialog);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF groove(2.5, height / 2.0 - 3, width - 5, 6);
    p.setPen(QColor(30, 30, 34));
    p.setBrush(fill);
    p.drawRoundedRect(groove, 3, 3);
    p.setPen(QColor(150, 150, 150));
    for (int t = 0; t < ticks; ++t) {
        // The ticks spread evenly between 6 pixels from either end: width 120 with 7 ticks gives x
        // = 6, 24, 42 and so on up to 114. The divisor is ticks - 1, so a channel needs at least
        // two ticks, or none.
        const double x = 6 + (width - 12) * t / double(ticks - 1);
        p.drawLine(QPointF(x, height - 3), QPointF(x, height - 1));
    }
    return image;
}

QImage Thumb(int width, int height, const QColor& top, const QColor& bottom) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kDialog);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QColor(25, 25, 28));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 3, 3);
    p.setPen(QColor(60, 60, 64));
    p.drawLine(QPointF(width / 2.0, 4), QPointF(width / 2.0, height - 4));
    return image;
}

QImage SizeGrip() {
    QImage image(14, 14, QImage::Format_RGB32);
    image.fill(kDialog);
    QPainter p(&image);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j <= i; ++j) {
            // Each i is one diagonal of i + 1 dots: (10, 10), then (10, 6) and (6, 10), then (10,
            // 2), (6, 6) and (2, 10). Together they fill the lower right triangle.
            const int x = 10 - 4 * j, y = 10 - 4 * (i - j);
            p.fillRect(x, y, 2, 2, QColor(170, 170, 170));
            p.fillRect(x + 1, y + 1, 2, 2, QColor(40, 40, 40));
            // The light dot goes on after the dark one, so the dark shows only as a shadow along
            // its right and lower edges.
            p.fillRect(x, y, 2, 2, QColor(190, 190, 190));
        }
    }
    return image;
}

}  // namespace

bool WriteTaveloArt(const QString& outFolder) {
    const QDir dir(outFolder);
    // The folder is made first, so nothing is drawn or saved when that fails.
    return dir.mkpath("res") && SaveBmp(PlayButtons(), dir.filePath("res/PlayButton.bmp")) &&
           SaveBmp(VideoBackground(), dir.filePath("res/displayback.bmp"));
}

bool WriteTaveloBitmaps(const QString& resFolder) {
    const QDir dir(resFolder);
    if (!dir.mkpath(".")) return false;
    const QColor groove(34, 36, 40), passed(70, 150, 230), speed(34, 36, 40);
    // The two 200-pixel channels share size and ticks and differ only in the groove's fill.
    // Likewise each pair of thumbs, 145 with 146 and 148 with 149, differs only in colour, so a
    // change of size belongs in both of a pair.
    return SaveBmp(Channel(200, 16, passed, 2), dir.filePath("137.bmp")) &&
           SaveBmp(Channel(200, 16, groove, 2), dir.filePath("143.bmp")) &&
           SaveBmp(Thumb(12, 16, QColor(220, 222, 226), QColor(150, 154, 160)), dir.filePath("145.bmp")) &&
           SaveBmp(Thumb(12, 16, QColor(255, 220, 150), QColor(220, 150, 60)), dir.filePath("146.bmp")) &&
           SaveBmp(Channel(120, 16, speed, 7), dir.filePath("147.bmp")) &&
           SaveBmp(Thumb(10, 16, QColor(220, 222, 226), QColor(150, 154, 160)), dir.filePath("148.bmp")) &&
           SaveBmp(Thumb(10, 16, QColor(255, 220, 150), QColor(220, 150, 60)), dir.filePath("149.bmp")) &&
           SaveBmp(SizeGrip(), dir.filePath("167.bmp"));
}

}  // namespace art
