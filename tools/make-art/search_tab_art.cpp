/*
 * Draws the button strips of the search tab: search and cancel, the area buttons, and the page
 * arrows. The functions here paint only the symbols; StateBlockStrip adds the key faces, repeats
 * each list for the five states and passes the ink of the state. Functions with an extra bool are
 * wrapped in lambdas to fit the glyph signature.
 */
#include "art.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>

namespace art {

namespace {

// Search: a magnifying glass.
void Magnifier(QPainter& p, const QRectF& r, const QColor& c) {
    p.setPen(QPen(c, 2.2));
    p.setBrush(Qt::NoBrush);
    const QRectF glass(r.left(), r.top(), r.width() * 0.68, r.height() * 0.68);
    p.drawEllipse(glass);
    p.setPen(QPen(c, 3.2, Qt::SolidLine, Qt::RoundCap));
    // The handle starts about 0.54 of the lens width from its centre, within the thick rim, so no
    // gap shows between them.
    p.drawLine(glass.center() + QPointF(glass.width() * 0.38, glass.height() * 0.38), r.bottomRight());
}

// Cancel: a cross.
void Cross(QPainter& p, const QRectF& r, const QColor& c) {
    // The cross is red unless the ink is the light one of the disabled state, which has a
    // lightness of 160.
    const QColor ink = c.lightness() > 140 ? c : QColor(170, 40, 40);
    p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(r.topLeft() + QPointF(2, 2), r.bottomRight() - QPointF(2, 2));
    p.drawLine(r.topRight() + QPointF(-2, 2), r.bottomLeft() + QPointF(2, -2));
}

// Previous and next page: a filled chevron pointing left or right.
void Chevron(QPainter& p, const QRectF& r, const QColor& c, bool right) {
    QPainterPath path;
    const double tip = right ? r.right() : r.left();
    const double back = right ? r.left() + 1 : r.right() - 1;
    path.moveTo(tip, r.center().y());
    path.lineTo(back, r.top());
    path.lineTo(back, r.bottom());
    path.closeSubpath();
    p.fillPath(path, c);
}

// Area All: every cell of a 3 x 3 grid filled; Clear: the grid empty.
void AreaGrid(QPainter& p, const QRectF& r, const QColor& c, bool filled) {
    // A box of 19.2 gives a step of about 5.7; each square is 1.5 smaller than the step, which
    // leaves the gaps.
    const double cell = (r.width() - 2) / 3;
    p.setPen(QPen(c, 1.4));
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const QRectF box(r.left() + 1 + column * cell, r.top() + 1 + row * cell, cell - 1.5, cell - 1.5);
            // The empty grid must clear the brush, or the squares would be filled with the
            // gradient left by the key face.
            p.setBrush(filled ? QBrush(c) : QBrush(Qt::NoBrush));
            p.drawRect(box);
        }
}

}  // namespace

// List order is button order in every state block: in the first strip the disabled cross starts at
// 32 and the normal magnifier at 64. Saving stops at the first failure.
bool WriteSearchTabArt(const QString& outFolder) {
    QDir dir(outFolder);
    if (!dir.mkpath("Image")) return false;
    const std::vector<StateGlyph> searchCancel = {Magnifier, Cross};
    const std::vector<StateGlyph> pages = {
        [](QPainter& p, const QRectF& r, const QColor& c) { Chevron(p, r, c, false); },
        [](QPainter& p, const QRectF& r, const QColor& c) { Chevron(p, r, c, true); }};
    const std::vector<StateGlyph> area = {
        [](QPainter& p, const QRectF& r, const QColor& c) { AreaGrid(p, r, c, true); },
        [](QPainter& p, const QRectF& r, const QColor& c) { AreaGrid(p, r, c, false); }};
    return StateBlockStrip(searchCancel, 32).save(dir.filePath("Image/Search_cancel.bmp"), "BMP") &&
           StateBlockStrip(area, 32).save(dir.filePath("Image/AllArea.bmp"), "BMP") &&
           StateBlockStrip(pages, 20).save(dir.filePath("Image/prenext.bmp"), "BMP");
}

}  // namespace art
