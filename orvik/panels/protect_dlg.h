#pragma once
// The protect dialog (11007): the part of one day that a recorder must keep
// from being overwritten. It shows the selected tile's picture, a one-day
// slider whose selection is the range, and two hour:minute fields for its
// start and end. On OK the range is read from the fields, start at second 0
// of its minute and end at second 59 of its minute, as local times.
//
//   CProtectDlg dlg(host, view);
//   dlg.SetDate(day);
//   if (dlg.DoModal() == ui::IDOK) protect(dlg.GetStartTime(), dlg.GetEndTime());
#include <cstdint>
#include <vector>

#include "common/controls/ex_slider_ctrl.h"
#include "common/controls/preview_wnd.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/duration_wnd.h"

namespace orvik {

class IStillHost;

class CProtectDlg : public ui::CDialog {
public:
    enum : ui::UINT {
        IDD = 11007,
        IDC_PREVIEW = 2576,
        IDC_DAY_SLIDER = 3303,
        IDC_START = 3304,
        IDC_END = 3289,
        IDC_PROTECT_OK = 3302,
        IDC_PROTECT_CANCEL = 2584,
    };
    static constexpr int kLastMinute = 1439;
    static constexpr double kLastEndSeconds = 86340.0;  // 23:59

    CProtectDlg(IStillHost& host, ui::CWnd* parent);
    ~CProtectDlg() override;

    // Only the year, month and day are used.
    void SetDate(const win::SYSTEMTIME& day) { m_day = day; }

    ui::BOOL OnInitDialog() override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

    // The range, written on OK (seconds since 1970).
    uint32_t GetStartTime() const { return m_tStart; }
    uint32_t GetEndTime() const { return m_tEnd; }
    // The accepted start and end within the day, in seconds.
    double GetStartSeconds() const { return m_dStart; }
    double GetEndSeconds() const { return m_dEnd; }
    int GetTile() const { return m_nTile; }
    int GetCamera() const { return m_nCamera; }
    bool HasPicture() const { return m_bPicture; }

    CExSliderCtrl& GetSlider() { return m_slider; }
    ui::CDurationWnd& GetStartField() { return m_start; }
    ui::CDurationWnd& GetEndField() { return m_end; }

private:
    void OnFieldChanging(ui::UINT id, double days);
    void OnSliderMoved();
    void OnProtectOk();
    void PaintPreview(ui::CDC& dc, const ui::RECT& client);

    IStillHost& m_host;
    win::SYSTEMTIME m_day{};
    uint32_t m_tStart = 0;
    uint32_t m_tEnd = 0;
    double m_dStart = 0.0;
    double m_dEnd = kLastEndSeconds;
    int m_nTile = -1;
    int m_nCamera = -1;
    std::vector<uint8_t> m_picture;
    int m_nPictureWidth = 0;
    int m_nPictureHeight = 0;
    bool m_bPicture = false;

    CPreviewWnd m_preview;
    CExSliderCtrl m_slider;
    ui::CDurationWnd m_start;
    ui::CDurationWnd m_end;
    ui::CButton m_ok;
    ui::CButton m_cancel;
};

// Whole seconds of a duration in days, halves away from zero.
double DurationDaysToSeconds(double days);
// The hour and minute a duration field shows for `days`, as the dialog
// reads them on OK: (days + half a second) taken to whole hours mod 24 and
// whole minutes mod 60.
void DurationHourMinute(double days, int* hour, int* minute);

}  // namespace orvik
