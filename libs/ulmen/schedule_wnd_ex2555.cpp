/*
 * Shows one day of the schedule block as a grid of channel rows and hours, and paints modes into
 * it. m_stored holds the block last loaded from the setup and m_working the one being edited;
 * drawing and painting both reach m_working through ShownDay, which picks a weekday or a special
 * day. The base class works in visible rows, so Content and WriteCells add m_nFirstRow to get the
 * block's row. Edits stay in m_working until a caller fetches them with GetData.
 */
#include "libs/ulmen/schedule_wnd_ex2555.h"

#include "libs/ulmen/ulmen_app.h"
#include "libs/ulmen/ulmen_text.h"

#include "platform/ui/dc.h"
#include "platform/ui/modal_service.h"
#include "platform/ui/scroll_bar.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace ulmen {

using namespace win;

namespace {

// ANDed bit by bit with each colour channel: white (255) becomes 200, 100 becomes 64 and black
// stays black.
constexpr COLORREF kSelectionMask = RGB(200, 200, 200);

// Modes that IP-camera rows take only on recorders that record them there.
bool LimitedOnIpRows(int mode) {
    return mode != setup_pages::SCHEDULE_NONE && mode != setup_pages::SCHEDULE_CONTINUOUS;
}

}  // namespace

// The message is looked up once, here, so a later change of language does not reach it.
CScheduleWndEx2555::CScheduleWndEx2555(CUlmenApp& app)
    : m_app(app),
      m_ipRowsText(LangText(app, u"MESSAGE", u"ID_MSGL_NORECORDINGAND",
                            u"IP Camera recording is supported in 'No recording' and 'Continuous recording'.")) {}

BOOL CScheduleWndEx2555::Create(ui::CWnd* parent, const RECT& rect, UINT id) {
    if (!parent) return FALSE;
    // Capped at the 24 rows a ScheduleDay has, as rows below m_nChannels index its cells directly.
    m_nChannels = static_cast<int>(std::min<uint32_t>(m_app.Context().channel_count, kScheduleRows));
    const bool scrolled = m_nChannels > kScheduleVisibleRows;
    if (!CreateGrid(parent, rect, m_nChannels, kScheduleVisibleRows, id, QStringLiteral("ScheduleWndEx2555"),
                    scrolled ? ui::WS_VSCROLL : 0))
        return FALSE;
    if (scrolled) {
        ui::SCROLLINFO info;
        info.fMask = ui::SIF_RANGE | ui::SIF_PAGE | ui::SIF_POS;
        // Two positions, 0 and 1, stand for a first row of 0 or 8.
        info.nMin = 0;
        info.nMax = 1;
        info.nPage = 1;
        info.nPos = 0;
        SetScrollInfo(ui::SB_VERT, info);
    }
    m_nFirstRow = 0;
    UpdateVisibleRows();
    return TRUE;
}

void CScheduleWndEx2555::UpdateVisibleRows() {
    // With 20 channels scrolled to first row 8, 12 rows remain, so no row past the last channel is
    // shown.
    SetVisibleRows(std::clamp(m_nChannels - m_nFirstRow, 0, kScheduleVisibleRows));
}

void CScheduleWndEx2555::LoadFromSetup() {
    const std::span<const uint8_t> block = m_app.Store().FindBlock(SETUP_BLOCK_SCHEDULE);
    // A block of another size is not copied and m_stored keeps its former content. Either way the
    // next line drops unsaved edits.
    if (block.size() == sizeof m_stored) std::memcpy(&m_stored, block.data(), sizeof m_stored);
    m_working = m_stored;
    Invalidate(FALSE);
}

// Replaces the edited block alone; m_stored keeps what was loaded from the setup.
void CScheduleWndEx2555::SetData(const SCHEDULE_BLOCK& block) {
    m_working = block;
    Invalidate(FALSE);
}

void CScheduleWndEx2555::GetData(SCHEDULE_BLOCK* block) const {
    if (block) *block = m_working;
}

void CScheduleWndEx2555::SetDay(int day) {
    m_nDay = std::clamp(day, 0, kScheduleDays - 1);
    Invalidate(FALSE);
}

void CScheduleWndEx2555::SetSpecialIndex(int index) {
    m_nSpecialIndex = std::clamp(index, 0, kSpecialDayCount - 1);
    Invalidate(FALSE);
}

// The shown index does not move: if record 3 is shown and deleted, the grid goes on with the
// former record 4. An index out of range changes nothing.
void CScheduleWndEx2555::DeleteSpecialDay(int index) {
    DeleteSpecialDayRecord(m_working, index);
    Invalidate(FALSE);
}

// Returns a reference into m_working, so writing through it edits the block itself.
ScheduleDay& CScheduleWndEx2555::ShownDay() {
    return m_bSpecialMode ? m_working.special[m_nSpecialIndex].cells : m_working.days[m_nDay];
}

