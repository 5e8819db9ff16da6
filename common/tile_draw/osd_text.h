#pragma once
// How the on-screen display fits a text into its place.
#include <QFontMetrics>
#include <QString>

namespace tile_draw {

// A text wider than `width` keeps as many characters as fit with "..." after
// them (counting down from an estimate by the width of "W").
QString FitOsdText(const QFontMetrics& fm, const QString& text, int width);
// The fixed cut of a camera title in tiles narrower than 200 pixels: a
// number of characters and "..." by the tile and the text width.
QString CutOsdTitle(const QFontMetrics& fm, const QString& text, int tileWidth);

}  // namespace tile_draw
