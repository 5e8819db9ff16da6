#pragma once
// CTimeTableCtrl: the recorded minutes of one channel on the shown day, on a
// ruler of hours and minutes, with a red cursor the user drags to choose
// where playback starts. Zoom levels 1 to 5 show 15, 60, 240, 480 or all
// 1,440 minutes on 480 pixels. The control copies the host's play table when
// it is told to show a channel and paints from that copy; it reports to its
// parent with WM_TT_CURSOR_MOVED (wParam 0 while dragging, 1 on release).
#include "libs/playback/playback.h"
#include "libs/playback/tt_indicator.h"
#include "platform/ui/gdi_objects.h"
#include "platform/ui/wnd.h"

#include <QImage>

#include <memory>

namespace ui {
class CDC;
}

namespace playback {

constexpr win::UINT WM_TT_CURSOR_MOVED = 1244;

class CTimeTableCtrl : public ui::CWnd {
public:
    // `hostTable` is read when a channel is shown; it may be null (then the
    // table stays empty).
    explicit CTimeTableCtrl(const CHANNEL_PLAY_TABLE* hostTable);
    ~CTimeTableCtrl() override;

    // A visible child of `parent` at `rect`, with its cursor and font; the
    // table copy starts empty.
    win::BOOL Create(ui::CWnd* parent, const win::RECT& rect);

    // Moves the cursor when the minute differs or `force` is set.
    void SetCursorMinute(int minute, bool force = false);
    int GetCursorMinute() const { return m_nCursorMinute; }
    int GetZoomLevel() const { return m_nLevel; }
    int GetFirstMinute() const { return m_nFirstMinute; }
    int GetSpan() const;
    int GetCursorX() const { return m_nCursorX; }
    static constexpr int GetDayLength() { return 1440; }

    // One level in (fewer minutes), one level out, or the whole day; each
    // recomputes the first minute shown, moves the cursor and repaints. The
    // pane keeps the level inside 1..5.
    void ZoomIn();
    void ZoomOut();
    void ZoomWholeDay();
    void SetFirstMinute(int first);

    // Copies the host table and shows channel `index` (0..63; others show 0).
    void ShowChannel(int index);
    int GetChannel() const { return m_nChannel; }
    void SetDataShown(bool shown);
    bool IsDataShown() const { return m_bDataShown; }

    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

private:
    void SetLevel(int level);
    void MoveIndicator();
    void OnPaint();
    void PaintRow(ui::CDC& dc, const CHANNEL_PLAY_INFO& record);
    void PaintPattern(ui::CDC& dc, const CHANNEL_PLAY_INFO& record);
    void PaintRuler(ui::CDC& dc);
    void OnLButtonDown(int x, int y);
    void OnMouseMove(int x);
    void OnLButtonUp();

    const CHANNEL_PLAY_TABLE* m_pHostTable;
    std::unique_ptr<CHANNEL_PLAY_TABLE> m_table;
    CHANNEL_PLAY_INFO m_record{};
    int m_nLevel = 5;
    int m_nFirstMinute = 0;
    int m_nCursorMinute = 0;
    int m_nCursorX = 0;
    int m_nRows = 1;
    int m_nChannel = 0;
    bool m_bDataShown = false;
    bool m_bDragging = false;
    ui::CFont m_font;
    QImage m_pattern;
    CTTIndicator m_indicator;
};

}  // namespace playback
