#pragma once
// CExSliderCtrl: a trackbar that selects a sub-range. Two red triangles
// above the track mark the selection start and end, the band between them
// is yellow, and the trackbar position stays inside the band. The user drags
// the markers or moves the position with the arrow keys; each change sends
// WM_HSCROLL (0, 0) to the parent, which then reads the selection.
#include "platform/ui/range_ctrls.h"

class QPainter;

class CExSliderCtrl : public ui::CSliderCtrl {
public:
    static constexpr int kChannelHeight = 12;
    static constexpr int kMarkerWidth = 10;
    static constexpr int kMarkerHeight = 7;

    win::BOOL Create(win::DWORD style, const ui::RECT& rect, ui::CWnd* parent, win::UINT id);
    // The range; the selection becomes the whole range.
    void SetRange(int min, int max, win::BOOL redraw = FALSE);
    // Kept within the range and below the selection end.
    void SetSelStart(int value);
    // Kept within the range and above the selection start.
    void SetSelEnd(int value);
    int GetSelStart() const { return m_nSelStart; }
    int GetSelEnd() const { return m_nSelEnd; }

    // Geometry of the last layout, in client coordinates.
    const ui::RECT& GetChannelRect() const { return m_rcChannel; }
    const ui::RECT& GetStartMarkerRect() const { return m_rcStart; }
    const ui::RECT& GetEndMarkerRect() const { return m_rcEnd; }
    // The layout of the current size and selection.
    void Layout();
    int ValueToPixel(int value) const;
    int PixelToValue(int x) const;

    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

protected:
    bool OnWidgetEvent(QWidget* widget, QEvent* event) override;

private:
    void Paint(QPainter& g);
    void EndDrags();
    void Changed();

    ui::RECT m_rcClient{};
    ui::RECT m_rcChannel{};
    ui::RECT m_rcStart{};
    ui::RECT m_rcEnd{};
    int m_nSelStart = 0;
    int m_nSelEnd = 0;
    int m_bDragStart = 0;
    int m_bDragEnd = 0;
    ui::POINT m_ptDown{};
    int m_bRangeSet = 0;
};
