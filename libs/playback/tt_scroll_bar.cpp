/*
 * Turns scroll notifications that reach the bar into a new position and posts a message to the
 * parent only when that position changed.
 */
#include "libs/playback/tt_scroll_bar.h"

namespace playback {

ui::BOOL CTTScrollBar::OnChildNotify(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM, ui::LRESULT* result) {
    if (msg != ui::WM_HSCROLL && msg != ui::WM_VSCROLL) return FALSE;
    int pos = GetScrollPos();
    switch (ui::LOWORD(wParam)) {
    case ui::SB_LINEUP:
    case ui::SB_PAGEUP: --pos; break;
    case ui::SB_LINEDOWN:
    case ui::SB_PAGEDOWN: ++pos; break;
    case ui::SB_THUMBTRACK:
    case ui::SB_THUMBPOSITION: pos = static_cast<int16_t>(ui::HIWORD(wParam)); break;
    default: return TRUE;  // end of scrolling: nothing changes
    }
    const int before = GetScrollPos();
    SetScrollPos(pos);
    // The position is read back rather than taken from pos, so that a step the bar did not accept
    // posts nothing.
    if (GetScrollPos() != before && GetParent()) GetParent()->PostMessage(WM_TT_SCROLLED, m_nReportCode, 0);
    if (result) *result = 0;
    return TRUE;
}

}  // namespace playback
