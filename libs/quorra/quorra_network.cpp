/*
 * Shows the network section of the recorder's setup in a dialog page and carries the user's
 * changes back to the store. OnInitDialog builds the controls, copies the section into m_saved and
 * m_edited, and fills the controls from m_edited. After that the data runs the other way:
 * IsChanged and Save both call Gather, which writes the controls into m_edited, and m_saved is the
 * yardstick for a change until Save renews it. Grid edits arrive as messages and are kept in
 * per-row texts, which Gather reads instead of the cells. A port out of range or a bandwidth the
 * list cannot show leaves its bytes in m_edited alone.
 */
#include "libs/quorra/quorra_network.h"

#include "libs/quorra/emergency_servers.h"
#include "libs/quorra/page_helpers.h"
#include "libs/quorra/quorra_app.h"
#include "libs/quorra/quorra_pages.h"

#include "common/setup_pages/setup_fonts.h"
#include "common/setup_pages/field_text.h"

#include <cstring>

namespace quorra {

using win::RECT;

namespace {

constexpr const char16_t* kNetwork = u"SETUP_NETWORK";

// Bits tested in the word from CQuorraApp::Capability(); a word of 0x201 turns on both the SNMP
// group and the RTSP row.
constexpr uint32_t kCapabilitySnmp = 0x1;
constexpr uint32_t kCapabilityRtsp = 0x200;

// The index is the stored code less one, so the order is part of the data format: "1Mbps" at index
// 3 is code 4.
constexpr const char* kBandwidths[8] = {"128Kbps", "256Kbps", "512Kbps", "1Mbps",
                                        "2Mbps",   "5Mbps",   "10Mbps",  "100Mbps"};
constexpr const char* kExtendedBandwidths[2] = {"32Kbps", "64Kbps"};
// The code of the first entry in kExtendedBandwidths; the second entry has the code after it, 10.
constexpr uint32_t kFirstExtendedCode = 9;

constexpr uint32_t kMaxPort = 65535;
// Emergency ports start above 1024, while the SMTP port may be anything from 1 up.
constexpr uint32_t kFirstEmergencyPort = 1025;
constexpr const char kNoAddress[] = "0.0.0.0";

constexpr int kSmtpServerLimit = 23;
constexpr int kSmtpPasswordLimit = 12;
constexpr int kMailAddressLimit = 50;
// Five digits are enough for 65535 but also admit 99999, so the length limit does not replace the
// range checks in CheckPorts and Gather.
constexpr int kPortLimit = 5;
constexpr int kCommunityLimit = 13;
// What the hidden SNMP group gives the Emergency group, and how far the
// DDNS rows move when the host name row goes or stays alone.
constexpr int kSnmpHeight = 85;
// Smaller than the 22 of a row step: with the host row gone, the user row goes from 314 to 294 and
// the password row from 336 to 316; a host row alone goes down from 292 to 312.
constexpr int kDdnsShift = 20;

// Rows of the left (TCP/IP, Notification) and right (Mail, DDNS) columns.
constexpr int kRowStep = 22;
// A label starts 2 below its edit and ends level with it, so both take the same y and stay on one
// line when a row moves.
constexpr RECT LeftLabel(int y) { return {20, y + 2, 150, y + 20}; }
constexpr RECT LeftEdit(int y) { return {154, y, 344, y + 20}; }
constexpr RECT RightLabel(int y) { return {374, y + 2, 500, y + 20}; }
constexpr RECT RightEdit(int y) { return {504, y, 700, y + 20}; }
// Row 8, the RTSP row, starts at 236 and its edit ends at 256, inside the group box that ends at
// 264. One more row would not fit.
constexpr int TcpRow(int k) { return 60 + kRowStep * k; }
constexpr int MailRow(int k) { return 60 + kRowStep * k; }
constexpr int kDdnsHostY = 292;
constexpr int kDdnsUserY = 314;
constexpr int kDdnsPasswordY = 336;
// The bottom edge plus kSnmpHeight must equal the bottom of the SNMP group: 571 + 85 = 656. Change
// one of the three and the enlarged group no longer ends where the SNMP group did.
constexpr RECT kEmergencyGroup{10, 384, 710, 571};
constexpr RECT kGridRect{20, 424, 700, 565};
constexpr int kSnmpY = 604;

using N = CQuorraNetwork;
// Group boxes and labels have no members of their own; code that hides or moves one later looks it
// up by its ID with GetDlgItem. The rectangles are those of the full layout, before
// LayOutOptionalGroups and LayOutDdns adjust them.
constexpr FixedControl kFixedControls[] = {
    {kGroup, N::IDC_PAGE_GROUP, {4, 4, 716, 660}},
    {kGroup, N::IDC_TCPIP_GROUP, {10, 20, 356, 264}},
    {kLabel, N::IDC_ADDRESS_LABEL + 0, LeftLabel(TcpRow(0))},
    {kLabel, N::IDC_ADDRESS_LABEL + 1, LeftLabel(TcpRow(1))},
    {kLabel, N::IDC_ADDRESS_LABEL + 2, LeftLabel(TcpRow(2))},
    {kLabel, N::IDC_ADDRESS_LABEL + 3, LeftLabel(TcpRow(3))},
    {kLabel, N::IDC_ADDRESS_LABEL + 4, LeftLabel(TcpRow(4))},
    {kLabel, N::IDC_TCP_PORT_LABEL, LeftLabel(TcpRow(5))},
    {kLabel, N::IDC_WEB_PORT_LABEL, LeftLabel(TcpRow(6))},
    {kLabel, N::IDC_BANDWIDTH_LABEL, LeftLabel(TcpRow(7))},
    {kLabel, N::IDC_RTSP_LABEL, LeftLabel(TcpRow(8))},
    {kGroup, N::IDC_MAIL_GROUP, {364, 20, 710, 264}},
    {kLabel, N::IDC_SMTP_LABEL, RightLabel(MailRow(0))},
    {kLabel, N::IDC_SMTP_PORT_LABEL, RightLabel(MailRow(1))},
    {kLabel, N::IDC_SMTP_USER_LABEL, RightLabel(MailRow(2))},
    {kLabel, N::IDC_SMTP_PASSWORD_LABEL, RightLabel(MailRow(3))},
    {kLabel, N::IDC_MAIL_ADDRESS_LABEL + 0, RightLabel(MailRow(4))},
    {kLabel, N::IDC_MAIL_ADDRESS_LABEL + 1, RightLabel(MailRow(5))},
    {kLabel, N::IDC_MAIL_ADDRESS_LABEL + 2, RightLabel(MailRow(6))},
    {kGroup, N::IDC_NOTIFY_GROUP, {10, 270, 356, 378}},
    {kGroup, N::IDC_DDNS_GROUP, {364, 270, 710, 378}},
    {kLabel, N::IDC_DDNS_HOST_LABEL, RightLabel(kDdnsHostY)},
    {kLabel, N::IDC_DDNS_USER_LABEL, RightLabel(kDdnsUserY)},
    {kLabel, N::IDC_DDNS_PASSWORD_LABEL, RightLabel(kDdnsPasswordY)},
    {kGroup, N::IDC_EMERGENCY_GROUP, kEmergencyGroup},
    {kGroup, N::IDC_SNMP_GROUP, {10, 575, 710, 656}},
    {kLabel, N::IDC_SNMP_PORT_LABEL, LeftLabel(kSnmpY)},
    {kLabel, N::IDC_SNMP_COMMUNITY_LABEL, RightLabel(kSnmpY)},
};

// Check boxes are listed along with labels because CreateControls gives them an empty text. The
// rows for IDC_NOTIFY must keep the order of the section's notification bytes, since LoadControls
// and Gather pair box i with byte i.
constexpr CaptionRow kCaptions[] = {
    {N::IDC_PAGE_GROUP, kNetwork, u"ID_SETUP_NETWORK"},
    {N::IDC_TCPIP_GROUP, kNetwork, u"ID_NETWORK_TCPIP"},
    {N::IDC_DHCP, kNetwork, u"ID_NETWORK_TCPIP_DHCP"},
    {N::IDC_ADDRESS_LABEL + 0, kNetwork, u"ID_NETWORK_TCPIP_ADDRESS"},
    {N::IDC_ADDRESS_LABEL + 1, kNetwork, u"ID_NETWORK_TCPIP_SUBMASK"},
    {N::IDC_ADDRESS_LABEL + 2, kNetwork, u"ID_NETWORK_TCPIP_GATEWAY"},
    {N::IDC_ADDRESS_LABEL + 3, kNetwork, u"ID_NETWORK_TCPIP_PRIMARYDNS"},
    {N::IDC_ADDRESS_LABEL + 4, kNetwork, u"ID_NETWORK_TCPIP_SECONDARYDNS"},
    {N::IDC_TCP_PORT_LABEL, kNetwork, u"ID_NETWORK_TCPIP_TCPPORT"},
    {N::IDC_WEB_PORT_LABEL, kNetwork, u"ID_NETWORK_TCPIP_WEBPORT"},
    {N::IDC_BANDWIDTH_LABEL, kNetwork, u"ID_NETWORK_TCPIP_BANDWIDTH"},
    {N::IDC_RTSP_LABEL, kNetwork, u"ID_NETWORK_RTSP_PORT"},
    {N::IDC_MAIL_GROUP, kNetwork, u"ID_NETWORK_MAIL"},
    {N::IDC_TLS, kNetwork, u"ID_NETWORK_MAIL_TSL"},
    {N::IDC_MAIL_ON, kNetwork, u"ID_NETWORK_MAIL_NOTI"},
    {N::IDC_SMTP_LABEL, kNetwork, u"ID_NETWORK_MAIL_SMTP"},
    {N::IDC_SMTP_PORT_LABEL, kNetwork, u"ID_NETWORK_MAIL_SMTPPORT"},
    {N::IDC_SMTP_USER_LABEL, kNetwork, u"ID_NETWORK_MAIL_USERNAME"},
    {N::IDC_SMTP_PASSWORD_LABEL, kNetwork, u"ID_NETWORK_MAIL_PASSWORD"},
    {N::IDC_MAIL_ADDRESS_LABEL + 0, kNetwork, u"ID_NETWORK_MAIL_ADDRESS1"},
    {N::IDC_MAIL_ADDRESS_LABEL + 1, kNetwork, u"ID_NETWORK_MAIL_ADDRESS2"},
    {N::IDC_MAIL_ADDRESS_LABEL + 2, kNetwork, u"ID_NETWORK_MAIL_ADDRESS3"},
    {N::IDC_NOTIFY_GROUP, kNetwork, u"ID_NETWORK_NOTI"},
    {N::IDC_NOTIFY + 0, kNetwork, u"ID_NETWORK_NOTI_SENSOR"},
    {N::IDC_NOTIFY + 1, kNetwork, u"ID_NETWORK_NOTI_MOTION"},
    {N::IDC_NOTIFY + 2, kNetwork, u"ID_NETWORK_NOTI_DISKFULL"},
    {N::IDC_NOTIFY + 3, kNetwork, u"ID_NETWORK_NOTI_PASSCHANGED"},
    {N::IDC_NOTIFY + 4, kNetwork, u"ID_NETWORK_NOTI_LOSS"},
    {N::IDC_NOTIFY + 5, kNetwork, u"ID_NETWORK_NOTI_ONOFF"},
    {N::IDC_DDNS_GROUP, kNetwork, u"ID_NETWORK_DDNS"},
    {N::IDC_DDNS_HOST_LABEL, kNetwork, u"ID_NETWORK_DDNS_HOST"},
    {N::IDC_DDNS_USER_LABEL, kNetwork, u"ID_NETWORK_DDNS_ID"},
    {N::IDC_DDNS_PASSWORD_LABEL, kNetwork, u"ID_NETWORK_DDNS_PASS"},
    {N::IDC_EMERGENCY_GROUP, kNetwork, u"ID_NETWORK_EMER"},
    {N::IDC_EMERGENCY_ON, kNetwork, u"ID_NETWORK_EMER_NOTI"},
    {N::IDC_SNMP_PORT_LABEL, u"CONNECTION_SETUP", u"ID_CONNSETUP_PORT"},
    {N::IDC_SNMP_COMMUNITY_LABEL, kNetwork, u"ID_NETWORK_SNMP_COMMUNITY_STRING"},
};

// The texts of the ATM/POS box.
constexpr const char16_t* kAtmPosKey = u"ID_SYSTEM_ATMPOS";
// This box is not in kCaptions because its text is fetched with a default of its own, which a
// caption row has no column for.
constexpr const char16_t* kAtmPosDefault = u"ATM/POS";

// Both ends count as valid; only the lower one differs between callers.
bool PortInRange(uint32_t port, uint32_t first) { return port >= first && port <= kMaxPort; }
// The bound handed over is 65536, one past the highest port, so a result at the bound still fails
// the range check instead of passing for 65535.
uint32_t ReadPort(const QString& text) { return setup_pages::ReadLeadingNumber(text.toStdU16String(), kMaxPort + 1); }

}  // namespace

// Without the extended flag, codes 9 and 10 give -1, as does 0. The -1 leaves the list without a
// selection, and Gather then keeps the stored code.
int BandwidthPosition(uint32_t code, bool extended) {
    if (!extended) return code >= 1 && code <= 8 ? static_cast<int>(code) - 1 : -1;
    // The two extended entries head the list, so 9 gives 0 and 10 gives 1.
    if (code == kFirstExtendedCode || code == kFirstExtendedCode + 1)
        return static_cast<int>(code - kFirstExtendedCode);
    // The ordinary codes follow the two extended entries: code 1 is at position 2 and code 8 at
    // position 9.
    return code >= 1 && code <= 8 ? static_cast<int>(code) + 1 : -1;
}

// The inverse of BandwidthPosition, for positions the list really has; the caller must rule out
// -1, which would still yield a number. With the extended flag, position 0 gives 9, position 1
// gives 10 and position 2 gives 1.
uint16_t BandwidthCode(int position, bool extended) {
    if (!extended) return static_cast<uint16_t>(position + 1);
    return static_cast<uint16_t>(position <= 1 ? position + static_cast<int>(kFirstExtendedCode) : position - 1);
}

// The word is converted from its stored byte order before the test, and only the value 1 turns the
// extended list on. The flag is fixed from then on, which keeps list positions and codes in step
// between loading and gathering.
CQuorraNetwork::CQuorraNetwork(CQuorraApp& app, const SETUP_USER_INFO& user, uint32_t extendedWord)
    : CQuorraPage(IDD_PAGE_NETWORK, app), m_user(user), m_bExtended(FileOrder32(extendedWord) == 1) {}

// The window is destroyed here, while the control members still exist; they are destructed only
// after this body has run.
CQuorraNetwork::~CQuorraNetwork() { DestroyWindow(); }

bool CQuorraNetwork::HasSnmp() const { return (m_app.Capability() & kCapabilitySnmp) != 0; }
bool CQuorraNetwork::HasRtsp() const { return (m_app.Capability() & kCapabilityRtsp) != 0; }

// The order matters: controls must exist before they are filled, the section must be read before
// LoadControls, and the bandwidth list must have its entries before one is selected. FillGrid
// comes after both PrepareGrid, which adds its columns, and LoadControls, which sets the check box
// it reads.
ui::BOOL CQuorraNetwork::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    setup_pages::CreateBoldCaptionFont(m_boldFont);
    CreateControls();
    m_smtp.SetLimitText(kSmtpServerLimit);
    m_app.Store().GetNetworkSection(m_saved.data());
    // Both copies start equal, so any later difference between them comes from writing controls
    // back.
    m_edited = m_saved;
    for (CExtFlatEdit& edit : m_mailAddresses) edit.SetImeEnabled(FALSE);
    PrepareGrid();
    QStringList bandwidths;
    // These go in first because BandwidthPosition gives them positions 0 and 1.
    if (m_bExtended)
        for (const char* text : kExtendedBandwidths) bandwidths << text;
    for (const char* text : kBandwidths) bandwidths << text;
    FillList(m_bandwidth, bandwidths);
    LayOutOptionalGroups();
    LoadControls();
    FillGrid();
    quorra::SetCaptions(m_app, this, kCaptions);
    m_notifyAtmPos.SetWindowText(LangText(m_app, kNetwork, kAtmPosKey, kAtmPosDefault));
    // The section has no place for it: shown where the recorder has the
    // text input, but not to be changed.
    m_notifyAtmPos.ShowWindow(m_app.AtmPos() ? ui::SW_SHOW : ui::SW_HIDE);
    m_notifyAtmPos.EnableWindow(FALSE);
    m_smtpPort.SetLimitText(kPortLimit);
    m_smtpPasswordEdit.SetLimitText(kSmtpPasswordLimit);
    for (CExtFlatEdit& edit : m_mailAddresses) edit.SetLimitText(kMailAddressLimit);
    return TRUE;
}

