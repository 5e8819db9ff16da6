#include "libs/quorra/schedule_wnd.h"

#include "libs/quorra/setup_file_store.h"

#include "platform/ui/dc.h"

#include <cstring>

namespace quorra {

int CellMode(const uint8_t* record, int hour) {
    const uint8_t b = record[hour / 2];
    return hour % 2 == 0 ? b & 0x0F : b >> 4;
}

void SetCellMode(uint8_t* record, int hour, int mode) {
    uint8_t& b = record[hour / 2];
    const uint8_t nibble = static_cast<uint8_t>(mode & 0x0F);
    b = hour % 2 == 0 ? static_cast<uint8_t>((b & 0xF0) | nibble) : static_cast<uint8_t>((b & 0x0F) | (nibble << 4));
}

bool IsHalfByteMode(int mode) { return mode >= 0 && mode <= 14 && mode % 2 == 0; }

CScheduleWnd::CScheduleWnd() = default;

CScheduleWnd::~CScheduleWnd() { DestroyWindow(); }

win::BOOL CScheduleWnd::Create(ui::CWnd* parent, const win::RECT& rect, int cameraCount, win::UINT id) {
    if (!parent) return FALSE;
    m_drag.SetRows(cameraCount < 0 ? 0 : cameraCount > kScheduleCameras ? kScheduleCameras : cameraCount);
    m_font.CreatePixelFont("TAHOMA", 13);
    return CWnd::Create("ScheduleWnd", ui::WS_CHILD | ui::WS_VISIBLE, rect, parent, id);
}

void CScheduleWnd::Load(const CSetupFileStore& store) {
    store.GetScheduleSection(m_loaded.data());
    m_working = m_loaded;
    Invalidate(FALSE);
}

void CScheduleWnd::SetMode(int mode) {
    if (IsHalfByteMode(mode)) m_nMode = mode;
}

void CScheduleWnd::ShowDay(int day) {
    if (day >= 0 && day <= 6) m_nDay = day;
    Invalidate(FALSE);
}

void CScheduleWnd::ShowSpecialDay(int slot) {
    if (m_bSpecial && slot >= 0 && slot < kSpecialSlots) m_nSpecial = slot;
    Invalidate(FALSE);
}

void CScheduleWnd::CopyDay(int from, int to) {
    if (from < 0 || from > 6) return;
    const uint32_t targets = setup_pages::ScheduleCopyTargets(to);
    const uint8_t* source = m_working.data() + kWeekdaysAt + kDaySize * from;
    for (int d = 0; d < 7; ++d)
        if (d != from && (targets & (1u << d))) std::memcpy(m_working.data() + kWeekdaysAt + kDaySize * d, source, kDaySize);
    Invalidate(FALSE);
}

void CScheduleWnd::DeleteSpecialDay(int slot) {
    if (slot >= 0 && slot < kSpecialSlots) {
        uint8_t* at = m_working.data() + kSpecialSlotsAt + kSpecialSlotSize * slot;
        std::memmove(at, at + kSpecialSlotSize, kSpecialSlotSize * (kSpecialSlots - 1 - slot));
        std::memset(m_working.data() + kSpecialSlotsAt + kSpecialSlotSize * (kSpecialSlots - 1), 0, kSpecialSlotSize);
    }
    Invalidate(FALSE);
}

void CScheduleWnd::GetWorkingCopy(uint8_t* out) const {
    if (out) std::memcpy(out, m_working.data() + kWorkingCopyAt, kWorkingCopySize);
}

size_t CScheduleWnd::ShownDayAt() const {
    return m_bSpecial ? kSpecialSlotsAt + kSpecialSlotSize * m_nSpecial + kSlotScheduleAt : kWeekdaysAt + kDaySize * m_nDay;
}

void CScheduleWnd::Paint() {
    const uint8_t* day = m_working.data() + ShownDayAt();
    setup_pages::ScheduleGridContent content;
    content.rows = m_drag.Rows();
    content.label = [](int row) { return QString::asprintf("CAM %02d", row + 1); };
    content.mode = [day](int row, int hour) { return CellMode(day + kCameraRecordSize * row, hour); };
    setup_pages::PaintScheduleGridWindow(*this, m_font, content, [this](ui::CDC& memory) {
        if (!m_drag.Dragging()) return;
        ui::CPen pen(ui::PS_SOLID, 1, win::RGB(0, 0, 0));
        memory.SelectObject(&pen);
        memory.SelectStockObject(ui::NULL_BRUSH);
        memory.SetROP2(ui::R2_NOTXORPEN);
        memory.Rectangle(m_drag.Rect());
        memory.SetROP2(ui::R2_COPYPEN);
        memory.SelectObject(static_cast<ui::CPen*>(nullptr));
    });
}

void CScheduleWnd::OnButtonUp() {
    const setup_pages::ScheduleCellRange cells = m_drag.Release();
    if (!cells.Empty()) {
        uint8_t* day = m_working.data() + ShownDayAt();
        for (int r = cells.firstRow; r <= cells.lastRow; ++r)
            for (int h = cells.firstHour; h <= cells.lastHour; ++h) SetCellMode(day + kCameraRecordSize * r, h, m_nMode);
        Invalidate(FALSE);
    }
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

}  // namespace quorra
