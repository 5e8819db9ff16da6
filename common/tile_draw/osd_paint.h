#pragma once
// Painting of the on-screen display of a video tile: the OSD face, shadowed
// text, the channel number, tile frames and the small icons whose black
// shows through.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include "platform/win/win_types.h"

class QPainter;
class QRect;

namespace tile_draw {

// "Tahoma" (or the installed face that stands for it) at a pixel height
// and weight (400 normal, 700 bold).
QFont OsdFont(int pixelHeight, int weight);

// The text in black one pixel right and below, then in `colour` at `rect`.
void DrawShadowText(QPainter& painter, const QRect& rect, const QString& text, const QColor& colour, int flags);

// "%02d" of channel + 1, black then red, left-aligned in the channel-number
// box of the tile (the painter's font is set to the box's height).
void DrawChannelNumber(QPainter& painter, const win::RECT& tile, int channel);

// The 1-pixel outline of `rect` (right and bottom exclusive): white, or red
// when `selected`.
void DrawRectFrame(QPainter& painter, const win::RECT& rect, bool selected);

// A copy of the icon in which black is transparent.
QImage BlackTransparent(const QImage& icon);
// The whole icon stretched into `box`; a null icon or an empty box draws nothing.
void DrawIcon(QPainter& painter, const win::RECT& box, const QImage& icon);

}  // namespace tile_draw
