#pragma once
// CTindraSystem: page 0. It shows the recorder's time zone and network
// settings, which the client cannot change, and edits the menu language,
// the key beep and (through the streaming dialog) the streaming rates. The
// DDNS host box edits the first label of the host name; its domain stays.
// Every edit is written into the working block at once. On model code 11
// the language and the streaming setup are locked.
#include "libs/sallow/page_controls.h"
#include "libs/sallow/tindra_page.h"

#include "common/controls/dvr_check_box.h"
#include "common/controls/flat_combo_box.h"
#include "common/controls/flat_edit.h"
#include "platform/ui/button.h"

#include <QString>

#include <cstdint>

namespace sallow {

class CTindraSystem : public CTindraPage {
public:
    enum : win::UINT {
        IDC_TIME_ZONE = 5233,
        IDC_DHCP = 5218,
        IDC_ADDRESS = 5222,
        IDC_SUBNET = 5171,
        IDC_GATEWAY = 5231,
        IDC_DNS = 5172,
        IDC_TCP_PORT = 5174,
        IDC_WEB_PORT = 5183,
        IDC_LANGUAGE = 5235,
        IDC_LANGUAGE_LABEL = 5152,
        IDC_BEEP = 5220,
        IDC_DDNS = 5219,
        IDC_HOST = 5477,
        IDC_STREAMING_GROUP = 3008,
        IDC_STREAMING_LABEL = 3009,
        IDC_STREAMING_SETUP = 3010,
    };
    static constexpr int kLanguages = 14;

    CTindraSystem();

    ui::BOOL OnInitDialog() override;
    void LoadData() override;

    // "GMT + 05:45" for 345 minutes.
    static QString TimeZoneText(int32_t gmtOffsetMinutes);

protected:
    bool OnControlCommand(win::UINT id, win::WORD code) override;

private:
    void OnHostChanged();
    void OnStreamingSetup();

    bool m_bLoading = false;
    CPageControls m_fixed;
    CExtFlatEdit m_timeZone;
    CDvrCheckBox m_dhcp;
    CExtFlatEdit m_address;
    CExtFlatEdit m_subnet;
    CExtFlatEdit m_gateway;
    CExtFlatEdit m_dns;
    CExtFlatEdit m_tcpPort;
    CExtFlatEdit m_webPort;
    CExtFComboBox m_language;
    CDvrCheckBox m_beep;
    CDvrCheckBox m_ddns;
    CExtFlatEdit m_host;
    ui::CButton m_streamingSetup;
};

}  // namespace sallow
