#pragma once
// Painting helpers of the on-screen display of a video tile (tile_osd.h
// puts them together): the OSD face, shadowed text, tile frames and the
// small icons whose black shows through.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include "platform/win/win_types.h"

class QPainter;
class QRect;

namespace tile_draw {

// "Tahoma" (or the installed face that stands for it) of a cell `height`
// pixels high, as a GDI font of that height (the characters about four
// fifths of it, so a text fits a box of the height), at a weight (400
// normal, 700 bold).
QFont OsdFont(int height, int weight);

// The text in the painter's pen and font in `rect` as drawText draws it
// (left and top aligned single lines from a kept layout).
void DrawOsdText(QPainter& painter, const QRect& rect, int flags, const QString& text);

// The text in black one pixel right and below, then in `colour` at `rect`.
void DrawShadowText(QPainter& painter, const QRect& rect, const QString& text, const QColor& colour, int flags);

// The 1-pixel outline of `rect` (right and bottom exclusive): white, or red
// when `selected`.
void DrawRectFrame(QPainter& painter, const win::RECT& rect, bool selected);

// A copy of the icon in which black is transparent.
QImage BlackTransparent(const QImage& icon);
// The whole icon stretched into `box`; a null icon or an empty box draws nothing.
void DrawIcon(QPainter& painter, const win::RECT& box, const QImage& icon);

}  // namespace tile_draw
