/*
 * Shows a map icon as a child window: the constructor loads the bitmap, painting scales it to the
 * client area, and presses go up to the parent. The derived classes differ only in bitmap id and
 * reported kind.
 */
#include "libs/hollin/hollin_icon_static.h"

#include "libs/hollin/hollin_art.h"
#include "platform/ui/dc.h"

namespace hollin {

CHollinIconStatic::CHollinIconStatic(ui::UINT bitmapId, int value, const QString& name)
    : m_nValue(value), m_strName(name) {
    const QImage image = LoadHollinBitmap(bitmapId);
    // A failed load leaves m_bitmap null, which the paint handler and HasBitmap test for.
    if (!image.isNull()) m_bitmap.FromImage(image);
}

ui::BOOL CHollinIconStatic::Create(ui::DWORD style, const ui::RECT& rect, ui::CWnd* parent, ui::UINT id) {
    return ui::CWnd::Create(m_strName, style | ui::WS_CHILD, rect, parent, id);
}

ui::LRESULT CHollinIconStatic::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (msg) {
    case ui::WM_PAINT: {
        ui::CPaintDC dc(this);
        ui::RECT client{};
        GetClientRect(&client);
        if (m_bitmap.IsNull()) return 0;
        ui::CDC source;
        source.CreateCompatibleDC(&dc);
        ui::CBitmap* old = source.SelectObject(&m_bitmap);
        const ui::SIZE size = m_bitmap.GetSize();
        dc.TransparentBlt(0, 0, client.right, client.bottom, &source, 0, 0, size.cx, size.cy, ui::RGB(255, 255, 255));
        // Deselect m_bitmap before the memory DC goes away, since the member outlives it and is
        // selected again at the next paint.
        source.SelectObject(old);
        return 0;
    }
    case ui::WM_LBUTTONDOWN: {
        ui::CWnd* parent = GetParent();
        if (!parent) return 0;
        ui::POINT point{ui::GET_X_LPARAM(lParam), ui::GET_Y_LPARAM(lParam)};
        // Goes through screen coordinates: with the icon's client origin at (100, 40) in the
        // parent, a press at (5, 6) arrives as (105, 46).
        ClientToScreen(&point);
        parent->ScreenToClient(&point);
        parent->SendMessage(ui::WM_LBUTTONDOWN, wParam,
                            ui::MAKELPARAM(static_cast<ui::WORD>(point.x), static_cast<ui::WORD>(point.y)));
        return 0;
    }
    default: return ui::CWnd::WindowProc(msg, wParam, lParam);
    }
}

CCameraStatic::CCameraStatic(int value, const QString& name) : CHollinIconStatic(IDB_HOLLIN_CAMERA, value, name) {}

CAlarmInStatic::CAlarmInStatic(int value, const QString& name) : CHollinIconStatic(IDB_HOLLIN_SENSOR, value, name) {}

}  // namespace hollin
