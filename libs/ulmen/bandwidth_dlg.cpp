/*
 * Runs the throttle pop-up on two private buffers, one with the shared limit and the mode, one
 * with the user names and the limit of each slot. SetBlock and SetNotifyWindow come before the
 * window is created, because OnInitDialog fills the user list from the buffers and then lets
 * Refresh show the stored state. WindowProc routes list and radio notifications to handlers that
 * write straight into the buffers. Cancel does not undo those edits, so GetBlock is meant for a
 * close with wParam 1.
 */
#include "libs/ulmen/bandwidth_dlg.h"

#include "libs/ulmen/block_fields.h"
#include "libs/ulmen/system_blocks.h"
#include "libs/ulmen/ulmen_text.h"

#include <cstring>

namespace ulmen {

using namespace win;

// The order is the one BandwidthValueAt and BandwidthPositionOf assume: the first two entries
// store 8 and 9, the other eight 0 to 7. An entry added or moved here changes what a pick stores.
const char16_t* const kBandwidthTexts[kBandwidthChoices] = {u"32Kbps", u"64Kbps", u"128Kbps", u"256Kbps", u"512Kbps",
                                                            u"1Mbps",  u"2Mbps",  u"5Mbps",   u"10Mbps",  u"100Mbps"};

namespace {
constexpr size_t kNetworkBlockSize = 244;
constexpr size_t kUsersBlockSize = 1508;
constexpr size_t kUserListChars = 25;
}  // namespace

CBWConfDlg::CBWConfDlg(CUlmenApp& app, ui::CWnd* owner)
    : CPopupDlg(IDD, owner), m_app(app), m_network(kNetworkBlockSize), m_users(kUsersBlockSize) {
    SetInitialSize(300, 170);
}

CBWConfDlg::~CBWConfDlg() { DestroyWindow(); }

// Both pointers must give at least 244 and 1508 bytes, since no size is passed to check.
void CBWConfDlg::SetBlock(const uint8_t* network, const uint8_t* users) {
    std::memcpy(m_network.data(), network, m_network.size());
    std::memcpy(m_users.data(), users, m_users.size());
}

void CBWConfDlg::GetBlock(uint8_t* network, uint8_t* users) const {
    std::memcpy(network, m_network.data(), m_network.size());
    std::memcpy(users, m_users.data(), m_users.size());
}

void CBWConfDlg::SetNotifyWindow(HWND receiver, bool perUserAllowed) {
    SetReceiver(receiver);
    // Refresh disables the Per User button but never enables it again, so this must be set before
    // the window is created.
    m_bPerUserAllowed = perUserAllowed;
}

BOOL CBWConfDlg::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    const DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    m_all.Create(QString(), child | ui::BS_AUTORADIOBUTTON, RECT{20, 16, 130, 36}, this, IDC_ALL);
    m_perUser.Create(QString(), child | ui::BS_AUTORADIOBUTTON, RECT{150, 16, 280, 36}, this, IDC_PER_USER);
    m_userList.Create(child | ui::CBS_DROPDOWNLIST, RECT{20, 48, 280, 248}, this, IDC_USER_LIST);
    m_bandwidthList.Create(child | ui::CBS_DROPDOWNLIST, RECT{20, 84, 280, 284}, this, IDC_BANDWIDTH_LIST);
    m_ok.Create(QString(), child | ui::BS_DEFPUSHBUTTON, RECT{120, 130, 195, 153}, this, ui::IDOK);
    m_cancel.Create(QString(), child | ui::BS_PUSHBUTTON, RECT{205, 130, 280, 153}, this, ui::IDCANCEL);

    m_bandwidthList.ResetContent();
    for (const char16_t* text : kBandwidthTexts) m_bandwidthList.AddString(QString::fromUtf16(text));
    m_bandwidthList.SetCurSel(0);

    m_userList.ResetContent();
    const QString user = LangText(m_app, u"SETUP_SYSTEM", u"ID_SYSTEM_USER", u"User");
    // Entries follow the slots, so a list index is also the slot number the handlers turn into an
    // offset. A slot without a name still gets an entry, numbered from zero: slot 3 reads "User
    // 03" with the fallback text.
    for (size_t i = 0; i < kUserSlotCount; ++i) {
        const std::u16string name = setup_pages::ReadFieldText(m_users.data() + kBlock22UserNameAt + i * kUserNameSize,
                                                               kUserNameSize, setup_pages::TextCoding::Utf8);
        if (name.empty()) m_userList.AddString(QString("%1 %2").arg(user).arg(i, 2, 10, QChar('0')));
        else m_userList.AddString(QString::fromStdU16String(name).left(kUserListChars));
    }
    Refresh();