void CQuorraNetwork::CreateControls() {
    using namespace ui;
    const win::DWORD child = WS_CHILD | WS_VISIBLE;
    const win::DWORD edit = child | ES_AUTOHSCROLL;
    // Read-only edits are for values the page only displays. Gather has no step for them, so
    // making one editable also needs code there to store it.
    const win::DWORD shown = edit | ES_READONLY;
    const win::DWORD password = edit | ES_PASSWORD;
    CreateFixedControls(this, kFixedControls, m_boldFont, m_fixed);
    SetDlgItemText(IDC_SNMP_GROUP, "SNMP");  // the template's own text

    m_dhcp.Create(QString(), child, RECT{20, 38, 200, 56}, this, IDC_DHCP);
    m_dhcp.EnableWindow(FALSE);
    for (int i = 0; i < kNetAddressTexts; ++i)
        m_addresses[static_cast<size_t>(i)].Create(shown, LeftEdit(TcpRow(i)), this,
                                                   IDC_ADDRESS + static_cast<win::UINT>(i));
    m_tcpPort.Create(shown, LeftEdit(TcpRow(5)), this, IDC_TCP_PORT);
    m_webPort.Create(shown, LeftEdit(TcpRow(6)), this, IDC_WEB_PORT);
    m_bandwidth.Create(child | CBS_DROPDOWNLIST, LeftEdit(TcpRow(7)), this, IDC_BANDWIDTH);
    m_rtsp.Create(shown, LeftEdit(TcpRow(8)), this, IDC_RTSP);

    m_mailOn.Create(QString(), child, RECT{374, 38, 530, 56}, this, IDC_MAIL_ON);
    m_tls.Create(QString(), child, RECT{540, 38, 700, 56}, this, IDC_TLS);
    m_smtp.Create(edit, RightEdit(MailRow(0)), this, IDC_SMTP);
    m_smtpPort.Create(edit | ES_NUMBER, RightEdit(MailRow(1)), this, IDC_SMTP_PORT);
    m_smtpUser.Create(edit, RightEdit(MailRow(2)), this, IDC_SMTP_USER);
    m_smtpPasswordEdit.Create(password, RightEdit(MailRow(3)), this, IDC_SMTP_PASSWORD);
    m_smtpPasswordEdit.SetPasswordChar(u'*');
    for (int i = 0; i < kNetMailAddresses; ++i)
        m_mailAddresses[static_cast<size_t>(i)].Create(edit, RightEdit(MailRow(4 + i)), this,
                                                       IDC_MAIL_ADDRESS + static_cast<win::UINT>(i));

    // Runs one turn past the section's notifications: the last turn creates the ATM/POS box, whose
    // ID is therefore IDC_NOTIFY_ATMPOS. Boxes fill two columns row by row, so i = 3 lands at x
    // 188, y 312.
    for (int i = 0; i <= kNetNotifications; ++i) {
        const int x = 20 + 168 * (i % 2), y = 290 + kRowStep * (i / 2);
        CDvrCheckBox& box = i < kNetNotifications ? m_notify[static_cast<size_t>(i)] : m_notifyAtmPos;
        box.Create(QString(), child, RECT{x, y, x + 160, y + 18}, this, IDC_NOTIFY + static_cast<win::UINT>(i));
    }

    m_ddnsHost.Create(shown, RightEdit(kDdnsHostY), this, IDC_DDNS_HOST);
    m_ddnsUser.Create(edit, RightEdit(kDdnsUserY), this, IDC_DDNS_USER);
    m_ddnsPasswordEdit.Create(password, RightEdit(kDdnsPasswordY), this, IDC_DDNS_PASSWORD);
    m_ddnsPasswordEdit.SetPasswordChar(u'*');

    m_emergencyOn.Create(QString(), child, RECT{20, 402, 300, 420}, this, IDC_EMERGENCY_ON);
    m_grid.Create(WS_VISIBLE, kGridRect, this, IDC_EMERGENCY_GRID);

    m_snmpPort.Create(edit | ES_NUMBER, RECT{154, kSnmpY, 254, kSnmpY + 20}, this, IDC_SNMP_PORT);
    m_snmpCommunity.Create(edit, RightEdit(kSnmpY), this, IDC_SNMP_COMMUNITY);
}

