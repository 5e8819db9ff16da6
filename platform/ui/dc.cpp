/*
 * Carries out GDI-style drawing calls with a QPainter. The painter is either borrowed from a
 * caller or owned and opened on a selected bitmap or on a printer between StartDoc and EndDoc;
 * m_pPainter points at the one in use and is null when there is nothing to draw on. Selecting a
 * pen, brush or font only records it, and the drawing methods put it on the painter just before
 * they use it. Blits take their source from the bitmap of a memory context and meet in DrawImage.
 */
#include "platform/ui/dc.h"

#include "platform/ui/wnd.h"

#include <QFontMetrics>
#include <QPrinter>

namespace ui {

namespace {

// GDI leaves out the right and bottom edges, while QRect's corner points are both inside: l 0 and
// r 10 give columns 0 to 9, width 10.
QRect ToQRect(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)).normalized(); }

// "&x" marks a mnemonic; "&&" is an ampersand.
QString WithoutPrefix(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The character after '&' is copied without a look, so "A&&B" gives "A&B". An '&' at the
        // very end has nothing to mark and stays.
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
        }
        out += text[i];
    }
    return out;
}

}  // namespace

CDC::CDC() = default;

CDC::~CDC() { DeleteDC(); }

// Returns the context to its unattached state, and runs before each new attachment. The painter is
// ended before the printer goes, since a QPainter must not outlive the device it is active on.
// Selected pens, brushes and fonts, colours and modes are kept and carry over to the next
// attachment.
void CDC::DeleteDC() {
    if (m_bPrinting) EndDoc();
    if (m_ownPainter && m_ownPainter->isActive()) m_ownPainter->end();
    m_ownPainter.reset();
    m_printer.reset();
    m_pPainter = nullptr;
    // Breaks the link from the bitmap's side too; otherwise it would still count as selected here
    // and other contexts would refuse it.
    if (m_pBitmap) m_pBitmap->m_pSelectedInto = nullptr;
    m_pBitmap = nullptr;
    m_bMemory = false;
}

// The painter stays the caller's: it is never ended here and has to stay alive while attached. A
// null or inactive one is refused before DeleteDC, so the earlier attachment survives.
BOOL CDC::AttachPainter(QPainter* painter) {
    if (!painter || !painter->isActive()) return FALSE;
    DeleteDC();
    m_pPainter = painter;
    return TRUE;
}

// The argument is not used. The context has no painter, and so cannot draw, until a bitmap is
// selected into it.
BOOL CDC::CreateCompatibleDC(CDC*) {
    DeleteDC();
    m_bMemory = true;
    return TRUE;
}

// Takes ownership of the printer but opens no painter; StartDoc does that. GetDeviceCaps can
// already answer in between, so pages can be laid out before printing starts.
BOOL CDC::AttachPrinter(std::unique_ptr<QPrinter> printer) {
    if (!printer) return FALSE;
    DeleteDC();
    m_printer = std::move(printer);
    return TRUE;
}

bool CDC::BeginOnBitmap() {
    // A QPainter works on one device at a time, so painting on the previous bitmap ends before
    // begin() is called for the new one.
    if (m_ownPainter && m_ownPainter->isActive()) m_ownPainter->end();
    m_pPainter = nullptr;
    if (!m_pBitmap || m_pBitmap->IsNull()) return false;
    if (!m_ownPainter) m_ownPainter = std::make_unique<QPainter>();
    if (!m_ownPainter->begin(&m_pBitmap->GetImage())) return false;
    m_pPainter = m_ownPainter.get();
    return true;
}

// Only a memory context takes a bitmap, and a bitmap can be in one context at a time. Selecting
// null takes the current one out and leaves the context without a painter.
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    if (!m_bMemory) return nullptr;
    if (bitmap && bitmap->m_pSelectedInto && bitmap->m_pSelectedInto != this) return nullptr;  // in another context
    CBitmap* previous = m_pBitmap;
    // Cleared before the new link is set, so selecting the same bitmap again still ends with the
    // link in place.
    if (previous) previous->m_pSelectedInto = nullptr;
    m_pBitmap = bitmap;
    if (bitmap) bitmap->m_pSelectedInto = this;
    BeginOnBitmap();
    return previous;
}

