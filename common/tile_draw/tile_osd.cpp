/*
 * Draws the items of one tile's display through a painter borrowed for the object's lifetime. The
 * constructor saves the painter's state and sets clip and font, the items then draw in boxes
 * worked out from the tile, and the destructor restores the state. Most texts go through Shadowed,
 * and what is drawn is reported through Note to the caller's region. Date returns the width that
 * RecordedSiteTitle needs, so the date is drawn first when both are shown.
 */
#include "common/tile_draw/tile_osd.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>

#include "common/tile_draw/osd_geometry.h"
#include "common/tile_draw/osd_paint.h"
#include "common/tile_draw/osd_status.h"
#include "common/tile_draw/osd_text.h"

namespace tile_draw {

namespace {

const QColor kCyan(51, 225, 230), kGreen(0, 255, 0), kRed(255, 0, 0);

QRect ToQRect(const win::RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
// A box whose edges have crossed counts as empty too.
bool IsEmpty(const win::RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

int TextHeightOf(const win::RECT& tile) { return OsdTextHeight(tile.bottom - tile.top); }

}  // namespace

// The metrics are built from m_font, so m_font must stay declared before m_metrics in the class.
TileOsdPainter::TileOsdPainter(QPainter& painter, const win::RECT& tile, QRegion* drawn)
    : m_p(painter), m_tile(tile), m_drawn(drawn), m_font(OsdFont(TextHeightOf(tile), 400)), m_metrics(m_font) {
    m_p.save();
    m_p.setClipRect(ToQRect(tile), Qt::IntersectClip);
    m_p.setFont(m_font);
}

TileOsdPainter::~TileOsdPainter() { m_p.restore(); }

void TileOsdPainter::Note(const win::RECT& box, bool shadow) {
    if (!m_drawn || IsEmpty(box)) return;
    QRect r = ToQRect(box);
    // The shadow reaches one pixel further right and down: a box ending at 21 is reported up to
    // 22, then cut to the tile as the clip does.
    if (shadow) r = r.united(r.translated(1, 1));
    *m_drawn += r.intersected(ToQRect(m_tile));
}

void TileOsdPainter::Shadowed(const win::RECT& box, const QString& text, const QColor& colour, int flags) {
    if (IsEmpty(box) || text.isEmpty()) return;
    DrawShadowText(m_p, ToQRect(box), text, colour, flags);
    Note(box, true);
}

void TileOsdPainter::ChannelNumber(int channel) {
    const win::RECT box = ChannelNumberRect(m_tile);
    if (IsEmpty(box)) return;
    const QString text = QStringLiteral("%1").arg(channel + 1, 2, 10, QLatin1Char('0'));
    const int flags = Qt::AlignLeft | Qt::AlignTop;
    m_p.setPen(Qt::black);
    DrawOsdText(m_p, ToQRect(box), flags, text);
    // Red goes over black at the same place, without an offset, so the box is noted without a
    // shadow.
    m_p.setPen(kRed);
    DrawOsdText(m_p, ToQRect(box), flags, text);
    Note(box, false);
}

void TileOsdPainter::CameraTitle(const win::RECT& box, const QString& text) {
    Shadowed(box, text, kCyan, Qt::AlignLeft | Qt::AlignTop);
}

void TileOsdPainter::TextLine(int row, const QString& text) {
    const win::RECT box = TextLineRect(m_tile, row);
    Shadowed(box, FitOsdText(m_metrics, text, box.right - box.left), kCyan, Qt::AlignLeft | Qt::AlignTop);
}

void TileOsdPainter::Icon(const win::RECT& box, const QImage& icon) {
    if (icon.isNull() || IsEmpty(box)) return;
    DrawIcon(m_p, box, icon);
    Note(box, false);
}

void TileOsdPainter::StatusBox(int code, bool covert) {
    StatusLook look;
    // The look is filled only on success, so nothing may read it before this check.
    if (!StatusLookOf(code, covert, &look)) return;
    const win::RECT box = StatusBoxRect(m_tile);
    if (IsEmpty(box)) return;
    const QRect area = ToQRect(box);
    m_p.fillRect(area, QColor(look.red, look.green, look.blue));
    Note(box, false);
    if (!look.letter) return;
    const QString letter(QChar(look.letter));
    const int size = OsdIconSize(m_tile.bottom - m_tile.top);
    // The wider bold letter stays visible as a dark rim around the normal white one drawn over it.
    m_p.setFont(OsdFont(size, 700));
    m_p.setPen(Qt::black);
    m_p.drawText(area, Qt::AlignCenter, letter);
    if (code != 0) {
        m_p.setFont(OsdFont(size, 400));
        m_p.setPen(Qt::white);
        m_p.drawText(area, Qt::AlignCenter, letter);
    }
    // The other items rely on the font set in the constructor.
    m_p.setFont(m_font);
}

int TileOsdPainter::Date(const QString& text, bool green, bool keyFill, int* height) {
    const int width = m_metrics.horizontalAdvance(text);
    if (height) *height = m_metrics.height();
    const win::RECT box = DateRect(m_tile, width);
    // The fill must come before the text, which it would otherwise cover.
    if (keyFill && !IsEmpty(box)) {
        m_p.fillRect(ToQRect(box), QColor(1, 0, 1));
        Note(box, false);
    }
    Shadowed(box, text, green ? kGreen : QColor(Qt::white), Qt::AlignRight | Qt::AlignTop);
    return width;
}

void TileOsdPainter::SiteTitle(const QString& text) {
    Shadowed(SiteNameRect(m_tile), text, kGreen, Qt::AlignLeft | Qt::AlignTop);
}

void TileOsdPainter::RecordedSiteTitle(const QString& text, int dateWidth) {
    // A date width of -1 takes no room; a 400 wide tile with a date of 120 leaves 260.
    const int room = (m_tile.right - m_tile.left) - 20 - std::max(dateWidth, 0);
    if (room < 0) return;
    QString shown = text;
    const int width = m_metrics.horizontalAdvance(text);
    // The empty check keeps the division by the text's length valid, and the lower limit of 1
    // covers a mean width that rounds down to 0.
    if (dateWidth >= 0 && width > room && !text.isEmpty())
        shown = text.left(room / std::max(1, width / int(text.size()))) + QStringLiteral("...");
    SiteTitle(shown);
}

}  // namespace tile_draw
