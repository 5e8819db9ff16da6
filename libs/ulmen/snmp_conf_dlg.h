#pragma once
// The SNMP dialog of the Event page (dialog 3244): the recorder's SNMP
// agent: version (none, V2, V3), port, community, the V3 user with its
// authentication and privacy protocols and passwords, and the trap
// receiver with its community. What can be edited follows the version. The
// recorder keeps the two passwords as plain text in the block: their edits
// are masked. A pop-up on its own copy of setup.cfg block 33 that posts
// WM_SNMPCONF_CLOSED when it closes.
#include "libs/ulmen/block_popup_dlg.h"
#include "libs/ulmen/setup_block_table.h"

#include "common/controls/flat_combo_box.h"
#include "common/controls/flat_edit.h"
#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"

#include <array>
#include <cstdint>
#include <string>

namespace ulmen {

constexpr win::UINT WM_SNMPCONF_CLOSED = 2027;

// Block 33, SNMP_SETUP (offsets in the whole block, head included).
constexpr size_t kSnmpBlockSize = 436;
constexpr size_t kSnmpTextSize = 52;
constexpr size_t kSnmpPasswordSize = 64;
constexpr size_t kSnmpVersionAt = kSetupBlockHeadSize + 68;           // 0 none, 1 V2, 2 V3
constexpr size_t kSnmpPortAt = kSetupBlockHeadSize + 72;              // 1..65535, 161 when unset
constexpr size_t kSnmpCommunityAt = kSetupBlockHeadSize + 76;         // char[52]
constexpr size_t kSnmpUserAt = kSetupBlockHeadSize + 128;             // char[52]
constexpr size_t kSnmpAuthProtocolAt = kSetupBlockHeadSize + 180;     // 0 none, 1 MD5, 2 SHA
constexpr size_t kSnmpAuthPasswordAt = kSetupBlockHeadSize + 184;     // char[64], plain text
constexpr size_t kSnmpPrivacyProtocolAt = kSetupBlockHeadSize + 248;  // 0 none, 1 DES, 2 AES
constexpr size_t kSnmpPrivacyPasswordAt = kSetupBlockHeadSize + 252;  // char[64], plain text
constexpr size_t kSnmpTrapAddressAt = kSetupBlockHeadSize + 316;      // char[52]
constexpr size_t kSnmpTrapCommunityAt = kSetupBlockHeadSize + 368;    // char[52]
static_assert(kSnmpTrapCommunityAt + kSnmpTextSize + 4 == kSnmpBlockSize);

constexpr uint32_t kSnmpDefaultPort = 161;

class CSNMPConfDlg : public CBlockPopupDlg {
public:
    enum : win::UINT {
        IDD = 3244,
        IDC_VERSION_LABEL = 3277,
        IDC_PORT = 3283,
        IDC_PORT_LABEL = 3285,
        IDC_COMMUNITY_LABEL = 3286,
        IDC_USER_LABEL = 3287,
        IDC_AUTH_LABEL = 3288,
        IDC_AUTH_PASSWORD_LABEL = 3289,
        IDC_PRIVACY_LABEL = 3290,
        IDC_PRIVACY_PASSWORD_LABEL = 3291,
        IDC_TRAP_ADDRESS_LABEL = 3292,
        IDC_TRAP_COMMUNITY_LABEL = 3293,
        IDC_VERSION = 3294,
        IDC_COMMUNITY = 3295,
        IDC_USER = 3296,
        IDC_AUTH_PASSWORD = 3297,
        IDC_AUTH = 3298,
        IDC_PRIVACY = 3299,
        IDC_PRIVACY_PASSWORD = 3300,
        IDC_TRAP_ADDRESS = 3301,
        IDC_TRAP_COMMUNITY = 3302,
    };
    enum Version : int { VERSION_NONE = 0, VERSION_2 = 1, VERSION_3 = 2 };

    explicit CSNMPConfDlg(CUlmenApp& app);
    ~CSNMPConfDlg() override;

    ui::BOOL OnInitDialog() override;
    void ShowData();
    void UpdateEnabling();
    void SaveData() override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    // The text edits, in the block's order.
    enum Text : size_t {
        TEXT_COMMUNITY,
        TEXT_USER,
        TEXT_AUTH_PASSWORD,
        TEXT_PRIVACY_PASSWORD,
        TEXT_TRAP_ADDRESS,
        TEXT_TRAP_COMMUNITY,
        TEXT_COUNT
    };
    struct TextField {
        win::UINT id;
        size_t at;
        size_t width;
        bool publicWhenEmpty;  // an empty community is stored as "public"
    };
    static const std::array<TextField, TEXT_COUNT> kTextFields;

    void CreateControls();
    void FillLists();
    void SetTexts();
    // A password edit editable unless its protocol list says NONE.
    void UpdatePassword(const CExtFComboBox& protocol, CExtFlatEdit& password);

    CExtFComboBox m_version;
    CExtFComboBox m_auth;
    CExtFComboBox m_privacy;
    CExtFlatEdit m_port;
    std::array<CExtFlatEdit, TEXT_COUNT> m_texts;
    std::array<ui::CStatic, 10> m_labels;
};

}  // namespace ulmen
