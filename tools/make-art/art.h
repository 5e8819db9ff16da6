#pragma once
// Our own pictures for the programs' working folder, drawn with QPainter.
// Each set writes its files below the output folder.
#include <QString>

namespace art {

// The three preview pictures of the setup pages: Image/logo.bmp,
// Image/Loss.bmp and Image/displayback.bmp (320 x 240).
bool WriteSetupPreviewArt(const QString& outFolder);

}  // namespace art
