/*
 * Draws the images of the PTZ control panel and saves them as BMP files: one strip with the keys
 * in four states, a background pad for each of three panel kinds, and five speed bars. The key
 * strip is built from rows, each painting one key face and glyph in the four looks of kLooks. The
 * pads hold only frames and labels around the places of the keys, so key sizes in the strip and
 * frame sizes in the pads have to agree.
 */
#include "art.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace art {

namespace {

// Ground colour of the key strip and speed bars and the lower end of the pad's gradient.
const QColor kPadFace(213, 213, 213);
const QColor kFrame(150, 150, 150);
const QColor kLabel(80, 80, 80);

// The four state looks of a key: normal, hover and checked, pressed, disabled.
struct StateLook {
    QColor top, bottom, text;
};
// The index is the column of the state in a key row, so the order here fixes the order in the
// strip.
const StateLook kLooks[4] = {
    {QColor(250, 250, 250), QColor(196, 200, 206), QColor(50, 60, 75)},
    {QColor(255, 246, 214), QColor(238, 196, 110), QColor(60, 40, 10)},
    {QColor(150, 160, 175), QColor(205, 210, 218), QColor(20, 25, 35)},
    {QColor(228, 228, 228), QColor(212, 212, 212), QColor(160, 160, 160)},
};

enum class Glyph { Up, Down, Left, Right, Centre, Minus, Plus, Text };

// The four arrows only build a path, which is closed and filled after the switch; the other glyphs
// paint themselves and return early. Text is used by Glyph::Text alone.
void DrawGlyph(QPainter& p, const QRect& r, Glyph glyph, const QString& text, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // QRectF gives the true middle, while QRect::center rounds to a whole pixel: for a width of 26
    // it would be 12 instead of 13 from the left.
    const QPointF c = QRectF(r).center();
    QPainterPath arrow;
    // Half the glyph's extent, taken from the shorter side so that it fits narrow keys. A 28 x 28
    // key arrives here as 26 x 26 and gives 7.8.
    const double s = std::min(r.width(), r.height()) * 0.3;
    switch (glyph) {
    case Glyph::Up:
        arrow.moveTo(c.x(), c.y() - s);
        arrow.lineTo(c.x() + s, c.y() + s * 0.7);
        arrow.lineTo(c.x() - s, c.y() + s * 0.7);
        break;
    case Glyph::Down:
        arrow.moveTo(c.x(), c.y() + s);
        arrow.lineTo(c.x() + s, c.y() - s * 0.7);
        arrow.lineTo(c.x() - s, c.y() - s * 0.7);
        break;
    case Glyph::Left:
        arrow.moveTo(c.x() - s, c.y());
        arrow.lineTo(c.x() + s * 0.7, c.y() - s);
        arrow.lineTo(c.x() + s * 0.7, c.y() + s);
        break;
    case Glyph::Right:
        arrow.moveTo(c.x() + s, c.y());
        arrow.lineTo(c.x() - s * 0.7, c.y() - s);
        arrow.lineTo(c.x() - s * 0.7, c.y() + s);
        break;
    case Glyph::Centre: p.drawEllipse(c, s, s); return;
    case Glyph::Minus: p.drawRect(QRectF(c.x() - s, c.y() - 1.5, 2 * s, 3)); return;
    case Glyph::Plus:
        p.drawRect(QRectF(c.x() - s, c.y() - 1.5, 2 * s, 3));
        p.drawRect(QRectF(c.x() - 1.5, c.y() - s, 3, 2 * s));
        return;
    case Glyph::Text: {
        QFont f("DejaVu Sans");
        // Half the height, but at least 9 pixels to stay readable: a digit key of 24 arrives as 22
        // and gets 11.
        f.setPixelSize(std::max(9, r.height() / 2));
        f.setBold(true);
        p.setFont(f);
        // Text is drawn with the pen, which was switched off above for the filled shapes.
        p.setPen(colour);
        p.drawText(r, Qt::AlignCenter, text);
        return;
    }
    }
    arrow.closeSubpath();
    p.drawPath(arrow);
}

// One row of four state images of w x h at (x, y).
void DrawKeyRow(QPainter& p, int x, int y, int w, int h, Glyph glyph, const QString& text = QString()) {
    for (int state = 0; state < 4; ++state) {
        const QRect r(x + state * w, y, w, h);
        const StateLook& look = kLooks[state];
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, look.top);
        g.setColorAt(1, look.bottom);
        p.setPen(QPen(QColor(110, 115, 125), 1));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        DrawGlyph(p, r.adjusted(1, 1, -1, -1), glyph, text, look.text);
    }
}