void CQuorraNetwork::PrepareGrid() {
    // Makes this page the receiver of the grid's edit messages, which WindowProc passes on to
    // OnCellChanged.
    m_grid.SetNotifyOwner(this);
    m_grid.InitListStyle(19, 16, FALSE, 0);
    // The titles are kept in a member because the columns take plain pointers into these strings;
    // a temporary's text would be gone after the statement.
    m_columnTitles = {LangText(m_app, u"SETUP_SCHEDULE", u"ID_SCHEDULE_SPECIAL_NO").toStdU16String(),
                      LangText(m_app, u"CONNECTION_SETUP", u"ID_CONNSETUP_IP").toStdU16String(),
                      LangText(m_app, u"CONNECTION_SETUP", u"ID_CONNSETUP_PORT").toStdU16String()};
    // The columns stand in the order of the Column enum. The address column gets what the other
    // two leave, 50 + 80 = 130 less than the client width.
    const tagGridColumn columns[3] = {{m_columnTitles[0].c_str(), 50, 0},
                                      {m_columnTitles[1].c_str(), m_grid.ClientWidth(kNetEmergencyServers) - 130, 0},
                                      {m_columnTitles[2].c_str(), 80, 0}};
    m_grid.AddColumn(columns, 3);
}

// Fits the page to the recorder's capabilities. Hidden controls still exist, so Gather asks
// HasSnmp again before it reads the SNMP edits.
void CQuorraNetwork::LayOutOptionalGroups() {
    const bool snmp = HasSnmp();
    for (win::UINT id :
         {IDC_SNMP_GROUP, IDC_SNMP_PORT_LABEL, IDC_SNMP_PORT, IDC_SNMP_COMMUNITY_LABEL, IDC_SNMP_COMMUNITY})
        if (CWnd* control = GetDlgItem(static_cast<int>(id))) control->ShowWindow(snmp ? ui::SW_SHOW : ui::SW_HIDE);
    if (snmp) {
        m_snmpPort.SetLimitText(kPortLimit);
        m_snmpCommunity.SetLimitText(kCommunityLimit);
    } else if (CWnd* group = GetDlgItem(IDC_EMERGENCY_GROUP)) {
        // The Emergency group and its grid take the SNMP group's place.
        group->MoveWindow(RECT{kEmergencyGroup.left, kEmergencyGroup.top, kEmergencyGroup.right,
                               kEmergencyGroup.bottom + kSnmpHeight});
        // The grid grows by the same amount as its group, from a bottom of 565 to 650, and so
        // stays 6 inside the new edge at 656.
        m_grid.MoveWindow(RECT{kGridRect.left, kGridRect.top, kGridRect.right, kGridRect.bottom + kSnmpHeight});
    }
    const bool rtsp = HasRtsp();
    m_rtsp.ShowWindow(rtsp ? ui::SW_SHOW : ui::SW_HIDE);
    if (CWnd* label = GetDlgItem(IDC_RTSP_LABEL)) label->ShowWindow(rtsp ? ui::SW_SHOW : ui::SW_HIDE);
}

