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

// The PTZ page: the key strip Image/ptz_button.bmp (280 x 432), the pads
// res/186.bmp, res/227.bmp and res/235.bmp (163 x 418) and the speed bars
// res/230.bmp .. res/234.bmp (75 x 28, one to five squares).
bool WritePtzArt(const QString& outFolder);

}  // namespace art
