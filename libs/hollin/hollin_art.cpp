/*
 * Fetches the e-map's built-in bitmaps by id from the Qt resources.
 */
#include "libs/hollin/hollin_art.h"

#include "platform/ui/bitmap_resource.h"

namespace hollin {

QImage LoadHollinBitmap(ui::UINT id) { return ui::LoadBitmapResource(id, QStringLiteral(":/hollin/res")); }

}  // namespace hollin
