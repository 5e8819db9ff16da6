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

// The status page library's built-in bitmaps 7003, 7016, 7022, 7023, 7025
// and 7027, written as <id>.bmp into the folder (libs/varrow/res).
bool WriteVarrowArt(const QString& outFolder);

}  // namespace art
