/*
 * Turns WM_PAINT into a call of the stored painter; other messages go on to CWnd.
 */
#include "common/controls/preview_wnd.h"

ui::LRESULT CPreviewWnd::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (msg != win::WM_PAINT) return CWnd::WindowProc(msg, wParam, lParam);
    ui::CPaintDC dc(this);
    ui::RECT client;
    GetClientRect(&client);
    if (m_painter) m_painter(dc, client);
    return 0;
}
