/*
 * Turns a division, a page and an area size into slot rectangles and a visibility map. Slots
 * depend on the division, area and mode; visibility depends on the division, page and start pane,
 * so each has its own recompute step, which must run after its inputs are set. Division commands
 * and the single-view toggle pass through ApplyDivision, while NextPage leaves the slots alone.
 * Nothing here locks, so callers sharing a layout between threads must do it themselves.
 */
#include "libs/jaskin/division_layout.h"

#include <algorithm>
#include <climits>
#include <iterator>

namespace jaskin {

namespace {

struct Origin {
    int x, y;
};

// Grid origin of a division's cells.
Origin GridOrigin(int division, bool fullScreen) {
    if (!fullScreen) return {1, 1};
    switch (division) {
    case 1:
    case 4: return {0, 0};
    case 9:
    case 25: return {0, 1};
    case 16: return {1, 1};
    case 36: return {1, 2};
    default: return {2, 2};  // 6, 8 and 10
    }
}

// Cell i of a k x k grid over w x h.
win::RECT Cell(int i, int k, int w, int h, Origin o) {
    // The pitch is w / k and two pixels stay free between neighbours. For w = 704 and k = 4, wg is
    // 705, so column 1 starts at o.x + 176 and ends 174 further on, and column 2 starts at o.x +
    // 352. With k = 1 the extra pixel survives the division, so the cell ends at left + w - 1.
    const int wg = k * (w / k) + 1;
    const int hg = k * (h / k) + 1;
    win::RECT r;
    r.left = o.x + (wg * (i % k)) / k;
    r.top = o.y + (hg * (i / k)) / k;
    r.right = r.left + wg / k - 2;
    r.bottom = r.top + hg / k - 2;
    return r;
}

// Merges a block of cells, given its top-left and bottom-right cell, and swallows the gaps between
// them.
win::RECT Span(const win::RECT& first, const win::RECT& last) {
    return {first.left, first.top, last.right, last.bottom};
}

}  // namespace

CDivisionLayout::CDivisionLayout() {
    for (int i = 0; i < kPanes; ++i) m_paneMap[i] = PANE_MAP_ENTRY{i, TILE_STATE_EMPTY, 0};
    RecomputeVisibility();
}

// Slots are relative to the area's own corner, so only its size matters to them. The mode selects
// the grid origin, so SetMode must come first.
void CDivisionLayout::SetArea(int left, int top, int right, int bottom) {
    m_rcAreaInWindow = win::RECT{left, top, right, bottom};
    m_nAreaLeft = 0;
    m_nAreaTop = 0;
    m_nAreaRight = right - left;
    m_nAreaBottom = bottom - top;
    RecomputeSlots();
}

// Without needPicture, visibility alone decides, even while drawing is disabled.
bool CDivisionLayout::IsDrawable(int pane, bool needPicture, bool playback) const {
    if (!IsVisible(pane)) return false;
    if (!needPicture) return true;
    return m_bDrawingEnabled && m_bHasPicture[pane] && (playback || m_paneMap[pane].state == TILE_STATE_VIDEO);
}

void CDivisionLayout::SetPaneState(int pane, int state) {
    if (pane >= 0 && pane < kPanes) m_paneMap[pane].state = state;
}

// An index outside the panes, such as -1, clears the selection but keeps the last selected
// channel.
void CDivisionLayout::Select(int pane) {
    if (pane == m_nSelectedPane) return;
    m_nPrevSelectedPane = m_nSelectedPane;
    m_nSelectedPane = pane;
    if (pane >= 0 && pane < kPanes) m_nSelectedChannel = m_paneMap[pane].channel;
}

void CDivisionLayout::ClearPictureMarks() {
    for (int i = 0; i < kPanes; ++i)
        if (m_visible[i]) m_bHasPicture[i] = 0;
}

// Leaves the visibility map stale; RecomputeVisibility must follow.
void CDivisionLayout::ResetPaging() {
    m_nSelectedPane = -1;
    m_nPrevSelectedPane = -1;
    m_nPage = 1;
    m_nStart = 0;
}

void CDivisionLayout::RecomputeVisibility() {
    const int end = m_nDivision * m_nPage;
    // The second test handles the last page's wrap. Division 16 on page 3 has start 32 and end 48,
    // so panes 32 to 35 and, below 48 - 36 = 12, panes 0 to 11 are visible: 16 in all.
    for (int i = 0; i < kPanes; ++i) m_visible[i] = (i < end && (i >= m_nStart || i < end - kPanes)) ? 1 : 0;
}

void CDivisionLayout::RecomputeSlots() {
    std::fill(std::begin(m_rcSlots), std::end(m_rcSlots), win::RECT{0, 0, 0, 0});
    const int w = m_nAreaRight - m_nAreaLeft;
    const int h = m_nAreaBottom - m_nAreaTop;
    const Origin o = GridOrigin(m_nDivision, m_nMode == kModeFullScreen);
    switch (m_nDivision) {
    case 1:
    case 4:
    case 9:
    case 16:
    case 25:
    case 36: {
        const int k = m_nDivision == 1    ? 1
                      : m_nDivision == 4  ? 2
                      : m_nDivision == 9  ? 3
                      : m_nDivision == 16 ? 4
                      : m_nDivision == 25 ? 5
                                          : 6;
        for (int i = 0; i < m_nDivision; ++i) m_rcSlots[i] = Cell(i, k, w, h, o);
        break;
    }
    case 6: {
        auto c = [&](int i) { return Cell(i, 3, w, h, o); };
        // Cells 0 to 4 span two by two cells of the three by three grid; the other five cells line
        // the right and bottom edges.
        m_rcSlots[0] = Span(c(0), c(4));
        const int cells[] = {2, 5, 6, 7, 8};
        for (int i = 0; i < 5; ++i) m_rcSlots[i + 1] = c(cells[i]);
        break;
    }
    case 8: {
        auto c = [&](int i) { return Cell(i, 4, w, h, o); };
        m_rcSlots[0] = Span(c(0), c(10));
        const int cells[] = {3, 7, 11, 12, 13, 14, 15};
        for (int i = 0; i < 7; ++i) m_rcSlots[i + 1] = c(cells[i]);
        break;
    }
    case 10: {
        auto c = [&](int i) { return Cell(i, 4, w, h, o); };
        m_rcSlots[0] = Span(c(0), c(5));
        m_rcSlots[1] = Span(c(2), c(7));
        for (int i = 0; i < 8; ++i) m_rcSlots[i + 2] = c(8 + i);
        break;
    }
    default: break;
    }
    // Without slots the inverted start values below would remain as bounds.
    if (m_nDivision < 1) {
        m_rcBounds = win::RECT{-1, -1, 1, 1};
        return;
    }
    win::RECT b{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int i = 0; i < std::min(m_nDivision, kPanes); ++i) {
        b.left = std::min(b.left, m_rcSlots[i].left);
        b.top = std::min(b.top, m_rcSlots[i].top);
        b.right = std::max(b.right, m_rcSlots[i].right);
        b.bottom = std::max(b.bottom, m_rcSlots[i].bottom);
    }
    m_rcBounds = win::RECT{b.left - 1, b.top - 1, b.right + 1, b.bottom + 1};
}

int CDivisionLayout::PageCount(int division) {
    if (division <= 0) return 1;
    // Rounds up: division 16 gives 51 / 16 = 3 pages.
    return (kPanes + division - 1) / division;
}

int CDivisionLayout::DivisionOfCommand(int command) const {
    switch (command) {
    case ID_DIVISION_1: return 1;
    case ID_DIVISION_4: return 4;
    case ID_DIVISION_9: return 9;
    case ID_DIVISION_16: return 16;
    case ID_DIVISION_25: return 25;
    case ID_DIVISION_36: return 36;
    case ID_DIVISION_6: return 6;
    case ID_DIVISION_8: return 8;
    case ID_DIVISION_10: return 10;
    default: return m_nDefaultDivision;
    }
}

int CDivisionLayout::CommandOfDivision(int division) {
    switch (division) {
    case 1: return ID_DIVISION_1;
    case 4: return ID_DIVISION_4;
    case 6: return ID_DIVISION_6;
    case 8: return ID_DIVISION_8;
    case 9: return ID_DIVISION_9;
    case 10: return ID_DIVISION_10;
    case 25: return ID_DIVISION_25;
    case 36: return ID_DIVISION_36;
    default: return ID_DIVISION_16;
    }
}

bool CDivisionLayout::NextPage() {
    if (m_nDivision == kPanes) return false;
    m_nPage = (m_nPage % PageCount(m_nDivision)) + 1;
    m_nStart = (m_nPage - 1) * m_nDivision;
    RecomputeVisibility();
    // Must follow RecomputeVisibility, since it clears the marks of the panes now visible; they
    // then wait for new pictures.
    ClearPictureMarks();
    return true;
}

void CDivisionLayout::ApplyDivision(int division) {
    m_nDivision = division;
    // Keeps the selected pane on view: pane 20 in division 9 gives page 3, starting at pane 18.
    m_nPage = (m_nSelectedPane >= 0 && m_nSelectedPane < TILE_COUNT) ? m_nSelectedPane / division + 1 : 1;
    m_nStart = (m_nPage - 1) * division;
    RecomputeSlots();
    RecomputeVisibility();
    ClearPictureMarks();
}

CDivisionLayout::Change CDivisionLayout::ApplyDivisionCommand(int command) {
    if (command == m_nCommand) {
        NextPage();
        return Change::NextPage;
    }
    // Stored even if the division stays the same, so that the next identical command pages.
    m_nCommand = command;
    const int division = DivisionOfCommand(command);
    if (division == m_nDivision) return Change::Unchanged;
    ApplyDivision(division);
    m_nLastDivision = division;
    return Change::NewDivision;
}

void CDivisionLayout::ToggleSingleView(int keptDivision) {
    const int division = m_nDivision != 1 ? 1 : keptDivision;
    // Keeps the command in step with the division, so that its button pages when pressed next.
    m_nCommand = CommandOfDivision(division);
    ApplyDivision(division);
}

}  // namespace jaskin
