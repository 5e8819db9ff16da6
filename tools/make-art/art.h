#pragma once
// Our own pictures for the programs' working folder, drawn with QPainter.
// Each set writes its files below the output folder.
#include <QString>

namespace art {

// The three preview pictures of the setup pages: Image/logo.bmp,
// Image/Loss.bmp and Image/displayback.bmp (320 x 240).
bool WriteSetupPreviewArt(const QString& outFolder);

// The 25-image strip of the trees (16 x 16 each, black masked):
// res/157.bmp.
bool WriteTreeImagesArt(const QString& outFolder);

// The direction buttons around the smart-search area: eight 20 x 20 arrows
// (left, left-up, up, right-up, right, right-down, down, left-down), then
// the same eight highlighted for the checked state: Image/smart_search_arrow.bmp.
bool WriteSmartArrowArt(const QString& outFolder);

}  // namespace art
