#pragma once
// Scroll-bar controls. As in Win32 the bar does not move itself: each user
// action is reported as WM_HSCROLL / WM_VSCROLL (code, thumb position;
// lParam the bar's handle), first to the bar itself (OnChildNotify, the
// reflection of derived bars) and then, unless the bar takes it, to the
// parent; the owner then sets the new position. A window made with
// WS_VSCROLL has a bar of its own along its right edge, outside its client
// area, that reports to the window with lParam 0 (CWnd::SetScrollInfo).
#include "platform/ui/wnd.h"

class QScrollBar;

namespace ui {

constexpr DWORD SBS_HORZ = 0x0;
constexpr DWORD SBS_VERT = 0x1;
// The bars of CWnd::SetScrollInfo and its kin.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr WORD SB_LINELEFT = SB_LINEUP;
constexpr WORD SB_LINERIGHT = SB_LINEDOWN;
constexpr WORD SB_PAGELEFT = SB_PAGEUP;
constexpr WORD SB_PAGERIGHT = SB_PAGEDOWN;

constexpr UINT SIF_RANGE = 0x1;
constexpr UINT SIF_PAGE = 0x2;
constexpr UINT SIF_POS = 0x4;
constexpr UINT SIF_TRACKPOS = 0x10;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};

class ZR_EXPORT CScrollBar : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The position runs from nMin to nMax - nPage + 1 (nMax with no page).
    BOOL SetScrollInfo(const SCROLLINFO& info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(SCROLLINFO* info, UINT mask = SIF_ALL) const;
    void SetScrollRange(int min, int max, BOOL redraw = TRUE);
    void GetScrollRange(int* min, int* max) const;
    // The previous position.
    int SetScrollPos(int pos, BOOL redraw = TRUE);
    int GetScrollPos() const;
    // As the user scrolling: reports `code` with the position `pos` of the
    // thumb (thumb codes) or the current one.
    void UserScroll(WORD code, int pos = -1);

private:
    QScrollBar* Bar() const;
    void Report(WORD code, int pos);
    void ApplyRange();

    int m_nMin = 0;
    int m_nMax = 100;
    UINT m_nPage = 0;
};

// The bar of a window made with WS_VSCROLL: a child of that window that
// tells it, not a parent, what the user did.
class ZR_EXPORT CWindowScrollBar : public CScrollBar {
public:
    BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

}  // namespace ui
