#pragma once
// CQuorraSystemEx2555, page 0 (306): the recorder's date and time, time
// server, name, menu language, button beep and remote-control identifiers;
// its network settings, DDNS, video format and resolution for information;
// three popups (network streaming, IPv6 view, bandwidth throttle), one at a
// time; and the reboot question. Applying writes blocks 20, 23, 15, 16, 31,
// 28, 27 and 22 (and 6 when the property ID is editable) when any of them
// changed. A control writes its field only when its value differs from what
// the page showed, so the bytes of an untouched field stay as the recorder
// sent them.
#include "libs/ulmen/bandwidth_dlg.h"
#include "libs/ulmen/frame_rate_dlg.h"
#include "libs/ulmen/ipv6_conf_dlg.h"
#include "libs/ulmen/page_blocks.h"
#include "libs/ulmen/ulmen_page.h"

#include "common/controls/dvr_check_box.h"
#include "common/controls/flat_combo_box.h"
#include "common/controls/flat_edit.h"
#include "common/setup_pages/text_limits.h"
#include "platform/ui/button.h"
#include "platform/ui/gdi_objects.h"
#include "platform/ui/static_ctrl.h"

#include <array>
#include <map>
#include <memory>

namespace ulmen {

class CQuorraSystemEx2555 : public CUlmenPage {
public:
    enum : win::UINT {
        // Group boxes: the outer one, then date/time, NTP, properties,
        // controller, network, DDNS and network streaming.
        IDC_GROUP_FIRST = 3400,
        IDC_DATE_FORMAT = 3410,
        IDC_TIME_FORMAT,
        IDC_TIME_ZONE,
        IDC_DST,
        IDC_DST_FIRST,  // eight: start month, week, weekday, hour, then the end's
        IDC_NTP = IDC_DST_FIRST + 8,
        IDC_TIME_SERVER,
        IDC_PRIVATE_SERVER,
        IDC_SYNC_INTERVAL,
        IDC_NAME,
        IDC_PROPERTY_ID,
        IDC_LANGUAGE,
        IDC_BUTTON_BEEP,
        IDC_VIDEO_FORMAT,
        IDC_RESOLUTION,
        IDC_SW_VERSION,
        IDC_IR_REMOTE_ID,
        IDC_CONTROLLER_ID,
        IDC_DHCP,
        IDC_ADDRESS_FIRST,  // five: IP address, subnet mask, gateway, primary and secondary DNS
        IDC_TCP_PORT = IDC_ADDRESS_FIRST + 5,
        IDC_AUDIO_PORT,
        IDC_WEB_PORT,
        IDC_RTSP_PORT,
        IDC_BANDWIDTH_SETUP,
        IDC_IPV6_SETUP,
        IDC_DDNS_SERVICE,
        IDC_DDNS_HOST,
        IDC_STREAMING_SETUP,
        IDC_REBOOT,
        IDC_LABEL_FIRST = 3500,
    };
    static constexpr int kGroupCount = 8;
    static constexpr int kTimeZoneCount = 31;
    static constexpr int kLanguageCount = 15;

    explicit CQuorraSystemEx2555(CUlmenApp& app);
    ~CQuorraSystemEx2555() override;

    void LoadPageData() override;
    void InitPageControls() override;
    void ShowFirstItem() override;
    int ApplyPage() override;

    win::BOOL OnInitDialog() override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    void UpdateDstControls();
    void UpdateNtpControls();
    void OnTimeServerChanged();
    void OnNameChanged();
    void OnStreamingSetup();
    void OnIpv6Setup();
    void OnBandwidthSetup();
    void OnRebootServer();

    const CPageBlocks& Blocks() const { return m_blocks; }
    CPageBlocks& Blocks() { return m_blocks; }
    // The open popups (null when closed).
    CSetupFrameRateDlgEx255* StreamingPopup() const { return m_popupFrameRate.get(); }
    CIPv6ConfDlg* Ipv6Popup() const { return m_popupIpv6.get(); }
    CBWConfDlg* BandwidthPopup() const { return m_popupBandwidth.get(); }
    size_t NameUtf8Length() const { return m_nameLimit.AcceptedLength(); }

private:
    struct Label {
        win::UINT id;
        const char16_t* section;
        const char16_t* key;
        const char16_t* defaultText;
        win::RECT rect;
    };
    void CreateControls();
    void SetLabels();
    void LayoutProperties();
    bool AnyPopupOpen() const { return m_popupFrameRate || m_popupIpv6 || m_popupBandwidth; }
    void ClosePopups();
    void OnStreamingClosed(win::WPARAM ok);
    void OnIpv6Closed();
    void OnBandwidthClosed(win::WPARAM ok);

    // Showing a block's value in a control, remembering what was shown.
    void ShowChoice(CExtFComboBox& list, uint32_t value);
    void ShowText(CExtFlatEdit& edit, const QString& text);
    void ShowCheck(CDvrCheckBox& box, uint32_t value);
    // Taking a control back: only when it differs from what was shown.
    void TakeChoice(const CExtFComboBox& list, uint8_t* block, size_t at);
    void TakeDstByte(const CExtFComboBox& list, uint8_t* byte);
    void TakeCheck(const CDvrCheckBox& box, uint8_t* block, size_t at);
    void TakeText(const CExtFlatEdit& edit, uint8_t* field, size_t width, setup_pages::TextCoding coding,
                  size_t maxBytes);
    void TakeNumber(const CExtFlatEdit& edit, uint8_t* block, size_t at);
    bool Shown(const ui::CWnd& control, const QString& now) const;

    CPageBlocks m_blocks;
    std::unique_ptr<CSetupFrameRateDlgEx255> m_popupFrameRate;
    std::unique_ptr<CIPv6ConfDlg> m_popupIpv6;
    std::unique_ptr<CBWConfDlg> m_popupBandwidth;
    uint32_t time_zone_index = 0;
    setup_pages::CUtf8NameLimit m_nameLimit{21};
    bool m_bPerUserAllowed = false;
    bool m_bShowing = false;
    std::map<win::UINT, QString> m_shownTexts;
    ui::CFont m_captionFont;

    std::array<ui::CButton, kGroupCount> m_groups;
    std::vector<std::unique_ptr<ui::CStatic>> m_labels;
    std::vector<Label> m_labelRows;
    CExtFComboBox m_dateFormat, m_timeFormat, m_timeServer, m_syncInterval, m_language, m_irRemoteId, m_controllerId;
    std::array<CExtFComboBox, 8> m_dst;
    CExtFlatEdit m_timeZone, m_privateServer, m_name, m_propertyId, m_videoFormat, m_resolution, m_swVersion;
    std::array<CExtFlatEdit, 5> m_addresses;
    CExtFlatEdit m_tcpPort, m_audioPort, m_webPort, m_rtspPort, m_ddnsHost;
    CDvrCheckBox m_dstCheck, m_ntpCheck, m_buttonBeep, m_dhcp, m_ddnsService;
    ui::CButton m_bandwidthSetup, m_ipv6Setup, m_streamingSetup, m_reboot;
};

}  // namespace ulmen
