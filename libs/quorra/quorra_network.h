#pragma once
// CQuorraNetwork: the Network page (305). It shows the recorder's TCP/IP
// values and edits the bandwidth throttle, the e-mail notification (SMTP
// server, port, TLS, account, three addresses), the events that send one,
// the DDNS account, the emergency servers (a grid of nine rows: number,
// address, port) and, where the recorder has them, the SNMP port and
// community. Passwords stay enciphered in the section: the masked edits
// show them deciphered, and gathering enciphers what they hold (an
// untouched password gives the stored bytes back). A field the user did not
// change keeps its stored bytes. At the frame's check the SMTP port and the
// emergency ports out of range are reported and not stored.
#include "libs/quorra/quorra_page.h"
#include "libs/quorra/setup_cfg_image.h"

#include "common/controls/dvr_check_box.h"
#include "common/controls/flat_combo_box.h"
#include "common/controls/flat_edit.h"
#include "common/controls/grid_list.h"
#include "common/setup_entry/device_info.h"
#include "common/setup_pages/setup_password.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace quorra {

// The bandwidth list: "128Kbps" (code 1) to "100Mbps" (8); with the
// extended flag "32Kbps" (9) and "64Kbps" (10) head it. The list position
// of a stored code, -1 for a code the list does not hold, and back.
int BandwidthPosition(uint32_t code, bool extended);
uint16_t BandwidthCode(int position, bool extended);

class CQuorraNetwork : public CQuorraPage {
public:
    enum : win::UINT {
        IDC_PAGE_GROUP = 1500,
        IDC_TCPIP_GROUP,
        IDC_DHCP,
        IDC_ADDRESS_LABEL,  // IP address, subnet mask, gateway, primary and secondary DNS: five labels, five edits
        IDC_ADDRESS = IDC_ADDRESS_LABEL + kNetAddressTexts,
        IDC_TCP_PORT_LABEL = IDC_ADDRESS + kNetAddressTexts,
        IDC_TCP_PORT,
        IDC_WEB_PORT_LABEL,
        IDC_WEB_PORT,
        IDC_BANDWIDTH_LABEL,
        IDC_BANDWIDTH,
        IDC_RTSP_LABEL,
        IDC_RTSP,
        IDC_MAIL_GROUP,
        IDC_MAIL_ON,
        IDC_TLS,
        IDC_SMTP_LABEL,
        IDC_SMTP,
        IDC_SMTP_PORT_LABEL,
        IDC_SMTP_PORT,
        IDC_SMTP_USER_LABEL,
        IDC_SMTP_USER,
        IDC_SMTP_PASSWORD_LABEL,
        IDC_SMTP_PASSWORD,
        IDC_MAIL_ADDRESS_LABEL,  // three labels, then three edits
        IDC_MAIL_ADDRESS = IDC_MAIL_ADDRESS_LABEL + kNetMailAddresses,
        IDC_NOTIFY_GROUP = IDC_MAIL_ADDRESS + kNetMailAddresses,
        IDC_NOTIFY,  // sensor, motion, disk full, password changed, video loss, power: the section's order
        IDC_NOTIFY_ATMPOS = IDC_NOTIFY + kNetNotifications,
        IDC_DDNS_GROUP,
        IDC_DDNS_HOST_LABEL,
        IDC_DDNS_HOST,
        IDC_DDNS_USER_LABEL,
        IDC_DDNS_USER,
        IDC_DDNS_PASSWORD_LABEL,
        IDC_DDNS_PASSWORD,
        IDC_EMERGENCY_GROUP,
        IDC_EMERGENCY_ON,
        IDC_EMERGENCY_GRID,
        IDC_SNMP_GROUP,
        IDC_SNMP_PORT_LABEL,
        IDC_SNMP_PORT,
        IDC_SNMP_COMMUNITY_LABEL,
        IDC_SNMP_COMMUNITY,
    };
    enum Column : int { COLUMN_NUMBER = 0, COLUMN_ADDRESS, COLUMN_PORT };
    using Section = std::array<uint8_t, kNetworkSectionSize>;

    // `extendedWord`: the first word of extsetupinfo.dat as the store holds it.
    CQuorraNetwork(CQuorraApp& app, const SETUP_USER_INFO& user, uint32_t extendedWord);
    ~CQuorraNetwork() override;

    ui::BOOL OnInitDialog() override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;
    int IsChanged() override;
    void Save() override;

    // An emergency cell's new text into its row's texts.
    void OnCellChanged(int column, int row);