// Fills the controls from m_edited. Editable texts also leave what was shown in an m_shown member,
// which Gather hands back with the edit for comparison; read-only ones pass nullptr, as they are
// never gathered.
void CQuorraNetwork::LoadControls() {
    ShowCheck(m_dhcp, LoadFile16(At(kNetDhcpAt)));
    for (int i = 0; i < kNetAddressTexts; ++i)
        ShowFieldText(m_addresses[static_cast<size_t>(i)],
                      At(kNetAddressTextsAt + kNetAddressTextSize * static_cast<size_t>(i)), kNetAddressTextSize,
                      nullptr);
    m_tcpPort.SetWindowText(QString::number(LoadFile16(At(kNetTcpPortAt))));
    m_webPort.SetWindowText(QString::number(LoadFile16(At(kNetWebPortAt))));
    if (HasRtsp()) m_rtsp.SetWindowText(QString::number(LoadFile16(At(kNetRtspPortAt))));
    // A code the list does not hold gives -1 and no selection, which Gather takes as a sign to
    // leave the code alone.
    m_bandwidth.SetCurSel(BandwidthPosition(LoadFile16(At(kNetBandwidthAt)), m_bExtended));

    m_smtpPort.SetWindowText(QString::number(LoadFile16(At(kNetSmtpPortAt))));
    ShowCheck(m_mailOn, *At(kNetMailOnAt));
    ShowFieldText(m_smtp, At(kNetSmtpServerAt), kNetSmtpServerSize, &m_shownSmtp);
    ShowFieldText(m_smtpUser, At(kNetSmtpUserAt), kNetUserNameSize, &m_shownSmtpUser);
    // The object that deciphers the password here is the one that enciphers it in Gather, so the
    // SMTP and DDNS passwords each need their own.
    m_smtpPasswordEdit.SetWindowText(QString::fromStdU16String(
        m_smtpPassword.Reveal(At(kNetSmtpPasswordAt), kNetPasswordSize, LoadFile32(At(kNetSmtpPasswordLengthAt)))));
    for (int i = 0; i < kNetMailAddresses; ++i)
        ShowFieldText(m_mailAddresses[static_cast<size_t>(i)],
                      At(kNetMailAddressesAt + kNetMailAddressSize * static_cast<size_t>(i)), kNetMailAddressSize,
                      &m_shownMailAddresses[static_cast<size_t>(i)]);
    // The flags differ in width: this one and the emergency flag are 32-bit words, the mail switch
    // and the notifications single bytes. Gather must use the matching helper, or it would write
    // over neighbouring bytes.
    ShowCheck(m_tls, LoadFile32(At(kNetTlsAt)));
    for (int i = 0; i < kNetNotifications; ++i)
        ShowCheck(m_notify[static_cast<size_t>(i)], *At(kNetNotifyAt + static_cast<size_t>(i)));

    LayOutDdns();
    ShowCheck(m_emergencyOn, LoadFile32(At(kNetEmergencyOnAt)));
    if (HasSnmp()) {
        m_snmpPort.SetWindowText(QString::number(LoadFile16(At(kNetSnmpPortAt))));
        ShowFieldText(m_snmpCommunity, At(kNetSnmpCommunityAt), kNetSnmpCommunitySize, &m_shownCommunity);
    }
}

