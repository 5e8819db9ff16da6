#pragma once
// The live-picture panel of the e-map window: the picture the host writes
// into "HollinMemMap" (a 16-byte head, then 24-bit blue-green-red rows),
// taken only when its head describes a picture that fits the mapping, and
// the camera and site names drawn over it.
#include "common/setup_entry/setup_messages.h"

#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>

class QPainter;

namespace hollin {

// What the panel shows, as the host sets it (WM_HOLLIN_VIEW_UPDATE) and the
// window's events do.
constexpr int HOLLIN_PICTURE_LOGO = 0;
constexpr int HOLLIN_PICTURE_VIDEO_LOSS = 1;
constexpr int HOLLIN_PICTURE_LIVE = 2;

enum class SharedPictureState { Picture, NoPicture, Invalid };

// Copies the picture out of the mapped memory at `view` of `mappingSize`
// bytes. The head must give 1 <= width <= 2592, 1 <= |height| <= 1952, a
// byte count of width x |height| x 3 and the pixels inside the mapping;
// a byte count of 0 means no picture at the moment. The copy is made
// once, so a picture being rewritten meanwhile can tear but never
// overruns. `picture` is null unless the state is Picture.
SharedPictureState ReadSharedPicture(const uint8_t* view, size_t mappingSize, QImage* picture);

// Draws the camera title at the top left and the site name at the bottom
// left of a panel of width x height, as a tile's on-screen display shows
// them; each is cut to 63 characters first.
void DrawOsd(QPainter& painter, int width, int height, const QString& camera, const QString& site);

}  // namespace hollin
