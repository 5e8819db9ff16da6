#pragma once
// CScheduleWnd: the grid of the Schedule page. It keeps its own working copy
// of the schedule section, shows one weekday or one special-day slot (a row
// per camera, a column per hour, a half-byte per cell), and lets the user
// paint the current mode over a rectangle of cells with the mouse; the drag
// rectangle is drawn inverted. It copies days, removes special days and
// hands the page its working copy; it never writes the store.
#include "libs/quorra/setup_cfg_image.h"

#include "common/setup_pages/schedule_grid_wnd.h"

#include <array>
#include <cstdint>

namespace quorra {

class CSetupFileStore;

// The mode of `hour` in the 12-byte camera record at `record`, and its
// write, the other half of the byte kept. A half-byte holds the recording
// bits 2 (continuous), 4 (sensor) and 8 (motion) as they are; its lowest
// bit, which no other mode uses, holds the text bit 16 of the recorders
// with ATM/POS, so that 16, 18, 28 and 30 are stored as 1, 3, 13 and 15.
int CellMode(const uint8_t* record, int hour);
void SetCellMode(uint8_t* record, int hour, int mode);
// The modes a half-byte can hold: 0, 2, 4, 6, 8, 10, 12 and 14, and with
// `textModes` also 16, 18, 28 and 30.
bool IsScheduleMode(int mode, bool textModes);

class CScheduleWnd : public setup_pages::CScheduleGridWnd {
public:
    using Section = std::array<uint8_t, kScheduleSectionSize>;

    // A child of `parent` in the rectangle with a row per camera (0..16).
    win::BOOL Create(ui::CWnd* parent, const win::RECT& rect, int cameraCount, win::UINT id = 0);
    // The schedule section from the store, as loaded and as the working copy.
    void Load(const CSetupFileStore& store);
    // Whether the recorder records text (ATM/POS): the text modes are then
    // drawn and painted; before Load.
    void SetTextModes(bool on) { m_bTextModes = on; }
    bool TextModes() const { return m_bTextModes; }
    // The mode a drag paints. Other values (the text modes without
    // ATM/POS) are refused and the current mode stays.
    void SetMode(int mode);
    int Mode() const { return m_nMode; }
    void ShowDay(int day);
    void ShowSpecialDay(int slot);
    void SetSpecialDayMode(win::BOOL special) { m_bSpecial = special != FALSE; }
    // Weekday `from` onto day `to` (0..6), Monday to Friday (7) or Sunday and
    // Saturday (8); nothing for other values.
    void CopyDay(int from, int to);
    // Slots s + 1..19 move one place down; slot 19 becomes zero.
    void DeleteSpecialDay(int slot);
    // Section bytes 40 to the end of the working copy (kWorkingCopySize).
    void GetWorkingCopy(uint8_t* out) const;

    int ShownDay() const { return m_nDay; }
    int ShownSpecialDay() const { return m_nSpecial; }
    bool SpecialDayMode() const { return m_bSpecial; }
    const Section& WorkingCopy() const { return m_working; }
    const Section& LoadedCopy() const { return m_loaded; }

protected:
    setup_pages::ScheduleGridContent Content() const override;
    // The rectangle inverted.
    void PaintDrag(ui::CDC& dc) const override;
    void WriteCells(const setup_pages::ScheduleCellRange& cells) override;

private:
    // The section offset of the shown day's schedule.
    size_t ShownDayAt() const;

    Section m_loaded{};
    Section m_working{};
    int m_nMode = 0;
    int m_nDay = 0;
    int m_nSpecial = 0;
    bool m_bSpecial = false;
    bool m_bTextModes = false;
};

}  // namespace quorra
