#include "libs/sallow/schedule_wnd.h"

#include "platform/ui/dc.h"

#include <algorithm>
#include <cstring>

namespace sallow {

namespace {

constexpr win::COLORREF kDragFill = win::RGB(200, 200, 200);

}  // namespace

CScheduleWnd::~CScheduleWnd() { DestroyWindow(); }

win::BOOL CScheduleWnd::Create(ui::CWnd* parent, const win::RECT& rect, int rows) {
    if (!parent) return FALSE;
    m_drag.SetRows(std::clamp(rows, 0, kScheduleRows));
    m_font.CreatePixelFont("Tahoma", 13);
    return CWnd::Create("ScheduleWnd", ui::WS_CHILD | ui::WS_VISIBLE, rect, parent, 0);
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
        std::memmove(entries + index, entries + index + 1, sizeof(SpecialDayEntry) * (kSpecialDayEntries - 1 - index));
        entries[kSpecialDayEntries - 1] = SpecialDayEntry{};
    }
    Invalidate(TRUE);
}

void CScheduleWnd::Paint() {
    ui::CPaintDC dc(this);
    win::RECT client;
    GetClientRect(&client);
    ui::CDC memory;
    memory.CreateCompatibleDC(&dc);
    ui::CBitmap picture;
    picture.CreateBitmap(ui::RectWidth(client), ui::RectHeight(client));
    memory.SelectObject(&picture);

    setup_pages::ScheduleGridContent content;
    content.rows = m_drag.Rows();
    content.label = [](int row) { return QString::asprintf("CAM %02d", row + 1); };
    if (m_pArea) {
        const ScheduleArea* area = m_pArea;
        const int slot = ShownSlot();
        content.mode = [area, slot](int row, int hour) { return int{area->Cell(slot, row, hour)}; };
    }
    setup_pages::PaintScheduleGrid(memory, client, m_font, content);
    if (m_drag.Dragging()) memory.FillSolidRect(m_drag.Rect(), kDragFill);

    dc.BitBlt(0, 0, ui::RectWidth(client), ui::RectHeight(client), &memory, 0, 0, ui::SRCCOPY);
    memory.SelectObject(static_cast<ui::CBitmap*>(nullptr));
}

void CScheduleWnd::OnButtonUp() {
    const bool dragged = m_drag.Dragging();
    const setup_pages::ScheduleCellRange cells = m_drag.Release();
    if (m_pArea)
        for (int r = cells.firstRow; r <= cells.lastRow; ++r)
            for (int h = cells.firstHour; h <= cells.lastHour; ++h) m_pArea->Cell(ShownSlot(), r, h) = m_nMode;
    if (dragged) Invalidate(FALSE);
    ReleaseCapture();
}

ui::LRESULT CScheduleWnd::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (msg) {
    case win::WM_PAINT: Paint(); return 0;
    case win::WM_ERASEBKGND: return 1;
    case win::WM_LBUTTONDOWN:
        m_drag.Press(ui::GET_X_LPARAM(lParam), ui::GET_Y_LPARAM(lParam));
        return 0;
    case win::WM_MOUSEMOVE:
        if (m_drag.Pressed() && m_drag.Move(ui::GET_X_LPARAM(lParam), ui::GET_Y_LPARAM(lParam))) {
            if (GetCapture() != this) SetCapture();
            Invalidate(FALSE);
        }
        return 0;
    case win::WM_LBUTTONUP: OnButtonUp(); return 0;
    default: break;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}

}  // namespace sallow
