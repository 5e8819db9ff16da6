// The mouse on the video area: selecting a pane, the single-view toggle, the
// 4:3 zoom drag of single view and the right button.
#include "libs/jaskin/osd_fields.h"
#include "libs/jaskin/video_area_wnd.h"

#include <algorithm>

namespace jaskin {

namespace {

// The right and bottom edges are outside, so two slots that share an edge never both claim a
// point, and an empty rectangle holds no point at all.
bool Inside(const win::RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

// The pane under the point, in page order; -1 for none or a pane that takes
// no clicks (empty or covert).
int CVideoAreaWnd::HitTest(int x, int y) {
    // The lock ends with this call, so callers lock again and the layout may have changed in
    // between.
    std::lock_guard lock(m_shared.lock);
    const CDivisionLayout& l = m_shared.layout;
    for (int i = 0; i < std::min(l.m_nDivision, kPanes); ++i) {
        if (!Inside(l.m_rcSlots[i], x, y)) continue;
        // Slots count from m_nStart and wrap: with m_nStart at kPanes - 1, slot 0 shows the last
        // pane and slot 1 shows pane 0.
        const int pane = (l.m_nStart + i) % kPanes;
        const int state = l.m_paneMap[pane].state;
        return state == TILE_STATE_EMPTY || state == TILE_STATE_COVERT ? -1 : pane;
    }
    return -1;
}

// A press selects the pane in any division, but only single view goes on to zooming. There a press
// on a zoomed picture ends the zoom, and a press on an unzoomed one anchors a new drag.
void CVideoAreaWnd::OnLButtonDown(int x, int y) {
    const int pane = HitTest(x, y);
    if (pane < 0) return;
    bool single;
    win::RECT slot;
    {
        std::lock_guard lock(m_shared.lock);
        m_shared.layout.Select(pane);
        single = m_shared.layout.m_nDivision == 1;
        // Empty when the pane is not on the page, and then the Inside test below stops the drag.
        slot = SlotOfPaneLocked(pane);
    }
    if (!single) return;
    if (IsZoomed()) {
        ResetZoom();
        Repaint();
        return;
    }
    if (!Inside(slot, x, y)) return;
    {
        std::lock_guard lock(m_zoomLock);
        m_nZoomedPane = pane;
        // The band starts with no size at the anchor; m_bDragValid stays false until a move gives
        // it one, so a plain click draws no band.
        m_rcDrag = win::RECT{x, y, x, y};
        m_bDragActive = true;
        m_bDragValid = false;
        m_bZoomArmed = false;
    }
    // Keeps the moves and the button-up coming here when the pointer leaves the window.
    SetCapture();
}

void CVideoAreaWnd::OnMouseMove(win::WPARAM keys, int x, int y) {
    if (!(keys & ui::MK_LBUTTON)) return;
    win::RECT slot;
    {
        std::lock_guard lock(m_shared.lock);
        if (m_shared.layout.m_nDivision != 1) return;
        slot = m_shared.layout.m_rcSlots[0];
    }
    // Acted on only after m_zoomLock is released: ComposeKept takes m_keptLock before m_zoomLock,
    // so asking for the kept pane inside would reverse that order.
    bool moved = false;
    int pane;
    {
        std::lock_guard lock(m_zoomLock);
        pane = m_nZoomedPane;
        if (!m_bDragActive || !Inside(slot, x, y)) return;
        const int x0 = m_rcDrag.left, y0 = m_rcDrag.top;
        if (x > x0 && y > y0) {
            // 4:3, driven by the height.
            const int right = x0 + 4 * (y - y0) / 3;
            if (Inside(slot, right, y)) {
                m_rcDrag = win::RECT{x0, y0, std::min<int>(right, slot.right), std::min<int>(y, slot.bottom)};
                m_bDragValid = true;
                moved = true;
            }
        }
    }
    // A paused recorded picture shows the band at once; live ones with their next picture.
    if (moved && GetKeptPane() == pane) Repaint();
}

void CVideoAreaWnd::OnLButtonUp(int x, int y) {
    int division, selected, previous;
    win::RECT slot;
    {
        std::lock_guard lock(m_shared.lock);
        const CDivisionLayout& l = m_shared.layout;
        division = l.m_nDivision;
        selected = l.m_nSelectedPane;
        previous = l.m_nPrevSelectedPane;
        slot = l.m_rcSlots[0];
    }
    if (division != 1) {
        // The old frame goes first, so the selected one ends up on top where the two touch.
        RedrawFrame(previous);
        RedrawFrame(selected);
        return;
    }
    bool repaint = false;
    {
        std::lock_guard lock(m_zoomLock);
        if (!m_bDragActive) return;
        // The button came up without a usable band, so this was a click and no zoom starts.
        if (!m_bDragValid) {
            m_bDragActive = false;
            m_bZoomArmed = true;
            m_nZoomedPane = m_bZoomOn ? m_nZoomedPane : -1;
        } else {
            const win::RECT d = m_rcDrag;
            const int pane = m_nZoomedPane;
            // 1,1,2,2 is the idle value that ResetZoom also writes, not a band.
            const bool none = d.left == 1 && d.top == 1 && d.right == 2 && d.bottom == 2;
            const bool tooSmall = d.right - d.left < 2 || d.bottom - d.top < 2;
            // Letting go left of or above the anchor cancels, even after a good band was shown.
            const bool backwards = x < d.left || y < d.top;
            const int sw = slot.right - slot.left, sh = slot.bottom - slot.top;
            if (none || tooSmall || backwards || pane < 0 || sw <= 0 || sh <= 0) {
                m_bZoomOn = false;
                m_nZoomedPane = -1;
            } else {
                // Scaled by the picture's size over the slot's.
                const double sx = double(m_picWidth[pane]) / sw, sy = double(m_picHeight[pane]) / sh;
                // With a slot of 800 x 600 and a picture of 400 x 300 both factors are 0.5, so the
                // band 100,60,300,210 becomes 50,30,150,105 in picture pixels.
                m_rcZoomSource = win::RECT{int(d.left * sx), int(d.top * sy), int(d.right * sx), int(d.bottom * sy)};
                m_bZoomOn = true;
            }
            m_rcDrag = win::RECT{1, 1, 2, 2};
            m_bDragActive = m_bDragValid = false;
            // DrawPicture holds pictures back while a zoom is on but not armed, so both flags
            // change under one lock.
            m_bZoomArmed = true;
            repaint = true;
        }
    }
    ui::CWnd::ReleaseCapture();
    if (repaint) Repaint();
}

void CVideoAreaWnd::OnLButtonDblClk(int x, int y) {
    const int pane = HitTest(x, y);
    if (pane < 0) return;
    ResetZoom();
    {
        std::lock_guard lock(m_shared.lock);
        CDivisionLayout& l = m_shared.layout;
        // Repaint does nothing while drawing is off, so no half-changed layout is painted before
        // the last step here.
        l.EnableDrawing(false);
        l.Select(pane);
        const int division = l.m_nDivision;
        l.ToggleSingleView(m_nPrevDivision);
        // Only a division of several panes is remembered: going from 9 to single stores 9, and the
        // next double click hands that 9 to ToggleSingleView.
        if (division != 1) m_nPrevDivision = division;
    }
    m_owner.PostLayout();
    bool refed;
    {
        std::lock_guard lock(m_keptLock);
        refed = m_kept.kept && m_kept.refed != 0;
    }
    // A kept picture with its refed mark set stays and is composed again for the new slot. No
    // invalidation is asked for, as the whole area is repainted below.
    if (!refed) DropKeptPicture(false);
    {
        std::lock_guard lock(m_shared.lock);
        m_shared.layout.EnableDrawing(true);
    }
    Repaint();
}

// A zoom is ended first; only a press with no zoom on reaches the full-screen call.
void CVideoAreaWnd::OnRButtonDown() {
    if (IsZoomed()) {
        {
            std::lock_guard lock(m_shared.lock);
            m_shared.layout.EnableDrawing(false);
        }
        ResetZoom();
        {
            std::lock_guard lock(m_shared.lock);
            // Drawing must be on again before Repaint, which otherwise returns at once.
            m_shared.layout.EnableDrawing(true);
        }
        Repaint();
        return;
    }
    if (m_owner.IsFullScreen()) m_owner.SetFullScreen(true);
}

}  // namespace jaskin
