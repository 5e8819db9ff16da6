/*
 * Draws the tray program's event-icon strip and its five message-list buttons, and saves them
 * under their bitmap numbers. For the strip, EventIcons supplies one painting function per index,
 * and EventIconStrip runs each in its own 16 x 16 cell before lifting near-black pixels off the
 * mask colour. For the buttons, each function hands Button a size and a glyph, and Button paints
 * that glyph over the shaded face from ButtonFace. WritePextonBitmaps drives both paths and
 * reports failure if the folder or a file cannot be written.
 */
#include "art.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace art {

namespace {

// ---- Event-kind icons: 13 of 16 x 16 on black (the mask colour) ---------

constexpr int kIcon = 16;
// Must match the number of entries EventIcons returns: EventIconStrip indexes the list up to this
// count with no bounds check, and an entry beyond it would not be drawn.
constexpr int kIcons = 13;
// Never pure black inside an icon: black shows as transparent.
const QColor kOutline(36, 36, 44);

using IconPainter = std::function<void(QPainter&)>;

// The 1-wide outline is centred half a pixel in, so the tile fills its 16 x 16 cell to the edge
// and just the rounded corners stay in the mask colour. The painter keeps this pen and brush
// afterwards, so callers set their own before drawing on top.
void Badge(QPainter& p, const QColor& fill) {
    p.setPen(QPen(kOutline, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
}

// Used in place of Badge: the cell around the disk body stays in the mask colour. It returns with
// no pen and the green lamp's brush still set.
void Disk(QPainter& p, const QColor& body) {
    p.setPen(QPen(kOutline, 1));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(1.5, 4.5, 13, 8), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 255, 120));
    p.drawEllipse(QRectF(11, 9, 2, 2));
}

// Index -> picture. Indexes 2, 5, 6, 9 and 11 name no event kind of the
// list but are drawn so that the strip is whole.
std::vector<IconPainter> EventIcons() {
    // The position in this list is the icon's index in the strip, so inserting or moving an entry
    // renumbers those after it. Each function draws in coordinates local to its cell, 0 to 16.
    return {
        [](QPainter& p) {  // 0 power
            Badge(p, QColor(60, 170, 80));
            p.setPen(QPen(QColor(245, 245, 245), 1.8, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // Starts at 120 degrees and runs 300 counter-clockwise to 420, which is 60 again; the
            // open 60 degrees at the top make room for the upright stroke.
            p.drawArc(QRectF(3.5, 3.5, 9, 9), 120 * 16, 300 * 16);
            p.drawLine(QPointF(8, 2.5), QPointF(8, 8));
        },
        [](QPainter& p) {  // 1 disk full
            Disk(p, QColor(170, 176, 190));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(230, 60, 50));
            // The red bar ends at x = 11, where the disk's green lamp begins, so the lamp stays
            // visible.
            p.drawRect(QRectF(3, 6, 8, 5));
        },
        [](QPainter& p) {  // 2 alarm
            Badge(p, QColor(240, 160, 40));
            p.setPen(QPen(kOutline, 1));
            p.setBrush(QColor(255, 235, 120));
            QPainterPath bell;
            bell.moveTo(3.5, 12);
            bell.cubicTo(5, 10, 4, 3.5, 8, 3.5);
            bell.cubicTo(12, 3.5, 11, 10, 12.5, 12);
            bell.closeSubpath();
            p.drawPath(bell);
        },
        [](QPainter& p) {  // 3 motion: a walker with speed lines
            Badge(p, QColor(230, 120, 30));
            const QColor ink(250, 250, 250);
            p.setPen(QPen(ink, 1.3, Qt::SolidLine, Qt::RoundCap));
            for (int i = 0; i < 3; ++i) p.drawLine(QPointF(2, 6 + 2.5 * i), QPointF(4.5, 6 + 2.5 * i));
            p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
            // Body and legs share the point (8.6, 9.6); move it in all three lines or the figure
            // comes apart.
            p.drawLine(QPointF(9.5, 5.8), QPointF(8.6, 9.6));   // body
            p.drawLine(QPointF(7, 7.8), QPointF(11.6, 6.6));    // arms
            p.drawLine(QPointF(8.6, 9.6), QPointF(6.6, 13.4));  // legs
            p.drawLine(QPointF(8.6, 9.6), QPointF(11.2, 13.4));
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawEllipse(QPointF(10.2, 3.6), 1.7, 1.7);
        },
        [](QPainter& p) {  // 4 bad disk
            Disk(p, QColor(150, 150, 160));
            p.setPen(QPen(QColor(220, 40, 40), 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(3, 3), QPointF(13, 14));
            p.drawLine(QPointF(13, 3), QPointF(3, 14));
        },
        [](QPainter& p) {  // 5 network
            Badge(p, QColor(70, 120, 200));
            p.setPen(QPen(QColor(240, 240, 250), 1.4));
            p.drawLine(QPointF(8, 3), QPointF(8, 13));
            p.drawLine(QPointF(3, 8), QPointF(13, 8));
            p.setBrush(QColor(240, 240, 250));
            p.drawEllipse(QPointF(8, 8), 2, 2);
        },
        [](QPainter& p) {  // 6 camera
            Badge(p, QColor(90, 100, 120));
            p.setPen(QPen(kOutline, 1));
            p.setBrush(QColor(220, 224, 232));
            p.drawRect(QRectF(2.5, 5.5, 8, 6));
            p.drawPolygon(QPolygonF({{10.5, 8.5}, {13.5, 6}, {13.5, 11}}));
        },
        [](QPainter& p) {  // 7 video loss
            Badge(p, QColor(40, 60, 110));
            p.setPen(QPen(QColor(200, 210, 230), 1));
            p.setBrush(QColor(120, 130, 150));
            p.drawRect(QRectF(3.5, 4.5, 9, 7));
            p.setPen(QPen(QColor(240, 60, 60), 1.8, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(3, 13), QPointF(13, 3));
        },
        [](QPainter& p) {  // 8 password
            Badge(p, QColor(200, 170, 40));
            p.setPen(QPen(kOutline, 1.2));
            p.setBrush(QColor(255, 240, 170));
            p.drawEllipse(QRectF(2.5, 5, 6, 6));
            p.setPen(QPen(QColor(255, 240, 170), 2));
            // The shank starts at x = 8.5, the right edge of the ring (2.5 + 6).
            p.drawLine(QPointF(8.5, 8), QPointF(13.5, 8));
            p.drawLine(QPointF(12, 8), QPointF(12, 11));
        },
        [](QPainter& p) {  // 9 information
            Badge(p, QColor(60, 140, 210));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(250, 250, 250));
            p.drawEllipse(QRectF(7, 3, 2.4, 2.4));
            p.drawRect(QRectF(7, 6.5, 2.4, 6.5));
        },
        [](QPainter& p) {  // 10 text
            Badge(p, QColor(235, 235, 240));
            p.setPen(QPen(QColor(60, 70, 90), 1.2));
            // The lines are 2.6 apart; the fourth, at y = 11.8, stops at x = 9 like the short last
            // line of a paragraph.
            for (int i = 0; i < 4; ++i) p.drawLine(QPointF(3.5, 4 + 2.6 * i), QPointF(i == 3 ? 9 : 12.5, 4 + 2.6 * i));
        },
        [](QPainter& p) {  // 11 recording
            Badge(p, QColor(90, 90, 100));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(235, 50, 50));
            p.drawEllipse(QRectF(4, 4, 8, 8));
        },
        [](QPainter& p) {  // 12 sensor
            Badge(p, QColor(150, 60, 170));
            p.setPen(QPen(QColor(250, 240, 255), 1.3));
            p.setBrush(Qt::NoBrush);
            // Both arcs are centred on (8, 8) and run from 30 to 150 degrees, so they sit
            // symmetrically above the dot.
            p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 120 * 16);
            p.drawArc(QRectF(5, 5, 6, 6), 30 * 16, 120 * 16);
            p.setBrush(QColor(250, 240, 255));
            p.drawEllipse(QPointF(8, 10.5), 1.6, 1.6);
        },
    };
}

// The strip is 13 x 16 = 208 pixels wide; icon i starts at x = 16 i, so the last one starts at
// 192.
QImage EventIconStrip() {
    QImage strip(kIcon * kIcons, kIcon, QImage::Format_RGB32);
    strip.fill(Qt::black);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    const std::vector<IconPainter> icons = EventIcons();
    for (int i = 0; i < kIcons; ++i) {
        // Saving and restoring undoes each icon's shift, clip, pen and brush. Without it the
        // shifts would add up and put icon 2 at x = 48 instead of 32.
        p.save();
        p.translate(i * kIcon, 0);
        // The clip is set after the shift, so it is relative to the cell and keeps wide strokes
        // and soft edges out of the neighbouring icons.
        p.setClipRect(0, 0, kIcon, kIcon);
        icons[static_cast<size_t>(i)](p);
        p.restore();
    }
    p.end();
    // Anti-aliased edges that came out black would vanish into the mask.
    for (int y = 0; y < strip.height(); ++y) {
        // Format_RGB32 stores one QRgb per pixel, which is what allows this cast; another strip
        // format would need different access.
        auto* line = reinterpret_cast<QRgb*>(strip.scanLine(y));
        // Exact black is left as the mask, and a pixel is lifted to (8, 8, 8) when its three
        // channels are all below 8: (5, 5, 6) is changed, while (9, 3, 3) is kept because its red
        // is high enough. The test masks off the top byte, which is not part of the colour.
        for (int x = 0; x < strip.width(); ++x)
            if ((line[x] & 0xFFFFFF) != 0 && qRed(line[x]) < 8 && qGreen(line[x]) < 8 && qBlue(line[x]) < 8)
                line[x] = qRgb(8, 8, 8);
    }
    return strip;
}

// ---- The message list's buttons: a picture without words ---------------

const QColor kInk(40, 44, 90);

// The fill colour remains visible in the corners outside the rounded face. The gradient spans the
// given height, so faces 42 and 45 high run through the same shades from top to bottom.
QImage ButtonFace(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(102, 102, 204));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height);
    g.setColorAt(0, QColor(250, 251, 255));
    g.setColorAt(1, QColor(196, 202, 226));
    p.setPen(QPen(QColor(60, 64, 120), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 6, 6);
    return image;
}

