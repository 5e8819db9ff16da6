#pragma once
// CScheduleGridWnd: the window part that the setup libraries' schedule
// windows share. It paints the grid double-buffered (nothing is erased
// first), runs the mouse drag that paints the current mode over a rectangle
// of cells, and keeps the font. Each window says what its visible rows show,
// how its drag rectangle looks, and where a released drag's cells go; a
// window that scrolls sets the visible rows and handles its scroll bar.
#include "common/setup_pages/schedule_grid.h"
#include "platform/ui/gdi_objects.h"
#include "platform/ui/wnd.h"
#include "platform/win/zr_export.h"

#include <QString>

namespace setup_pages {

class ZR_EXPORT CScheduleGridWnd : public ui::CWnd {
public:
    ~CScheduleGridWnd() override;

    // The rows shown (and edited).
    int Rows() const { return m_drag.Rows(); }
    const CScheduleDrag& Drag() const { return m_drag; }

    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

protected:
    // A visible child of `parent` over `rect` (with `style` added) showing
    // `rows` rows (0 to `maxRows`); FALSE when the window cannot be made.
    win::BOOL CreateGrid(ui::CWnd* parent, const win::RECT& rect, int rows, int maxRows, win::UINT id,
                         const QString& text = QStringLiteral("ScheduleWnd"), win::DWORD style = 0);
    // After a scroll: the rows now shown; a drag under way ends unwritten.
    void SetVisibleRows(int rows);

    // The labels and modes of the visible rows.
    virtual ScheduleGridContent Content() const = 0;
    // Drawn over the painted grid while a drag grows (its Rect()).
    virtual void PaintDrag(ui::CDC& dc) const = 0;
    // The visible cells of a released drag take the current mode.
    virtual void WriteCells(const ScheduleCellRange& cells) = 0;

private:
    void OnButtonUp();

    CScheduleDrag m_drag;
    ui::CFont m_font;
};

}  // namespace setup_pages
