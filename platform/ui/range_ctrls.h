#pragma once
// Sliders, spin buttons and progress bars. Sliders and spin buttons report
// to the parent as WM_HSCROLL / WM_VSCROLL (code, position; lParam the
// control's handle); a slider's release also sends NM_RELEASEDCAPTURE.
#include "platform/ui/wnd.h"

class QSlider;
class QSpinBox;
class QProgressBar;

namespace ui {

class ZR_EXPORT CSliderCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange(int min, int max, BOOL redraw = FALSE);
    void SetRangeMin(int min, BOOL redraw = FALSE);
    void SetRangeMax(int max, BOOL redraw = FALSE);
    int GetRangeMin() const;
    int GetRangeMax() const;
    void SetPos(int pos);
    int GetPos() const;
    void SetTicFreq(int freq);
    int SetPageSize(int size);
    int SetLineSize(int size);
    // As the user dragging the thumb to `pos` and letting go.
    void DragTo(int pos);

private:
    void Scroll(WORD code);
    QSlider* Slider() const;
};

class ZR_EXPORT CSpinButtonCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange32(int low, int high);
    void SetRange(short low, short high) { SetRange32(low, high); }
    int SetPos32(int pos);
    int GetPos32(BOOL* error = nullptr) const;
    int SetPos(int pos) { return SetPos32(pos); }
    int GetPos() const { return GetPos32(); }
    // The window whose text shows the position (an edit, usually).
    CWnd* SetBuddy(CWnd* buddy);
    // Tests: `steps` clicks on the up (positive) or down arrow. Each step
    // is told to the parent first as UDN_DELTAPOS.
    void StepBy(int steps);

private:
    QSpinBox* Spin() const;
    HWND m_hBuddy = 0;
};

class ZR_EXPORT CProgressCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange32(int low, int high);
    void SetRange(short low, short high) { SetRange32(low, high); }
    int SetPos(int pos);  // the previous position
    int GetPos() const;
    int OffsetPos(int delta);
    int SetStep(int step);
    int StepIt();

private:
    QProgressBar* Bar() const;
    int m_nStep = 10;
};

}  // namespace ui
