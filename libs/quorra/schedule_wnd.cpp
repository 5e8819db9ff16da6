/*
 * Edits the recording schedule in memory and supplies the grid base class with the cells to show.
 * Load fills two equal buffers; painting, day copies and slot deletions change only the working
 * one. Content and WriteCells both locate the day through ShownDayAt, so a drag writes to the day
 * on view.
 */
#include "libs/quorra/schedule_wnd.h"

#include "libs/quorra/setup_file_store.h"

#include "platform/ui/dc.h"

#include <cstring>

namespace quorra {

namespace {
constexpr int kTextBit = 16;
constexpr uint8_t kStoredTextBit = 0x01;
}  // namespace

// Hour 5 is the high half of byte 2: a byte of 0xD4 gives 13 there, whose bits 8 and 4 stay and
// whose lowest bit becomes 16, so the mode is 28.
int CellMode(const uint8_t* record, int hour) {
    const uint8_t b = record[hour / 2];
    const int nibble = hour % 2 == 0 ? b & 0x0F : b >> 4;
    return (nibble & 0x0E) | ((nibble & kStoredTextBit) ? kTextBit : 0);
}

void SetCellMode(uint8_t* record, int hour, int mode) {
    uint8_t& b = record[hour / 2];
    const uint8_t nibble = static_cast<uint8_t>((mode & 0x0E) | ((mode & kTextBit) ? kStoredTextBit : 0));
    b = hour % 2 == 0 ? static_cast<uint8_t>((b & 0xF0) | nibble) : static_cast<uint8_t>((b & 0x0F) | (nibble << 4));
}

bool IsScheduleMode(int mode, bool textModes) {
    if (mode >= 0 && mode <= 14 && mode % 2 == 0) return true;
    return textModes && (mode == 16 || mode == 18 || mode == 28 || mode == 30);
}

win::BOOL CScheduleWnd::Create(ui::CWnd* parent, const win::RECT& rect, int cameraCount, win::UINT id) {
    return CreateGrid(parent, rect, cameraCount, kScheduleCameras, id);
}

void CScheduleWnd::Load(const CSetupFileStore& store) {
    store.GetScheduleSection(m_loaded.data());
    m_working = m_loaded;
    Invalidate(FALSE);
}

void CScheduleWnd::SetMode(int mode) {
    if (IsScheduleMode(mode, m_bTextModes)) m_nMode = mode;
}

void CScheduleWnd::ShowDay(int day) {
    if (day >= 0 && day <= 6) m_nDay = day;
    Invalidate(FALSE);
}

// The slot changes only in special-day mode, so SetSpecialDayMode must come first.
void CScheduleWnd::ShowSpecialDay(int slot) {
    if (m_bSpecial && slot >= 0 && slot < kSpecialSlots) m_nSpecial = slot;
    Invalidate(FALSE);
}

void CScheduleWnd::CopyDay(int from, int to) {
    if (from < 0 || from > 6) return;
    const uint32_t targets = setup_pages::ScheduleCopyTargets(to);
    const uint8_t* source = m_working.data() + kWeekdaysAt + kDaySize * from;
    // Bit d of the mask stands for weekday d. The source day is skipped because memcpy must not
    // get overlapping ranges.
    for (int d = 0; d < 7; ++d)
        if (d != from && (targets & (1u << d)))
            std::memcpy(m_working.data() + kWeekdaysAt + kDaySize * d, source, kDaySize);
    Invalidate(FALSE);
}

void CScheduleWnd::DeleteSpecialDay(int slot) {
    if (slot >= 0 && slot < kSpecialSlots) {
        uint8_t* at = m_working.data() + kSpecialSlotsAt + kSpecialSlotSize * slot;
        // The ranges can overlap, hence memmove. Slot 17 moves two slots, 472 bytes; slot 19 moves
        // none and is only cleared below.
        std::memmove(at, at + kSpecialSlotSize, kSpecialSlotSize * (kSpecialSlots - 1 - slot));
        std::memset(m_working.data() + kSpecialSlotsAt + kSpecialSlotSize * (kSpecialSlots - 1), 0, kSpecialSlotSize);
    }
    Invalidate(FALSE);
}

void CScheduleWnd::GetWorkingCopy(uint8_t* out) const {
    if (out) std::memcpy(out, m_working.data() + kWorkingCopyAt, kWorkingCopySize);
}

size_t CScheduleWnd::ShownDayAt() const {
    return m_bSpecial ? kSpecialSlotsAt + kSpecialSlotSize * m_nSpecial + kSlotScheduleAt
                      : kWeekdaysAt + kDaySize * m_nDay;
}

// The mode callback keeps a pointer to the day shown at this moment, so the content must not
// outlive the window and must be fetched anew after a change of day.
setup_pages::ScheduleGridContent CScheduleWnd::Content() const {
    const uint8_t* day = m_working.data() + ShownDayAt();
    setup_pages::ScheduleGridContent content;
    content.rows = Rows();
    content.label = [](int row) { return QString::asprintf("CAM %02d", row + 1); };
    content.mode = [day](int row, int hour) { return CellMode(day + kCameraRecordSize * row, hour); };
    content.textModes = m_bTextModes;
    return content;
}

void CScheduleWnd::PaintDrag(ui::CDC& dc) const {
    ui::CPen pen(ui::PS_SOLID, 1, win::RGB(0, 0, 0));
    dc.SelectObject(&pen);
    dc.SelectStockObject(ui::NULL_BRUSH);
    // With a black pen this inverts the pixels under the outline, so drawing the same rectangle
    // again restores them.
    dc.SetROP2(ui::R2_NOTXORPEN);
    dc.Rectangle(Drag().Rect());
    dc.SetROP2(ui::R2_COPYPEN);
    dc.SelectObject(static_cast<ui::CPen*>(nullptr));
}

// Both ends of each range are included and are not checked here or in SetCellMode: rows must lie
// in 0..15 and hours in 0..23.
void CScheduleWnd::WriteCells(const setup_pages::ScheduleCellRange& cells) {
    uint8_t* day = m_working.data() + ShownDayAt();
    for (int r = cells.firstRow; r <= cells.lastRow; ++r)
        for (int h = cells.firstHour; h <= cells.lastHour; ++h) SetCellMode(day + kCameraRecordSize * r, h, m_nMode);
}

}  // namespace quorra
