/*
 * A slider with a selected range, drawn as a yellow band between two red markers that can be
 * dragged. OnWidgetEvent paints the control itself and turns arrow keys into messages for
 * WindowProc, which also handles the mouse. Layout derives the channel and marker rectangles from
 * the client area and the current selection, and painting and hit testing both run it first. User
 * changes end in Changed, which repaints and tells the parent with a WM_HSCROLL whose parameters
 * are zero, so the parent has to read the values from the control.
 */
#include "common/controls/ex_slider_ctrl.h"

#include "common/controls/gdiplus_painter.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainterPath>

using namespace ui;

namespace {

// The right and bottom edges lie outside, as usual for a RECT.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

QRectF ToRectF(const RECT& r) { return QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}  // namespace

BOOL CExSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!CSliderCtrl::Create(style | TBS_NOTICKS, rect, parent, id)) return FALSE;
    // Double clicks reach the handler as their own message (CS_DBLCLKS).
    Layout();
    return TRUE;
}

void CExSliderCtrl::SetRange(int min, int max, BOOL redraw) {
    CSliderCtrl::SetRange(min, max, redraw);
    // A new range discards the selection and selects everything, so SetSelStart and SetSelEnd
    // belong after this call. It also switches the arrow keys on.
    m_nSelStart = GetRangeMin();
    m_nSelEnd = GetRangeMax();
    m_bRangeSet = 1;
    Invalidate();
}

void CExSliderCtrl::SetSelStart(int value) {
    if (value < GetRangeMin()) value = GetRangeMin();
    // Start stays at least one below the end, so the order of calls matters. To move a selection
    // from 0..10 to 20..30, set the end first; setting the start first would leave it at 9.
    if (value >= m_nSelEnd) value = m_nSelEnd - 1;
    m_nSelStart = value;
    Invalidate();
}

void CExSliderCtrl::SetSelEnd(int value) {
    if (value > GetRangeMax()) value = GetRangeMax();
    // The mirror of SetSelStart: when a selection moves down, set the start before the end.
    if (value <= m_nSelStart) value = m_nSelStart + 1;
    m_nSelEnd = value;
    Invalidate();
}

int CExSliderCtrl::ValueToPixel(int value) const {
    const int span = GetRangeMax() - GetRangeMin();
    // An empty range has no scale to divide by, so the channel's left edge stands for every value.
    if (span <= 0) return m_rcChannel.left;
    return static_cast<int>(static_cast<double>(value) / span * (m_rcChannel.right - m_rcChannel.left) +
                            m_rcChannel.left);
}

int CExSliderCtrl::PixelToValue(int x) const {
    // While captured, the mouse can go beyond the channel; such positions become the range's ends.
    if (x < m_rcChannel.left) return GetRangeMin();
    if (x > m_rcChannel.right) return GetRangeMax();
    const int width = m_rcChannel.right - m_rcChannel.left;
    if (width <= 0) return GetRangeMin();
    // The fraction is dropped, not rounded: with a channel from 7 to 107 and a range of 0..10, x =
    // 56 gives 49 / 100 * 10 = 4.9, so 4.
    return static_cast<int>(static_cast<double>(x - m_rcChannel.left) / width * (GetRangeMax() - GetRangeMin()) +
                            GetRangeMin());
}

void CExSliderCtrl::Layout() {
    GetClientRect(&m_rcClient);
    const RECT& c = m_rcClient;
    m_rcChannel = RECT{c.left + 7, c.bottom - kChannelHeight - 3, c.right - 8, c.bottom - 3};
    const auto marker = [this](int value) {
        const int x = ValueToPixel(value);
        // The right edge is the left edge plus the full width, so an odd width loses nothing to
        // the halving: a width of 11 would run from x - 5 to x + 6.
        return RECT{x - kMarkerWidth / 2, m_rcChannel.top - 9, x - kMarkerWidth / 2 + kMarkerWidth,
                    m_rcChannel.top - 2};
    };
    m_rcStart = marker(m_nSelStart);
    m_rcEnd = marker(m_nSelEnd);
}

void CExSliderCtrl::Paint(QPainter& g) {
    Layout();
    const QColor track(230, 230, 230);
    // The area under the channel and the channel.
    const QRectF under(m_rcClient.left, m_rcChannel.top, m_rcClient.right - m_rcClient.left,
                       m_rcClient.bottom - m_rcChannel.top);
    g.fillRect(under, track);
    g.setPen(QPen(track, 1));
    g.setBrush(track);
    g.drawRect(ToRectF(m_rcChannel));
    // The selected band.
    const int x0 = ValueToPixel(m_nSelStart), x1 = ValueToPixel(m_nSelEnd);
    g.setPen(QPen(Qt::black, 1));
    g.setBrush(QColor(255, 255, 0));
    g.drawRect(QRectF(x0, m_rcChannel.top + 2, x1 - x0, (m_rcChannel.bottom - m_rcChannel.top) - 4));
    // The markers: a triangle above, a thin bar across the channel.
    for (int which = 0; which < 2; ++which) {
        const RECT& r = which == 0 ? m_rcStart : m_rcEnd;
        QPainterPath tri;
        tri.moveTo(r.left, r.top);
        tri.lineTo(r.right, r.top);
        tri.lineTo((r.left + r.right) / 2.0, r.bottom);
        tri.closeSubpath();
        g.setPen(QPen(QColor(255, 128, 128), 1));
        g.setBrush(QColor(255, 50, 50));
        g.drawPath(tri);
        const int x = which == 0 ? x0 : x1;
        // The bar is centred on the value's pixel and drawn after the band, covering the band's
        // edge.
        const QRectF bar(x - 1, m_rcChannel.top, 2, m_rcChannel.bottom - m_rcChannel.top);
        if (which == 0) {
            QLinearGradient grad(bar.topLeft(), bar.bottomLeft());
            grad.setColorAt(0, QColor(100, 100, 100));
            grad.setColorAt(1, QColor(130, 130, 130));
            g.setBrush(grad);
        } else {
            g.setBrush(QColor(100, 100, 100));
        }
        g.setPen(QPen(QColor(200, 200, 200), 1));
        g.drawRect(bar);
    }
}