// The pen is not copied, so it must live as long as it is selected. A null result means no pen
// object was selected; passing null goes back to the stock pen.
CPen* CDC::SelectObject(CPen* pen) {
    CPen* previous = m_pPen;
    m_pPen = pen;
    m_bNullPen = false;
    return previous;
}

CBrush* CDC::SelectObject(CBrush* brush) {
    CBrush* previous = m_pBrush;
    m_pBrush = brush;
    m_bNullBrush = false;
    return previous;
}

CFont* CDC::SelectObject(CFont* font) {
    CFont* previous = m_pFont;
    m_pFont = font;
    return previous;
}

// Brushes and pens other than the null ones are built into m_stockBrush or m_stockPen, which
// ApplyBrush and ApplyPen use while no object is selected. That is why the selected pointer is
// cleared in each case. An unknown index changes nothing.
BOOL CDC::SelectStockObject(int index) {
    switch (index) {
    case WHITE_BRUSH:
        m_stockBrush.CreateSolidBrush(RGB(255, 255, 255));
        m_pBrush = nullptr;
        m_bNullBrush = false;
        return TRUE;
    case GRAY_BRUSH:
        m_stockBrush.CreateSolidBrush(RGB(128, 128, 128));
        m_pBrush = nullptr;
        m_bNullBrush = false;
        return TRUE;
    case BLACK_BRUSH:
        m_stockBrush.CreateSolidBrush(0);
        m_pBrush = nullptr;
        m_bNullBrush = false;
        return TRUE;
    case NULL_BRUSH:
        m_pBrush = nullptr;
        m_bNullBrush = true;
        return TRUE;
    case WHITE_PEN:
        m_stockPen.CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
        m_pPen = nullptr;
        m_bNullPen = false;
        return TRUE;
    case BLACK_PEN:
        m_stockPen.CreatePen(PS_SOLID, 1, 0);
        m_pPen = nullptr;
        m_bNullPen = false;
        return TRUE;
    case NULL_PEN:
        m_pPen = nullptr;
        m_bNullPen = true;
        return TRUE;
    // With no font selected, ApplyFont uses its own fallback font.
    case DEFAULT_GUI_FONT: m_pFont = nullptr; return TRUE;
    default: return FALSE;
    }
}

// The mask drops the top byte, which is not part of the colour: 0x020000FF is stored as
// 0x000000FF.
COLORREF CDC::SetTextColor(COLORREF c) { return std::exchange(m_textColor, c & 0xFFFFFF); }
COLORREF CDC::SetBkColor(COLORREF c) { return std::exchange(m_bkColor, c & 0xFFFFFF); }
// An unknown mode leaves the current one and returns 0; SetROP2 and SetStretchBltMode do the same.
int CDC::SetBkMode(int mode) { return (mode == TRANSPARENT || mode == OPAQUE) ? std::exchange(m_nBkMode, mode) : 0; }
int CDC::SetROP2(int mode) { return (mode >= R2_BLACK && mode <= R2_WHITE) ? std::exchange(m_nRop2, mode) : 0; }
int CDC::SetStretchBltMode(int mode) {
    return (mode >= 1 && mode <= HALFTONE) ? std::exchange(m_nStretchMode, mode) : 0;
}