// Chooses between two layouts by the user name handed to the constructor. If it is empty, the
// account's user and password rows are shown and move up; otherwise only the host name is shown,
// and moves down.
void CQuorraNetwork::LayOutDdns() {
    // Either way the user name and password are loaded and gathered, so
    // hidden values pass through.
    ShowFieldText(m_ddnsUser, At(kNetDdnsUserAt), kNetUserNameSize, &m_shownDdnsUser);
    m_ddnsPasswordEdit.SetWindowText(QString::fromStdU16String(
        m_ddnsPassword.Reveal(At(kNetDdnsPasswordAt), kNetPasswordSize, LoadFile32(At(kNetDdnsPasswordLengthAt)))));
    CWnd* hostLabel = GetDlgItem(IDC_DDNS_HOST_LABEL);
    CWnd* userLabel = GetDlgItem(IDC_DDNS_USER_LABEL);
    CWnd* passwordLabel = GetDlgItem(IDC_DDNS_PASSWORD_LABEL);
    if (m_user.szUser[0] == '\0') {
        m_ddnsHost.ShowWindow(ui::SW_HIDE);
        if (hostLabel) hostLabel->ShowWindow(ui::SW_HIDE);
        m_ddnsUser.MoveWindow(RightEdit(kDdnsUserY - kDdnsShift));
        m_ddnsPasswordEdit.MoveWindow(RightEdit(kDdnsPasswordY - kDdnsShift));
        if (userLabel) userLabel->MoveWindow(RightLabel(kDdnsUserY - kDdnsShift));
        if (passwordLabel) passwordLabel->MoveWindow(RightLabel(kDdnsPasswordY - kDdnsShift));
        return;
    }
    // The host name comes from the user information and not from the section, so it is displayed
    // only and has no counterpart in Gather.
    ShowFieldText(m_ddnsHost, reinterpret_cast<const uint8_t*>(m_user.szDdnsHost), sizeof m_user.szDdnsHost, nullptr);
    // The two edits are members and always there; the labels come from GetDlgItem and may be null,
    // hence the test inside the loop.
    for (CWnd* control :
         {static_cast<CWnd*>(&m_ddnsUser), static_cast<CWnd*>(&m_ddnsPasswordEdit), userLabel, passwordLabel})
        if (control) control->ShowWindow(ui::SW_HIDE);
    m_ddnsHost.MoveWindow(RightEdit(kDdnsHostY + kDdnsShift));
    if (hostLabel) hostLabel->MoveWindow(RightLabel(kDdnsHostY + kDdnsShift));
}