// Each row takes four times its key width, so the second key of a line starts where the first
// ends: Up is 4 * 20 = 80 wide and Down begins at 80. The word keys set the full size, 4 * 70 =
// 280 wide and 302 + 5 * 26 = 432 high.
QImage KeyStrip() {
    QImage strip(280, 432, QImage::Format_RGB32);
    strip.fill(kPadFace);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    DrawKeyRow(p, 0, 0, 20, 14, Glyph::Up);
    DrawKeyRow(p, 80, 0, 20, 14, Glyph::Down);
    DrawKeyRow(p, 0, 14, 14, 20, Glyph::Left);
    DrawKeyRow(p, 56, 14, 14, 20, Glyph::Right);
    DrawKeyRow(p, 112, 14, 20, 20, Glyph::Centre);
    DrawKeyRow(p, 0, 34, 28, 28, Glyph::Minus);
    DrawKeyRow(p, 112, 34, 28, 28, Glyph::Plus);
    // A second minus and plus pair sits to the right of the digit keys, which end at x = 100.
    DrawKeyRow(p, 122, 85, 28, 28, Glyph::Minus);
    DrawKeyRow(p, 121, 113, 28, 28, Glyph::Plus);
    for (int i = 0; i < 5; ++i) DrawKeyRow(p, 0, 62 + 24 * i, 25, 24, Glyph::Text, QString::number(i + 1));
    // The modulo turns the last label into 0, so this block reads 6, 7, 8, 9, 0.
    for (int i = 0; i < 5; ++i) DrawKeyRow(p, 0, 182 + 24 * i, 25, 24, Glyph::Text, QString::number((i + 6) % 10));
    const char* words[] = {"SET", "CLEAR", "MOVE", "TOUR", "SETUP"};
    for (int i = 0; i < 5; ++i) DrawKeyRow(p, 0, 302 + 26 * i, 70, 26, Glyph::Text, words[i]);
    return strip;
}

void Label(QPainter& p, const QRect& r, const QString& text) {
    QFont f("DejaVu Sans");
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(kLabel);
    p.drawText(r, Qt::AlignCenter, text);
}

