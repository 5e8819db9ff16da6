/*
 * Shortens texts with three dots, in FitOsdText by measuring and in CutOsdTitle by fixed steps of
 * tile and text width.
 */
#include "common/tile_draw/osd_text.h"

#include <algorithm>

namespace tile_draw {

QString FitOsdText(const QFontMetrics& fm, const QString& text, int width) {
    const int full = fm.horizontalAdvance(text);
    if (full <= width) return text;
    const int w = std::max(1, fm.horizontalAdvance(QLatin1Char('W')));
    // With full = 200, width = 100 and a "W" of 10 pixels the search starts 10 characters short of
    // the whole text, and the loop takes off more until the dots fit as well.
    int keep = std::min<int>(int(text.size()), int(text.size()) - (full - width) / w);
    while (keep > 0 && fm.horizontalAdvance(text.left(keep) + QStringLiteral("...")) >= width) --keep;
    // When no character fits, the dots are returned alone, even if they are wider than the place.
    return text.left(std::max(keep, 0)) + QStringLiteral("...");
}

QString CutOsdTitle(const QFontMetrics& fm, const QString& text, int tileWidth) {
    if (tileWidth >= 200) return text;
    const int width = fm.horizontalAdvance(text);
    int keep = -1;
    if (tileWidth >= 111) keep = width >= 101 ? 9 : -1;
    else if (tileWidth >= 91) keep = width >= 91 ? 7 : -1;
    else keep = width >= 81 ? 5 : -1;
    return keep < 0 ? text : text.left(keep) + QStringLiteral("...");
}

}  // namespace tile_draw