void CQuorraNetwork::FillGrid() {
    // Writes the check box into m_edited, so LoadControls must have set the box first; otherwise
    // the stored flag would be replaced by the state of an unset box.
    GatherCheck32(m_emergencyOn, At(kNetEmergencyOnAt));
    for (int i = 0; i < kNetEmergencyServers; ++i) {
        const EmergencyServer server = ReadEmergencyServer(m_edited.data(), i, m_app.NativeOrder());
        const int row = m_grid.RowAdd();
        m_grid.SetCellTextEx(QString::number(i + 1), COLUMN_NUMBER, row, TRUE, FALSE);
        QString& address = m_rowAddresses[static_cast<size_t>(i)];
        if (!server.address.empty()) {
            m_grid.SetIPAddressCell(COLUMN_ADDRESS, row, DottedQuadOctets(server.address));
            address = QString::fromLatin1(server.address.data(), static_cast<qsizetype>(server.address.size()));
        } else {
            m_grid.SetIPAddressCell(COLUMN_ADDRESS, row, {0, 0, 0, 0});
            address = kNoAddress;
        }
        m_shownAddresses[static_cast<size_t>(i)] = address;
        m_rowPorts[static_cast<size_t>(i)] = QString::number(server.port);
        m_grid.SetCellText(m_rowPorts[static_cast<size_t>(i)], COLUMN_PORT, row);
    }
    m_grid.OnSwDoRedraw();
}