QString CScheduleWndEx2555::RowLabel(int row) const {
    const CLibraryContext& ctx = m_app.Context();
    const uint32_t mask = ctx.ip_channel_mask;
    // IP rows are numbered from the lowest bit set in the mask: with 0xFF0000, row 16 is "IP 01"
    // and row 18 "IP 03". The test for row < 32 keeps the shift defined, and a set bit means that
    // the mask is not 0.
    if (ctx.model_3_or_4 && row < 32 && (mask >> row) & 1u)
        return QString::asprintf("IP %02d", row - std::countr_zero(mask) + 1);
    return QString::asprintf("CH %02d", row + 1);
}

setup_pages::ScheduleGridContent CScheduleWndEx2555::Content() const {
    const ScheduleDay& day = ShownDay();
    const int first = m_nFirstRow;
    setup_pages::ScheduleGridContent content;
    content.rows = Rows();
    content.textModes = true;
    content.label = [this, first](int row) { return RowLabel(first + row); };
    // Reads the cells from m_working at the time of the call, but with the first row fixed now.
    // The content must not outlive this window, and scrolling calls for a new one.
    content.mode = [&day, first](int row, int hour) { return int{day[first + row][hour]}; };
    return content;
}

void CScheduleWndEx2555::PaintDrag(ui::CDC& dc) const {
    // The selected cells darken: the picture AND #C8C8C8, no outline.
    const RECT sel = Drag().Rect();
    // A drag up or to the left can give a rectangle with swapped edges, hence the absolute sizes
    // here and the minimum corner in BitBlt.
    const int width = std::abs(sel.right - sel.left), height = std::abs(sel.bottom - sel.top);
    if (width <= 0 || height <= 0) return;
    ui::CDC mask;
    mask.CreateCompatibleDC(&dc);
    ui::CBitmap grey;
    grey.CreateBitmap(width, height);
    mask.SelectObject(&grey);
    mask.FillSolidRect(RECT{0, 0, width, height}, kSelectionMask);
    dc.BitBlt(std::min(sel.left, sel.right), std::min(sel.top, sel.bottom), width, height, &mask, 0, 0, ui::SRCAND);
    // grey is declared after mask and so is destroyed first; it must not still be selected then.
    mask.SelectObject(static_cast<ui::CBitmap*>(nullptr));
}

void CScheduleWndEx2555::WriteCells(const setup_pages::ScheduleCellRange& cells) {
    const CLibraryContext& ctx = m_app.Context();
    const int analog = static_cast<int>(ctx.local_channel_count);
    const bool recordsIpRows = ctx.firmware_version >= 3601 && ctx.recorder.newerEx2555;
    // No recording and continuous recording are accepted on all rows; other modes need both the
    // firmware and the recorder type tested above.
    const bool limited = LimitedOnIpRows(m_nPaintMode) && !recordsIpRows;
    ScheduleDay& day = ShownDay();
    for (int r = cells.firstRow; r <= cells.lastRow; ++r) {
        const int row = m_nFirstRow + r;
        if (row >= m_nChannels) break;
        // Rows from the local channel count on are left as they were: with 16 local channels a
        // limited mode fills rows 0 to 15 and skips the rest. The flag asks WindowProc for the
        // message later, as the mouse is still in use here.
        if (limited && row >= analog) {
            m_bIpRowsLeft = true;
            continue;
        }
        for (int h = cells.firstHour; h <= cells.lastHour; ++h) day[row][h] = static_cast<uint8_t>(m_nPaintMode);
    }
}

void CScheduleWndEx2555::OnVScroll(WORD code, int thumb) {
    if (m_nChannels <= kScheduleVisibleRows) return;
    int pos = GetScrollPos(ui::SB_VERT);
    switch (code) {
    case ui::SB_LINEUP:
    case ui::SB_PAGEUP: --pos; break;
    case ui::SB_LINEDOWN:
    case ui::SB_PAGEDOWN: ++pos; break;
    case ui::SB_THUMBTRACK: pos = thumb; break;
    default: return;
    }
    // Line, page and thumb moves all end at 0 or 1, so the view jumps by 8 rows at a time.
    SetScrollPos(ui::SB_VERT, std::clamp(pos, 0, 1));
    m_nFirstRow = 8 * GetScrollPos(ui::SB_VERT);
    UpdateVisibleRows();
    Invalidate(FALSE);
}

ui::LRESULT CScheduleWndEx2555::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (msg) {
    case WM_LBUTTONUP: {
        // The base class goes first: it finishes the drag, and the cells written on the way may
        // set m_bIpRowsLeft. The flag is cleared before the message box opens, so messages handled
        // while it is open do not show it twice.
        const ui::LRESULT result = CScheduleGridWnd::WindowProc(msg, wParam, lParam);
        // Once the drag has ended and the mouse is free.
        if (std::exchange(m_bIpRowsLeft, false)) ui::MessageBox(this, m_ipRowsText, "Orvik", ui::MB_OK);
        return result;
    }
    case WM_VSCROLL: OnVScroll(LOWORD(wParam), static_cast<int>(static_cast<int16_t>(HIWORD(wParam)))); return 0;
    case WM_MOUSEWHEEL: Invalidate(FALSE); return 0;
    default: break;
    }
    return CScheduleGridWnd::WindowProc(msg, wParam, lParam);
}

}  // namespace ulmen
