/*
 * Fills a child window, created one pixel wide at the parent's left edge, with a single colour;
 * messages other than WM_PAINT go to CWnd.
 */
#include "libs/playback/tt_indicator.h"

#include "platform/ui/dc.h"

namespace playback {

win::BOOL CTTIndicator::Create(ui::CWnd* parent, int height) {
    return CWnd::Create(QString(), ui::WS_CHILD | ui::WS_VISIBLE, win::RECT{0, 0, 1, height}, parent, kId);
}

ui::LRESULT CTTIndicator::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (msg == ui::WM_PAINT) {
        ui::CPaintDC dc(this);
        win::RECT client;
        GetClientRect(&client);
        dc.FillSolidRect(client, kColour);
        return 0;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}

}  // namespace playback