// Puts the selected pen and the ROP2 mode on the painter. The painter must exist, so callers check
// IsValid() first. A pen that is selected but not yet created counts as none, and the stock pen is
// used.
void CDC::ApplyPen() {
    const CPen* pen = m_pPen && m_pPen->m_bCreated ? m_pPen : &m_stockPen;
    if (m_bNullPen || pen->m_nStyle == PS_NULL) {
        m_pPainter->setPen(Qt::NoPen);
    } else {
        QPen p(ToQColor(pen->m_color));
        p.setWidth(pen->m_nWidth);  // 0 and 1 are one pixel
        // A cosmetic pen keeps its width in device pixels whatever transform the painter has.
        p.setCosmetic(true);
        switch (pen->m_nStyle) {
        case PS_DASH: p.setStyle(Qt::DashLine); break;
        case PS_DOT: p.setStyle(Qt::DotLine); break;
        case PS_DASHDOT: p.setStyle(Qt::DashDotLine); break;
        case PS_DASHDOTDOT: p.setStyle(Qt::DashDotDotLine); break;
        default: p.setStyle(Qt::SolidLine); break;
        }
        m_pPainter->setPen(p);
    }
    // Only Qt's raster engine is given the RasterOp modes. On other engines, and for ROP2 modes
    // not listed here, drawing simply covers what is there.
    const bool raster = m_pPainter->paintEngine() && m_pPainter->paintEngine()->type() == QPaintEngine::Raster;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    if (raster) {
        switch (m_nRop2) {
        case R2_NOT: mode = QPainter::RasterOp_NotDestination; break;
        case R2_XORPEN: mode = QPainter::RasterOp_SourceXorDestination; break;
        case R2_NOTXORPEN: mode = QPainter::RasterOp_NotSourceXorDestination; break;
        default: break;
        }
    }
    m_pPainter->setCompositionMode(mode);
    m_pPainter->setRenderHint(QPainter::Antialiasing, false);
}

// Sets the brush only. The composition mode is the one ApplyPen left, which is why shapes call
// ApplyPen as well.
void CDC::ApplyBrush() {
    const CBrush* brush = m_pBrush && m_pBrush->m_bCreated ? m_pBrush : &m_stockBrush;
    m_pPainter->setBrush(m_bNullBrush ? QBrush(Qt::NoBrush) : QBrush(ToQColor(brush->m_color)));
}