// The glyph gets a fresh painter with default pen and brush, not the one that drew the face, so it
// must set its own colours; smoothing is switched on again because it belongs to the painter.
// Coordinates are pixels of the whole button.
QImage Button(int width, int height, const std::function<void(QPainter&)>& glyph) {
    QImage image = ButtonFace(width, height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    glyph(p);
    return image;
}

QImage PortButton() {
    return Button(50, 42, [](QPainter& p) {
        // A network socket: the housing, the latch notch and eight contacts.
        p.setPen(QPen(kInk, 2));
        p.setBrush(QColor(235, 238, 248));
        QPainterPath socket;
        // The outline is symmetric about x = 25, the middle of the button; the notch is the part
        // from x = 20 to 30 that reaches down to y = 32.
        socket.moveTo(13, 11);
        socket.lineTo(37, 11);
        socket.lineTo(37, 27);
        socket.lineTo(30, 27);
        socket.lineTo(30, 32);
        socket.lineTo(20, 32);
        socket.lineTo(20, 27);
        socket.lineTo(13, 27);
        socket.closeSubpath();
        p.drawPath(socket);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 150, 40));
        // The contacts run from x = 15.5 to 34.5 (the last starts at 33), which leaves the same
        // 2.5 inside each wall of the housing.
        for (int i = 0; i < 8; ++i) p.drawRect(QRectF(15.5 + 2.5 * i, 13, 1.5, 6));
    });
}

