#pragma once
// CHollinSetting: "E-Map Setting" (dialog 141), in which the user chooses
// how long an event icon blinks: 1, 3, 5, 10 or 15 seconds. It opens with
// the stored time selected (none for any other value); OK stores the
// chosen time (1 second when none is chosen), Cancel changes nothing.
#include "libs/hollin/hollin_settings.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"

class CConfigFileIO;

namespace hollin {

class CHollinSetting : public ui::CDialog {
public:
    enum : ui::UINT {
        IDD = 141,
        IDC_OPERATION_TIME_LABEL = 5002,
        IDC_OPERATION_TIME_SEC = 5004,
        IDC_OPERATION_TIME = 5022,
        IDC_SETTING_OK = 1034,
    };

    // `language` may be null (English texts).
    CHollinSetting(CHollinSettings& settings, CConfigFileIO* language, ui::CWnd* parent);
    ~CHollinSetting() override;

    ui::BOOL OnInitDialog() override;
    void OnOK() override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

    ui::CComboBox& TimeCombo() { return m_time; }

private:
    QString Text(const char16_t* key, const char16_t* defaultText) const;

    CHollinSettings& m_settings;
    CConfigFileIO* m_pLanguage;
    ui::CStatic m_timeLabel;
    ui::CComboBox m_time;
    ui::CStatic m_secLabel;
    ui::CButton m_ok;
    ui::CButton m_cancel;
};

}  // namespace hollin
