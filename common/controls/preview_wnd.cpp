#include "orvik/media/gdi/preview_wnd.h"

#include <cstring>

#include "orvik/media/picture_utils.h"

namespace orvik {

ui::LRESULT CPreviewWnd::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (msg != win::WM_PAINT) return CWnd::WindowProc(msg, wParam, lParam);
    ui::CPaintDC dc(this);
    ui::RECT client;
    GetClientRect(&client);
    if (m_painter) m_painter(dc, client);
    return 0;
}

void StretchPicture24(ui::CDC& dc, const ui::RECT& target, const uint8_t* bits, int width, int height) {
    BITMAPINFOHEADER header;
    InitBitmapInfo24(&header, width, height);
    ui::BITMAPINFO info{};
    static_assert(sizeof header == sizeof info.bmiHeader);
    std::memcpy(&info.bmiHeader, &header, sizeof header);
    dc.SetStretchBltMode(ui::COLORONCOLOR);
    dc.StretchDIBits(target.left, target.top, ui::RectWidth(target), ui::RectHeight(target), 0, 0, width, height, bits,
                     &info, ui::DIB_RGB_COLORS, ui::SRCCOPY);
}

}  // namespace orvik
