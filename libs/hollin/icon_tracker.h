#pragma once
// CIconTracker: one icon placed in the map editor: its window (which it
// owns), the rectangle it covers on the canvas, and a rectangle tracker's
// frame: a solid line with eight 5-pixel resize handles outside it, drawn
// while the icon is selected. A hit on a handle selects the icon without
// moving it; a hit inside lets the selection be dragged.
#include "libs/hollin/hollin_map.h"
#include "platform/ui/wnd.h"

#include <memory>

namespace ui {
class CDC;
}

namespace hollin {

class CIconTracker {
public:
    static constexpr int kHandleSize = 5;
    // What HitTest answers: the handles clockwise from the top-left corner
    // (top-left, top-right, bottom-right, bottom-left, then the middles of
    // the top, right, bottom and left sides), inside, or nothing.
    enum Hit {
        hitNothing = -1,
        hitTopLeft = 0,
        hitTopRight,
        hitBottomRight,
        hitBottomLeft,
        hitTop,
        hitRight,
        hitBottom,
        hitLeft,
        hitMiddle
    };

    // `window` may be null (an icon without a window yet); `icon` is the
    // record it stands for (not owned).
    CIconTracker(std::unique_ptr<ui::CWnd> window, const ui::RECT& rect, S_HOLLIN_ICON* icon = nullptr);
    ~CIconTracker();
    CIconTracker(const CIconTracker&) = delete;
    CIconTracker& operator=(const CIconTracker&) = delete;

    int HitTest(ui::POINT point) const;
    // The frame and its handles (only while selected).
    void Draw(ui::CDC* dc) const;
    // Places the icon (and its window) at `rect`.
    void SetRect(const ui::RECT& rect);
    const ui::RECT& GetRect() const { return m_rect; }
    ui::CWnd* GetWindow() const { return m_window.get(); }
    S_HOLLIN_ICON* GetIcon() const { return m_pIcon; }

    bool m_bSelected = false;
    bool m_bMoved = false;
    bool m_bPlacedZoomed = false;  // placed while the canvas was zoomed

private:
    ui::RECT HandleRect(int handle) const;

    std::unique_ptr<ui::CWnd> m_window;
    ui::RECT m_rect;
    S_HOLLIN_ICON* m_pIcon;
};

}  // namespace hollin
