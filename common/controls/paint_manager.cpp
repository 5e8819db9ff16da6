/*
 * Draws the theme's one-pixel frames and combo buttons in system colours; both frame painters take
 * their colours through GetColor.
 */
#include "common/controls/paint_manager.h"

using namespace ui;

CExtPaintManager g_PaintManager;

win::COLORREF CExtPaintManager::GetColor(int index, const CWnd*, int) const {
    // Other numbers go to the system table unchanged, so callers can mix them with CLR_PM_FACE.
    return GetSysColor(index == CLR_PM_FACE ? COLOR_BTNFACE : index);
}

void CExtPaintManager::PaintComboFrame(CDC& dc, const RECT& client, int buttonWidth, bool hot, bool pressed,
                                       bool enabled) const {
    // Cleared first, so that the line, strip and arrow offset below all see a disabled box as
    // idle.
    if (!enabled) hot = pressed = false;
    const COLORREF line = GetColor(hot || pressed ? COLOR_HIGHLIGHT : COLOR_3DSHADOW);
    dc.Draw3dRect(client, line, line);
    const RECT strip{client.right - buttonWidth, client.top + 1, client.right - 1, client.bottom - 1};
    if (hot && !pressed) dc.Draw3dRect(strip, GetColor(COLOR_3DHILIGHT), GetColor(COLOR_3DSHADOW));
    if (pressed) dc.Draw3dRect(strip, GetColor(COLOR_3DSHADOW), GetColor(COLOR_3DHILIGHT));
    // The drop arrow: a small downward triangle in the middle of the strip.
    const int cx = (strip.left + strip.right) / 2 + (pressed ? 1 : 0);
    const int cy = (strip.top + strip.bottom) / 2 + (pressed ? 1 : 0);
    const COLORREF arrow = GetColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    // Four rows, 7, 5, 3 and 1 pixels wide, each starting one pixel further right, which makes the
    // point face down.
    for (int i = 0; i < 4; ++i) dc.FillSolidRect(cx - 3 + i, cy - 2 + i, 7 - 2 * i, 1, arrow);
}

void CExtPaintManager::PaintResizableBarChildNcAreaRect(CDC& dc, const RECT& rect) const {
    const COLORREF line = GetColor(COLOR_3DSHADOW);
    dc.Draw3dRect(rect, line, line);
}