void CDC::ApplyFont() {
    if (m_pFont && m_pFont->m_bCreated) {
        m_pPainter->setFont(m_pFont->GetQFont());
    } else {
        // One font shared by all contexts and created on first use.
        static CFont fallback;
        if (!fallback.m_bCreated) fallback.CreatePixelFont("MS Shell Dlg", 11);
        m_pPainter->setFont(fallback.GetQFont());
    }
    // Qt draws text with the pen, so this replaces the line pen; line and shape methods call
    // ApplyPen again each time.
    m_pPainter->setPen(ToQColor(m_textColor));
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Only records the position, so it works without a painter.
POINT CDC::MoveTo(int x, int y) { return std::exchange(m_pos, POINT{x, y}); }

BOOL CDC::LineTo(int x, int y) {
    if (!IsValid()) return FALSE;
    ApplyPen();
    // GDI leaves the end point out.
    const QPoint a(m_pos.x, m_pos.y);
    const QPoint b(x, y);
    // With no distance to cover, len below would be 0 and the division by it invalid.
    if (a == b) {
        m_pos = POINT{x, y};
        return TRUE;
    }
    const QPoint d = b - a;
    const int len = std::max(std::abs(d.x()), std::abs(d.y()));
    // Pulls the end back by one step along the longer axis: from (0,0) to (10,5), len is 10 and
    // the line ends at (9,4.5). The recorded position is still the full (10,5), so a following
    // LineTo joins on.
    const QPointF end = QPointF(b) - QPointF(d) / len;
    m_pPainter->drawLine(QPointF(a), end);
    m_pos = POINT{x, y};
    return TRUE;
}

BOOL CDC::Rectangle(int l, int t, int r, int b) {
    if (!IsValid()) return FALSE;
    const QRect rc = ToQRect(l, t, r, b);
    ApplyPen();
    ApplyBrush();
    // The fill covers the whole rectangle, so it reaches the edges even when there is no pen.
    if (m_pPainter->brush().style() != Qt::NoBrush) m_pPainter->fillRect(rc, m_pPainter->brush());
    if (m_pPainter->pen().style() != Qt::NoPen) {
        // Without this drawRect would fill a second time, and under R2_XORPEN that would undo the
        // first fill.
        m_pPainter->setBrush(Qt::NoBrush);
        // drawRect outlines one pixel more than the width it is given: for 0 to 10 it gets width 9
        // and the outline runs through pixels 0 and 9.
        m_pPainter->drawRect(rc.adjusted(0, 0, -1, -1));
    }
    return TRUE;
}

BOOL CDC::Ellipse(int l, int t, int r, int b) {
    if (!IsValid()) return FALSE;
    ApplyPen();
    ApplyBrush();
    // One less in each direction, as in Rectangle, keeps the outline inside the excluded right and
    // bottom edges.
    m_pPainter->drawEllipse(ToQRect(l, t, r, b).adjusted(0, 0, -1, -1));
    return TRUE;
}

BOOL CDC::Polygon(const POINT* points, int count) {
    if (!IsValid() || !points || count < 2) return FALSE;
    QPolygon poly;
    for (int i = 0; i < count; ++i) poly << QPoint(points[i].x, points[i].y);
    ApplyPen();
    ApplyBrush();
    // drawPolygon joins the last point to the first, so callers need not repeat it, and fills by
    // the odd-even rule unless told otherwise.
    m_pPainter->drawPolygon(poly);
    return TRUE;
}

// Stays open and unfilled, so no brush is applied. The current position is neither used nor moved.
BOOL CDC::Polyline(const POINT* points, int count) {
    if (!IsValid() || !points || count < 2) return FALSE;
    QPolygon poly;
    for (int i = 0; i < count; ++i) poly << QPoint(points[i].x, points[i].y);
    ApplyPen();
    m_pPainter->drawPolyline(poly);
    return TRUE;
}

void CDC::FillSolidRect(const RECT& rc, COLORREF color) {
    if (!IsValid()) return;
    // Fills ignore the ROP2 mode, so a mode left over from ApplyPen has to be reset.
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_pPainter->fillRect(ToQRect(rc.left, rc.top, rc.right, rc.bottom), ToQColor(color));
    // A later TextOut or DrawText in OPAQUE mode therefore paints its background in this colour.
    m_bkColor = color & 0xFFFFFF;  // as GDI, which paints with the background colour
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    FillSolidRect(RECT{x, y, x + cx, y + cy}, color);
}

// Uses the brush passed in, not the selected one, and draws nothing for a null or uncreated brush.
void CDC::FillRect(const RECT& rc, const CBrush* brush) {
    if (!IsValid() || !brush || !brush->m_bCreated) return;
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_pPainter->fillRect(ToQRect(rc.left, rc.top, rc.right, rc.bottom), ToQColor(brush->m_color));
}

// Four one-pixel strips inside the rectangle, drawn with the brush's colour; the selected pen
// plays no part. For right 10 the right strip is column 9.
void CDC::FrameRect(const RECT& rc, const CBrush* brush) {
    if (!IsValid() || !brush || !brush->m_bCreated || rc.right <= rc.left || rc.bottom <= rc.top) return;
    const QColor c = ToQColor(brush->m_color);
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_pPainter->fillRect(QRect(rc.left, rc.top, RectWidth(rc), 1), c);
    m_pPainter->fillRect(QRect(rc.left, rc.bottom - 1, RectWidth(rc), 1), c);
    m_pPainter->fillRect(QRect(rc.left, rc.top, 1, RectHeight(rc)), c);
    m_pPainter->fillRect(QRect(rc.right - 1, rc.top, 1, RectHeight(rc)), c);
}

void CDC::Draw3dRect(const RECT& rc, COLORREF topLeft, COLORREF bottomRight) {
    if (!IsValid() || rc.right <= rc.left || rc.bottom <= rc.top) return;
    const int w = RectWidth(rc), h = RectHeight(rc);
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The top and left strips stop one pixel short, so the top right and bottom left corners take
    // the bottomRight colour. At width 10 the top strip covers columns 0 to 8.
    m_pPainter->fillRect(QRect(rc.left, rc.top, w - 1, 1), ToQColor(topLeft));
    m_pPainter->fillRect(QRect(rc.left, rc.top, 1, h - 1), ToQColor(topLeft));
    m_pPainter->fillRect(QRect(rc.right - 1, rc.top, 1, h), ToQColor(bottomRight));
    m_pPainter->fillRect(QRect(rc.left, rc.bottom - 1, w, 1), ToQColor(bottomRight));
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
    if (!IsValid()) return CLR_INVALID;
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_pPainter->fillRect(QRect(x, y, 1, 1), ToQColor(color));
    return color & 0xFFFFFF;
}

// Reads from the selected bitmap only: a context on a window or printer, or a point outside the
// bitmap, gives CLR_INVALID.
COLORREF CDC::GetPixel(int x, int y) const {
    const QImage* img = GetImage();
    if (!img || !img->valid(x, y)) return CLR_INVALID;
    if (m_pPainter && m_pPainter->isActive()) m_pPainter->paintEngine();  // drawing so far is in the image
    return FromQColor(img->pixelColor(x, y));
}

BOOL CDC::TextOut(int x, int y, const QString& text) {
    if (!IsValid()) return FALSE;
    ApplyFont();
    const QFontMetrics fm(m_pPainter->font());
    if (m_nBkMode == OPAQUE)
        m_pPainter->fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), ToQColor(m_bkColor));
    // y is the top of the text, while Qt draws from the baseline: with y 20 and an ascent of 12
    // the baseline is at 32.
    m_pPainter->drawText(QPoint(x, y + fm.ascent()), text);
    return TRUE;
}

