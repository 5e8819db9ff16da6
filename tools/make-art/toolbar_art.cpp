/*
 * Draws a strip of seventeen toolbar buttons, 36 x 32 pixels each, and saves it as res/138.bmp.
 * WriteToolBarArt owns the image and the painter and gives each drawing function the top left
 * corner of its button, to which the function adds its own offsets. The functions change pen and
 * brush without restoring them, so each must set what it needs before it draws. The full screen
 * and split buttons are drawn by functions outside the unnamed namespace, which lets other sources
 * call them too.
 */
#include "art.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace art {

namespace {

constexpr int kWidth = 36, kHeight = 32;
const QColor kTransparent = kToolBarTransparent;
const QColor kInk(40, 48, 60);
const QColor kAccent(30, 110, 200);

// The grid of a split button: `columns` x `rows` cells in the button's
// picture area; each block is one big cell of span x span, the first one
// highlighted.
void DrawGrid(QPainter& p, const QRectF& area, int columns, int rows, std::initializer_list<SplitBlock> blocks) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(250, 252, 255));
    p.drawRect(area);
    const double cw = area.width() / columns, ch = area.height() / rows;
    // Finds the block that covers a cell, or nullptr for a plain cell. Where blocks overlap, the
    // first in the list wins.
    auto blockAt = [&](int c, int r) -> const SplitBlock* {
        for (const SplitBlock& b : blocks)
            if (c >= b.column && c < b.column + b.span && r >= b.row && r < b.row + b.span) return &b;
        return nullptr;
    };
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            const SplitBlock* b = blockAt(c, r);
            // A block is drawn once, from its top left cell, and its other cells are skipped. A 3
            // x 3 grid with a block of span 2 at (0, 0) skips three cells and draws one big and
            // five small ones, six in all.
            if (b && (c != b->column || r != b->row)) continue;
            const int span = b ? b->span : 1;
            // The comparison is by address: it picks out the first block of the list, whatever its
            // position in the grid.
            p.setBrush(b == blocks.begin() ? kAccent.lighter(170) : QColor(250, 252, 255));
            p.drawRect(QRectF(area.left() + c * cw, area.top() + r * ch, cw * span, ch * span));
        }
    }
}

void DrawLabel(QPainter& p, const QRectF& box, const QString& text) {
    QFont font = p.font();
    font.setPixelSize(8);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kInk);
    p.drawText(box, Qt::AlignHCenter | Qt::AlignBottom, text);
}

void DrawCamera(QPainter& p, QPointF o) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kAccent);
    p.drawRoundedRect(QRectF(o.x() + 6, o.y() + 9, 17, 12), 2, 2);
    p.drawPolygon(QPolygonF(
        {{o.x() + 23, o.y() + 13}, {o.x() + 30, o.y() + 9}, {o.x() + 30, o.y() + 21}, {o.x() + 23, o.y() + 17}}));
    p.setBrush(Qt::red);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(o.x() + 9, o.y() + 6), 2.2, 2.2);
}

void DrawMagnifier(QPainter& p, QPointF o) {
    p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap));
    // The handle comes before the lens, whose outline then covers the handle's inner end.
    p.drawLine(QPointF(o.x() + 20, o.y() + 19), QPointF(o.x() + 28, o.y() + 27));
    p.setPen(QPen(kInk, 2));
    p.setBrush(kAccent.lighter(160));
    p.drawEllipse(QPointF(o.x() + 15, o.y() + 13), 7, 7);
}

void DrawGear(QPainter& p, QPointF o) {
    const QPointF c(o.x() + 18, o.y() + 15);
    QPainterPath path;
    for (int i = 0; i < 16; ++i) {
        // Sixteen points, 22.5 degrees apart, alternate between radius 11 and 8, which gives eight
        // pointed teeth.
        const double a = i * M_PI / 8, r = (i % 2) ? 8.0 : 11.0;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0) path.moveTo(pt);
        else path.lineTo(pt);
    }
    path.closeSubpath();
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(130, 140, 150));
    p.drawPath(path);
    // Filling the hub with the transparent colour makes it read as a hole through the gear.
    p.setBrush(kTransparent);
    p.drawEllipse(c, 3.5, 3.5);
}

void DrawExport(QPainter& p, QPointF o) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(250, 240, 200));
    p.drawRect(QRectF(o.x() + 6, o.y() + 12, 16, 14));
    p.setBrush(kAccent);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({{o.x() + 14, o.y() + 14},
                             {o.x() + 24, o.y() + 6},
                             {o.x() + 24, o.y() + 10},
                             {o.x() + 31, o.y() + 10},
                             {o.x() + 31, o.y() + 16},
                             {o.x() + 24, o.y() + 16},
                             {o.x() + 24, o.y() + 20}}));
}

