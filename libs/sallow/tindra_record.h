#pragma once
// CTindraRecord: page 3, the recording schedule. The page reads the block's
// schedule into its schedule area (a mode byte per camera and hour of each
// weekday and of the special-day schedule), which the schedule window edits
// with the current mode; it lists up to 30 special days, named after their
// dates; and it opens the frame-rate, schedule copy and special-day dialogs.
// The schedule goes back into the block's masks (their low 16 bits) when
// the frame saves the pages, and before the page reads the block again.
// Every key-down on the page is discarded.
#include "libs/sallow/page_controls.h"
#include "libs/sallow/schedule_area.h"
#include "libs/sallow/schedule_wnd.h"
#include "libs/sallow/special_day_list.h"
#include "libs/sallow/tindra_page.h"

#include "common/controls/dvr_check_box.h"
#include "common/controls/grid_list.h"
#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"

#include <array>
#include <memory>
#include <string>

namespace sallow {

class CTindraRecord : public CTindraPage {
public:
    enum : win::UINT {
        IDC_MODE_FIRST = 5200,  // to 5211, in the order of the mode table
        IDC_DAY_FIRST = 5055,   // to 5061, Sunday first
        IDC_SCHEDULE_FRAME = 5064,
        IDC_DAY_COPY = 3269,
        IDC_RATE_CONTINUOUS = 3091,
        IDC_RATE_SENSOR = 3092,
        IDC_RATE_MOTION = 3093,
        IDC_SPECIAL = 5212,
        IDC_SPECIAL_LIST = 5076,
        IDC_ADD = 5219,
        IDC_DELETE = 5220,
        IDC_EDIT = 5221,
    };
    static constexpr int kModeButtons = 12;

    CTindraRecord();
    ~CTindraRecord() override;

    ui::BOOL OnInitDialog() override;
    // A new block: its schedule is read afresh by the next LoadData.
    void SetBlock(QD_SETUP_DATA* setupBlock) override;
    // Takes the camera count and makes the schedule window again.
    void SetData(uint8_t* counts) override;
    void LoadData() override;
    void SaveData() override;
    ui::BOOL PreTranslateMessage(ui::MSG* msg) override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

    // The mode code of mode button `index` (0..11).
    static int ModeOfButton(int index);

    const ScheduleArea& Area() const { return m_area; }
    CScheduleWnd* ScheduleWindow() const { return m_schedule.get(); }
    const CSpecialDayList& SpecialDays() const { return m_list; }
    CExtGridList& SpecialList() { return m_grid; }
    uint32_t Channels() const { return m_nChannels; }
    int CurrentDay() const { return m_nDay; }
    int CurrentMode() const { return m_nMode; }
    bool SpecialMode() const { return m_bSpecial; }
    int ListedDays() const { return m_nListed; }

protected:
    bool OnControlCommand(win::UINT id, win::WORD code) override;

private:
    void MakeScheduleWindow();
    void OnModeButton(int index);
    void OnDayButton(int day);
    void OnSpecialBox();
    void ApplySpecialState();
    void OnFrameRate(int kind);
    void OnDayCopy();
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void PutSpecialDay(const win::SYSTEMTIME& date, int replace);
    void RefillList();
    void OnListKey(win::UINT key);
    void Message(const char16_t* key, const char16_t* defaultText = u"");
    // The block's schedule into the area and the list.
    void ReadBlock();
    void WriteBlock();
    bool InsidePage(win::HWND hwnd) const;

    uint32_t m_nChannels = 16;
    ScheduleArea m_area{};
    int m_nDay = 0;
    int m_nMode = 0;
    bool m_bSpecial = false;
    // The area holds the schedule read from the current block.
    bool m_bLoaded = false;
    CSpecialDayList m_list;
    int m_nListed = 0;
    std::unique_ptr<CScheduleWnd> m_schedule;

    CPageControls m_fixed;
    std::array<CDvrCheckBox, kModeButtons> m_modes;
    std::array<ui::CButton, kScheduleWeekdays> m_days;
    ui::CStatic m_frame;
    ui::CButton m_dayCopy;
    std::array<ui::CButton, 3> m_rates;
    CDvrCheckBox m_special;
    CExtGridList m_grid;
    ui::CButton m_add;
    ui::CButton m_edit;
    ui::CButton m_delete;
    std::array<std::u16string, 3> m_columnTitles;
};

}  // namespace sallow