// Returns the height of the text, or 0 if it could not run. With DT_CALCRECT it paints nothing and
// only moves the right and bottom of the rectangle, which needs no painter. Otherwise the steps
// are font, flags, ellipsis, clip, background and text.
int CDC::DrawText(const QString& rawText, RECT* rect, UINT format) {
    if (!rect || (!IsValid() && !(format & DT_CALCRECT))) return 0;
    QFont font;
    if (m_pFont && m_pFont->m_bCreated) font = m_pFont->GetQFont();
    else if (IsValid()) {
        ApplyFont();
        font = m_pPainter->font();
    }
    const QFontMetrics fm(font);
    const QString text = (format & DT_NOPREFIX) ? rawText : WithoutPrefix(rawText);
    int flags = 0;
    flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
    }
    if (format & DT_EXPANDTABS) flags |= Qt::TextExpandTabs;
    QRect qr = ToQRect(rect->left, rect->top, rect->right, rect->bottom);
    // An empty or reversed rectangle becomes a zero-sized one at its top left corner, so it is not
    // turned round by normalized().
    if (rect->right <= rect->left || rect->bottom <= rect->top) qr = QRect(rect->left, rect->top, 0, 0);
    QString shown = text;
    if ((format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) &&
        (format & DT_SINGLELINE || !(format & DT_WORDBREAK)))
        shown = fm.elidedText(text, (format & DT_PATH_ELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight,
                              std::max(0, qr.width()));
    if (format & DT_CALCRECT) {
        // Text wraps at the rectangle's own width if it has one; without word wrap the limit is
        // wide enough not to matter. A 50 pixel wide line with left 10 sets right to 60.
        const int width = (format & DT_WORDBREAK) && qr.width() > 0 ? qr.width() : 100000;
        const QRect b =
            fm.boundingRect(QRect(rect->left, rect->top, width, 100000),
                            flags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom), text);
        rect->right = rect->left + b.width();
        rect->bottom = rect->top + b.height();
        return b.height();
    }
    // Set again because the painter has not seen a selected font yet: only the fallback branch
    // above went through ApplyFont.
    m_pPainter->setFont(font);
    m_pPainter->setPen(ToQColor(m_textColor));
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    QRect bounding;
    const QRect layout = (format & DT_NOCLIP) ? qr : qr;
    if (!(format & DT_NOCLIP)) {
        // Saved so that restore() below brings back the caller's clip. Intersecting keeps areas
        // already cut out by ExcludeClipRect cut out.
        m_pPainter->save();
        m_pPainter->setClipRect(qr, Qt::IntersectClip);
    }
    if (m_nBkMode == OPAQUE) {
        // Only the box around the text is filled, not the whole rectangle.
        const QRect b = fm.boundingRect(layout, flags, shown);
        m_pPainter->fillRect(b, ToQColor(m_bkColor));
    }
    m_pPainter->drawText(layout, flags, shown, &bounding);
    if (!(format & DT_NOCLIP)) m_pPainter->restore();
    return bounding.height() > 0 ? bounding.height() : fm.height();
}