void DrawPrinter(QPainter& p, QPointF o) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(o.x() + 11, o.y() + 4, 14, 8));
    p.setBrush(QColor(120, 128, 140));
    // The body is drawn over the lower edge of the upper sheet, and the lower sheet over the body,
    // so paper seems to go in behind and come out in front.
    p.drawRoundedRect(QRectF(o.x() + 6, o.y() + 11, 24, 10), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(o.x() + 11, o.y() + 18, 14, 9));
}

}  // namespace

void DrawFullScreenButton(QPainter& p, QPointF o) {
    p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::SquareCap));
    const double l = o.x() + 6, t = o.y() + 5, r = o.x() + 30, b = o.y() + 27;
    for (const auto& corner : {QPointF(l, t), QPointF(r, t), QPointF(l, b), QPointF(r, b)}) {
        // Each corner's two strokes run 6 pixels inwards. The exact comparison of doubles works
        // because the corners were built from these same l and t values.
        const double dx = corner.x() == l ? 6 : -6, dy = corner.y() == t ? 6 : -6;
        p.drawLine(corner, QPointF(corner.x() + dx, corner.y()));
        p.drawLine(corner, QPointF(corner.x(), corner.y() + dy));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent.lighter(150));
    p.drawRect(QRectF(l + 5, t + 5, r - l - 10, b - t - 10));
}

void DrawSplitButton(QPainter& p, QPointF o, int columns, int rows, std::initializer_list<SplitBlock> blocks,
                     const QString& label) {
    // Cell sizes are often fractional, such as 22 / 8 = 2.75 pixels, and smoothing would blur such
    // thin lines. Antialiasing is switched on again for the label and stays on when the function
    // returns.
    p.setRenderHint(QPainter::Antialiasing, false);
    DrawGrid(p, QRectF(o.x() + 7, o.y() + 3, 22, 19), columns, rows, blocks);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The grid ends 22 pixels down, which leaves the bottom 10 for the 8-pixel text.
    DrawLabel(p, QRectF(o.x(), o.y(), kWidth, kHeight), label);
}

namespace {

void DrawSequence(QPainter& p, QPointF o) {
    const QRectF ring(o.x() + 8, o.y() + 5, 20, 20);
    p.setPen(QPen(kAccent, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The
    // arcs cover 30 to 180 and 210 to 360 degrees, and the arrowheads sit at their ends, on the
    // left and right.
    p.drawArc(ring, 30 * 16, 150 * 16);
    p.drawArc(ring, 210 * 16, 150 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawPolygon(QPolygonF({{o.x() + 7, o.y() + 11}, {o.x() + 13, o.y() + 11}, {o.x() + 9, o.y() + 17}}));
    p.drawPolygon(QPolygonF({{o.x() + 29, o.y() + 19}, {o.x() + 23, o.y() + 19}, {o.x() + 27, o.y() + 13}}));
}

}  // namespace

bool WriteToolBarArt(const QString& outFolder) {
    // Live, Search, Setup, Export, Print, Full screen, the ten splits
    // (1, 4, 9, 16, 25, 36, 64, 6, 8, 10) and Sequence.
    constexpr int kButtons = 17;
    QImage strip(kWidth * kButtons, kHeight, QImage::Format_RGB888);
    // The RGB888 format has no alpha, so pixels that no button touches must carry the key colour
    // itself.
    strip.fill(kTransparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    auto origin = [](int index) { return QPointF(index * kWidth, 0); };
    DrawCamera(p, origin(0));
    DrawMagnifier(p, origin(1));
    DrawGear(p, origin(2));
    DrawExport(p, origin(3));
    DrawPrinter(p, origin(4));
    DrawFullScreenButton(p, origin(5));
    struct Split {
        int columns, rows, span;
        const char* label;
    };
    // The span is that of the one block at the top left. With span 1 it is an ordinary cell that
    // is merely highlighted.
    const Split splits[] = {{1, 1, 1, "1"},  {2, 2, 1, "4"},  {3, 3, 1, "9"}, {4, 4, 1, "16"}, {5, 5, 1, "25"},
                            {6, 6, 1, "36"}, {8, 8, 1, "64"}, {3, 3, 2, "6"}, {4, 4, 3, "8"},  {5, 2, 1, "10"}};
    // Splits take cells 6 to 15 and Sequence follows at 16. Another split needs a larger kButtons,
    // a higher loop bound and a new cell for Sequence.
    for (int i = 0; i < 10; ++i)
        DrawSplitButton(p, origin(6 + i), splits[i].columns, splits[i].rows, {{0, 0, splits[i].span}},
                        QString::fromLatin1(splits[i].label));
    DrawSequence(p, origin(16));
    p.end();
    if (!QDir().mkpath(outFolder + "/res")) return false;
    return strip.save(outFolder + "/res/138.bmp", "BMP");
}

}  // namespace art