// Copies the edited cell into the row's text, the only place CheckPorts and GatherEmergencyRows
// look. The row is checked first because it indexes fixed arrays; edits in the number column are
// ignored.
void CQuorraNetwork::OnCellChanged(int column, int row) {
    if (row < 0 || row >= kNetEmergencyServers) return;
    if (column == COLUMN_ADDRESS) m_rowAddresses[static_cast<size_t>(row)] = m_grid.GetCellText(column, row);
    else if (column == COLUMN_PORT) m_rowPorts[static_cast<size_t>(row)] = m_grid.GetCellText(column, row);
}

void CQuorraNetwork::CheckPorts() {
    if (!PortInRange(ReadPort(m_smtpPort.GetWindowText()), 1)) ShowMessage(m_app, this, u"ID_MSG_SMTPPORT");
    for (const QString& port : m_rowPorts)
        if (!PortInRange(ReadPort(port), kFirstEmergencyPort)) {
            ShowMessage(m_app, this, u"ID_MSG_EMERPORT");
            // One message stands for all rows, so the search ends at the first bad port.
            break;
        }
}

// Writes the controls into m_edited and may run many times, as both IsChanged and Save call it. A
// value that cannot be stored is passed over, which leaves the earlier bytes in place.
void CQuorraNetwork::Gather() {
    if (const int position = m_bandwidth.GetCurSel(); position >= 0)
        StoreFile16(At(kNetBandwidthAt), BandwidthCode(position, m_bExtended));
    if (const uint32_t port = ReadPort(m_smtpPort.GetWindowText()); PortInRange(port, 1))
        StoreFile16(At(kNetSmtpPortAt), static_cast<uint16_t>(port));
    GatherCheck(m_mailOn, At(kNetMailOnAt));
    GatherFieldText(m_smtp, &m_shownSmtp, At(kNetSmtpServerAt), kNetSmtpServerSize);
    GatherFieldText(m_smtpUser, &m_shownSmtpUser, At(kNetSmtpUserAt), kNetUserNameSize);
    // The length goes in and comes out through a local, since the field itself must be read and
    // written with LoadFile32 and StoreFile32.
    uint32_t length = LoadFile32(At(kNetSmtpPasswordLengthAt));
    m_smtpPassword.Store(m_smtpPasswordEdit.GetWindowText().toStdU16String(), At(kNetSmtpPasswordAt), kNetPasswordSize,
                         &length);
    StoreFile32(At(kNetSmtpPasswordLengthAt), length);
    for (int i = 0; i < kNetMailAddresses; ++i)
        GatherFieldText(m_mailAddresses[static_cast<size_t>(i)], &m_shownMailAddresses[static_cast<size_t>(i)],
                        At(kNetMailAddressesAt + kNetMailAddressSize * static_cast<size_t>(i)), kNetMailAddressSize);
    GatherCheck32(m_tls, At(kNetTlsAt));
    for (int i = 0; i < kNetNotifications; ++i)
        GatherCheck(m_notify[static_cast<size_t>(i)], At(kNetNotifyAt + static_cast<size_t>(i)));

    GatherFieldText(m_ddnsUser, &m_shownDdnsUser, At(kNetDdnsUserAt), kNetUserNameSize);
    // Loaded afresh, because the variable still holds the length of the SMTP password.
    length = LoadFile32(At(kNetDdnsPasswordLengthAt));
    m_ddnsPassword.Store(m_ddnsPasswordEdit.GetWindowText().toStdU16String(), At(kNetDdnsPasswordAt), kNetPasswordSize,
                         &length);
    StoreFile32(At(kNetDdnsPasswordLengthAt), length);

    GatherCheck32(m_emergencyOn, At(kNetEmergencyOnAt));
    GatherEmergencyRows();
    if (HasSnmp()) {
        // A port past 65535 would not fit the field: it stays as it was.
        if (const uint32_t port = ReadPort(m_snmpPort.GetWindowText()); port <= kMaxPort)
            StoreFile16(At(kNetSnmpPortAt), static_cast<uint16_t>(port));
        GatherFieldText(m_snmpCommunity, &m_shownCommunity, At(kNetSnmpCommunityAt), kNetSnmpCommunitySize);
    }
}