// Measures one line as TextOut draws it, so an '&' counts as a character, unlike in DrawText.
SIZE CDC::GetTextExtent(const QString& text) const {
    QFont font = m_pFont && m_pFont->m_bCreated ? m_pFont->GetQFont() : (m_pPainter ? m_pPainter->font() : QFont());
    const QFontMetrics fm(font);
    return SIZE{fm.horizontalAdvance(text), fm.height()};
}

// The blit counterpart of the mode choice in ApplyPen. On engines other than raster, SRCAND,
// SRCPAINT and SRCINVERT are drawn as a plain copy.
void CDC::SetCompositionFor(DWORD rop) {
    const bool raster = m_pPainter->paintEngine() && m_pPainter->paintEngine()->type() == QPaintEngine::Raster;
    QPainter::CompositionMode mode = QPainter::CompositionMode_Source;
    if (raster) {
        switch (rop) {
        case SRCAND: mode = QPainter::RasterOp_SourceAndDestination; break;
        case SRCPAINT: mode = QPainter::RasterOp_SourceOrDestination; break;
        case SRCINVERT: mode = QPainter::RasterOp_SourceXorDestination; break;
        default: break;
        }
    } else {
        mode = QPainter::CompositionMode_SourceOver;
    }
    m_pPainter->setCompositionMode(mode);
    // Scaling is smooth only in HALFTONE mode; other modes keep hard pixel edges.
    m_pPainter->setRenderHint(QPainter::SmoothPixmapTransform, m_nStretchMode == HALFTONE);
}

