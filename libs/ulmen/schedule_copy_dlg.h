#pragma once
// CScheduleCopyDlg (3242): copies schedule cells in bulk inside the weekly
// schedule of its own copy of the schedule block: the source day over one
// day, Monday to Friday or the weekend ("Day Copy"), or one channel's 24
// hours of the source day over chosen channels of that day ("Ch Copy").
// After a copy it posts WM_SCHEDULECOPY_CLOSED with wParam 1 and in lParam a
// new SCHEDULE_BLOCK that the receiver frees (delete); "Close" posts 0, 0.
// Either way it ends, and the receiver deletes it.
//
//   auto dlg = std::make_unique<CScheduleCopyDlg>(app, page);
//   dlg->SetData(block);
//   dlg->CreatePopup();
//   dlg->Init(day, channels);
#include "libs/ulmen/popup_dlg.h"
#include "libs/ulmen/schedule_block.h"

#include "common/controls/flat_combo_box.h"
#include "common/controls/flat_edit.h"
#include "platform/ui/button.h"
#include "platform/ui/list_box.h"
#include "platform/ui/static_ctrl.h"

#include <QString>

#include <array>

namespace ulmen {

class CUlmenApp;

constexpr win::UINT WM_SCHEDULECOPY_CLOSED = 3034;

class CScheduleCopyDlg : public CPopupDlg {
public:
    enum : win::UINT {
        IDD = 3242,
        IDC_COPY_DAY = 3270,
        IDC_CLOSE = 3271,
        IDC_DAY_FROM_LABEL = 3272,
        IDC_COPY_CHANNEL = 3273,
        IDC_DAY_TO_LABEL = 3274,
        IDC_FROM_DAY = 3275,
        IDC_TO_DAY = 3276,
        IDC_FROM_CHANNEL = 3277,
        IDC_TO_CHANNELS = 3278,
        IDC_CHANNEL_FROM_LABEL = 3279,
        IDC_CHANNEL_TO_LABEL = 3280,
        IDC_DAY_GROUP = 3281,
        IDC_CHANNEL_GROUP = 3282,
    };
    // The "To" list: the seven days, then Monday to Friday and the weekend.
    static constexpr int kWeekdayEntry = 7;
    static constexpr int kTargetEntries = 9;

    // `owner`: the page that gets the result.
    CScheduleCopyDlg(CUlmenApp& app, ui::CWnd* owner);
    ~CScheduleCopyDlg() override;

    void SetData(const SCHEDULE_BLOCK& block) { m_block = block; }
    // After creation: the source day (clamped to 0..6) and the channels
    // offered.
    void Init(int day, int channelCount);

    win::BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override { OnClose(); }
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    void OnDayCopy();
    void OnChannelCopy();
    void OnClose();

    int SourceDay() const { return m_nDay; }
    const SCHEDULE_BLOCK& Block() const { return m_block; }
    CExtFComboBox& TargetDays() { return m_toDay; }
    CExtFComboBox& SourceChannels() { return m_fromChannel; }
    ui::CListBox& TargetChannels() { return m_toChannels; }
    CExtFlatEdit& SourceDayEdit() { return m_fromDay; }

private:
    void LoadTexts();
    // Posts the block as it is now and ends.
    void ReturnBlock();

    CUlmenApp& m_app;
    SCHEDULE_BLOCK m_block{};
    int m_nDay = 0;
    std::array<QString, kTargetEntries> m_dayNames;
    ui::CFont m_captionFont;
    ui::CButton m_dayGroup, m_channelGroup;
    ui::CStatic m_dayFromLabel, m_dayToLabel, m_channelFromLabel, m_channelToLabel;
    CExtFlatEdit m_fromDay;
    CExtFComboBox m_toDay, m_fromChannel;
    ui::CListBox m_toChannels;
    ui::CButton m_copyDay, m_copyChannel, m_close;
};

}  // namespace ulmen
