/*
 * Paints ten tool-bar buttons into one 360 x 32 strip, then saves it with lit and grey copies of
 * the 12 x 12 speaker and dome icons, stopping at the first file that fails.
 */
#include "art.h"

#include <QDir>
#include <QPainter>

namespace art {

bool WriteJaskinBitmaps(const QString& resFolder) {
    constexpr int kButton = 36, kButtons = 10;
    QImage strip(kButton * kButtons, 32, QImage::Format_RGB888);
    strip.fill(kToolBarTransparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    // A button's place in the strip is its index times 36, so index 9 covers x 324 to 359.
    auto origin = [](int index) { return QPointF(index * kButton, 0); };
    DrawFullScreenButton(p, origin(0));
    DrawSplitButton(p, origin(1), 1, 1, {{0, 0, 1}}, "1");
    DrawSplitButton(p, origin(2), 2, 2, {{0, 0, 1}}, "4");
    DrawSplitButton(p, origin(3), 3, 3, {{0, 0, 1}}, "9");
    DrawSplitButton(p, origin(4), 4, 4, {{0, 0, 1}}, "16");
    DrawSplitButton(p, origin(5), 5, 5, {{0, 0, 1}}, "25");
    DrawSplitButton(p, origin(6), 6, 6, {{0, 0, 1}}, "36");
    DrawSplitButton(p, origin(7), 3, 3, {{0, 0, 2}}, "6");
    // The big cell covers 9 of the 16 cells; the 7 left over make 8 panes.
    DrawSplitButton(p, origin(8), 4, 4, {{0, 0, 3}}, "8");
    DrawSplitButton(p, origin(9), 4, 4, {{0, 0, 2}, {2, 0, 2}}, "10");
    p.end();
    if (!QDir().mkpath(resFolder)) return false;
    const QString res = resFolder + "/";
    return SaveBmp(strip, res + "128.bmp") && SaveBmp(SpeakerIcon(kOsdIconLit), res + "146.bmp") &&
           SaveBmp(DomeIcon(kOsdIconLit), res + "147.bmp") && SaveBmp(DomeIcon(kOsdIconGrey), res + "191.bmp") &&
           SaveBmp(SpeakerIcon(kOsdIconGrey), res + "192.bmp");
}

}  // namespace art