// Draws part of an image scaled to the target size. The part is copied out before painting, so
// source and target may be the same bitmap even where they overlap.
BOOL CDC::DrawImage(int x, int y, int width, int height, const QImage& image, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, DWORD rop) {
    if (!IsValid() || image.isNull() || width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0) return FALSE;
    switch (rop) {
    case BLACKNESS:
    case WHITENESS:
        m_pPainter->setCompositionMode(QPainter::CompositionMode_Source);
        m_pPainter->fillRect(QRect(x, y, width, height).normalized(), rop == BLACKNESS ? Qt::black : Qt::white);
        return TRUE;
    case SRCCOPY:
    case SRCAND:
    case SRCPAINT:
    case SRCINVERT: break;
    default: return FALSE;
    }
    // Negative extents mirror.
    QImage part = image.copy(QRect(QPoint(xSrc, ySrc), QSize(std::abs(srcWidth), std::abs(srcHeight))).normalized());
    // Mirrors only if the signs differ; a negative width on both sides cancels out.
    const bool flipX = (width < 0) != (srcWidth < 0);
    const bool flipY = (height < 0) != (srcHeight < 0);
    if (flipX || flipY) part = part.mirrored(flipX, flipY);
    // For a negative width x is the rightmost column: x 10 and width -5 give left 6, covering
    // columns 6 to 10.
    const QRect target = QRect(QPoint(width < 0 ? x + width + 1 : x, height < 0 ? y + height + 1 : y),
                               QSize(std::abs(width), std::abs(height)));
    SetCompositionFor(rop);
    m_pPainter->drawImage(target, part);
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return TRUE;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop) {
    // These operations read no source, so they are handled first and src may be null.
    if (rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY || rop == DSTINVERT) {
        if (!IsValid()) return FALSE;
        const QRect rc = QRect(x, y, width, height).normalized();
        if (rop == PATCOPY) {
            ApplyBrush();
            m_pPainter->setCompositionMode(QPainter::CompositionMode_Source);
            m_pPainter->fillRect(rc, m_pPainter->brush());
        } else if (rop == DSTINVERT) {
            m_pPainter->setCompositionMode(QPainter::RasterOp_NotDestination);
            m_pPainter->fillRect(rc, Qt::black);
        } else {
            m_pPainter->setCompositionMode(QPainter::CompositionMode_Source);
            m_pPainter->fillRect(rc, rop == BLACKNESS ? Qt::black : Qt::white);
        }
        m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        return TRUE;
    }
    // Source and target sizes are the same, signs included, so nothing is scaled or mirrored.
    return StretchBlt(x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                     DWORD rop) {
    // GetImage() is null unless src is a memory context with a bitmap, so copying from a window or
    // printer context fails here.
    const QImage* img = src ? src->GetImage() : nullptr;
    if (!img) return FALSE;
    return DrawImage(x, y, width, height, *img, xSrc, ySrc, srcWidth, srcHeight, rop);
}

BOOL CDC::TransparentBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                         COLORREF key) {
    const QImage* img = src ? src->GetImage() : nullptr;
    if (!img || !IsValid() || width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) return FALSE;
    // Works on a copy with an alpha channel, so key pixels can be made transparent while the
    // source bitmap stays as it is.
    QImage part = img->copy(xSrc, ySrc, srcWidth, srcHeight).convertToFormat(QImage::Format_ARGB32);
    // qRgb sets alpha to 255, and each pixel is compared with its alpha forced to 255, so only the
    // colour counts. The match is exact; a near shade stays visible.
    const QRgb k = qRgb(GetRValue(key), GetGValue(key), GetBValue(key));
    for (int yy = 0; yy < part.height(); ++yy) {
        auto* row = reinterpret_cast<QRgb*>(part.scanLine(yy));
        for (int xx = 0; xx < part.width(); ++xx)
            if ((row[xx] | 0xFF000000u) == k) row[xx] = 0;
    }
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Smoothing would blend the transparent key pixels into their neighbours and soften the edges.
    m_pPainter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_pPainter->drawImage(QRect(x, y, width, height), part);
    return TRUE;
}

int CDC::StretchDIBits(int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                       const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
    if (usage != DIB_RGB_COLORS || !IsValid()) return 0;
    QImage img;
    if (!DibToImage(info, bits, SIZE_MAX, &img)) return 0;
    // Bottom-up bitmaps count source rows from the bottom.
    const int top = info->bmiHeader.biHeight > 0 ? img.height() - (ySrc + std::abs(srcHeight)) : ySrc;
    // For a bottom-up bitmap of 100 rows, ySrc 10 and srcHeight 20 give top 70, so image rows 70
    // to 89 are drawn.
    if (!DrawImage(x, y, width, height, img, xSrc, top, srcWidth, srcHeight, rop)) return 0;
    // The count of source rows, not of rows painted; 0 stands for failure.
    return std::abs(srcHeight);
}

// The image still belongs to the bitmap, so the pointer is good only while that bitmap exists.
QImage* CDC::GetImage() const {
    return m_bMemory && m_pBitmap && !m_pBitmap->IsNull() ? &m_pBitmap->GetImage() : nullptr;
}

