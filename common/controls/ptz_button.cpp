/*
 * Reports each press and release to the pad first, then lets CSkinButton handle it if the button
 * still exists.
 */
#include "common/controls/ptz_button.h"

void CPtzButton::OnLButtonDown(ui::POINT point) {
    if (m_pPad) {
        ui::POINT screen = point;
        ClientToScreen(&screen);
        // Copied beforehand because the pad's handler may destroy this button; afterwards only the
        // handle lookup tells whether members can be used.
        const win::HWND self = m_hWnd;
        m_pPad->OnPadButtonDown(screen.x, screen.y);
        if (ui::CWnd::FromHandle(self) != this) return;
    }
    CSkinButton::OnLButtonDown(point);
}

void CPtzButton::OnLButtonUp(ui::POINT point) {
    if (m_pPad) {
        const win::HWND self = m_hWnd;
        m_pPad->StopPtzCommand();
        if (ui::CWnd::FromHandle(self) != this) return;
    }
    CSkinButton::OnLButtonUp(point);
}
