#pragma once
// CScheduleWndEx2555: the grid in the middle of the Record page. It keeps a
// copy of the whole schedule block as loaded and a working copy, shows one
// weekday or one special day (a row per channel, a column per hour, a mode
// byte per cell) and lets the user paint the current mode over a rectangle
// of cells by dragging. At most 18 rows show; with more channels a scroll
// bar of two positions shows rows 1 to 18 or rows 9 on. Painting a mode
// other than no recording and continuous leaves IP-camera rows alone (with
// one message) unless the recorder records them (firmware 3601 on a model
// type from 5). The wheel only repaints. It never writes setup.cfg.
#include "libs/ulmen/schedule_block.h"

#include "common/setup_pages/schedule_grid_wnd.h"

#include <QString>

namespace ulmen {

class CUlmenApp;

constexpr int kScheduleVisibleRows = 18;

class CScheduleWndEx2555 : public setup_pages::CScheduleGridWnd {
public:
    explicit CScheduleWndEx2555(CUlmenApp& app);

    // A child of `parent` at `rect` (the placeholder's), with the scroll
    // bar above 18 channels. 1, or 0 when the window cannot be made.
    win::BOOL Create(ui::CWnd* parent, const win::RECT& rect, win::UINT id = 0);
    // Block 5 of the setup file image, as loaded and as the working copy.
    void LoadFromSetup();
    // The working copy, whole (14,252 bytes) in and out.
    void SetData(const SCHEDULE_BLOCK& block);
    void GetData(SCHEDULE_BLOCK* block) const;
    // The mode a drag writes (not checked: any byte is stored as given).
    void SetPaintMode(int code) { m_nPaintMode = code; }
    void SetDay(int day);
    // Special-day record 0..14 (others are clamped).
    void SetSpecialIndex(int index);
    // Takes effect with the next SetDay or SetSpecialIndex.
    void SetSpecialMode(win::BOOL special) { m_bSpecialMode = special != FALSE; }
    void DeleteSpecialDay(int index);

    const SCHEDULE_BLOCK& WorkingCopy() const { return m_working; }
    const SCHEDULE_BLOCK& StoredCopy() const { return m_stored; }
    int Day() const { return m_nDay; }
    int SpecialIndex() const { return m_nSpecialIndex; }
    bool SpecialMode() const { return m_bSpecialMode; }
    int PaintMode() const { return m_nPaintMode; }
    int FirstVisibleRow() const { return m_nFirstRow; }
    int VisibleRows() const { return Rows(); }
    // The label of channel `row` (0-based) as painted.
    QString RowLabel(int row) const;

    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

protected:
    setup_pages::ScheduleGridContent Content() const override;
    // The selected cells darkened.
    void PaintDrag(ui::CDC& dc) const override;
    void WriteCells(const setup_pages::ScheduleCellRange& cells) override;

private:
    ScheduleDay& ShownDay();
    const ScheduleDay& ShownDay() const { return const_cast<CScheduleWndEx2555*>(this)->ShownDay(); }
    void UpdateVisibleRows();
    void OnVScroll(win::WORD code, int thumb);

    CUlmenApp& m_app;
    SCHEDULE_BLOCK m_stored{};
    SCHEDULE_BLOCK m_working{};
    int m_nChannels = 0;
    int m_nDay = 0;
    int m_nSpecialIndex = 0;
    bool m_bSpecialMode = false;
    int m_nFirstRow = 0;
    int m_nPaintMode = 0;
    // The last drag left IP-camera rows as they were.
    bool m_bIpRowsLeft = false;
    QString m_ipRowsText;
};

}  // namespace ulmen
