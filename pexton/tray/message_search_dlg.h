#pragma once
// The search dialog: event kinds and a range of received dates for the
// message list window. Its Search button hands the criteria to the window
// (ApplySearch) and closes. Opened modally by the message list window.
#include "pexton/core/message_search.h"
#include "platform/ui/button.h"
#include "platform/ui/date_time_ctrl.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"

#include <cstdint>

namespace pexton {

class CMessageListDlg;

class CMessageSearchDlg : public ui::CDialog {
public:
    explicit CMessageSearchDlg(CMessageListDlg* owner);

    int64_t GetStartDate() const { return m_startDate; }
    int64_t GetEndDate() const { return m_endDate; }
    // What Search hands over: every box's check (disabled ones too) and the
    // pickers' dates.
    CMessageSearchCriteria ReadCriteria();

    win::BOOL OnInitDialog() override;
    void OnOK() override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    static constexpr int kKindBoxes = 8;

private:
    void EnableKinds();
    void EnableDates();
    void ReadDates();
    int Checked(win::UINT id) const;

    CMessageListDlg* m_pOwner;
    ui::CButton m_boxes[10];
    int64_t m_startDate = 0;
    int64_t m_endDate = 0;
    ui::CDateTimeCtrl m_startPicker;
    ui::CDateTimeCtrl m_endPicker;
    ui::CButton m_eventGroup;
    ui::CButton m_dateGroup;
    ui::CStatic m_tilde;
    ui::CButton m_search;
    ui::CButton m_close;
};

}  // namespace pexton
