/*
 * Turns mouse positions into ranges of schedule cells and paints the schedule those cells belong
 * to. A drag runs through Press, accepted calls of Move, then Release, which converts the pixel
 * rectangle back to rows and hours; Cancel drops it without a result. Painting goes from
 * background to lines to bars, asking the content callbacks for each visible row, and the window
 * version does this in an off-screen bitmap. Both halves depend on the same geometry constants, so
 * a change to one of these moves the picture and the hit test together.
 */
#include "common/setup_pages/schedule_grid.h"

#include "platform/ui/wnd.h"

#include <algorithm>

namespace setup_pages {

using win::RGB;

namespace {

constexpr win::COLORREF kContinuous = RGB(164, 166, 46);
constexpr win::COLORREF kSensor = RGB(187, 3, 36);
constexpr win::COLORREF kMotion = RGB(104, 160, 89);
constexpr win::COLORREF kEvent = RGB(255, 188, 21);
constexpr win::COLORREF kText = RGB(135, 20, 140);
constexpr win::COLORREF kAll = RGB(6, 217, 219);

constexpr win::COLORREF kHeaderFill = RGB(240, 240, 240);
constexpr win::COLORREF kLabelFill = RGB(240, 240, 255);

constexpr int kBarTop = 4;
constexpr int kBarMiddle = 10;
constexpr int kBarBottom = 16;

ScheduleBar Whole(win::COLORREF c) { return ScheduleBar{true, c, c}; }
ScheduleBar Split(win::COLORREF upper, win::COLORREF lower) { return ScheduleBar{true, upper, lower}; }

// The hour whose column's right edge is the first at or right of x; -1 when
// x lies right of the last column.
int HourAtOrRightOf(int x) {
    if (x < kScheduleCellsLeft) return 0;
    // Rounds up, so a column's right edge still belongs to it: x = 100 gives 39 / 20 - 1 = 0 and x
    // = 101 gives 40 / 20 - 1 = 1. At x = 80 the result is -1, which the next line raises to hour
    // 0; x = 561 gives 24 and so -1.
    const int hour = (x - kScheduleCellsLeft + kScheduleHourWidth - 1) / kScheduleHourWidth - 1;
    const int h = std::max(hour, 0);
    return h < kScheduleHours ? h : -1;
}

int HourLeft(int hour) { return kScheduleCellsLeft + kScheduleHourWidth * hour; }

}  // namespace

ScheduleBar ScheduleModeBar(int mode, bool textModes) {
    switch (mode) {
    case SCHEDULE_CONTINUOUS: return Whole(kContinuous);
    case SCHEDULE_SENSOR: return Whole(kSensor);
    case SCHEDULE_MOTION: return Whole(kMotion);
    case SCHEDULE_EVENT: return Whole(kEvent);
    case SCHEDULE_CONTI_SENSOR: return Split(kContinuous, kSensor);
    case SCHEDULE_CONTI_MOTION: return Split(kContinuous, kMotion);
    case SCHEDULE_CONTI_EVENT: return Split(kContinuous, kEvent);
    default: break;
    }
    // Without text modes a value such as 16 or 30 leaves its cell blank instead of taking a
    // colour. Sums that have no case, such as 20, stay blank in either setting.
    if (!textModes) return ScheduleBar{};
    switch (mode) {
    case SCHEDULE_TEXT: return Whole(kText);
    case SCHEDULE_CONTI_TEXT: return Split(kContinuous, kText);
    case SCHEDULE_EVENT_TEXT: return Split(kEvent, kText);
    case SCHEDULE_ALL: return Whole(kAll);
    default: return ScheduleBar{};
    }
}

bool CScheduleDrag::Press(int x, int y) {
    int startX = kScheduleCellsLeft;
    if (x >= kScheduleCellsLeft) {
        const int hour = HourAtOrRightOf(x);
        // Returns before any member changes, so the state of an earlier press is kept.
        if (hour < 0) return false;
        startX = HourLeft(hour);
    }
    m_nStartX = m_nEndX = startX;
    // Snaps down to the top of the pressed row: y = 50 gives 26 + 20 * 1 = 46. The row count is
    // not checked here; a start at or below the grid's bottom can end only in an empty range.
    m_nStartY = y >= kScheduleRowsTop
                    ? kScheduleRowsTop + kScheduleRowHeight * ((y - kScheduleRowsTop) / kScheduleRowHeight)
                    : kScheduleRowsTop;
    m_nEndY = m_nStartY;
    m_nPressX = x;
    m_bPressed = true;
    m_bDragging = false;
    return true;
}

bool CScheduleDrag::Move(int x, int y) {
    if (!m_bPressed) return false;
    // A refused move leaves the last accepted rectangle standing. The test against m_nPressX is
    // stricter than the one against m_nStartX: the mouse has to be at or right of the pressed
    // pixel, not just inside the pressed column.
    if (x < kScheduleCellsLeft || x < m_nStartX || x < m_nPressX || y < m_nStartY || y > GridBottom()) return false;
    if (x > m_nStartX) {
        const int hour = HourAtOrRightOf(x);
        // Extends to the right edge of the hour under the mouse: x = 150 is in hour 3, so the end
        // is 160. Right of the last column the end stays at the grid's edge.
        m_nEndX = hour < 0 ? kScheduleGridRight : HourLeft(hour + 1);
    } else {
        // x equals the start here, so the rectangle has no width and Release returns an empty
        // range.
        m_nEndX = x;
    }
    m_nEndX = std::min(m_nEndX, kScheduleGridRight);
    const int row = (y - kScheduleRowsTop) / kScheduleRowHeight;
    // y may equal GridBottom(), which counts as one row too many: with 4 rows, y = 106 gives row 4
    // and an end of 126, cut back to 106.
    m_nEndY = std::min(kScheduleRowsTop + kScheduleRowHeight * (row + 1), GridBottom());
    m_bDragging = true;
    return true;
}

ScheduleCellRange CScheduleDrag::Release() {
    m_bPressed = false;
    // A last index of -1 below a first index of 0 is what ScheduleCellRange::Empty() recognises.
    if (!m_bDragging) return ScheduleCellRange{0, -1, 0, -1};
    m_bDragging = false;
    const int left = std::min(m_nStartX, m_nEndX), right = std::max(m_nStartX, m_nEndX);
    const int top = std::min(m_nStartY, m_nEndY), bottom = std::max(m_nStartY, m_nEndY);
    // Edges become inclusive indexes, hence the - 1 on the last ones. A press at (105, 50) and a
    // move to (150, 70) give the rectangle 100..160 by 46..86: rows 21 / 20 = 1 to 60 / 20 - 1 =
    // 2, hours 20 / 20 = 1 to 80 / 20 - 1 = 3.
    ScheduleCellRange range{
        (top - (kScheduleRowsTop - 1)) / kScheduleRowHeight, (bottom - kScheduleRowsTop) / kScheduleRowHeight - 1,
        (left - kScheduleCellsLeft) / kScheduleHourWidth, (right - kScheduleCellsLeft) / kScheduleHourWidth - 1};
    // The row count can have been lowered by SetRows since the last move, so the range is cut to
    // the present one.
    range.lastRow = std::min(range.lastRow, m_nRows - 1);
    range.lastHour = std::min(range.lastHour, kScheduleHours - 1);
    return range;
}

void CScheduleDrag::Cancel() { m_bPressed = m_bDragging = false; }

uint32_t ScheduleCopyTargets(int to) {
    if (to >= 0 && to <= 6) return 1u << to;
    if (to == 7) return 0x3Eu;  // Monday to Friday
    if (to == 8) return 0x41u;  // Sunday and Saturday
    return 0;
}

void PaintScheduleGrid(ui::CDC& dc, const win::RECT& client, const ui::CFont& font,
                       const ScheduleGridContent& content) {
    const int rows = std::max(content.rows, 0);
    const int frameTop = kScheduleRowsTop - 1;
    const int bottom = kScheduleRowsTop + kScheduleRowHeight * rows;
    const win::COLORREF shadow = ui::GetSysColor(ui::COLOR_BTNSHADOW);
    ui::CBrush shadowBrush(shadow);
    ui::CBrush frameBrush(ui::GetSysColor(ui::COLOR_HIGHLIGHT));

    // Background, header and label column.
    dc.FillSolidRect(client, RGB(255, 255, 255));
    dc.FrameRect(client, &frameBrush);
    const win::RECT header{kScheduleCellsLeft, kScheduleHeaderTop, kScheduleGridRight, kScheduleRowsTop};
    dc.FillSolidRect(header, kHeaderFill);
    dc.FrameRect(header, &shadowBrush);
    dc.FillSolidRect(win::RECT{kScheduleGridLeft, kScheduleRowsTop, kScheduleCellsLeft, bottom}, kLabelFill);

    // Row lines, the grid's frame and the line after the labels.
    ui::CPen solid(ui::PS_SOLID, 1, shadow);
    dc.SelectObject(&solid);
    // One line more than there are rows: 4 rows have lines at y = 25, 45, 65, 85 and 105, each one
    // pixel above a row's top.
    for (int r = 0; r <= rows; ++r) {
        const int y = frameTop + kScheduleRowHeight * r;
        dc.MoveTo(kScheduleGridLeft, y);
        dc.LineTo(kScheduleGridRight, y);
    }
    dc.FrameRect(win::RECT{kScheduleGridLeft, frameTop, kScheduleGridRight, bottom + 1}, &shadowBrush);
    dc.MoveTo(kScheduleCellsLeft, frameTop);
    dc.LineTo(kScheduleCellsLeft, bottom);

    // Hour numbers and column lines.
    dc.SelectObject(const_cast<ui::CFont*>(&font));
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(ui::GetSysColor(ui::COLOR_3DDKSHADOW));
    ui::CPen dotted(ui::PS_DOT, 1, shadow);
    for (int h = 0; h < kScheduleHours; ++h) {
        const int x = HourLeft(h);
        dc.SelectObject(&solid);
        dc.MoveTo(x, kScheduleHeaderTop);
        dc.LineTo(x, kScheduleRowsTop);
        // Hour 0 needs no dotted line, as the solid line after the labels already stands at its
        // left edge.
        if (h > 0) {
            dc.SelectObject(&dotted);
            dc.MoveTo(x, kScheduleRowsTop);
            dc.LineTo(x, bottom);
        }
        win::RECT number{x + 1, kScheduleHeaderTop, x + kScheduleHourWidth, kScheduleRowsTop};
        dc.DrawText(QString::asprintf("%02d", h), &number, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
    }
    // Both pens are locals, so the context must let go of them before they are destroyed. The font
    // is released at the end for the same reason of not leaving the caller's context tied to it.
    dc.SelectObject(static_cast<ui::CPen*>(nullptr));

    // Labels and bars.
    for (int r = 0; r < rows; ++r) {
        const int top = kScheduleRowsTop + kScheduleRowHeight * r;
        if (content.label) {
            win::RECT cell{kScheduleGridLeft, top, kScheduleCellsLeft, top + kScheduleRowHeight};
            dc.DrawText(content.label(r), &cell, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
        }
        // Calling an empty std::function throws, so a missing callback just leaves its part of the
        // row unpainted.
        if (!content.mode) continue;
        for (int h = 0; h < kScheduleHours; ++h) {
            const ScheduleBar bar = ScheduleModeBar(content.mode(r, h), content.textModes);
            if (!bar.drawn) continue;
            const int left = HourLeft(h) + 1;
            // The right edge of a RECT is exclusive. Hour 0 fills x = 81 to 99 and leaves the
            // column lines at 80 and 100 visible; the last hour stops one pixel earlier to spare
            // the grid's frame at 559.
            const int right = h == kScheduleHours - 1 ? kScheduleGridRight - 1 : HourLeft(h + 1);
            dc.FillSolidRect(win::RECT{left, top + kBarTop, right, top + kBarMiddle}, bar.upper);
            dc.FillSolidRect(win::RECT{left, top + kBarMiddle, right, top + kBarBottom}, bar.lower);
        }
    }
    dc.SelectObject(static_cast<ui::CFont*>(nullptr));
}

void PaintScheduleGridWindow(ui::CWnd& wnd, const ui::CFont& font, const ScheduleGridContent& content,
                             const std::function<void(ui::CDC& picture)>& overlay) {
    ui::CPaintDC dc(&wnd);
    win::RECT client;
    wnd.GetClientRect(&client);
    ui::CDC memory;
    memory.CreateCompatibleDC(&dc);
    ui::CBitmap picture;
    picture.CreateBitmap(ui::RectWidth(client), ui::RectHeight(client));
    memory.SelectObject(&picture);
    PaintScheduleGrid(memory, client, font, content);
    // Called without a test, so the overlay must hold a callable even when there is nothing to
    // draw.
    overlay(memory);
    dc.BitBlt(0, 0, ui::RectWidth(client), ui::RectHeight(client), &memory, 0, 0, ui::SRCCOPY);
    // The bitmap is declared after the memory context and so destroyed before it; it has to be
    // deselected first.
    memory.SelectObject(static_cast<ui::CBitmap*>(nullptr));
}

}  // namespace setup_pages