    bool ExtendedBandwidth() const { return m_bExtended; }
    bool HasSnmp() const;
    bool HasRtsp() const;
    CExtFComboBox& BandwidthList() { return m_bandwidth; }
    CDvrCheckBox& Dhcp() { return m_dhcp; }
    CExtFlatEdit& AddressEdit(int index) { return m_addresses[static_cast<size_t>(index)]; }
    CExtFlatEdit& TcpPortEdit() { return m_tcpPort; }
    CExtFlatEdit& WebPortEdit() { return m_webPort; }
    CExtFlatEdit& RtspEdit() { return m_rtsp; }
    CDvrCheckBox& MailOn() { return m_mailOn; }
    CDvrCheckBox& Tls() { return m_tls; }
    CExtFlatEdit& SmtpServer() { return m_smtp; }
    CExtFlatEdit& SmtpPort() { return m_smtpPort; }
    CExtFlatEdit& SmtpUser() { return m_smtpUser; }
    CExtFlatEdit& SmtpPassword() { return m_smtpPasswordEdit; }
    CExtFlatEdit& MailAddress(int index) { return m_mailAddresses[static_cast<size_t>(index)]; }
    CDvrCheckBox& Notify(int index) { return m_notify[static_cast<size_t>(index)]; }
    CDvrCheckBox& NotifyAtmPos() { return m_notifyAtmPos; }
    CExtFlatEdit& DdnsHost() { return m_ddnsHost; }
    CExtFlatEdit& DdnsUser() { return m_ddnsUser; }
    CExtFlatEdit& DdnsPassword() { return m_ddnsPasswordEdit; }
    CDvrCheckBox& EmergencyOn() { return m_emergencyOn; }
    CExtGridList& EmergencyGrid() { return m_grid; }
    CExtFlatEdit& SnmpPort() { return m_snmpPort; }
    CExtFlatEdit& SnmpCommunity() { return m_snmpCommunity; }
    const QString& RowAddress(int row) const { return m_rowAddresses[static_cast<size_t>(row)]; }
    const QString& RowPort(int row) const { return m_rowPorts[static_cast<size_t>(row)]; }
    const Section& Edited() const { return m_edited; }
    const Section& Saved() const { return m_saved; }

private:
    void CreateControls();
    void PrepareGrid();
    void LayOutOptionalGroups();
    void LoadControls();
    void LayOutDdns();
    void FillGrid();
    void Gather();
    void GatherEmergencyRows();
    void CheckPorts();
    uint8_t* At(size_t offset) { return m_edited.data() + offset; }
    uint8_t* EmergencyEntry(int row) { return At(kNetEmergencyAt + kNetEmergencySize * static_cast<size_t>(row)); }

    SETUP_USER_INFO m_user;
    bool m_bExtended = false;
    Section m_saved{};
    Section m_edited{};
    setup_pages::CSetupPassword m_smtpPassword;
    setup_pages::CSetupPassword m_ddnsPassword;
    // The emergency rows' texts, and the address each row showed last.
    std::array<QString, kNetEmergencyServers> m_rowAddresses;
    std::array<QString, kNetEmergencyServers> m_rowPorts;
    std::array<QString, kNetEmergencyServers> m_shownAddresses;
    // What the text edits showed.
    QString m_shownSmtp, m_shownSmtpUser, m_shownDdnsUser, m_shownCommunity;
    std::array<QString, kNetMailAddresses> m_shownMailAddresses;
    std::array<std::u16string, 3> m_columnTitles;

    ui::CFont m_boldFont;
    std::vector<std::unique_ptr<ui::CWnd>> m_fixed;  // group boxes and labels
    CDvrCheckBox m_dhcp;
    std::array<CExtFlatEdit, kNetAddressTexts> m_addresses;
    CExtFlatEdit m_tcpPort, m_webPort, m_rtsp;
    CExtFComboBox m_bandwidth;
    CDvrCheckBox m_mailOn, m_tls;
    CExtFlatEdit m_smtp, m_smtpPort, m_smtpUser, m_smtpPasswordEdit;
    std::array<CExtFlatEdit, kNetMailAddresses> m_mailAddresses;
    std::array<CDvrCheckBox, kNetNotifications> m_notify;
    CDvrCheckBox m_notifyAtmPos;
    CExtFlatEdit m_ddnsHost, m_ddnsUser, m_ddnsPasswordEdit;
    CDvrCheckBox m_emergencyOn;
    CExtGridList m_grid;
    CExtFlatEdit m_snmpPort, m_snmpCommunity;
};

}  // namespace quorra