// Takes the rectangle of the key itself and draws the outline 2.5 pixels outside it, so the key
// image does not cover the line.
void Frame(QPainter& p, int x, int y, int w, int h) {
    p.setPen(QPen(kFrame, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(x - 2.5, y - 2.5, w + 5, h + 5), 3, 3);
}

// The pad of one panel kind (163 x 418): the key frames, the labels and the
// preset box, drawn where the page places its keys for that kind.
QImage Pad(int kind) {
    const bool k2 = kind == 2;
    // Kind 2 has an extra speed row, so its ring moves up by 10 and the parts below move down: a
    // for the ring, b for the zoom, focus and iris rows, c for the digits, d for the lower
    // buttons.
    const int a = k2 ? -10 : 0, b = k2 ? 15 : 0, c = k2 ? 12 : 0, d = k2 ? 8 : 0;
    QImage pad(163, 418, QImage::Format_RGB32);
    QPainter p(&pad);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 418);
    g.setColorAt(0, QColor(226, 226, 226));
    g.setColorAt(1, kPadFace);
    // A new QImage has undefined pixels, so the fill has to cover the whole pad before anything
    // else is drawn.
    p.fillRect(pad.rect(), g);
    p.setPen(QPen(QColor(175, 175, 175), 1));
    p.drawRoundedRect(QRectF(1.5, 1.5, 160, 415), 8, 8);
    // The direction ring.
    p.setBrush(QColor(200, 203, 208));
    p.drawEllipse(QPointF(81, 78 + a), 52, 52);
    p.setBrush(kPadFace);
    // The inner disc in the pad colour turns the large disc into a ring.
    p.drawEllipse(QPointF(81, 78 + a), 20, 20);
    Frame(p, 71, 31 + a, 20, 14);
    Frame(p, 71, 110 + a, 20, 14);
    Frame(p, 36, 68 + a, 14, 20);
    Frame(p, 113, 68 + a, 14, 20);
    if (k2) {
        Frame(p, 16, 133, 28, 28);
        Frame(p, 120, 133, 28, 28);
        Label(p, QRect(44, 122, 76, 10), "SPEED");
    }
    const char* pairs[] = {"ZOOM", "FOCUS", "IRIS"};
    for (int i = 0; i < 3; ++i) {
        const int y = 147 + b + 29 * i;
        Frame(p, 16, y, 28, 28);
        Frame(p, 120, y, 28, 28);
        Label(p, QRect(44, y, 76, 28), pairs[i]);
    }
    const int presetTop = k2 ? 252 : 240;
    Label(p, QRect(10, presetTop, 70, 18), "PRESET");
    p.setPen(QPen(kFrame, 1));
    // Frame leaves the painter without a brush, so the preset box needs its own.
    p.setBrush(kPadFace);
    p.drawRect(QRectF(84.5, presetTop - 1.5, 61, 21));
    // Two rows of five: i = 7 lands in column 2 at x = 69, in the lower row.
    for (int i = 0; i < 10; ++i) Frame(p, 15 + 27 * (i % 5), (i < 5 ? 262 : 288) + c, 25, 24);
    // Kind 3 gets only the middle pair of buttons, drawn below for every kind.
    if (kind == 1 || k2) {
        Frame(p, 10, 321 + d, 70, 26);
        Frame(p, 83, 321 + d, 70, 26);
        Frame(p, 46, 377 + d, 70, 26);
    }
    Frame(p, 10, 349 + d, 70, 26);
    Frame(p, 83, 349 + d, 70, 26);
    return pad;
}

// Speed bar of n squares (75 x 28).
QImage SpeedBar(int n) {
    QImage bar(75, 28, QImage::Format_RGB32);
    bar.fill(kPadFace);
    QPainter p(&bar);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 5; ++i) {
        const QRectF r(4.5 + i * 14, 8.5, 11, 11);
        p.setPen(QPen(QColor(120, 120, 120), 1));
        // The first n squares from the left are lit; 0 would light none and 5 lights all.
        p.setBrush(i < n ? QColor(40, 140, 70) : QColor(235, 235, 235));
        p.drawRect(r);
    }
    return bar;
}

}  // namespace

// Both folders are made first, since saving does not create them. After the first failed save, ok
// stays false and the remaining images are neither drawn nor written.
bool WritePtzArt(const QString& outFolder) {
    if (!QDir().mkpath(outFolder + "/res") || !QDir().mkpath(outFolder + "/Image")) return false;
    bool ok = KeyStrip().save(outFolder + "/Image/ptz_button.bmp", "BMP");
    ok = ok && Pad(1).save(outFolder + "/res/186.bmp", "BMP");
    ok = ok && Pad(2).save(outFolder + "/res/227.bmp", "BMP");
    ok = ok && Pad(3).save(outFolder + "/res/235.bmp", "BMP");
    // The numbers run from 230 to 234, between the pads 227 and 235.
    for (int n = 1; n <= 5; ++n) ok = ok && SpeedBar(n).save(outFolder + QString("/res/%1.bmp").arg(229 + n), "BMP");
    return ok;
}

}  // namespace art
