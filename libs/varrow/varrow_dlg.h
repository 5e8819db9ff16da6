#pragma once
// CVarrowDlg: the status page (dialog 7000). It shows the selected recorder's
// connection and name, its clock (or the PC's while the recorder-time box is
// unchecked), the use of its two disks, and the recorder-time check box that
// sets the process-wide server-time switch. Everything runs on the GUI
// thread: the host's workers reach it through SendMessage and PostMessage.
#include "imports/yarrik/config_file_io.h"
#include "libs/varrow/disk_row.h"
#include "libs/varrow/time_check_box.h"
#include "libs/varrow/varrow.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi_objects.h"
#include "platform/ui/static_ctrl.h"

#include <string>

namespace varrow {

class CVarrowDlg : public ui::CDialog {
public:
    enum : win::UINT { IDD = 7000, IDC_DRAW_AREA = 7001, IDC_TIME_CHECK = 7008 };
    static constexpr win::UINT_PTR kClockTimer = 1;
    static constexpr win::UINT kClockPeriodMs = 1000;
    // Recorder classes: only class 1 (types 11-13) always shows its own time.
    static constexpr int kClassStandard = 0;
    static constexpr int kClassOwnTime = 1;
    static constexpr int kClassOther = 100;
    // Row texts and the name hold this many characters (and a terminator).
    static constexpr size_t kTextChars = 31;

    // The fixed rectangles of the page.
    static constexpr win::RECT kTimeDigitsRect{8, 3, 258, 51};
    static constexpr win::RECT kNameRect{59, 63, 258, 79};
    static constexpr win::RECT kDisk1Rect{77, 82, 256, 95};
    static constexpr win::RECT kDisk2Rect{77, 103, 256, 116};
    static constexpr win::RECT kLabelRect{33, 4, 150, 20};

    CVarrowDlg(int width, int height, win::DWORD languageId, win::HWND notify);
    ~CVarrowDlg() override;

    win::BOOL OnInitDialog() override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    static int RecorderClassOf(int32_t recorderType);

    // What the page shows, for its tests.
    bool IsConnected() const { return m_bConnected != 0; }
    const std::string& RecorderName() const { return m_strName; }
    const STATUS_STORAGE_INFO& StorageInfo() const { return m_storage; }
    int BarLength(int disk) const { return disk == 1 ? m_nBarLength1 : m_nBarLength2; }
    const std::u16string& RowText(int disk) const { return disk == 1 ? m_strRow1 : m_strRow2; }
    const std::u16string& DisconnectText() const { return m_strDisconnect; }
    const std::u16string& LogoutText() const { return m_strLogout; }
    const std::u16string& NotAvailableText() const { return m_strNotAvailable; }
    const std::u16string& LabelText() const { return m_strLabel; }
    int RecorderClass() const { return m_nRecorderClass; }
    const win::SYSTEMTIME& RecorderClock() const { return m_recorderClock; }
    int64_t ClockOffset() const { return m_nClockOffset; }
    const win::TIME_ZONE_INFORMATION& RecorderZone() const { return m_recorderZone; }
    CTimeCheckBox& TimeCheck() { return m_timeCheck; }

private:
    win::LRESULT OnConnect(win::WPARAM connected, win::LPARAM name);
    win::LRESULT OnStorageInfo(win::WPARAM record);
    win::LRESULT OnTimeInfo(win::WPARAM record, win::LPARAM form);
    win::LRESULT OnRecorderType(win::WPARAM timeCapable, win::LPARAM type);
    win::LRESULT OnEnableTimeCheck(win::WPARAM disabled);
    win::LRESULT OnClearTimeCheck();
    void OnTimeCheckClicked();
    void OnClockTick();
    void EnableTimeCheck(bool enable);
    void SetTimeCheck(bool checked);
    std::u16string ReadText(const char16_t* section, const char16_t* key, const char16_t* defaultText);

    // Painting (varrow_dlg_paint.cpp).
    void OnPaint();
    void PaintClock(ui::CDC& dc);
    void PaintName(ui::CDC& dc);
    void PaintDiskRow(ui::CDC& dc, int disk, ui::CBitmap& segment);
    void PaintLabel(ui::CDC& dc);

    CConfigFileIO m_lang;
    ui::CStatic m_drawArea;
    win::BOOL m_bConnected = FALSE;
    std::string m_strName;  // ANSI, at most kTextChars bytes
    STATUS_STORAGE_INFO m_storage{};
    int m_nBarLength1 = 0;
    int m_nBarLength2 = 0;
    std::u16string m_strRow1;
    std::u16string m_strRow2;
    std::u16string m_strDisconnect;
    std::u16string m_strLogout;
    std::u16string m_strNotAvailable;
    std::u16string m_strLabel;
    CTimeCheckBox m_timeCheck;
    bool m_bHostDisabled = false;
    int32_t m_nRecorderType = 0;
    int m_nRecorderClass = kClassStandard;
    win::SYSTEMTIME m_recorderClock{};
    bool m_bTimeCapable = false;
    int64_t m_nClockOffset = 0;
    win::TIME_ZONE_INFORMATION m_recorderZone{};
    win::HWND m_hNotify = 0;

    int m_nWidth;
    int m_nHeight;
    win::DWORD m_dwLanguageId;
    ui::CBitmap m_background;
    ui::CBitmap m_digits;
    ui::CBitmap m_segment1;
    ui::CBitmap m_segment2;
    ui::CBitmap m_mark;
};

}  // namespace varrow
