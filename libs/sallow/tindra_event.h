#pragma once
// CTindraEvent: page 4. Four network-notification switches written into the
// working block at once (power on/off sets two words), and the buttons that
// open the event configuration and the mail dialogs. The ATM/POS, spot
// monitor, buzzer, emergency and output controls are shown disabled and
// store nothing.
#include "libs/sallow/page_controls.h"
#include "libs/sallow/tindra_page.h"

#include "common/controls/dvr_check_box.h"
#include "platform/ui/button.h"

#include <array>

namespace sallow {

class CTindraEvent : public CTindraPage {
public:
    enum : win::UINT {
        IDC_EVENT_CONFIG = 3094,
        IDC_MAIL_CONFIG = 3147,
        IDC_NOTIFY_SENSOR = 3131,
        IDC_NOTIFY_LOSS = 3135,
        IDC_NOTIFY_MOTION = 3132,
        IDC_NOTIFY_POWER = 3136,
    };

    CTindraEvent();

    ui::BOOL OnInitDialog() override;
    // The four switches from their words.
    void LoadData() override;

protected:
    bool OnControlCommand(win::UINT id, win::WORD code) override;

private:
    struct Switch {
        win::UINT id;
        int word;  // of notify[]
    };
    static const std::array<Switch, 4> kSwitches;

    void OnNotifySwitch(size_t index);
    void OnEventConfig();
    void OnMailConfig();

    CPageControls m_fixed;
    std::array<CDvrCheckBox, 4> m_switches;
    ui::CButton m_eventConfig;
    ui::CButton m_mailConfig;
};

}  // namespace sallow
