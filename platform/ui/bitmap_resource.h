#pragma once
// Numbered bitmap resources. The main program keeps its bitmaps as
// res/<id>.bmp in its working folder (names matched without regard to case);
// a library that builds its bitmaps in (Qt resources) passes its own prefix,
// such as ":/ulmen/res", so that equal numbers of two deliverables never meet.
#include "platform/ui/gdi_objects.h"

#include <QImage>
#include <QString>

namespace ui {

// The bitmap `id` as an RGB32 image; a null image when there is none or it
// is not a picture.
ZR_EXPORT QImage LoadBitmapResource(UINT id, const QString& resourcePrefix = QString());

}  // namespace ui
