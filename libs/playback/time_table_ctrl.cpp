/*
 * Paints one channel's minute flags as coloured cells under a time ruler and turns mouse drags
 * into a cursor minute. Zoom level, first minute and cursor minute decide what is shown. The
 * setters that change them go through MoveIndicator, so the child window drawing the cursor
 * follows, and those that change the visible span or the data also call Invalidate. Painting works
 * from m_record, refilled on each paint from the private table copy, while the pixel arithmetic
 * comes from the geometry functions.
 */
#include "libs/playback/time_table_ctrl.h"

#include "libs/playback/pane_bitmaps.h"
#include "libs/playback/time_table_geometry.h"
#include "platform/ui/dc.h"

#include <algorithm>
#include <cstring>

namespace playback {

namespace {

constexpr int kUpperHalfRows = kSplitTop - kRowTop;
constexpr int kLowerHalfRows = kRowBottom + 1 - kSplitTop;

}  // namespace

CTimeTableCtrl::CTimeTableCtrl(const CHANNEL_PLAY_TABLE* hostTable)
    : m_pHostTable(hostTable), m_table(std::make_unique<CHANNEL_PLAY_TABLE>()) {
    std::memset(m_table.get(), 0, sizeof(CHANNEL_PLAY_TABLE));
}

CTimeTableCtrl::~CTimeTableCtrl() { DestroyWindow(); }

win::BOOL CTimeTableCtrl::Create(ui::CWnd* parent, const win::RECT& rect) {
    if (!CWnd::Create("Time Table Control", ui::WS_CHILD | ui::WS_VISIBLE, rect, parent, 0)) return FALSE;
    std::memset(m_table.get(), 0, sizeof(CHANNEL_PLAY_TABLE));
    std::memset(&m_record, 0, sizeof(m_record));
    m_font.CreateFont(13, 0, 0, 0, ui::FW_NORMAL, 0, 0, 0, ui::DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    m_pattern = PatternBitmap();
    if (!m_indicator.Create(this, ui::RectHeight(rect))) return FALSE;
    MoveIndicator();
    return TRUE;
}

int CTimeTableCtrl::GetSpan() const { return SpanOfLevel(m_nLevel); }

// Updates m_nCursorX even before the windows exist, so GetCursorX stays in step with the setters.
// When the cursor lies outside the shown span, x falls outside 0..479 and the indicator sits
// beyond the table's edge.
void CTimeTableCtrl::MoveIndicator() {
    m_nCursorX = CursorX(m_nLevel, m_nCursorMinute, m_nFirstMinute);
    if (!m_indicator.IsWindow()) return;
    win::RECT client{0, 0, kTableWidth, kTableHeight};
    if (IsWindow()) GetClientRect(&client);
    m_indicator.MoveWindow(m_nCursorX, 0, 1, ui::RectHeight(client));
}

void CTimeTableCtrl::SetCursorMinute(int minute, bool force) {
    if (minute == m_nCursorMinute && !force) return;
    m_nCursorMinute = std::clamp(minute, 0, kDayMinutes - 1);
    MoveIndicator();
}

// The first minute is worked out from the new level before the indicator moves, since x depends on
// both. Going to level 3 with the cursor at minute 605 gives first 480 and x 250.
void CTimeTableCtrl::SetLevel(int level) {
    m_nLevel = level;
    m_nFirstMinute = FirstMinuteFor(m_nLevel, m_nCursorMinute);
    MoveIndicator();
    Invalidate();
}

void CTimeTableCtrl::ZoomIn() { SetLevel(m_nLevel - 1); }
void CTimeTableCtrl::ZoomOut() { SetLevel(m_nLevel + 1); }
void CTimeTableCtrl::ZoomWholeDay() { SetLevel(kMaxLevel); }

void CTimeTableCtrl::SetFirstMinute(int first) {
    if (first == m_nFirstMinute) return;
    m_nFirstMinute = first;
    MoveIndicator();
    Invalidate();
}

// Takes a fresh snapshot of the whole host table, so later changes there show only after another
// call. It does not turn the display of data on; SetDataShown does.
void CTimeTableCtrl::ShowChannel(int index) {
    if (m_pHostTable) std::memcpy(m_table.get(), m_pHostTable, sizeof(CHANNEL_PLAY_TABLE));
    m_nChannel = index >= 0 && index < PLAY_CHANNEL_COUNT ? index : 0;
    Invalidate();
}

void CTimeTableCtrl::SetDataShown(bool shown) {
    if (shown == m_bDataShown) return;
    m_bDataShown = shown;
    Invalidate();
}

// Starts from an all-grey row and covers it cell by cell. At level 5 three minutes share a pixel
// column, and the last one painted decides its colour.
void CTimeTableCtrl::PaintRow(ui::CDC& dc, const CHANNEL_PLAY_INFO& record) {
    dc.FillSolidRect(win::RECT{0, kRowTop, kTableWidth, kRowBottom + 1}, kCellGrey);
    const int span = GetSpan();
    for (int j = 0; j < span; ++j) {
        const int m = m_nFirstMinute + j;
        // Keeps m a valid index into minuteFlags when the shown span runs past either end of the
        // day.
        if (m < 0 || m >= kDayMinutes) break;
        const int left = CellLeft(j, span);
        const int width = CellRight(j, span) - left;
        if (IsRepeatedHour(m, record.hasRepeatHour, record.repeatHour)) {
            // The upper half takes the ordinary flags, the lower half repeatFlags, indexed by the
            // minute within the hour: with repeatHour 101, minute 75 reads repeatFlags[15].
            dc.FillSolidRect(left, kRowTop, width, kUpperHalfRows, CellColour(record.minuteFlags[m]));
            dc.FillSolidRect(left, kSplitTop, width, kLowerHalfRows, CellColour(record.repeatFlags[m % 60]));
        } else {
            dc.FillSolidRect(left, kRowTop, width, kRowBottom + 1 - kRowTop, CellColour(record.minuteFlags[m]));
        }
    }
}

// Runs of patterned minutes are drawn per half of the row, so that a run in
// the repeated hour follows the flags of its own half.
void CTimeTableCtrl::PaintPattern(ui::CDC& dc, const CHANNEL_PLAY_INFO& record) {
    const int span = GetSpan();
    // runStart is the x where an open run began, -1 when none is open. patternRow makes the lower
    // half continue the image at row 7, so both halves together show one unbroken pattern.
    struct Half {
        int top;
        int rows;
        int patternRow;
        int runStart;
    } halves[2] = {{kRowTop, kUpperHalfRows, 0, -1}, {kSplitTop, kLowerHalfRows, kUpperHalfRows, -1}};
    auto paintRun = [&](Half& half, int right) {
        right = std::min(right, kTableWidth);
        // Tiles the pattern from the run's left edge and trims the last tile. SRCPAINT ORs the
        // image into the pixels, so the cells must already be painted.
        for (int x = half.runStart; x < right; x += kPatternWidth) {
            const int width = std::min(kPatternWidth, right - x);
            dc.DrawImage(x, half.top, width, half.rows, m_pattern, 0, half.patternRow, width, half.rows, ui::SRCPAINT);
        }
        half.runStart = -1;
    };
    // One step beyond the last cell, with both flags false, closes runs still open at the right
    // edge.
    for (int j = 0; j <= span; ++j) {
        const int m = m_nFirstMinute + j;
        const bool inside = j < span && m < kDayMinutes;
        bool set[2] = {false, false};
        if (inside) {
            const uint8_t flags = record.minuteFlags[m];
            set[0] = set[1] = (flags & kPatternBit) != 0;
            if (IsRepeatedHour(m, record.hasRepeatHour, record.repeatHour))
                set[1] = (record.repeatFlags[m % 60] & kPatternBit) != 0;
        }
        const int left = inside ? CellLeft(j, span) : kTableWidth;
        for (int h = 0; h < 2; ++h) {
            if (set[h] && halves[h].runStart < 0) halves[h].runStart = left;
            if (!set[h] && halves[h].runStart >= 0) paintRun(halves[h], left);
        }
        if (!inside) break;
    }
}

void CTimeTableCtrl::PaintRuler(ui::CDC& dc) {
    for (const RulerTick& tick : RulerTicks(m_nLevel, m_nFirstMinute)) {
        dc.MoveTo(tick.x, tick.top);
        dc.LineTo(tick.x, kRulerBottom);
        if (tick.label[0]) dc.TextOut(tick.x + (tick.hour ? 4 : 2), kLabelY, QString::fromLatin1(tick.label));
    }
}

void CTimeTableCtrl::OnPaint() {
    ui::CPaintDC dc(this);
    win::RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, ui::GetSysColor(ui::COLOR_WINDOW));
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(ui::GetSysColor(ui::COLOR_WINDOWTEXT));
    ui::CPen grid(ui::PS_SOLID, 1, kGridColour);
    dc.SelectObject(&grid);
    dc.SelectObject(&m_font);

    for (int row = 0; row < m_nRows; ++row) {
        dc.MoveTo(0, kRowLine);
        dc.LineTo(client.right, kRowLine);
    }
    // With data hidden the record is zeroed, so each cell comes out grey and no hour counts as
    // repeated.
    if (m_bDataShown) std::memcpy(&m_record, &m_table->channel[m_nChannel], sizeof(m_record));
    else std::memset(&m_record, 0, sizeof(m_record));
    PaintRow(dc, m_record);
    PaintRuler(dc);
    PaintPattern(dc, m_record);

    ui::CPen frame(ui::PS_SOLID, 1, ui::GetSysColor(ui::COLOR_BTNSHADOW));
    dc.SelectObject(&frame);
    dc.SelectStockObject(ui::NULL_BRUSH);
    dc.Rectangle(client);
    dc.MoveTo(0, client.bottom - 1);
    dc.LineTo(client.right, client.bottom - 1);
    dc.SelectObject(static_cast<ui::CPen*>(nullptr));
    dc.SelectObject(static_cast<ui::CFont*>(nullptr));
}

void CTimeTableCtrl::OnLButtonDown(int x, int y) {
    if (y < kFirstActiveRow) return;
    SetCursorMinute(MinuteAtX(m_nFirstMinute, GetSpan(), x));
    // Capture keeps moves and the release coming when the mouse leaves the control. The flag is
    // set afterwards because WM_CAPTURECHANGED clears it.
    SetCapture();
    m_bDragging = true;
}

void CTimeTableCtrl::OnMouseMove(int x) {
    if (!m_bDragging || GetCapture() != this) return;
    const int minute = MinuteAtX(m_nFirstMinute, GetSpan(), x);
    if (minute == m_nCursorMinute) return;
    SetCursorMinute(minute);
    if (GetParent()) GetParent()->PostMessage(WM_TT_CURSOR_MOVED, 0, 0);
}

// Reports the end of a drag even if the cursor never moved, and keeps the last minute set rather
// than reading the release position.
void CTimeTableCtrl::OnLButtonUp() {
    if (!m_bDragging) return;
    m_bDragging = false;
    if (GetCapture() == this) ReleaseCapture();
    if (GetParent()) GetParent()->PostMessage(WM_TT_CURSOR_MOVED, 1, 0);
}

ui::LRESULT CTimeTableCtrl::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (msg) {
    case ui::WM_PAINT: OnPaint(); return 0;
    case ui::WM_LBUTTONDOWN: OnLButtonDown(ui::GET_X_LPARAM(lParam), ui::GET_Y_LPARAM(lParam)); return 0;
    case ui::WM_MOUSEMOVE:
        if (wParam & ui::MK_LBUTTON) OnMouseMove(ui::GET_X_LPARAM(lParam));
        return 0;
    case ui::WM_LBUTTONUP: OnLButtonUp(); return 0;
    // Losing the capture in mid-drag ends the drag without the final message to the parent.
    case ui::WM_CAPTURECHANGED: m_bDragging = false; break;
    default: break;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}

}  // namespace playback
