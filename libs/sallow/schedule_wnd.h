#pragma once
// CScheduleWnd: the schedule grid of the Record page. It owns no schedule:
// it draws and edits the page's schedule area in place, one day slot at a
// time (a weekday, or the special-day slot while special mode is on), a row
// per camera labelled "CAM 01".., a column per hour. A drag paints the
// current mode over a rectangle of cells, shown in grey while it grows.
// Modes without a colour of their own (0 and the text modes) draw empty
// and their bytes stay until a drag writes over them.
#include "libs/sallow/schedule_area.h"

#include "common/setup_pages/schedule_grid_wnd.h"

namespace sallow {

class CScheduleWnd : public setup_pages::CScheduleGridWnd {
public:
    // The area drawn and edited (before the first paint).
    void SetData(ScheduleArea* area) { m_pArea = area; }
    // A visible child of `parent` over `rect` with `rows` camera rows (at
    // most 16). FALSE when the window cannot be made.
    win::BOOL Create(ui::CWnd* parent, const win::RECT& rect, int rows);
    // The mode later drags write.
    void SetMode(int mode) { m_nMode = static_cast<uint8_t>(mode); }
    // Shows weekday `day` (0..6).
    void SetDay(int day);
    // While set, the special-day slot is shown and edited whatever the day.
    void SetSpecialMode(win::BOOL special);
    // The whole area (slots and special days) into `destination`.
    void CopyData(ScheduleArea* destination) const;
    // Special days behind `index` move one place forward and the last entry
    // is cleared (nothing moves for an index outside); then a repaint.
    void RemoveSpecialDay(int index);
    void Redraw() { Invalidate(TRUE); }

    int Mode() const { return m_nMode; }
    int Day() const { return m_nDay; }
    bool SpecialMode() const { return m_bSpecial; }
    int ShownSlot() const { return m_bSpecial ? kSpecialDaySlot : m_nDay; }

protected:
    setup_pages::ScheduleGridContent Content() const override;
    void PaintDrag(ui::CDC& dc) const override;
    void WriteCells(const setup_pages::ScheduleCellRange& cells) override;

private:
    ScheduleArea* m_pArea = nullptr;
    uint8_t m_nMode = 0;
    int m_nDay = 0;
    bool m_bSpecial = false;
};

}  // namespace sallow
