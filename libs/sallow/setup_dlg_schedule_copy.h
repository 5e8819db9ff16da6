#pragma once
// CSetupDlgScheduleCopy (3242): copies, inside the Record page's schedule
// area and at once, the source day onto another weekday, onto Monday to
// Friday or onto Sunday and Saturday; or one camera's row of the source day
// onto other cameras' rows. A copy closes the dialog with OK; Close shuts
// it without a copy. The special-day slot is never a source or a target.
#include "libs/sallow/page_controls.h"
#include "libs/sallow/schedule_area.h"
#include "libs/sallow/tindra_page.h"

#include "common/controls/flat_combo_box.h"
#include "common/controls/flat_edit.h"
#include "platform/ui/button.h"
#include "platform/ui/list_box.h"

namespace sallow {

class CSetupDlgScheduleCopy : public CTindraPage {
public:
    enum : win::UINT {
        IDD = 3242,
        IDC_COPY_DAY = 3270,
        IDC_CLOSE = 3271,
        IDC_COPY_CHANNEL = 3273,
        IDC_SOURCE_DAY = 3275,
        IDC_TARGET_DAY = 3276,
        IDC_SOURCE_CHANNEL = 3277,
        IDC_TARGET_CHANNELS = 3278,
    };
    // The target list's entries after the seven days.
    enum : int { TARGET_WEEKDAYS = 7, TARGET_WEEKEND = 8 };

    explicit CSetupDlgScheduleCopy(ui::CWnd* parent);

    // `pointer` is the start of the schedule area.
    ScheduleArea* Area() const { return static_cast<ScheduleArea*>(aux); }
    // The day copied from (0..6, clamped) and the cameras listed (at most 16).
    void SetSource(int day, int channels);
    int SourceDay() const { return m_nSourceDay; }

    ui::BOOL OnInitDialog() override;

protected:
    bool OnControlCommand(win::UINT id, win::WORD code) override;

private:
    void CopyDay();
    void CopyChannel();

    int m_nSourceDay = 0;
    int m_nChannels = 0;
    CPageControls m_fixed;
    CExtFlatEdit m_sourceDay;
    CExtFComboBox m_targetDay;
    CExtFComboBox m_sourceChannel;
    ui::CListBox m_targetChannels;
    ui::CButton m_copyDay;
    ui::CButton m_copyChannel;
    ui::CButton m_close;
};

}  // namespace sallow
