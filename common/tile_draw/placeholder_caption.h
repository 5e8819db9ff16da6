#pragma once
// The captions of the placeholder pictures a tile shows without video: the
// "Connecting video..." of displayback.bmp and the "NO VIDEO" of Loss.bmp.
// The pictures are 320 x 240 with the caption centred in a band below the
// drawing; the art tool draws the English caption with the same painter, and
// a window that shows another language writes its own text over the band.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

namespace tile_draw {

enum class PlaceholderKind { Waiting, Loss };

struct PlaceholderCaption {
    const char16_t* section;      // language file section
    const char16_t* key;          // and key of the caption
    const char16_t* defaultText;  // the English caption
    QColor colour;
};

const PlaceholderCaption& CaptionOf(PlaceholderKind kind);

// The caption band of a 320 x 240 placeholder picture.
inline constexpr QRect kCaptionBand{0, 160, 320, 30};

// `text` centred in the band in the caption's colour and face; a text wider
// than the picture is drawn smaller so that it fits.
void DrawPlaceholderCaption(QPainter& painter, const QString& text, PlaceholderKind kind);

// A copy of `picture` (a placeholder of 320 x 240) with its caption replaced
// by `text`: the band is filled row by row with the row's background (its
// leftmost pixel: the pictures are vertical gradients there) and the text is
// drawn on it. Pictures of another size come back unchanged.
QImage RelabelPlaceholder(const QImage& picture, const QString& text, PlaceholderKind kind);

}  // namespace tile_draw
