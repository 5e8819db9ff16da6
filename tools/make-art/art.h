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

// The playback pane's button strips: Image/Playbutton.bmp (ten 32 x 32
// buttons), Image/Zoom.bmp (two 26 x 26) and Image/calendar.bmp (one 20 x
// 20), each as five state blocks (disabled, normal, pressed, hover, focused)
// side by side.
bool WritePlaybackPaneArt(const QString& outFolder);

}  // namespace art
