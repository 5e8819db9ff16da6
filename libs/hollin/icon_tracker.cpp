/*
 * Keeps an icon's rectangle together with the window that shows it, draws the selection frame and
 * tells which part a point hits. Draw and HitTest both take the handles from HandleRect, so what
 * is seen and what can be grabbed agree.
 */
#include "libs/hollin/icon_tracker.h"

#include "platform/ui/dc.h"

namespace hollin {

namespace {

// Right and bottom are excluded, so a pixel on a shared border belongs to one rectangle only.
bool Inside(const ui::RECT& r, ui::POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

CIconTracker::CIconTracker(std::unique_ptr<ui::CWnd> window, const ui::RECT& rect, S_HOLLIN_ICON* icon)
    : m_window(std::move(window)), m_rect(rect), m_pIcon(icon) {}

// The tracker owns the window object, and the window is destroyed before that object is deleted.
// The icon record is left alone.
CIconTracker::~CIconTracker() {
    if (m_window) m_window->DestroyWindow();
}

ui::RECT CIconTracker::HandleRect(int handle) const {
    const int s = kHandleSize;
    const ui::RECT& r = m_rect;
    const int cx = r.left + (r.right - r.left - s) / 2;
    const int cy = r.top + (r.bottom - r.top - s) / 2;
    // The handles lie outside the rectangle and touch it, so they take no room from the icon
    // itself.
    switch (handle) {
    case hitTopLeft: return ui::RECT{r.left - s, r.top - s, r.left, r.top};
    case hitTopRight: return ui::RECT{r.right, r.top - s, r.right + s, r.top};
    case hitBottomRight: return ui::RECT{r.right, r.bottom, r.right + s, r.bottom + s};
    case hitBottomLeft: return ui::RECT{r.left - s, r.bottom, r.left, r.bottom + s};
    case hitTop: return ui::RECT{cx, r.top - s, cx + s, r.top};
    case hitRight: return ui::RECT{r.right, cy, r.right + s, cy + s};
    case hitBottom: return ui::RECT{cx, r.bottom, cx + s, r.bottom + s};
    default: return ui::RECT{r.left - s, cy, r.left, cy + s};
    }
}

int CIconTracker::HitTest(ui::POINT point) const {
    // The loop needs the handle codes to run without a gap from hitTopLeft to hitLeft, as does the
    // one in Draw.
    for (int handle = hitTopLeft; handle <= hitLeft; ++handle)
        if (Inside(HandleRect(handle), point)) return handle;
    return Inside(m_rect, point) ? hitMiddle : hitNothing;
}

void CIconTracker::Draw(ui::CDC* dc) const {
    if (!m_bSelected || !dc) return;
    // The line runs just outside the icon, which its window covers.
    ui::CPen pen(ui::PS_SOLID, 1, ui::RGB(0, 0, 0));
    ui::CPen* oldPen = dc->SelectObject(&pen);
    // The null brush leaves the inside of the frame unpainted.
    dc->SelectStockObject(ui::NULL_BRUSH);
    dc->Rectangle(m_rect.left - 1, m_rect.top - 1, m_rect.right + 1, m_rect.bottom + 1);
    // The pen is local, so it must be out of the device context before it is destroyed.
    dc->SelectObject(oldPen);
    for (int handle = hitTopLeft; handle <= hitLeft; ++handle) dc->FillSolidRect(HandleRect(handle), ui::RGB(0, 0, 0));
}

// The rectangle is stored even without a live window, so drawing and hit tests follow the new
// place at once.
void CIconTracker::SetRect(const ui::RECT& rect) {
    m_rect = rect;
    if (m_window && m_window->IsWindow()) m_window->MoveWindow(rect);
}

}  // namespace hollin
