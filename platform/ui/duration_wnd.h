#pragma once
// A duration field in the manner of the kit's duration window, as the
// dialogs use it: hours and minutes shown (days and seconds hidden), spin
// buttons, and continuous scrolling (stepping the minutes past 59 or below 0
// carries into the hours). The value is kept in days. Each change the user
// makes reaches the parent as WM_NOTIFY DURN_CHANGING with the new value;
// the parent may answer by setting the value back with SetDuration, which
// notifies nothing.
#include "platform/ui/wnd.h"

class QAbstractSpinBox;

namespace ui {

constexpr UINT DURN_CHANGING = static_cast<UINT>(-3001);

struct NMDURATIONCHANGING {
    NMHDR nmhdr;
    double dNewValue;  // days
};

class ZR_EXPORT CDurationWnd : public CWnd {
public:
    CDurationWnd();
    ~CDurationWnd() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The range the user can reach, in days (0 to one whole day, "24:00",
    // unless set otherwise). Values set by code are shown as they are.
    void SetRange(double minDays, double maxDays);
    void SetDuration(double days);
    double GetDuration() const { return m_dValue; }
    // As the user entering the value: the parent is told (nothing when the
    // shown minute stays). FALSE when the field is disabled or the value lies
    // outside the range.
    BOOL ChooseDuration(double days);

private:
    friend class DurationSpinBox;
    // The user stepped or typed the field to `minutes`.
    void OnUserMinutes(int minutes);
    void Show();
    QAbstractSpinBox* Box() const;

    double m_dValue = 0.0;
    int m_nMinMinutes = 0;
    int m_nMaxMinutes = 24 * 60;
};

// Whole minutes shown for a value in days (rounded down; negative values 0).
ZR_EXPORT int DurationMinutes(double days);

}  // namespace ui
