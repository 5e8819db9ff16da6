/*
 * Shows one day slot of the page's schedule area in the shared grid window and writes drags back
 * into it. The base class asks for the rows, labels and modes through `Content` and hands a range
 * of cells to `WriteCells`; both use `ShownSlot`, so what is edited is what is drawn. The area is
 * borrowed and must outlive its use here.
 */
#include "libs/sallow/schedule_wnd.h"

#include "platform/ui/dc.h"

#include <cstring>

namespace sallow {

namespace {

constexpr win::COLORREF kDragFill = win::RGB(200, 200, 200);

}  // namespace

win::BOOL CScheduleWnd::Create(ui::CWnd* parent, const win::RECT& rect, int rows) {
    return CreateGrid(parent, rect, rows, kScheduleRows, 0);
}

void CScheduleWnd::SetDay(int day) {
    if (day >= 0 && day < kScheduleWeekdays) m_nDay = day;
    Invalidate(FALSE);
}

void CScheduleWnd::SetSpecialMode(win::BOOL special) {
    m_bSpecial = special != FALSE;
    Invalidate(FALSE);
}

void CScheduleWnd::CopyData(ScheduleArea* destination) const {
    if (destination && m_pArea) std::memcpy(destination, m_pArea, sizeof(ScheduleArea));
}

void CScheduleWnd::RemoveSpecialDay(int index) {
    if (m_pArea && index >= 0 && index < kSpecialDayEntries) {
        SpecialDayEntry* entries = m_pArea->specialDays;
        // The ranges overlap, hence `memmove`. For index 27 the two entries 28 and 29 move down;
        // for index 29 the size is 0 and the entry is only cleared.
        std::memmove(entries + index, entries + index + 1, sizeof(SpecialDayEntry) * (kSpecialDayEntries - 1 - index));
        entries[kSpecialDayEntries - 1] = SpecialDayEntry{};
    }
    Invalidate(TRUE);
}

setup_pages::ScheduleGridContent CScheduleWnd::Content() const {
    setup_pages::ScheduleGridContent content;
    content.rows = Rows();
    content.label = [](int row) { return QString::asprintf("CAM %02d", row + 1); };
    if (m_pArea) {
        const ScheduleArea* area = m_pArea;
        const int slot = ShownSlot();
        // Area and slot are captured by value, so this content keeps to the slot shown now.
        // Without an area `mode` stays unset.
        content.mode = [area, slot](int row, int hour) { return int{area->Cell(slot, row, hour)}; };
    }
    return content;
}

void CScheduleWnd::PaintDrag(ui::CDC& dc) const { dc.FillSolidRect(Drag().Rect(), kDragFill); }

void CScheduleWnd::WriteCells(const setup_pages::ScheduleCellRange& cells) {
    if (!m_pArea) return;
    // Both ends of the range are included. The whole byte is replaced, so a text bit in the cell
    // goes too.
    for (int r = cells.firstRow; r <= cells.lastRow; ++r)
        for (int h = cells.firstHour; h <= cells.lastHour; ++h) m_pArea->Cell(ShownSlot(), r, h) = m_nMode;
}

}  // namespace sallow