void CExSliderCtrl::EndDrags() {
    // Called for button up and for loss of focus, with or without a drag. Capture is given up only
    // when a drag is running and this control still holds it.
    if ((m_bDragStart || m_bDragEnd) && GetCapture() == this) ReleaseCapture();
    m_bDragStart = 0;
    m_bDragEnd = 0;
}

void CExSliderCtrl::Changed() {
    Invalidate();
    // SendMessage returns after the parent has handled the notice, so selection and position must
    // be up to date before Changed is called.
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_HSCROLL, 0, 0);
}

LRESULT CExSliderCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // The setters only invalidate, so the marker rectangles may be older than the selection
        // until they are worked out again here.
        Layout();
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        SetCapture();
        SetFocus();
        m_ptDown = p;
        // Where the markers overlap, the start marker is taken. A press on neither gives the
        // capture straight back.
        if (Inside(m_rcStart, p)) m_bDragStart = 1;
        else if (Inside(m_rcEnd, p)) m_bDragEnd = 1;
        else ReleaseCapture();
        return 0;
    }
    case WM_MOUSEMOVE: {
        if (!m_bDragStart && !m_bDragEnd) return 0;
        Layout();
        int value = PixelToValue(GET_X_LPARAM(lParam));
        if (m_bDragStart) {
            // A drag stops at the other marker but may land on it, unlike SetSelStart, which keeps
            // one step between them.
            value = std::min(value, m_nSelEnd);
            // The start marker pushes the position ahead of it: with the position at 40, dragging
            // the start to 45 moves both to 45. The end marker pulls it down the same way.
            if (value > GetPos()) SetPos(value);
            m_nSelStart = value;
        } else {
            value = std::max(value, m_nSelStart);
            if (value < GetPos()) SetPos(value);
            m_nSelEnd = value;
        }
        Changed();
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_KILLFOCUS: EndDrags(); return 0;
    case WM_KEYDOWN: {
        // Until SetRange has been called there is no selection to move within, so keys are
        // swallowed.
        if (!m_bRangeSet) return 0;
        if (wParam == VK_LEFT || wParam == VK_UP) {
            // Arrow keys move the position, not the markers, and stop at the selection's ends. A
            // position outside is brought in: at 5 with a selection from 20, Left gives 20.
            SetPos(std::max(GetPos() - 1, m_nSelStart));
        } else if (wParam == VK_RIGHT || wParam == VK_DOWN) {
            SetPos(std::min(GetPos() + 1, m_nSelEnd));
        } else {
            return 0;
        }
        Changed();
        return 0;
    }
    case WM_SIZE: Layout(); break;
    default: break;
    }
    return CSliderCtrl::WindowProc(msg, wParam, lParam);
}

bool CExSliderCtrl::OnWidgetEvent(QWidget* widget, QEvent* event) {
    if (widget != GetWidget()) return CSliderCtrl::OnWidgetEvent(widget, event);
    switch (event->type()) {
    case QEvent::Paint: {
        CGdiplusPainter painter(this);
        // Without a painter nothing is drawn, yet the event still counts as handled and the stock
        // trackbar does not paint.
        if (QPainter* g = painter.Graphics()) Paint(*g);
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        // The handler above, never the stock trackbar's.
        CSliderCtrl::OnWidgetEvent(widget, event);
        return true;
    case QEvent::KeyPress: {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Left: SendMessage(WM_KEYDOWN, VK_LEFT, 1); break;
        case Qt::Key_Up: SendMessage(WM_KEYDOWN, VK_UP, 1); break;
        case Qt::Key_Right: SendMessage(WM_KEYDOWN, VK_RIGHT, 1); break;
        case Qt::Key_Down: SendMessage(WM_KEYDOWN, VK_DOWN, 1); break;
        default: break;
        }
        // Keys without a case above are consumed too, so Home, End and the page keys do not move
        // the slider.
        return true;
    }
    // Ends a drag in progress, then lets the base class see the focus change as well.
    case QEvent::FocusOut: SendMessage(WM_KILLFOCUS); break;
    case QEvent::Resize: Layout(); break;
    default: break;
    }
    return CSliderCtrl::OnWidgetEvent(widget, event);
}
