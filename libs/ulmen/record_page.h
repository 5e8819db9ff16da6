#pragma once
// CQuorraRecordEx2555, page 3 (302): the recording schedule (block 5) in
// the schedule grid, painted one mode at a time on a weekday or one of up to
// 15 special days, and the per-channel recording configuration (block 4) of
// each recording kind in the configuration dialog. Three popups, one at a
// time: that dialog, the schedule copy and the special-day dialog. The
// special days are listed in record order; before saving (and on a click in
// the list) their names and dates go back into the records, each record
// keeping its own day's schedule. Applying writes block 5 and then block 4
// when either changed. Every key-down stops at the page, but for the arrow
// keys of the special-day list.
#include "libs/ulmen/frame_rate_dlg.h"
#include "libs/ulmen/page_blocks.h"
#include "libs/ulmen/schedule_copy_dlg.h"
#include "libs/ulmen/schedule_special_dlg.h"
#include "libs/ulmen/schedule_wnd_ex2555.h"
#include "libs/ulmen/ulmen_page.h"

#include "common/controls/dvr_check_box.h"
#include "common/controls/special_day_grid.h"
#include "platform/ui/button.h"
#include "platform/ui/gdi_objects.h"
#include "platform/ui/static_ctrl.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace ulmen {

class CQuorraRecordEx2555 : public CUlmenPage {
public:
    enum : win::UINT {
        IDC_RECORD_GROUP = 5008,
        IDC_SCHEDULE_GROUP = 3089,
        IDC_CONFIG_GROUP = 3090,
        IDC_SPECIAL_GROUP = 5069,
        IDC_SCHEDULE_PLACE = 5063,
        IDC_DAY_FIRST = 5055,   // to 5061, Sunday first
        IDC_MODE_FIRST = 5200,  // to 5211, in the order of kModeCodes
        IDC_SCHEDULE_COPY = 3269,
        IDC_CONFIG_FIRST = 3091,  // to 3096: kinds 1 to 6
        IDC_SPECIAL = 5212,
        IDC_SPECIAL_ADD = 5219,
        IDC_SPECIAL_DELETE = 5220,
        IDC_SPECIAL_EDIT = 5221,
        IDC_SPECIAL_LIST = 5075,
        IDC_SCHEDULE_GRID = 5064,
    };
    static constexpr int kModeCount = 12;
    // The mode of each mode box.
    static constexpr int kModeCodes[kModeCount] = {0, 2, 4, 8, 12, 6, 10, 14, 16, 18, 28, 30};
    static constexpr int kConfigButtons = 6;
    // The placeholder's width without and with room for the grid's scroll bar.
    static constexpr int kPlaceWidth = 566;
    static constexpr int kWidenedPlaceWidth = kPlaceWidth + 13;

    explicit CQuorraRecordEx2555(CUlmenApp& app);
    ~CQuorraRecordEx2555() override;

    void LoadPageData() override;
    void InitPageControls() override;
    void ShowFirstItem() override;
    int ApplyPage() override;
    void OnPagesReloaded() override { LoadSpecialDays(1); }

    // The list from the working schedule copy's used special days; with
    // `select`, the first row selected and special-day mode off.
    void LoadSpecialDays(int select);

    win::BOOL OnInitDialog() override;
    win::BOOL PreTranslateMessage(win::MSG* msg) override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    // The user's operations, as the controls run them.
    void OnDayButton(int day);
    void OnModeBox(int index);
    void OnConfigButton(int kind);
    void OnScheduleCopy();
    void OnSpecialBox(bool on);
    void OnAddSpecialDay();
    void OnEditSpecialDay();
    void OnDeleteSpecialDay();
    void OnListClick();
    void OnListKey(win::UINT key);

    // What the page shows and holds.
    CScheduleWndEx2555* Grid() const { return m_grid.get(); }
    CSpecialDayGrid& SpecialList() { return m_list; }
    const std::vector<SPECIAL_DAY_ITEM>& SpecialDays() const { return m_items; }
    CDvrCheckBox& DayButton(int day) { return m_days[day]; }
    CDvrCheckBox& ModeBox(int index) { return m_modes[index]; }
    CDvrCheckBox& SpecialBox() { return m_special; }
    ui::CButton& ConfigButton(int kind) { return m_config[kind - 1]; }
    ui::CButton& AddButton() { return m_add; }
    ui::CButton& EditButton() { return m_edit; }
    ui::CButton& DeleteButton() { return m_delete; }
    ui::CStatic& Placeholder() { return m_placeholder; }
    const CPageBlocks& Blocks() const { return m_blocks; }
    int CurrentDay() const { return m_nWeekday; }
    int CurrentMode() const { return m_nMode; }
    bool SpecialDayMode() const { return m_bSpecialMode; }
    CSetupFrameRateDlgEx255* FrameRatePopup() const { return m_popupFrameRate.get(); }
    CScheduleCopyDlg* CopyPopup() const { return m_popupCopy.get(); }
    CScheduleSpecialDlg* SpecialPopup() const { return m_popupSpecial.get(); }

private:
    void CreateControls();
    void LoadTexts();
    void BuildListColumns();
    void PlacePlaceholder();
    win::RECT PlaceholderRect() const;
    void RefreshList();
    // The list's names and dates into the working schedule copy (from the
    // grid's working copy).
    void WriteSpecialDaysIntoBlock();
    // The grid's used special days packed to the front, as the list has them.
    void PackGridSpecialDays();
    void EnableForSpecialMode();
    void CheckOnly(CDvrCheckBox* boxes, int count, int index);
    bool AnyPopupOpen() const { return m_popupFrameRate || m_popupCopy || m_popupSpecial; }
    void ClosePopups();
    void Message(const char16_t* key);
    void OnCommand(win::WORD id, win::WORD code);
    void OnFrameRateClosed(win::WPARAM ok);
    void OnScheduleCopyClosed(win::WPARAM freeResult, win::LPARAM result);
    void OnSpecialDayResult(win::WPARAM mode, win::LPARAM item);
    void OnSpecialDayCancelled();
    bool IsListWindow(win::HWND hwnd) const;

    CPageBlocks m_blocks;
    std::unique_ptr<CScheduleWndEx2555> m_grid;
    std::unique_ptr<CSetupFrameRateDlgEx255> m_popupFrameRate;
    std::unique_ptr<CScheduleCopyDlg> m_popupCopy;
    std::unique_ptr<CScheduleSpecialDlg> m_popupSpecial;
    std::vector<SPECIAL_DAY_ITEM> m_items;
    int m_nListRows = 0;
    int m_nWeekday = 0;
    int m_nMode = 0;
    bool m_bSpecialMode = false;
    bool m_bPlaceWidened = false;
    std::array<std::u16string, 3> m_columnTitles;

    ui::CFont m_captionFont;
    std::array<ui::CButton, 4> m_groups;
    ui::CStatic m_placeholder;
    std::array<CDvrCheckBox, 7> m_days;
    std::array<CDvrCheckBox, kModeCount> m_modes;
    std::array<ui::CButton, kConfigButtons> m_config;
    ui::CButton m_scheduleCopy;
    CDvrCheckBox m_special;
    ui::CButton m_add, m_edit, m_delete;
    CSpecialDayGrid m_list;
};

}  // namespace ulmen
