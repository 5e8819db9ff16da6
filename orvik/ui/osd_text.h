#pragma once
// How the on-screen display fits a text into its place.
#include <QFontMetrics>
#include <QString>

namespace orvik {

// A text wider than `width` keeps as many characters as fit with "..." after them.
QString FitOsdText(const QFontMetrics& fm, const QString& text, int width);
// The overlay path's camera title in tiles narrower than 200 pixels: a
// fixed number of characters and "..." by the tile and the text width.
QString CutOsdTitle(const QFontMetrics& fm, const QString& text, int tileWidth);

}  // namespace orvik
