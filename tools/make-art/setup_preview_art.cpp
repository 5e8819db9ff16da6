/*
 * Draws the still pictures shown in place of video and saves them as BMP files of one size. Three
 * show a camera on a dark gradient, built by CameraPicture from Canvas, DrawCamera and
 * DrawCaption; the waiting picture puts a ring of dots on a bare canvas instead. The loss and
 * waiting pictures take their captions from the shared tile_draw code, so their text and look come
 * from the same place as other users of it.
 */
#include "art.h"

#include "common/tile_draw/placeholder_caption.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace art {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// A camera body with its lens, centred at (cx, cy).
void DrawCamera(QPainter& p, int cx, int cy, const QColor& body, const QColor& lens) {
    // With no pen the body and hood have no outline and merge into one shape. Around cx = 160 the
    // camera reaches from 112 to 218.
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawRoundedRect(QRect(cx - 48, cy - 28, 80, 56), 8, 8);
    QPainterPath hood;
    hood.moveTo(cx + 32, cy - 14);
    hood.lineTo(cx + 58, cy - 28);
    hood.lineTo(cx + 58, cy + 28);
    hood.lineTo(cx + 32, cy + 14);
    hood.closeSubpath();
    p.drawPath(hood);
    p.setBrush(lens);
    p.drawEllipse(QPoint(cx - 8, cy), 17, 17);
    p.setBrush(body.darker(160));
    p.drawEllipse(QPoint(cx - 8, cy), 8, 8);
}

// The text is centred across the full picture width in a band 30 pixels high from y; an empty text
// draws nothing.
void DrawCaption(QPainter& p, const QString& text, const QColor& color, int y) {
    QFont font("DejaVu Sans");
    font.setPixelSize(18);
    font.setBold(true);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRect(0, y, kWidth, 30), Qt::AlignCenter, text);
}

// The gradient covers every pixel, which a new QImage leaves undefined.
QImage Canvas(const QColor& top, const QColor& bottom) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, kHeight);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(image.rect(), g);
    return image;
}

// A camera on a dark gradient with a caption below; crossed out for "no video".
QImage CameraPicture(const QColor& top, const QColor& bottom, const QColor& body, const QColor& lens, bool crossed,
                     const QString& caption, const QColor& captionColour) {
    QImage image = Canvas(top, bottom);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawCamera(p, 160, 100, body, lens);
    if (crossed) {
        p.setPen(QPen(QColor(210, 40, 40), 8, Qt::SolidLine, Qt::RoundCap));
        // The stroke is centred on (160, 100), the point the camera is drawn around, and is
        // painted after it to lie on top.
        p.drawLine(112, 60, 208, 140);
    }
    DrawCaption(p, caption, captionColour, 160);
    return image;
}

// The logo of a pane with no camera to show: the setup preview's, the
// display tiles' and the multi-window's, so it names none of them.
QImage Logo() {
    return CameraPicture(QColor(28, 44, 78), QColor(10, 16, 30), QColor(196, 206, 222), QColor(70, 130, 200), false,
                         QString(), QColor(220, 228, 240));
}

// The caption passed to CameraPicture is empty, so the invalid QColor has no effect; the shared
// caption is drawn afterwards over the finished picture.
QImage Loss() {
    QImage image = CameraPicture(QColor(40, 40, 40), QColor(12, 12, 12), QColor(120, 120, 120), QColor(70, 70, 70),
                                 true, QString(), QColor());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& caption = tile_draw::CaptionOf(tile_draw::PlaceholderKind::Loss);
    tile_draw::DrawPlaceholderCaption(p, QString::fromUtf16(caption.defaultText), tile_draw::PlaceholderKind::Loss);
    return image;
}

// The still export's preview while there is no picture.
QImage NoSignal() {
    return CameraPicture(QColor(34, 40, 52), QColor(14, 16, 22), QColor(140, 146, 156), QColor(60, 66, 76), false,
                         "NO SIGNAL", QColor(236, 176, 64));
}

QImage Waiting() {
    QImage image = Canvas(QColor(60, 66, 74), QColor(24, 28, 34));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 8; ++i) {
        // Opacity climbs from 60 to 228 over the eight dots, which gives the ring its turning
        // look. A step above 27 would pass 255 at the last dot.
        p.setBrush(QColor(200, 210, 220, 60 + 24 * i));
        const double a = i * 3.14159265 / 4;
        // The dots are 45 degrees apart. As y grows downwards they run clockwise from the right:
        // dot 0 is at (196, 100) and dot 2 at about (160, 136).
        p.drawEllipse(QPointF(160 + 36 * std::cos(a), 100 + 36 * std::sin(a)), 8, 8);
    }
    const auto& caption = tile_draw::CaptionOf(tile_draw::PlaceholderKind::Waiting);
    tile_draw::DrawPlaceholderCaption(p, QString::fromUtf16(caption.defaultText), tile_draw::PlaceholderKind::Waiting);
    return image;
}

}  // namespace

// Each picture is drawn only once the one before it has been saved, so a failure leaves the later
// files unwritten.
bool WriteSetupPreviewArt(const QString& outFolder) {
    const QDir dir(outFolder);
    if (!dir.mkpath("Image")) return false;
    return Logo().save(dir.filePath("Image/logo.bmp"), "BMP") && Loss().save(dir.filePath("Image/Loss.bmp"), "BMP") &&
           Waiting().save(dir.filePath("Image/displayback.bmp"), "BMP") &&
           NoSignal().save(dir.filePath("Image/NoSignal.bmp"), "BMP");
}

}  // namespace art
