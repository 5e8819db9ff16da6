#pragma once
// The schedule grid that the three setup libraries draw a day's recording
// schedule in: a row per camera, a column per hour, each cell a bar in the
// colours of its recording mode. This is the part the windows share: the
// geometry, the painting of frame, header, labels and bars, the drag that
// paints a mode over a rectangle of cells, and the day-copy target rule.
// Each window supplies the rest: where the cells live (half-bytes or bytes,
// special days), the row labels, how the drag rectangle looks, scrolling
// (rows here are the visible rows; the window adds its first visible row).
//
//   x 10..80 labels, 80..560 the 24 hours of 20 pixels; y 6..26 the hour
//   header, row r from 26 + 20 r, 20 high; a bar 4..16 below its row's top.
#include "platform/ui/dc.h"
#include "platform/win/zr_export.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace setup_pages {

constexpr int kScheduleGridLeft = 10;
constexpr int kScheduleGridRight = 560;
constexpr int kScheduleCellsLeft = 80;  // the label column ends here
constexpr int kScheduleHourWidth = 20;
constexpr int kScheduleHours = 24;
constexpr int kScheduleHeaderTop = 6;
constexpr int kScheduleRowsTop = 26;  // also the bottom of the header
constexpr int kScheduleRowHeight = 20;
static_assert(kScheduleCellsLeft + kScheduleHours * kScheduleHourWidth == kScheduleGridRight);

// The recording modes: sums of 2 continuous, 4 sensor, 8 motion, 16 text.
enum ScheduleMode : int {
    SCHEDULE_NONE = 0,
    SCHEDULE_CONTINUOUS = 2,
    SCHEDULE_SENSOR = 4,
    SCHEDULE_CONTI_SENSOR = 6,
    SCHEDULE_MOTION = 8,
    SCHEDULE_CONTI_MOTION = 10,
    SCHEDULE_EVENT = 12,  // sensor and motion
    SCHEDULE_CONTI_EVENT = 14,
    SCHEDULE_TEXT = 16,
    SCHEDULE_CONTI_TEXT = 18,
    SCHEDULE_EVENT_TEXT = 28,
    SCHEDULE_ALL = 30,
};

// How a cell of a mode is drawn: not at all, one colour over the whole bar,
// or an upper and a lower half.
struct ScheduleBar {
    bool drawn = false;
    win::COLORREF upper = 0;
    win::COLORREF lower = 0;  // equal to upper for a whole bar
    bool Split() const { return upper != lower; }
};
// The bar of `mode`; the text modes (16, 18, 28, 30) only with `textModes`
// (the Ex2555 grid), anything else is not drawn.
ZR_EXPORT ScheduleBar ScheduleModeBar(int mode, bool textModes);

// The cells a drag covers, in visible rows and hours, both ends included.
struct ScheduleCellRange {
    int firstRow, lastRow;
    int firstHour, lastHour;
    bool Empty() const { return lastRow < firstRow || lastHour < firstHour; }
};

// The drag: the press anchors at the pressed cell (hour 0 over the labels);
// moves grow the rectangle right and down by whole cells only; the release
// gives the covered cells when a move was accepted (a click gives none).
class ZR_EXPORT CScheduleDrag {
public:
    explicit CScheduleDrag(int rows = 0) : m_nRows(rows) {}
    void SetRows(int rows) { m_nRows = rows; }
    int Rows() const { return m_nRows; }
    // The bottom of the grid: one pixel below the last row line.
    int GridBottom() const { return kScheduleRowsTop + kScheduleRowHeight * m_nRows; }

    // False when the press is right of the last hour (nothing starts).
    bool Press(int x, int y);
    // True when the move was accepted (the rectangle is shown; the window
    // captures the mouse and repaints).
    bool Move(int x, int y);
    // Ends the drag: the covered cells, or an empty range after a click.
    ScheduleCellRange Release();
    void Cancel();

    bool Pressed() const { return m_bPressed; }
    bool Dragging() const { return m_bDragging; }
    // The rectangle shown while dragging.
    win::RECT Rect() const { return win::RECT{m_nStartX, m_nStartY, m_nEndX, m_nEndY}; }

private:
    int m_nRows;
    bool m_bPressed = false;
    bool m_bDragging = false;
    int m_nPressX = 0;
    int m_nStartX = 0, m_nStartY = 0;
    int m_nEndX = 0, m_nEndY = 0;
};

// The days a copy of one weekday goes to: bit d for day d (0 Sunday).
// 0..6 that day, 7 Monday to Friday, 8 Sunday and Saturday, else none.
ZR_EXPORT uint32_t ScheduleCopyTargets(int to);

// What the painter asks of its window.
struct ScheduleGridContent {
    int rows = 0;  // visible rows
    std::function<QString(int row)> label;
    std::function<int(int row, int hour)> mode;
    bool textModes = false;
};

// Paints the grid into `dc` (a memory context of the client size): the
// white client with its frame, header and label column, row and hour lines,
// hour numbers, labels and bars. The window draws its drag rectangle after.
ZR_EXPORT void PaintScheduleGrid(ui::CDC& dc, const win::RECT& client, const ui::CFont& font,
                                 const ScheduleGridContent& content);

// The window's WM_PAINT answer: the grid painted as above into a picture of
// the client's size, `overlay` (the drag mark) drawn over it, then the picture
// put on the window in one piece.
ZR_EXPORT void PaintScheduleGridWindow(ui::CWnd& wnd, const ui::CFont& font, const ScheduleGridContent& content,
                                       const std::function<void(ui::CDC& picture)>& overlay);

}  // namespace setup_pages
