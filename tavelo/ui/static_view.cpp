/*
 * Shows a buffer's picture in a child window: creation binds the buffer to the window handle,
 * painting lets it draw, and destruction unbinds it.
 */
#include "tavelo/ui/static_view.h"

#include <QPainter>

namespace tavelo {

CStaticView::~CStaticView() {
    // The buffer lets go of the handle before the window behind it is destroyed.
    m_buffer.SetWindow(0);
    DestroyWindow();
}

win::BOOL CStaticView::Create(const win::RECT& rect, ui::CWnd* parent, win::UINT id) {
    if (!ui::CWnd::Create(QString(), ui::WS_CHILD | ui::WS_VISIBLE, rect, parent, id)) return FALSE;
    m_buffer.SetWindow(m_hWnd);
    return TRUE;
}

ui::LRESULT CStaticView::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (msg) {
    case win::WM_SIZE:
        m_nWidth = ui::LOWORD(static_cast<uintptr_t>(lParam));
        m_nHeight = ui::HIWORD(static_cast<uintptr_t>(lParam));
        return 0;
    case win::WM_PAINT:
        if (QPainter* painter = CurrentPainter()) {
            // Black fills the view when the buffer reports that it painted nothing.
            if (!m_buffer.PaintTo(*painter)) painter->fillRect(GetWidget()->rect(), Qt::black);
        }
        return 0;
    case win::WM_ERASEBKGND: return TRUE;
    case win::WM_DESTROY: m_buffer.SetWindow(0); break;
    default: break;
    }
    return ui::CWnd::WindowProc(msg, wParam, lParam);
}

}  // namespace tavelo