// Address and port are judged separately: a row with a bad port can still store its new address,
// and one without an address its port.
void CQuorraNetwork::GatherEmergencyRows() {
    for (int i = 0; i < kNetEmergencyServers; ++i) {
        uint8_t* entry = EmergencyEntry(i);
        const QString& address = m_rowAddresses[static_cast<size_t>(i)];
        QString& shown = m_shownAddresses[static_cast<size_t>(i)];
        // "0.0.0.0" keeps the stored address; an unchanged row keeps its bytes.
        if (address != kNoAddress && address != shown) {
            setup_pages::WriteFieldText(entry + kEmergencyAddressAt, kEmergencyAddressSize, address.toStdU16String(),
                                        setup_pages::TextCoding::Ansi, kEmergencyAddressSize - 1);
            // Needed because m_edited outlives one call. Say address A is changed to B, gathered
            // by IsChanged, and then typed back to A: compared with the first A it would look
            // untouched and B would stay in m_edited; compared with B it is written.
            shown = address;
        }
        if (const uint32_t port = ReadPort(m_rowPorts[static_cast<size_t>(i)]); PortInRange(port, kFirstEmergencyPort))
            StoreFile16(entry + kEmergencyPortAt, static_cast<uint16_t>(port));
    }
}

// A page without a window has loaded nothing, so it reports no change.
int CQuorraNetwork::IsChanged() {
    if (!IsWindow()) return 0;
    CheckPorts();
    Gather();
    // Compares the whole section byte by byte. A port that was refused never reached m_edited, so
    // by itself it does not count as a change.
    return m_edited != m_saved ? 1 : 0;
}

void CQuorraNetwork::Save() {
    // Without a window the copies may still be the zeroes they start with, and writing them would
    // wipe the stored section.
    if (!IsWindow()) return;
    // Gathers again so that edits made since the last IsChanged are included. Ports are not
    // reported here; one out of range keeps its earlier value.
    Gather();
    // Makes the saved state the new yardstick, so IsChanged returns 0 until something else is
    // edited.
    m_saved = m_edited;
    m_app.Store().SetNetworkSection(m_saved.data());
}

ui::LRESULT CQuorraNetwork::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (msg == WM_GRIDLIST_EDITED) {
        // The message carries the column in wParam and the row in lParam.
        OnCellChanged(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    }
    return CQuorraPage::WindowProc(msg, wParam, lParam);
}

}  // namespace quorra