int CDC::GetDeviceCaps(int index) const {
    if (m_printer) {
        // The printable area and the whole sheet, both in printer pixels. The PHYSICALOFFSET
        // values are the margins between them: a 10 mm left margin at 600 dots per inch is about
        // 236.
        const QRect page = m_printer->pageLayout().paintRectPixels(m_printer->resolution());
        const QRect full = m_printer->pageLayout().fullRectPixels(m_printer->resolution());
        switch (index) {
        case HORZRES: return page.width();
        case VERTRES: return page.height();
        case LOGPIXELSX:
        case LOGPIXELSY: return m_printer->resolution();
        case PHYSICALWIDTH: return full.width();
        case PHYSICALHEIGHT: return full.height();
        case PHYSICALOFFSETX: return page.left();
        case PHYSICALOFFSETY: return page.top();
        case HORZSIZE: return static_cast<int>(m_printer->pageLayout().paintRect(QPageLayout::Millimeter).width());
        case VERTSIZE: return static_cast<int>(m_printer->pageLayout().paintRect(QPageLayout::Millimeter).height());
        case BITSPIXEL: return 24;
        default: return 0;
        }
    }
    const QPaintDevice* dev = m_pPainter ? m_pPainter->device() : nullptr;
    switch (index) {
    case HORZRES: return dev ? dev->width() : 0;
    case VERTRES: return dev ? dev->height() : 0;
    case LOGPIXELSX:
    // A fixed value that does not depend on the device, so it is given even before a painter is
    // attached.
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return 32;
    default: return 0;
    }
}

int CDC::ExcludeClipRect(const RECT& rc) {
    if (!IsValid()) return ERROR;
    const QPaintDevice* dev = m_pPainter->device();
    // With no clip set yet, everything on the device is visible, so the cut starts from its full
    // area. The result becomes the painter's clip, so repeated calls add up.
    QRegion clip = m_pPainter->hasClipping() ? m_pPainter->clipRegion()
                                             : QRegion(0, 0, dev ? dev->width() : 0, dev ? dev->height() : 0);
    clip -= QRegion(QRect(QPoint(rc.left, rc.top), QPoint(rc.right - 1, rc.bottom - 1)).normalized());
    m_pPainter->setClipRegion(clip);
    if (clip.isEmpty()) return NULLREGION;
    // On a 100 by 100 device, excluding the top 20 rows leaves one rectangle; a hole in the middle
    // leaves several, which is COMPLEXREGION.
    return clip.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Opens the owned painter on the printer. Name, format and output file are set before begin(),
// because the printer takes them up when painting starts. A second call before EndDoc returns 0.
int CDC::StartDoc(const DOCINFO& info) {
    if (!m_printer || m_bPrinting) return 0;
    m_printer->setDocName(info.lpszDocName);
    if (!info.lpszOutput.isEmpty()) {
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(info.lpszOutput);
    }
    if (!m_ownPainter) m_ownPainter = std::make_unique<QPainter>();
    if (!m_ownPainter->begin(m_printer.get())) return 0;
    m_pPainter = m_ownPainter.get();
    m_bPrinting = true;
    m_nPages = 0;
    return 1;
}

int CDC::StartPage() {
    if (!m_bPrinting) return 0;
    // begin() already provides the first page, so only later pages ask for a new one: three pages
    // make two newPage() calls.
    if (m_nPages > 0 && !m_printer->newPage()) return 0;
    ++m_nPages;
    return 1;
}

// The page break is left to the next StartPage, so no blank page follows the last one.
int CDC::EndPage() { return m_bPrinting ? 1 : 0; }

// The printer is kept, so StartDoc can be called again on the same context. Until then m_pPainter
// is null and drawing calls fail.
int CDC::EndDoc() {
    if (!m_bPrinting) return 0;
    m_bPrinting = false;
    const bool ok = m_ownPainter->end();
    m_pPainter = nullptr;
    return ok ? 1 : 0;
}

int CDC::AbortDoc() {
    if (!m_bPrinting) return 0;
    // The painter is still active after the abort, so EndDoc follows to end it and clear the
    // printing state.
    m_printer->abort();
    return EndDoc() ? 1 : 1;
}

// Borrows the painter the window is using at the moment. If there is none the context stays
// without a painter, and drawing calls return without effect.
CPaintDC::CPaintDC(CWnd* wnd) {
    if (wnd && wnd->CurrentPainter()) AttachPainter(wnd->CurrentPainter());
}

}  // namespace ui