QImage SearchButton() {
    return Button(50, 42, [](QPainter& p) {
        p.setPen(QPen(kInk, 3));
        p.setBrush(QColor(200, 225, 255));
        p.drawEllipse(QPointF(22, 18), 8, 8);
        p.setPen(QPen(kInk, 5, Qt::SolidLine, Qt::RoundCap));
        // The handle starts just outside the lens circle, whose edge on this diagonal lies near
        // (27.7, 23.7).
        p.drawLine(QPointF(28, 24), QPointF(35, 31));
    });
}

QImage RefreshButton() {
    return Button(50, 45, [](QPainter& p) {
        // The middle of this button, which at 45 is 3 pixels higher than the other four.
        const QPointF c(25, 22.5);
        const double r = 10;
        p.setPen(QPen(QColor(40, 130, 70), 3.5, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
        // The two arcs cover 20 to 160 and 200 to 340 degrees, leaving gaps of 40 degrees at the
        // right and the left.
        p.drawArc(box, 20 * 16, 140 * 16);
        p.drawArc(box, 200 * 16, 140 * 16);
        // An arrow head at the end of each arc, pointing along it.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 130, 70));
        for (double deg : {160.0, 340.0}) {
            const double a = deg * M_PI / 180;
            // The sine is subtracted because y grows downward: 160 degrees gives about (15.6,
            // 19.1). This end point of the arc is the middle of the triangle's 10-wide base.
            const QPointF tip(c.x() + r * std::cos(a), c.y() - r * std::sin(a));
            const QPointF along(std::sin(a), std::cos(a));  // counter-clockwise
            const QPointF out(std::cos(a), -std::sin(a));
            p.drawPolygon(QPolygonF({tip + along * 6, tip + out * 5, tip - out * 5}));
        }
    });
}

QImage DeleteButton() {
    return Button(50, 42, [](QPainter& p) {
        // A waste bin with its lid.
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(QColor(210, 80, 70));
        p.drawRect(QRectF(15, 10, 20, 3));
        p.drawRect(QRectF(22, 7, 6, 3));
        QPainterPath bin;
        // The bin narrows from 16 wide at the top to 12 at the bottom, centred like its lid on x =
        // 25.
        bin.moveTo(17, 14);
        bin.lineTo(33, 14);
        bin.lineTo(31, 34);
        bin.lineTo(19, 34);
        bin.closeSubpath();
        p.drawPath(bin);
        p.setPen(QPen(QColor(250, 220, 215), 1.5));
        for (double x : {21.5, 25.0, 28.5}) p.drawLine(QPointF(x, 17), QPointF(x, 31));
    });
}

QImage CloseButton() {
    return Button(50, 42, [](QPainter& p) {
        // A door left ajar and an arrow leaving through it.
        p.setPen(QPen(kInk, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(14, 8, 14, 26));
        p.setBrush(QColor(150, 110, 70));
        // The door leaf shares the frame's left edge, x = 14 from y = 8 to 34; its free edge is
        // set 3 lower at both ends, which makes it look swung open.
        p.drawPolygon(QPolygonF({{14, 8}, {21, 11}, {21, 37}, {14, 34}}));
        p.setPen(QPen(QColor(40, 130, 70), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(25, 21), QPointF(37, 21));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 130, 70));
        // The head's base at x = 35 lies behind the shaft's end at 37, so the shaft's round cap is
        // hidden under the triangle.
        p.drawPolygon(QPolygonF({{41, 21}, {35, 16}, {35, 26}}));
    });
}

}  // namespace

bool WritePextonBitmaps(const QString& resFolder) {
    const QDir dir(resFolder);
    // Creates the folder itself with any missing parents, and also succeeds when it already
    // exists.
    if (!dir.mkpath(".")) return false;
    // Files are written in this order up to the first failure, so a false result can leave some of
    // the new bitmaps in place.
    return SaveBmp(EventIconStrip(), dir.filePath("182.bmp")) && SaveBmp(PortButton(), dir.filePath("175.bmp")) &&
           SaveBmp(SearchButton(), dir.filePath("179.bmp")) && SaveBmp(RefreshButton(), dir.filePath("178.bmp")) &&
           SaveBmp(DeleteButton(), dir.filePath("181.bmp")) && SaveBmp(CloseButton(), dir.filePath("180.bmp"));
}

}  // namespace art
