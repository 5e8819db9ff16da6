#pragma once
// Page 5, "User" (dialog 3032): ten groups (GUEST, ADMINISTRATOR, with the
// recorder's names feature a third built-in group, and numbered groups) with
// six authorities and the channels each may watch on the main and the spot
// output (block 32), and ten user accounts (the administrator, with the
// names feature a second built-in user, and numbered users) with a name, a
// group and a password of 4 to 12 characters stored enciphered, and the
// automatic logout (block 22). Leaving a group or a user stores it into the
// working copies; applying writes both blocks when the page changed them.
//
// A field whose control still shows what was loaded keeps its stored bytes,
// so a visit never rewrites values the user did not touch.
#include "libs/ulmen/block_view.h"
#include "libs/ulmen/page_blocks.h"
#include "libs/ulmen/setup_block_table.h"
#include "libs/ulmen/ulmen_page.h"

#include "common/controls/dvr_check_box.h"
#include "common/controls/flat_combo_box.h"
#include "common/controls/flat_edit.h"
#include "common/setup_pages/setup_password.h"
#include "common/setup_pages/text_limits.h"
#include "platform/ui/button.h"
#include "platform/ui/gdi_objects.h"
#include "platform/ui/static_ctrl.h"

#include <array>
#include <string>

namespace ulmen {

// Block 32, GROUP_SETUP (offsets in the whole block, head included).
constexpr uint32_t SETUP_BLOCK_GROUPS = 32;
constexpr size_t kGroupCount = 10;
constexpr size_t kGroupNameSize = 52;
constexpr size_t kGroupChannelStride = 4 * kChannelCountMax;      // 96 bytes a group
constexpr size_t kBlock32GroupNameAt = kSetupBlockHeadSize + 68;  // char[52] x 10
constexpr size_t kBlock32SetupAt = kSetupBlockHeadSize + 588;     // u32 x 10 each
constexpr size_t kBlock32SearchPlayAt = kSetupBlockHeadSize + 628;
constexpr size_t kBlock32ExportBackupAt = kSetupBlockHeadSize + 668;
constexpr size_t kBlock32PtzAt = kSetupBlockHeadSize + 748;
constexpr size_t kBlock32InstantRecordAt = kSetupBlockHeadSize + 828;
constexpr size_t kBlock32PowerOffAt = kSetupBlockHeadSize + 868;
constexpr size_t kBlock32MainChannelsAt = kSetupBlockHeadSize + 908;   // u32 x 24 x 10
constexpr size_t kBlock32SpotChannelsAt = kSetupBlockHeadSize + 1868;  // u32 x 24 x 10
static_assert(kBlock32SpotChannelsAt + kGroupChannelStride * kGroupCount == 2840);

class CQuorraUserEx2555 : public CUlmenPage {
public:
    enum : win::UINT {
        IDC_MAIN_ALL = 3150,
        IDC_MAIN_CHANNEL_FIRST = 3151,  // 3151..3174
        IDC_GROUP_AUTH_BOX = 3175,
        IDC_GROUP_ID_LABEL = 3176,
        IDC_GROUP_NAME_LABEL = 3177,
        IDC_GROUP_LIST = 3178,
        IDC_AUTH_SETUP = 3180,
        IDC_AUTH_SEARCH_PLAY = 3181,
        IDC_SPOT_ALL = 3182,
        IDC_SPOT_CHANNEL_FIRST = 3185,  // 3185..3208
        IDC_USER_LIST = 3210,
        IDC_USER_BOX = 3214,
        IDC_USER_ID_LABEL = 3219,
        IDC_USER_NAME_LABEL = 3220,
        IDC_USER_GROUP_LABEL = 3221,
        IDC_PASSWORD_LABEL = 3222,
        IDC_AUTO_LOGOUT_LABEL = 3233,
        IDC_USER_GROUP_LIST = 3234,
        IDC_PASSWORD = 3235,
        IDC_AUTO_LOGOUT = 3236,
        IDC_GROUP_NAME = 3237,
        IDC_USER_NAME = 3238,
        IDC_AUTH_EXPORT_BACKUP = 3320,
        IDC_AUTH_PTZ = 3321,
        IDC_AUTH_POWER_OFF = 3322,
        IDC_AUTH_INSTANT_RECORD = 3323,
        IDC_MAIN_CHANNEL_LABEL = 3324,
        IDC_SPOT_CHANNEL_LABEL = 3325,
        IDC_PAGE_BOX = 5134,
    };
    static constexpr int kNameLimit = 21;
    static constexpr int kPasswordLimit = 12;
    static constexpr size_t kMinPasswordBytes = 4;

