/*
 * Paints a dark box with a lighter frame and the title centred on one line, and leaves messages
 * other than WM_PAINT to CWnd.
 */
#include "testing/client_host/labelled_window.h"

#include "platform/ui/dc.h"

namespace hosted_doubles {

win::LRESULT CLabelledWindow::WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == win::WM_PAINT) {
        ui::CPaintDC dc(this);
        win::RECT rc;
        GetClientRect(&rc);
        // The fill covers the whole client area, so it must precede the frame and the text.
        dc.FillSolidRect(rc, win::RGB(36, 40, 48));
        dc.Draw3dRect(rc, win::RGB(120, 130, 150), win::RGB(120, 130, 150));
        dc.SetTextColor(win::RGB(220, 224, 230));
        dc.SetBkMode(ui::TRANSPARENT);
        dc.DrawText(m_title, &rc, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
        return 0;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}

}  // namespace hosted_doubles
