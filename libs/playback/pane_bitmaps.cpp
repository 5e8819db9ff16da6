#include "libs/playback/pane_bitmaps.h"

#include "libs/playback/time_table_geometry.h"

namespace playback {

// Diagonal light stripes on black: OR-ed onto a cell, black keeps the cell's
// colour and the stripes lighten it.
QImage PatternBitmap() {
    const int height = kRowBottom - kRowTop + 1;
    QImage image(kPatternWidth, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < kPatternWidth; ++x)
            if ((x + y) % 4 == 0) image.setPixel(x, y, qRgb(200, 200, 200));
    return image;
}

}  // namespace playback
