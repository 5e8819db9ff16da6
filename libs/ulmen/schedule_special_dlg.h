#pragma once
// CScheduleSpecialDlg (3243, "Special Day List"): names a special day and
// picks its date on the month calendar. In add mode the user types a name
// of at most 21 bytes of UTF-8 (empty: "specialday-YYYYMMDD" of the date);
// in edit mode the item's name stays as it is and only the date changes.
// OK posts WM_SPECIALDAY_RESULT with wParam 0 (add) or 1 (edit) and in
// lParam a new SPECIAL_DAY_ITEM that the receiver frees (delete); Cancel
// posts WM_SPECIALDAY_CANCELLED. Either way it ends, and the receiver
// deletes it. Duplicate names and dates are the receiver's to check.
//
//   auto dlg = std::make_unique<CScheduleSpecialDlg>(app, page);
//   dlg->CreatePopup();
//   dlg->SetEditItem(item);  // edit mode only
#include "libs/ulmen/popup_dlg.h"
#include "libs/ulmen/schedule_block.h"

#include "common/controls/flat_edit.h"
#include "common/setup_pages/setup_calendar_wnd.h"
#include "common/setup_pages/text_limits.h"
#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"

namespace ulmen {

class CUlmenApp;

constexpr win::UINT WM_SPECIALDAY_RESULT = 3124;
constexpr win::UINT WM_SPECIALDAY_CANCELLED = 3125;

class CScheduleSpecialDlg : public CPopupDlg {
public:
    enum : win::UINT {
        IDD = 3243,
        IDC_NAME_LABEL = 5072,
        IDC_DATE_LABEL = 5073,
        IDC_NAME = 5074,
        IDC_CALENDAR = 5455,
    };
    enum Mode : int { MODE_ADD = 0, MODE_EDIT = 1 };
    static constexpr size_t kNameBytes = 21;

    // `owner`: the page that gets the result.
    CScheduleSpecialDlg(CUlmenApp& app, ui::CWnd* owner);
    ~CScheduleSpecialDlg() override;

    // After creation: edit mode on `item`, its date selected and shown.
    void SetEditItem(const SPECIAL_DAY_ITEM& item);

    win::BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    int Mode() const { return m_nMode; }
    size_t NameUtf8Length() const { return m_nameLimit.AcceptedLength(); }
    setup_pages::CSetupCalendarWnd& Calendar() { return m_calendar; }
    CExtFlatEdit& NameEdit() { return m_name; }
    ui::CButton& OkButton() { return m_ok; }

private:
    void OnNameChanged();

    CUlmenApp& m_app;
    int m_nMode = MODE_ADD;
    SPECIAL_DAY_ITEM m_editItem{};
    setup_pages::CUtf8NameLimit m_nameLimit{kNameBytes};
    bool m_bSettingName = false;
    ui::CStatic m_nameLabel, m_dateLabel, m_placeholder;
    CExtFlatEdit m_name;
    setup_pages::CSetupCalendarWnd m_calendar;
    ui::CButton m_ok, m_cancel;
};

}  // namespace ulmen