    SetWindowText(LangText(m_app, u"SETUP_NETWORK", u"ID_NETWORK_TCPIP_BANDWIDTH_CONFIG", u"Bandwidth Throttle Setup"));
    m_all.SetWindowText(LangText(m_app, u"SETUP_USER", u"ID_USER_CHANNEL_ALL", u"All"));
    m_perUser.SetWindowText(LangText(m_app, u"SETUP_NETWORK", u"ID_NETWORK_TCPIP_PER_USER", u"Per User"));
    m_ok.SetWindowText(LangText(m_app, u"COMMON", u"ID_OK", u"OK"));
    m_cancel.SetWindowText(LangText(m_app, u"COMMON", u"ID_CANCEL", u"Cancel"));
    return TRUE;
}

void CBWConfDlg::Refresh() {
    if (!m_bPerUserAllowed) m_perUser.EnableWindow(FALSE);
    // The mode is read without the recorder's byte swap, to match SetPerUser, while the limits go
    // through BlockU32. A stored per-user mode that is not allowed stays in the buffer but is
    // shown as All.
    m_mode = LoadLE32(m_network.data() + kBandwidthPerUserAt);
    m_userList.SetCurSel(0);
    uint32_t value;
    if (!PerUserShown()) {
        m_all.SetCheck(ui::BST_CHECKED);
        m_perUser.SetCheck(ui::BST_UNCHECKED);
        m_userList.EnableWindow(FALSE);
        value = BlockU32(m_app, m_network.data(), kBandwidthAllAt);
    } else {
        m_all.SetCheck(ui::BST_UNCHECKED);
        m_perUser.SetCheck(ui::BST_CHECKED);
        m_userList.EnableWindow(TRUE);
        value = BlockU32(m_app, m_users.data(), kBlock22UserBandwidthAt);
    }
    // A value with no position gives -1, which leaves the list without a choice; value 0 selects
    // position 2 (128Kbps).
    m_bandwidthList.SetCurSel(BandwidthPositionOf(value));
}

void CBWConfDlg::OnUserChanged() {
    const int slot = m_userList.GetCurSel();
    if (m_mode == 0 || slot < 0 || slot >= static_cast<int>(kUserSlotCount)) return;
    m_bandwidthList.SetCurSel(BandwidthPositionOf(BlockU32(m_app, m_users.data(), kBlock22UserBandwidthAt + 4 * slot)));
}

void CBWConfDlg::OnBandwidthChanged() {
    const int position = m_bandwidthList.GetCurSel();
    if (position < 0 || position >= kBandwidthChoices) return;
    // Position 4 (512Kbps) stores 2, position 1 (64Kbps) stores 9.
    const uint32_t value = BandwidthValueAt(position);
    if (PerUserShown()) {
        const int slot = m_userList.GetCurSel();
        if (slot >= 0 && slot < static_cast<int>(kUserSlotCount))
            SetBlockU32(m_app, m_users.data(), kBlock22UserBandwidthAt + 4 * slot, value);
    } else {
        SetBlockU32(m_app, m_network.data(), kBandwidthAllAt, value);
    }
}

void CBWConfDlg::SetPerUser(uint32_t perUser) {
    // Stored little-endian whatever the recorder's byte order.
    StoreLE32(m_network.data() + kBandwidthPerUserAt, perUser);
    // Reloads m_mode from the buffer, so that the next pick goes to the right field; it also puts
    // the user list back on the first slot.
    Refresh();
}

void CBWConfDlg::OnOK() { Close(WM_BWCONF_CLOSED, 1, true); }

void CBWConfDlg::OnCancel() { Close(WM_BWCONF_CLOSED, 0, true); }

LRESULT CBWConfDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        if (id == IDC_USER_LIST && code == ui::CBN_SELCHANGE) OnUserChanged();
        else if (id == IDC_BANDWIDTH_LIST && code == ui::CBN_SELCHANGE) OnBandwidthChanged();
        else if (id == IDC_ALL && code == ui::BN_CLICKED) SetPerUser(0);
        else if (id == IDC_PER_USER && code == ui::BN_CLICKED) SetPerUser(1);
    }
    return ui::CDialog::WindowProc(msg, wParam, lParam);
}

}  // namespace ulmen
