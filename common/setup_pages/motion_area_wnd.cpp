/*
 * Paints a preview picture and the marked cells over it into one off-screen image, and turns mouse
 * drags into cell ranges to mark or clear. Redraw is the common drawing path for the timer, drags
 * and the two whole-grid commands: it renders into m_image through m_painter and invalidates, and
 * WM_PAINT only copies that image out. Press, move and release share m_drag, m_dragRect and
 * m_bRectVisible, and EndDrag closes a drag. Create has to come before any drawing, since it
 * prepares the image, opens the preview and starts the timer; WM_DESTROY stops the timer, ends the
 * painter and closes the preview.
 */
#include "common/setup_pages/motion_area_wnd.h"

#include "platform/ui/dc.h"

#include <algorithm>
#include <array>

namespace setup_pages {

namespace {

QColor Colour(win::COLORREF c) { return QColor(win::GetRValue(c), win::GetGValue(c), win::GetBValue(c)); }

// The boundary after the cell under `offset` along a row or column of
// `cells` cells of `size` pixels; a pointer before or past the grid counts
// as on its first or last cell.
int CellEnd(int offset, int size, int cells) { return (std::clamp(offset, 0, size * cells - 1) / size + 1) * size; }

// A row of the area's 32-bit image, written in place: the buffer the area's
// painter draws into (which a non-const access would detach from a copy
// someone holds). The grid and the marks are written this way rather than
// through a painter call a line or a cell.
QRgb* PixelRow(QImage& image, int y) { return reinterpret_cast<QRgb*>(const_cast<uchar*>(image.constScanLine(y))); }

// For example ff0000ff over ff402010 gives ff4020ff, so a black marker pixel leaves the picture as
// it was. __restrict promises that the two runs do not overlap, which holds because marker and
// area are separate images.
void OrPixels(QRgb* __restrict to, const QRgb* __restrict from, int count) {
    for (int x = 0; x < count; ++x) to[x] |= from[x];
}

}  // namespace

QImage MakeStripedMarker(int width, int height, int stripe, std::initializer_list<QRgb> colours) {
    QImage marker(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    const int band = std::max(stripe, 1);
    const size_t count = std::max<size_t>(colours.size(), 1);
    for (int y = 0; y < marker.height(); ++y) {
        // With stripe 2 and two colours, rows 0 and 1 take the first, rows 2 and 3 the second, and
        // row 4 starts over. An empty list gives a black marker, which changes nothing when ORed
        // onto a picture.
        const QRgb colour = colours.size() ? colours.begin()[static_cast<size_t>(y / band) % count] : qRgb(0, 0, 0);
        auto* line = reinterpret_cast<QRgb*>(marker.scanLine(y));
        std::fill(line, line + marker.width(), colour);
    }
    return marker;
}

CMotionAreaWnd::CMotionAreaWnd() = default;

// The window is destroyed here, while this class's WindowProc and members still exist, so that
// WM_DESTROY reaches the clean-up below; from the base destructor the override would no longer be
// called.
CMotionAreaWnd::~CMotionAreaWnd() { DestroyWindow(); }

win::BOOL CMotionAreaWnd::Create(ui::CWnd* parent, int x, int y, win::UINT id, const MotionLayout& layout,
                                 const QImage& marker, const char* memoryName) {
    // SetLayout stands last, so a missing parent or an existing window leaves the layout
    // untouched.
    if (!parent || IsWindow() || !m_cells.SetLayout(layout)) return FALSE;
    m_marker = marker.convertToFormat(QImage::Format_RGB32);
    const win::RECT rect{x, y, x + layout.areaWidth, y + layout.areaHeight};
    if (!CWnd::Create("MotionArea", ui::WS_CHILD | ui::WS_VISIBLE, rect, parent, id)) return FALSE;
    PrepareImage();
    m_preview.Open(memoryName);
    SetTimer(kRedrawTimer, kRedrawPeriod);
    return TRUE;
}

bool CMotionAreaWnd::SetLayout(const MotionLayout& layout) {
    // A copy, because SetLayout overwrites the object that Layout() refers to.
    const MotionLayout before = m_cells.Layout();
    if (!m_cells.SetLayout(layout)) return false;
    // The drag rectangle is in pixels snapped to the old cells, and would name other cells once
    // divided by the new cell size.
    EndDrag();
    if (IsWindow() && (before.areaWidth != layout.areaWidth || before.areaHeight != layout.areaHeight)) {
        win::RECT rect;
        GetWindowRect(&rect);
        // GetWindowRect answers in screen coordinates, while MoveWindow takes a child's position
        // in its parent's client coordinates.
        GetParent()->ScreenToClient(&rect);
        MoveWindow(rect.left, rect.top, layout.areaWidth, layout.areaHeight);
        PrepareImage();
    }
    return true;
}

void CMotionAreaWnd::PrepareImage() {
    const MotionLayout& g = m_cells.Layout();
    if (m_image.width() == g.areaWidth && m_image.height() == g.areaHeight) return;
    // A painter must end before its image is replaced, as Qt does not allow a paint device to go
    // away while it is being painted on.
    if (m_painter.isActive()) m_painter.end();
    m_image = QImage(g.areaWidth, g.areaHeight, QImage::Format_RGB32);
    m_image.fill(Qt::black);
    m_painter.begin(&m_image);
}

void CMotionAreaWnd::SelectAll() {
    if (!Marking()) return;
    m_cells.MarkAll(m_nCamera, true);
    Redraw();
}

void CMotionAreaWnd::ClearAll() {
    if (!Marking()) return;
    m_cells.MarkAll(m_nCamera, false);
    Redraw();
}

void CMotionAreaWnd::Redraw() {
    // Without a view or an active painter the cells may still have changed, but the window is not
    // repainted.
    if (!m_preview.HasView() || !m_painter.isActive()) return;
    Render();
    Invalidate(FALSE);
}

void CMotionAreaWnd::Render() {
    const QRect area = m_image.rect();
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Blacks out the previous frame's grid and marks when no picture will cover them. For a
    // picture the fill is skipped, so Draw has to cover the whole area itself.
    if (m_preview.Shows() != PreviewShows::Picture) m_painter.fillRect(area, Qt::black);
    m_lastShown = m_preview.Draw(m_painter, area);
    if (m_lastShown != PreviewShows::Picture || !Overlay()) return;
    if (m_bShowGrid) DrawGrid();
    if (!Marking()) return;
    // Drawn first, the red frame has the marker ORed over it where they meet; drawn last, it stays
    // plain red.
    if (m_bFrameUnderMarks) DrawFrame();
    DrawMarks();
    if (!m_bFrameUnderMarks) DrawFrame();
}

// One-pixel grey lines above each row of cells and left of each column,
// as opaque fills.
void CMotionAreaWnd::DrawGrid() {
    const MotionLayout& g = m_cells.Layout();
    const QRgb grey = Colour(kGridColour).rgb();
    const int imageWidth = m_image.width(), imageHeight = m_image.height();
    const int width = std::min(g.areaWidth, imageWidth), height = std::min(g.areaHeight, imageHeight);
    // Lines are stepped in pixels, not bytes: an image 320 pixels wide has 1280 bytes a line, a
    // stride of 320.
    const ptrdiff_t stride = m_image.bytesPerLine() / ptrdiff_t(sizeof(QRgb));
    QRgb* const pixels = PixelRow(m_image, 0);
    for (int r = 0; r < g.rows; ++r) {
        const int y = r * g.cellHeight;
        if (y >= 0 && y < imageHeight) std::fill(pixels + y * stride, pixels + y * stride + std::max(width, 0), grey);
    }
    if (g.cellWidth <= 0) {  // every column line on the first
        if (g.columns > 0 && imageWidth > 0)
            for (int y = 0; y < height; ++y) pixels[y * stride] = grey;
        return;
    }
    // Rounded up so that a partly visible last column keeps its line, while each x stays inside
    // the image: at width 350 and cells of 16 this gives at most 22 lines, the last at x = 336.
    const int columns = std::min(g.columns, (imageWidth + g.cellWidth - 1) / g.cellWidth);
    for (int y = 0; y < height; ++y) {
        QRgb* line = pixels + y * stride;
        for (int k = 0, x = 0; k < columns; ++k, x += g.cellWidth) line[x] = grey;
    }
}

// The marker's top-left part ORed into every marked cell (the raster
// operation source OR destination; both images are opaque 32-bit).
void CMotionAreaWnd::DrawMarks() {
    const MotionLayout& g = m_cells.Layout();
    const int partWidth = std::min(g.cellWidth, m_marker.width());
    const int partHeight = std::min(g.cellHeight, m_marker.height());
    const int width = m_image.width(), height = m_image.height();
    const ptrdiff_t stride = m_image.bytesPerLine() / ptrdiff_t(sizeof(QRgb));
    const ptrdiff_t markerStride = m_marker.bytesPerLine() / ptrdiff_t(sizeof(QRgb));
    QRgb* const pixels = PixelRow(m_image, 0);
    const QRgb* const marker = reinterpret_cast<const QRgb*>(m_marker.constBits());
    // Left uninitialised, since just the first `marked` entries are read. A layout that fits has
    // no more columns than stored cells in a row, and those take at most 1440 bytes.
    std::array<int, kMotionAreaBytes> lefts;  // more than the columns of any layout
    for (int r = 0; r < g.rows; ++r) {
        const int top = r * g.cellHeight;
        const int rows = std::min(partHeight, height - top);
        if (top < 0 || rows <= 0) continue;
        // The marked cells of the row that show, then the marker's rows
        // into all of them, an image row at a time.
        size_t marked = 0;
        for (int k = 0; k < g.columns && marked < lefts.size(); ++k) {
            const int left = k * g.cellWidth;
            // Cell state is looked up once per cell here instead of once per pixel row in the loop
            // below.
            if (left >= 0 && left < width && m_cells.Marked(k, r, m_nCamera)) lefts[marked++] = left;
        }
        for (int y = 0; y < rows; ++y) {
            QRgb* line = pixels + (top + y) * stride;
            const QRgb* from = marker + y * markerStride;
            // Each cell starts again at the marker's left edge, and the count is cut at the
            // image's right edge so that no write runs into the next line.
            for (size_t i = 0; i < marked; ++i) OrPixels(line + lefts[i], from, std::min(partWidth, width - lefts[i]));
        }
    }
}

void CMotionAreaWnd::DrawFrame() {
    if (!m_bRectVisible) return;
    // QRect includes its second point, hence the - 1: corners 16 and 48 give pixels 16 to 47,
    // width 32. A drag to the left or upwards gives a width or height of zero or less and draws no
    // frame.
    const QRect r = QRect(QPoint(m_dragRect.left, m_dragRect.top), QPoint(m_dragRect.right - 1, m_dragRect.bottom - 1));
    if (r.width() <= 0 || r.height() <= 0) return;
    const QColor red = Colour(kFrameColour);
    m_painter.fillRect(r.left(), r.top(), r.width(), 1, red);
    m_painter.fillRect(r.left(), r.bottom(), r.width(), 1, red);
    m_painter.fillRect(r.left(), r.top(), 1, r.height(), red);
    m_painter.fillRect(r.right(), r.top(), 1, r.height(), red);
}

bool CMotionAreaWnd::Inside(int x, int y) const {
    const MotionLayout& g = m_cells.Layout();
    return x >= 0 && x < g.areaWidth && y >= 0 && y < g.areaHeight;
}

void CMotionAreaWnd::OnButtonDown(DragKind kind, int x, int y) {
    // This also guards the divisions below: before a layout is set the area is 0 by 0, so no press
    // gets through to a cell size of zero.
    if (!Inside(x, y)) return;
    if (kind == DragKind::Set && !Marking()) return;
    const MotionLayout& g = m_cells.Layout();
    // An accepted press of the other button during a drag takes the drag over, and the first
    // button's release is then ignored.
    m_drag = kind;
    // Snaps to the cell's left edge, so x = 37 with cells of 16 gives 32. Both corners start
    // equal, making the range empty until the mouse moves.
    m_dragRect.left = m_dragRect.right = x / g.cellWidth * g.cellWidth;
    m_dragRect.top = m_dragRect.bottom = y / g.cellHeight * g.cellHeight;
}

void CMotionAreaWnd::OnMouseMove(int x, int y) {
    if (m_drag == DragKind::None) return;
    // Capture is taken at the first move, so that moves and the release still arrive once the
    // pointer leaves the window.
    if (GetCapture() != this) SetCapture();
    const MotionLayout& g = m_cells.Layout();
    // The moving corner is the far edge of the cell under the pointer: with 22 cells of 16, x = 37
    // gives 48, x = -5 gives 16 and x = 400 gives 352.
    m_dragRect.right = CellEnd(x, g.cellWidth, g.columns);
    m_dragRect.bottom = CellEnd(y, g.cellHeight, g.rows);
    m_bRectVisible = true;
    Redraw();
}

void CMotionAreaWnd::OnButtonUp(DragKind kind) {
    if (m_drag == DragKind::None || m_drag != kind) return;
    const MotionLayout& g = m_cells.Layout();
    // The corners are multiples of the cell size, so the divisions are exact and the far ones are
    // exclusive ends: 32 to 48 with cells of 16 is columns [2, 3), column 2 alone.
    const MotionCellRange cells{m_dragRect.left / g.cellWidth, m_dragRect.right / g.cellWidth,
                                m_dragRect.top / g.cellHeight, m_dragRect.bottom / g.cellHeight};
    // The marking gate is not asked again, so a set drag begun while it was open still marks.
    if (m_bRectVisible) m_cells.Mark(cells, m_nCamera, kind == DragKind::Set);
    EndDrag();
    Redraw();
}

void CMotionAreaWnd::EndDrag() {
    m_drag = DragKind::None;
    m_bRectVisible = false;
    // Only this window's own capture is released; another window may hold it by now.
    if (GetCapture() == this) ReleaseCapture();
}

ui::LRESULT CMotionAreaWnd::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    // These are signed, since captured moves can lie left of or above the window, and they mean
    // something for the mouse messages alone.
    const int x = ui::GET_X_LPARAM(lParam), y = ui::GET_Y_LPARAM(lParam);
    switch (msg) {
    case win::WM_PAINT: {
        // Constructed even when there is nothing to draw, because it is what validates the window;
        // otherwise WM_PAINT would keep coming.
        ui::CPaintDC dc(this);
        if (QPainter* painter = dc.GetPainter(); painter && m_preview.HasView() && !m_image.isNull())
            painter->drawImage(0, 0, m_image);
        return 0;
    }
    // Reports the background as erased, which avoids a flash before the image is copied over it.
    case win::WM_ERASEBKGND: return 1;
    case win::WM_TIMER:
        if (wParam != kRedrawTimer) break;
        Redraw();
        return 0;
    case win::WM_LBUTTONDOWN: OnButtonDown(DragKind::Set, x, y); return 0;
    case win::WM_RBUTTONDOWN: OnButtonDown(DragKind::Clear, x, y); return 0;
    case win::WM_MOUSEMOVE: OnMouseMove(x, y); return 0;
    case win::WM_LBUTTONUP: OnButtonUp(DragKind::Set); return 0;
    case win::WM_RBUTTONUP: OnButtonUp(DragKind::Clear); return 0;
    case win::WM_DESTROY:
        KillTimer(kRedrawTimer);
        EndDrag();
        if (m_painter.isActive()) m_painter.end();
        m_preview.Close();
        // Leaves the switch rather than returning, so that the base class handles the destruction
        // too.
        break;
    default: break;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}

}  // namespace setup_pages
