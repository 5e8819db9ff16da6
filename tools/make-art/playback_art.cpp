/*
 * Draws three strips of button images for the playback pane and saves them as BMP files. A glyph
 * is a callable that paints one symbol into a rectangle with a given ink, and the order of a glyph
 * list is the order of the buttons in its strip. StateBlockStrip paints a key face for each state
 * and button, then calls the glyph on top of it. The search tab's art passes its own glyph lists
 * through the same function.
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

// The state blocks of a strip, in order.
enum State { kDisabled, kNormal, kPressed, kHover, kFocused, kStates };

// Focused keeps the normal gradient and differs only in its blue border. Disabled falls through to
// the normal colours in top and bottom, and its own greys replace them when the gradient stops are
// set.
void Face(QPainter& p, const QRect& r, int state) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    const QColor top = state == kPressed ? QColor(150, 170, 190)
                       : state == kHover ? QColor(250, 252, 255)
                                         : QColor(236, 238, 242);
    const QColor bottom = state == kPressed ? QColor(190, 205, 220)
                          : state == kHover ? QColor(205, 220, 238)
                                            : QColor(196, 200, 208);
    g.setColorAt(0, state == kDisabled ? QColor(230, 230, 230) : top);
    g.setColorAt(1, state == kDisabled ? QColor(214, 214, 214) : bottom);
    p.setPen(state == kFocused ? QColor(40, 90, 170) : QColor(120, 124, 132));
    p.setBrush(g);
    // The half-pixel inset puts the one-pixel border on pixel centres, so antialiasing does not
    // spread its straight edges over two pixels.
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

// Hover and focused share the normal ink. Glyphs recognise the disabled state by lightness alone:
// it is 160 here against 65 for pressed and about 57 for normal, so a new ink must stay on the
// right side of their limits of 140 and 150.
QColor Ink(int state) {
    if (state == kDisabled) return QColor(160, 160, 160);
    if (state == kPressed) return QColor(20, 50, 110);
    return QColor(45, 55, 70);
}

// Play and Stop keep their colours except when disabled (the light ink).
QColor Tinted(const QColor& ink, const QColor& colour) { return ink.lightness() > 140 ? ink : colour; }

// The tip is given and the base lies w behind it, h tall and centred on the tip's height. fillPath
// leaves the painter's pen and brush as they were.
void Triangle(QPainter& p, QPointF tip, double w, double h, bool right, const QColor& c) {
    QPainterPath path;
    const double back = right ? tip.x() - w : tip.x() + w;
    path.moveTo(tip);
    path.lineTo(back, tip.y() - h / 2);
    path.lineTo(back, tip.y() + h / 2);
    path.closeSubpath();
    p.fillPath(path, c);
}

}  // namespace

// Blocks follow each other by state, and each holds all the buttons. With ten glyphs of 32 pixels
// the strip is 1600 wide, and glyph 3 in hover (state 3) starts at (3 * 10 + 3) * 32 = 1056. An
// empty list gives a width of 0 and so a null image.
QImage StateBlockStrip(const std::vector<StateGlyph>& glyphs, int size) {
    const int count = static_cast<int>(glyphs.size());
    QImage image(size * count * kStates, size, QImage::Format_RGB32);
    image.fill(QColor(212, 208, 200));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int state = 0; state < kStates; ++state) {
        for (int b = 0; b < count; ++b) {
            const QRect cell((state * count + b) * size, 0, size, size);
            // The face must come first, as it fills the cell. It also sets pen and brush afresh,
            // so a glyph may leave either changed.
            Face(p, cell, state);
            // A fifth of the cell is kept free on each side: 32 pixels leave a box of 19.2. The
            // pressed symbol moves one pixel right and down to look pushed in.
            const QRectF inner = QRectF(cell)
                                     .adjusted(size * 0.2, size * 0.2, -size * 0.2, -size * 0.2)
                                     .translated(state == kPressed ? 1 : 0, state == kPressed ? 1 : 0);
            glyphs[b](p, inner, Ink(state));
        }
    }
    return image;
}

namespace {

void Bar(QPainter& p, double x, const QRectF& r, const QColor& c) {
    p.fillRect(QRectF(x, r.top() + 2, 2.5, r.height() - 4), c);
}

// The offsets are plain pixels chosen to fit the 19.2 box of a 32-pixel cell; they do not scale
// with another strip size. Reordering the list moves the buttons within the strip.
std::vector<StateGlyph> PlayGlyphs() {
    return {
        // First: bar and two triangles to the left.
        [](QPainter& p, const QRectF& r, const QColor& c) {
            Bar(p, r.left(), r, c);
            Triangle(p, {r.left() + 3, r.center().y()}, 8, 12, false, c);
            // The first triangle covers 3 to 11 and this one 10 to 18, so they overlap by a pixel
            // and read as one symbol.
            Triangle(p, {r.left() + 10, r.center().y()}, 8, 12, false, c);
        },
        // Pre: bar and one triangle to the left.
        [](QPainter& p, const QRectF& r, const QColor& c) {
            Bar(p, r.left() + 3, r, c);
            Triangle(p, {r.left() + 6, r.center().y()}, 9, 12, false, c);
        },
        // Back: triangle to the left.
        [](QPainter& p, const QRectF& r, const QColor& c) {
            Triangle(p, {r.left() + 3, r.center().y()}, 12, 14, false, c);
        },
        // Play: triangle to the right.
        [](QPainter& p, const QRectF& r, const QColor& c) {
            Triangle(p, {r.right() - 3, r.center().y()}, 12, 14, true, Tinted(c, QColor(30, 140, 60)));
        },
        // Pause: two bars.
        [](QPainter& p, const QRectF& r, const QColor& c) {
            p.fillRect(QRectF(r.center().x() - 5, r.top() + 2, 3.5, r.height() - 4), c);
            p.fillRect(QRectF(r.center().x() + 1.5, r.top() + 2, 3.5, r.height() - 4), c);
        },
        // Stop: a square.
        [](QPainter& p, const QRectF& r, const QColor& c) {
            p.fillRect(QRectF(r.center().x() - 6, r.center().y() - 6, 12, 12), Tinted(c, QColor(170, 40, 40)));
        },
        // Next: triangle to the right and a bar.
        [](QPainter& p, const QRectF& r, const QColor& c) {
            Triangle(p, {r.right() - 6, r.center().y()}, 9, 12, true, c);
            Bar(p, r.right() - 5.5, r, c);
        },
        // Last: two triangles to the right and a bar.
        [](QPainter& p, const QRectF& r, const QColor& c) {
            Triangle(p, {r.right() - 10, r.center().y()}, 8, 12, true, c);
            Triangle(p, {r.right() - 3, r.center().y()}, 8, 12, true, c);
            Bar(p, r.right() - 2.5, r, c);
        },
        // Audio: a loudspeaker with two waves.
        [](QPainter& p, const QRectF& r, const QColor& c) {
            QPainterPath body;
            const double cy = r.center().y();
            body.moveTo(r.left(), cy - 3);
            body.lineTo(r.left() + 4, cy - 3);
            body.lineTo(r.left() + 9, cy - 8);
            body.lineTo(r.left() + 9, cy + 8);
            body.lineTo(r.left() + 4, cy + 3);
            body.lineTo(r.left(), cy + 3);
            body.closeSubpath();
            p.fillPath(body, c);
            p.setPen(QPen(c, 1.6));
            p.setBrush(Qt::NoBrush);
            // drawArc counts in sixteenths of a degree from three o'clock, so this runs from -50
            // to +50 degrees and opens the wave to the right.
            p.drawArc(QRectF(r.left() + 6, cy - 5, 8, 10), -50 * 16, 100 * 16);
            p.drawArc(QRectF(r.left() + 6, cy - 9, 13, 18), -50 * 16, 100 * 16);
        },
        // Talk: a microphone on its stand.
        [](QPainter& p, const QRectF& r, const QColor& c) {
            const double cx = r.center().x();
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRoundedRect(QRectF(cx - 3.5, r.top(), 7, 11), 3.5, 3.5);
            p.setPen(QPen(c, 1.6));
            p.setBrush(Qt::NoBrush);
            // Starting at nine o'clock and turning 180 degrees anticlockwise gives the lower half
            // of the ellipse. Its lowest point is at top + 14, where the stand begins.
            p.drawArc(QRectF(cx - 6, r.top() + 3, 12, 11), 180 * 16, 180 * 16);
            p.drawLine(QPointF(cx, r.top() + 14), QPointF(cx, r.bottom()));
            p.drawLine(QPointF(cx - 4, r.bottom()), QPointF(cx + 4, r.bottom()));
        },
    };
}

std::vector<StateGlyph> ZoomGlyphs() {
    auto lens = [](QPainter& p, const QRectF& r, const QColor& c, bool plus) {
        p.setPen(QPen(c, 1.8));
        p.setBrush(Qt::NoBrush);
        const QRectF glass(r.left(), r.top(), r.width() * 0.72, r.height() * 0.72);
        p.drawEllipse(glass);
        // 0.36 of the width on both axes is about 0.51 along the diagonal, just past the radius of
        // 0.5, so the handle starts at the rim.
        p.drawLine(glass.center() + QPointF(glass.width() * 0.36, glass.height() * 0.36), r.bottomRight());
        const QPointF m = glass.center();
        p.drawLine(m - QPointF(3, 0), m + QPointF(3, 0));
        if (plus) p.drawLine(m - QPointF(0, 3), m + QPointF(0, 3));
    };
    // The copy capture is needed because the returned glyphs outlive the local lens.
    return {[=](QPainter& p, const QRectF& r, const QColor& c) { lens(p, r, c, true); },
            [=](QPainter& p, const QRectF& r, const QColor& c) { lens(p, r, c, false); }};
}

std::vector<StateGlyph> CalendarGlyphs() {
    return {[](QPainter& p, const QRectF& r, const QColor& c) {
        const QRectF page = r.adjusted(-1, -1, 1, 1);
        p.setPen(QPen(c, 1));
        p.setBrush(QColor(255, 255, 255));
        p.drawRect(page);
        // The header strip is red except in the disabled state, whose light ink passes the limit.
        p.fillRect(QRectF(page.left(), page.top(), page.width(), 3), c.lightness() > 150 ? c : QColor(190, 40, 40));
        for (int i = 1; i < 3; ++i)
            p.drawLine(QPointF(page.left(), page.top() + 3 + i * 3), QPointF(page.right(), page.top() + 3 + i * 3));
    }};
}

}  // namespace

// Returns false at the first folder or file that fails; later strips are then not drawn, and those
// already saved stay on disk.
bool WritePlaybackPaneArt(const QString& outFolder) {
    QDir dir(outFolder);
    if (!dir.mkpath("Image")) return false;
    return StateBlockStrip(PlayGlyphs(), 32).save(dir.filePath("Image/Playbutton.bmp"), "BMP") &&
           StateBlockStrip(ZoomGlyphs(), 26).save(dir.filePath("Image/Zoom.bmp"), "BMP") &&
           StateBlockStrip(CalendarGlyphs(), 20).save(dir.filePath("Image/calendar.bmp"), "BMP");
}

}  // namespace art
