/*
 * Connects window messages to the drag logic and the grid painter. Button and mouse messages feed
 * m_drag, and a release hands the covered cells to the derived window's WriteCells. Painting asks
 * the derived window for its content and adds its drag mark while a drag is on. Messages not
 * handled here go to the base class.
 */
#include "common/setup_pages/schedule_grid_wnd.h"

#include "platform/ui/dc.h"

#include <algorithm>

namespace setup_pages {

CScheduleGridWnd::~CScheduleGridWnd() { DestroyWindow(); }

win::BOOL CScheduleGridWnd::CreateGrid(ui::CWnd* parent, const win::RECT& rect, int rows, int maxRows, win::UINT id,
                                       const QString& text, win::DWORD style) {
    if (!parent) return FALSE;
    // std::clamp needs maxRows to be 0 or more.
    m_drag.SetRows(std::clamp(rows, 0, maxRows));
    m_font.CreatePixelFont("Tahoma", 13);
    return CWnd::Create(text, ui::WS_CHILD | ui::WS_VISIBLE | style, rect, parent, id);
}

void CScheduleGridWnd::SetVisibleRows(int rows) {
    m_drag.Cancel();
    m_drag.SetRows(std::max(rows, 0));
}

void CScheduleGridWnd::OnButtonUp() {
    // Read before Release, which clears the flag.
    const bool dragged = m_drag.Dragging();
    const ScheduleCellRange cells = m_drag.Release();
    if (!cells.Empty()) WriteCells(cells);
    // Also when no cell was covered: the drag rectangle goes.
    if (dragged) Invalidate(FALSE);
    ReleaseCapture();
}

ui::LRESULT CScheduleGridWnd::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (msg) {
    case win::WM_PAINT:
        PaintScheduleGridWindow(*this, m_font, Content(), [this](ui::CDC& picture) {
            if (m_drag.Dragging()) PaintDrag(picture);
        });
        return 0;
    // Claims the background as erased, which avoids flicker, since WM_PAINT covers the whole
    // client area.
    case win::WM_ERASEBKGND: return 1;
    case win::WM_LBUTTONDOWN: m_drag.Press(ui::GET_X_LPARAM(lParam), ui::GET_Y_LPARAM(lParam)); return 0;
    case win::WM_MOUSEMOVE:
        if (m_drag.Pressed() && m_drag.Move(ui::GET_X_LPARAM(lParam), ui::GET_Y_LPARAM(lParam))) {
            // With the capture, moves and the button release still arrive once the mouse has left
            // the window.
            if (GetCapture() != this) SetCapture();
            Invalidate(FALSE);
        }
        return 0;
    case win::WM_LBUTTONUP: OnButtonUp(); return 0;
    default: break;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}

}  // namespace setup_pages
