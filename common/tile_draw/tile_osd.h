#pragma once
// The painter of a video tile's on-screen display, for every window of the
// suite that shows tiles: the channel number, the camera title, the live
// text lines, the PTZ and speaker icons, the recording-status box, the date
// of a recorded picture and the site title, each at its place
// (osd_geometry.h) in its colour. Which items a window shows, and in which
// order, is the window's own; how each one looks is decided here.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QString>

#include "platform/win/win_types.h"

class QPainter;
class QRegion;

namespace tile_draw {

class TileOsdPainter {
public:
    // Draws with `painter` inside `tile` (the painter's own clip stays); when
    // `drawn` is given, each part of the tile drawn on is added to it. The
    // painter's state is restored when this ends.
    TileOsdPainter(QPainter& painter, const win::RECT& tile, QRegion* drawn = nullptr);
    ~TileOsdPainter();
    TileOsdPainter(const TileOsdPainter&) = delete;
    TileOsdPainter& operator=(const TileOsdPainter&) = delete;

    // The text font and its measures (for fitting a text to its box).
    const QFont& Font() const { return m_font; }
    const QFontMetrics& Metrics() const { return m_metrics; }

    // "%02d" of channel + 1 in red over black in the channel-number box.
    void ChannelNumber(int channel);
    // `text`, fitted by the caller, in cyan over its shadow in `box`
    // (CameraTitleRect).
    void CameraTitle(const win::RECT& box, const QString& text);
    // Live text line `row`, fitted to its row, in cyan over its shadow.
    void TextLine(int row, const QString& text);
    // `icon` stretched into `box` (a null icon draws nothing).
    void Icon(const win::RECT& box, const QImage& icon);
    // The status box of `code` (none for a code outside 0..5): its fill, the
    // letter in black (bold) and, but for code 0, in white over it.
    void StatusBox(int code, bool covert);
    // "yyyy.mm.dd hh:mm:ss" text right-aligned at the bottom right, white or
    // green, over its shadow; `keyFill` first fills its box with the overlay
    // colour key. Gives the text's width and, in `height`, its height.
    int Date(const QString& text, bool green, bool keyFill, int* height);
    // The whole site title in green over its shadow at the bottom left.
    void SiteTitle(const QString& text);
    // The site title of a recorded picture: room for it is the tile's width
    // less 20 and the width of the date (`dateWidth`, -1 when no date was
    // drawn); without room nothing is drawn, and beside a date a title that
    // does not fit is cut by its mean character width and gets "...".
    void RecordedSiteTitle(const QString& text, int dateWidth);

private:
    void Note(const win::RECT& box, bool shadow);
    void Shadowed(const win::RECT& box, const QString& text, const QColor& colour, int flags);

    QPainter& m_p;
    win::RECT m_tile;
    QRegion* m_drawn;
    QFont m_font;
    QFontMetrics m_metrics;
};

}  // namespace tile_draw
