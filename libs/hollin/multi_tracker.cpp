/*
 * Holds the placed icons in one owning vector and the selected ones as raw pointers in a second,
 * and keeps each selected icon's m_bSelected flag in step with that second vector. HitAndTrack
 * finds the icon under a press, edits the selection and may open a drag. During the drag TrackTo
 * moves only a rectangle; the icons keep their places until EndTrack shifts them by the total
 * offset, or CancelTrack drops it.
 */
#include "libs/hollin/multi_tracker.h"

#include <algorithm>

namespace hollin {

CIconTracker* CMultiTracker::Add(std::unique_ptr<CIconTracker> tracker) {
    CIconTracker* added = tracker.get();
    if (!added) return nullptr;
    m_trackers.push_back(std::move(tracker));
    // Raising every window in placing order, not just the new one, leaves the whole stack in that
    // order with the newest on top.
    for (const auto& t : m_trackers)
        if (ui::CWnd* window = t->GetWindow(); window && window->IsWindow()) {
            window->BringWindowToTop();
            window->ShowWindow(ui::SW_SHOW);
        }
    return added;
}

bool CMultiTracker::Remove(CIconTracker* tracker) {
    const auto it =
        std::find_if(m_trackers.begin(), m_trackers.end(), [&](const auto& t) { return t.get() == tracker; });
    if (it == m_trackers.end()) return false;
    // Must come before the erase, which destroys the icon: Unselect still writes its flag, and
    // afterwards no raw pointer to it may stay in m_selected.
    Unselect(tracker);
    m_trackers.erase(it);
    return true;
}

void CMultiTracker::Select(CIconTracker* tracker) {
    if (!tracker || IsSelected(tracker)) return;
    tracker->m_bSelected = true;
    m_selected.push_back(tracker);
}

void CMultiTracker::Unselect(CIconTracker* tracker) {
    const auto it = std::find(m_selected.begin(), m_selected.end(), tracker);
    if (it == m_selected.end()) return;
    tracker->m_bSelected = false;
    m_selected.erase(it);
}

void CMultiTracker::ClearSelection() {
    for (CIconTracker* t : m_selected) t->m_bSelected = false;
    m_selected.clear();
}

bool CMultiTracker::IsSelected(const CIconTracker* tracker) const {
    return std::find(m_selected.begin(), m_selected.end(), tracker) != m_selected.end();
}

ui::RECT CMultiTracker::GetUnionRect() const {
    if (m_selected.empty()) return ui::RECT{};
    // Starting from a real icon, not from a zero rectangle, keeps the point (0, 0) from stretching
    // the union.
    ui::RECT u = m_selected.front()->GetRect();
    for (const CIconTracker* t : m_selected) {
        const ui::RECT& r = t->GetRect();
        u = ui::RECT{std::min(u.left, r.left), std::min(u.top, r.top), std::max(u.right, r.right),
                     std::max(u.bottom, r.bottom)};
    }
    return u;
}

CIconTracker* CMultiTracker::FindHit(ui::POINT point, int* hit) const {
    for (const auto& t : m_trackers) {
        *hit = t->HitTest(point);
        if (*hit != CIconTracker::hitNothing) return t.get();
    }
    *hit = CIconTracker::hitNothing;
    return nullptr;
}

bool CMultiTracker::HitAndTrack(ui::POINT point, ui::WPARAM keys, int width, int height) {
    m_bTracking = false;
    const bool control = (keys & ui::MK_CONTROL) != 0;
    const bool shift = (keys & ui::MK_SHIFT) != 0;
    int hit = CIconTracker::hitNothing;
    CIconTracker* tracker = FindHit(point, &hit);
    if (!tracker) {
        if (!control && !shift) ClearSelection();
        return false;
    }
    if (control) {
        if (IsSelected(tracker)) Unselect(tracker);
        else Select(tracker);
        return false;
    }
    if (shift) {
        Select(tracker);
        return false;
    }
    if (!IsSelected(tracker)) {
        ClearSelection();
        Select(tracker);
    }
    if (hit != CIconTracker::hitMiddle) return false;
    m_bTracking = true;
    m_press = point;
    m_start = m_rect = GetUnionRect();
    m_nWidth = width;
    m_nHeight = height;
    return true;
}

void CMultiTracker::TrackTo(ui::POINT point) {
    if (!m_bTracking) return;
    // Measured from the press and not from the last move, so a mouse that runs past an edge and
    // comes back meets the union at the same offset again.
    const int dx = point.x - m_press.x, dy = point.y - m_press.y;
    m_rect = LimitTrackRect(ui::RECT{m_start.left + dx, m_start.top + dy, m_start.right + dx, m_start.bottom + dy},
                            m_nWidth, m_nHeight);
}

bool CMultiTracker::EndTrack() {
    if (!m_bTracking) return false;
    m_bTracking = false;
    // Only the top-left corner counts, because LimitTrackRect may have changed the size. A union
    // dragged from left 50 to left 80 moves each selected icon by 30.
    const int dx = m_rect.left - m_start.left, dy = m_rect.top - m_start.top;
    m_rect = ui::RECT{};
    if (dx == 0 && dy == 0) return false;
    for (CIconTracker* t : m_selected) {
        const ui::RECT& r = t->GetRect();
        t->SetRect(ui::RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy});
        t->m_bMoved = true;
    }
    return true;
}

void CMultiTracker::CancelTrack() {
    m_bTracking = false;
    m_rect = ui::RECT{};
}

// Pushes the rectangle back from the right and bottom first, then from the left and top. On a
// canvas 400 wide, 380..420 becomes 360..400, and -10..30 becomes 2..42. The left and top
// corrections also cut that side to icon size; TrackTo starts again from m_start, so the next move
// has the full size back.
ui::RECT CMultiTracker::LimitTrackRect(ui::RECT r, int width, int height) {
    constexpr int s = kIconSize;
    if (r.right > width) {
        r.left -= r.right - width;
        r.right = width;
    }
    if (r.bottom > height) {
        r.top -= r.bottom - height;
        r.bottom = height;
    }
    if (r.right < s || r.left < 0) {
        r.left = 2;
        r.right = 2 + s;
    }
    if (r.bottom < s || r.top < 0) {
        r.top = 2;
        r.bottom = 2 + s;
    }
    if (r.top > height) r.top = height - s;
    if (r.left > width) r.left = width - s;
    if (r.right - r.left < s) r.left = r.right - s;
    if (r.bottom - r.top < s) r.top = r.bottom - s;
    return r;
}

}  // namespace hollin