    explicit CQuorraUserEx2555(CUlmenApp& app);
    ~CQuorraUserEx2555() override;

    void LoadPageData() override;
    void InitPageControls() override;
    void ShowFirstItem() override;
    int ApplyPage() override;
    ui::BOOL OnInitDialog() override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    int CurrentGroup() const { return m_nGroup; }
    int CurrentUser() const { return m_nUser; }
    bool NamesFeature() const;
    // The spot output's channel count.
    uint32_t SpotChannelCount() const;
    const CPageBlocks& Blocks() const { return m_blocks; }

private:
    struct Authority {
        win::UINT id;
        size_t at;  // block 32 offset of group 0
        const char16_t* section;
        const char16_t* key;
        const char16_t* defaultText;
    };
    static const std::array<Authority, 6> kAuthorities;

    void CreateControls();
    void SetTexts();
    void FillGroupList(bool names);
    void FillUserList(bool names);
    // The user's group list; with the names feature the third built-in group
    // only when `withGroupTwo`.
    void FillUserGroupList(bool names, bool withGroupTwo);

    void ShowGroup(int group);
    void StoreGroup(int group);
    void OnGroupChanged();
    void UpdateGroupControls(int group);
    void ShowUser(int user);
    void StoreUser(int user);
    void OnUserChanged();
    // Name, group list and password edit of `user` as the rules allow.
    void UpdateUserControls(int user);
    bool PasswordEditAllowed(int user) const;
    // The recorder restricts the administrator's password and does not allow
    // this client to change it.
    bool AdminPasswordLocked() const;
    // Whether storing the current user writes the password edit's text.
    bool PasswordWritten() const;
    // The unique-name and password-length checks; on a failure the message,
    // and the current user shown again from its stored values.
    bool CheckUser();
    void FailUserCheck(const char16_t* key, const char16_t* defaultText);

    void OnAllClicked(bool spot);
    void OnChannelClicked(bool spot);
    void OnGroupNameChanged();
    // The change test of the page: block 32 whole; of block 22 the fields
    // the page edits and the words it carries.
    bool Changed() const;

    TextCoding GroupNameCoding() const;
    uint32_t ChannelCount() const;

    CPageBlocks m_blocks;
    int m_nGroup = 0;
    int m_nUser = 1;
    setup_pages::CUtf8NameLimit m_groupNameLimit{kNameLimit};
    setup_pages::CSetupPassword m_password;
    ui::CFont m_captionFont;
    bool m_bShowing = false;  // texts set by the page, not typed

    // What the controls showed of the current group and user.
    std::u16string m_shownGroupName;
    std::u16string m_shownUserName;
    int m_nShownUserGroup = -1;
    bool m_bPasswordUndecipherable = false;

    ui::CButton m_pageBox;
    ui::CButton m_groupBox;
    ui::CButton m_userBox;
    std::array<ui::CStatic, 9> m_labels;
    CExtFComboBox m_groupList;
    CExtFlatEdit m_groupName;
    std::array<CDvrCheckBox, 6> m_authorities;
    CDvrCheckBox m_mainAll;
    std::array<CDvrCheckBox, kChannelCountMax> m_mainChannels;
    CDvrCheckBox m_spotAll;
    std::array<CDvrCheckBox, kChannelCountMax> m_spotChannels;
    CExtFComboBox m_userList;
    CExtFlatEdit m_userName;
    CExtFComboBox m_userGroupList;
    CExtFlatEdit m_passwordEdit;
    CExtFComboBox m_logoutList;
};

}  // namespace ulmen
