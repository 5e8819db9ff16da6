/*
 * Shows an IPv6 settings block as a disabled check box and a column of read-only edits. SetBlock
 * has to run before the window is created, because OnInitDialog reads the copied bytes once, while
 * it builds the controls, and nothing refreshes them afterwards. The rows come from one table,
 * which keeps each label, edit and block offset together. Both ways of closing send the same
 * message and differ only in the number passed with it.
 */
#include "libs/ulmen/ipv6_conf_dlg.h"

#include "libs/ulmen/block_fields.h"
#include "libs/ulmen/system_blocks.h"
#include "libs/ulmen/ulmen_text.h"

#include <cstring>

namespace ulmen {

using namespace win;

namespace {

constexpr size_t kIpv6BlockSize = 504;

// The rows of the view, top to bottom: label id, key, English text, and the
// edit with its field (the first row is the check box).
struct Ipv6Row {
    UINT labelId;
    const char16_t* key;
    const char16_t* defaultText;
    UINT editId;
    size_t textAt;  // 0: the prefix length, a number
};
// Row i uses m_labels[i + 1] and m_edits[i], as label 0 belongs to the check box. A sixth row
// needs both arrays enlarged in the header.
constexpr Ipv6Row kRows[] = {
    {CIPv6ConfDlg::IDC_ADDRESS_LABEL, u"ID_NETWORK_TCPIP_ADDRESS", u"IP Address", CIPv6ConfDlg::IDC_ADDRESS,
     kIpv6AddressAt},
    {CIPv6ConfDlg::IDC_ADDRESS_LABEL + 1, u"ID_NETWORK_TCPIP_SUBNETPREFIXLEN", u"Subnet Prefix Length",
     CIPv6ConfDlg::IDC_PREFIX_LENGTH, 0},
    {CIPv6ConfDlg::IDC_ADDRESS_LABEL + 2, u"ID_NETWORK_TCPIP_GATEWAY", u"Gateway", CIPv6ConfDlg::IDC_GATEWAY,
     kIpv6GatewayAt},
    {CIPv6ConfDlg::IDC_ADDRESS_LABEL + 3, u"ID_NETWORK_TCPIP_PRIMARYDNS", u"Primary DNS", CIPv6ConfDlg::IDC_DNS_PRIMARY,
     kIpv6DnsPrimaryAt},
    {CIPv6ConfDlg::IDC_ADDRESS_LABEL + 4, u"ID_NETWORK_TCPIP_SECONDARYDNS", u"Secondary DNS",
     CIPv6ConfDlg::IDC_DNS_SECONDARY, kIpv6DnsSecondaryAt},
};

constexpr int kRowTop = 44;
constexpr int kRowPitch = 28;

}  // namespace

CIPv6ConfDlg::CIPv6ConfDlg(CUlmenApp& app, ui::CWnd* owner)
    : CPopupDlg(IDD, owner), m_app(app), m_block(kIpv6BlockSize) {
    SetInitialSize(400, 230);
}

// The window goes first, while the control members it refers to still exist.
CIPv6ConfDlg::~CIPv6ConfDlg() { DestroyWindow(); }

// Copies the full 504 bytes the constructor sized m_block to, so the source must be at least that
// long.
void CIPv6ConfDlg::SetBlock(const uint8_t* block) { std::memcpy(m_block.data(), block, m_block.size()); }

BOOL CIPv6ConfDlg::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    const DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    m_labels[0].Create(QString(), child, RECT{20, 14, 200, 34}, this, IDC_AUTO_LABEL);
    m_auto.Create(QString(), child, RECT{210, 14, 240, 34}, this, IDC_AUTO);
    m_auto.EnableWindow(FALSE);
    // Any number other than 1 shows as unchecked.
    m_auto.SetCheck(BlockU32(m_app, m_block.data(), kIpv6AutoConfigAt) == 1 ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const Ipv6Row& row = kRows[i];
        const int y = kRowTop + static_cast<int>(i) * kRowPitch;
        m_labels[i + 1].Create(LangText(m_app, u"SETUP_NETWORK", row.key, row.defaultText), child,
                               RECT{20, y, 200, y + 20}, this, row.labelId);
        CExtFlatEdit& edit = m_edits[i];
        edit.Create(child | ui::ES_AUTOHSCROLL | ui::ES_READONLY, RECT{210, y, 380, y + 20}, this, row.editId);
        // Offset 0 marks the number row, so a text field at the very start of the block could not
        // be listed in kRows. The number is shown as signed.
        if (row.textAt)
            edit.SetWindowText(QString::fromStdU16String(
                setup_pages::ReadFieldText(m_block.data() + row.textAt, kIpv6TextSize, setup_pages::TextCoding::Ansi)));
        else
            edit.SetWindowText(
                QString::number(static_cast<int32_t>(BlockU32(m_app, m_block.data(), kIpv6PrefixLengthAt))));
    }
    // Five rows give 44 + 5 * 28 + 8 = 192, so the button ends at 215, within the initial height
    // of 230.
    const int bottom = kRowTop + static_cast<int>(std::size(kRows)) * kRowPitch + 8;
    m_ok.Create(LangText(m_app, u"COMMON", u"ID_OK", u"OK"), child | ui::BS_DEFPUSHBUTTON,
                RECT{305, bottom, 380, bottom + 23}, this, ui::IDOK);
    m_labels[0].SetWindowText(LangText(m_app, u"SETUP_NETWORK", u"ID_NETWORK_TCPIP_AUTO", u"Auto"));
    SetWindowText(LangText(m_app, u"SETUP_NETWORK", u"ID_NETWORK_IPV6_SETUP", u"IPv6 Setup"));
    return TRUE;
}

void CIPv6ConfDlg::OnOK() { Close(WM_IPV6CONF_CLOSED, 1, true); }

void CIPv6ConfDlg::OnCancel() { Close(WM_IPV6CONF_CLOSED, 0, true); }

}  // namespace ulmen
