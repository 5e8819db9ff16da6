/*
 * Builds the user page's controls and moves values between them and the user records of the block.
 * The selected list entry decides which record is in play: CurrentUser reads its slot from the
 * item data, CurrentRecord turns that into a pointer into the block, ShowUser fills the controls
 * from the slot and OnControlCommand stores a changed control in it. The controls must exist and
 * SetData must have set the camera count before LoadData shows the first user. A model with
 * compactSetup leaves little more than the password open to editing.
 */
#include "libs/sallow/tindra_user.h"

#include "common/recorder_model/recorder_model.h"
#include "libs/sallow/block_tables.h"
#include "libs/sallow/sallow_pages.h"

#include "common/setup_pages/field_text.h"

namespace sallow {

using namespace win;

namespace {

// The caption table in OnInitDialog repeats these ids as plain numbers, so a changed value has to
// be changed there too.
enum : UINT {
    IDC_OUTER_GROUP = 5134,
    IDC_USER_GROUP = 3214,
    IDC_GROUP_AUTH = 3150,
    IDC_GROUP_ID_LABEL = 3151,
    IDC_GROUP_NAME_LABEL = 3152,
    IDC_POWER_OFF = 3159,
    IDC_INSTANT_RECORD = 3160,
    IDC_SPOT_CHANNEL_LABEL = 3162,
    IDC_SPOT_ALL = 3182,
    IDC_USER_ID_LABEL = 3219,
    IDC_USER_NAME_LABEL = 3220,
    IDC_GROUP_LABEL = 3221,
    IDC_PASSWORD_LABEL = 3222,
};

// The index is the slot in the block's users array, so the order must agree with USER_ADMIN (0)
// and USER_LOGOUT (4). The names shown come from here, not from the block.
constexpr const char16_t* kUserNames[CTindraUser::USER_COUNT] = {u"admin", u"user1", u"user2", u"user3", u"LOGOUT"};
// The choices offered for the log-out time, in minutes; 0 is listed with the "off" text.
constexpr uint32_t kLogoutMinutes[] = {0, 5, 10, 30, 60};

// Places the camera boxes in rows of eight, 68 apart across and 28 down. Box 9, for example, is
// column 1 of row 1: x = 130 + 68 = 198, y = 444 + 28 = 472. The first column starts at 130
// because the box for all channels takes up 40 to 124 on the same row.
constexpr RECT ChannelBoxRect(int c) {
    const int x = 130 + 68 * (c % 8);
    const int y = 444 + 28 * (c / 8);
    return RECT{x, y, x + 64, y + 20};
}

bool Checked(const CDvrCheckBox& box) { return box.GetCheck() == ui::BST_CHECKED; }
// Any nonzero stored value shows as checked.
int CheckOf(uint32_t value) { return value ? ui::BST_CHECKED : ui::BST_UNCHECKED; }

}  // namespace

CTindraUser::CTindraUser() : CTindraPage(IDD_TINDRA_USER) {}

ui::BOOL CTindraUser::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    const DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    m_fixed.Create(this, {
                             {ControlKind::CaptionGroup, IDC_OUTER_GROUP, {8, 8, 718, 660}},
                             {ControlKind::FlatGroup, IDC_USER_GROUP, {20, 36, 706, 176}},
                             {ControlKind::Label, IDC_USER_ID_LABEL, {40, 64, 170, 84}},
                             {ControlKind::Label, IDC_USER_NAME_LABEL, {40, 100, 170, 120}},
                             {ControlKind::Label, IDC_GROUP_LABEL, {40, 136, 170, 156}, false},
                             {ControlKind::Label, IDC_PASSWORD_LABEL, {380, 64, 520, 84}},
                             {ControlKind::Label, IDC_AUTO_LOGOUT_LABEL, {380, 100, 520, 120}},
                             {ControlKind::FlatGroup, IDC_GROUP_AUTH, {20, 190, 706, 400}},
                             {ControlKind::Label, IDC_GROUP_ID_LABEL, {40, 218, 170, 238}, false},
                             {ControlKind::Label, IDC_GROUP_NAME_LABEL, {40, 250, 170, 270}, false},
                             {ControlKind::CheckBox, IDC_POWER_OFF, {180, 324, 340, 344}, false},
                             {ControlKind::CheckBox, IDC_INSTANT_RECORD, {360, 324, 520, 344}, false},
                             {ControlKind::Label, IDC_MAIN_CHANNEL_LABEL, {40, 418, 300, 438}},
                             {ControlKind::Label, IDC_SPOT_CHANNEL_LABEL, {40, 512, 300, 532}, false},
                             {ControlKind::CheckBox, IDC_SPOT_ALL, {40, 540, 124, 560}, false},
                         });
    m_userList.Create(child | ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL, RECT{180, 60, 340, 82}, this, IDC_USER_LIST);
    m_userName.Create(child | ui::ES_READONLY, RECT{180, 96, 340, 118}, this, IDC_USER_NAME);
    m_password.Create(child | ui::ES_PASSWORD | ui::ES_AUTOHSCROLL, RECT{530, 60, 690, 82}, this, IDC_PASSWORD);
    m_autoLogout.Create(child | ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL, RECT{530, 96, 690, 118}, this, IDC_AUTO_LOGOUT);
    m_setupRight.Create(QString(), child, RECT{180, 292, 340, 312}, this, IDC_SETUP_RIGHT);
    m_searchPlay.Create(QString(), child, RECT{360, 292, 520, 312}, this, IDC_SEARCH_PLAY);
    m_exportBackup.Create(QString(), child, RECT{540, 292, 700, 312}, this, IDC_EXPORT_BACKUP);
    m_ptzRight.Create(QString(), child, RECT{540, 324, 700, 344}, this, IDC_PTZ_RIGHT);
    m_channelAll.Create(QString(), child, RECT{40, 444, 124, 464}, this, IDC_CHANNEL_ALL);
    // All 16 boxes are created whatever the camera count; ShowUser disables those that have no
    // camera. Their ids must stay consecutive, as OnControlCommand gets the camera index by
    // subtracting IDC_CHANNEL_FIRST.
    for (int c = 0; c < 16; ++c)
        m_channelBoxes[c].Create(QString("Ch %1").arg(c + 1, 2, 10, QChar('0')), child, ChannelBoxRect(c), this,
                                 IDC_CHANNEL_FIRST + c);

    m_password.SetLimitText(kPasswordLimit);
    m_password.SetPasswordChar(u'*');
    m_password.SetImeEnabled(FALSE);
    // The slot travels as item data, so CurrentUser does not depend on an entry's position in the
    // list.
    for (int k = 0; k < USER_COUNT; ++k) {
        const int item = m_userList.AddString(QString::fromStdU16String(kUserNames[k]));
        m_userList.SetItemData(item, static_cast<DWORD_PTR>(k));
    }
    const QString off = LangText(u"SETUP_CONTENTS", u"ID_CONTENTS_OFF", u"OFF");
    const QString min = LangText(u"SETUP_CONTENTS", u"ID_CONTENTS_MIN", u"Min");
    // The item data holds the minutes themselves, which ShowUser compares with the stored value
    // and OnControlCommand stores back.
    for (uint32_t minutes : kLogoutMinutes) {
        const int item = m_autoLogout.AddString(minutes ? QString("%1 %2").arg(minutes).arg(min) : off);
        m_autoLogout.SetItemData(item, minutes);
    }
    CPageControls::SetCaptions(this, {
                                         {5134, u"SETUP_USER", u"ID_USER_USER", u""},
                                         {3214, u"SETUP_USER", u"ID_USER_USER", u""},
                                         {3150, u"SETUP_USER", u"ID_USER_GROUP_AUTH", u""},
                                         {3151, u"SETUP_USER", u"ID_USER_GROUP_ID", u""},
                                         {3152, u"SETUP_USER", u"ID_USER_GROUP_NAME", u""},
                                         {3155, u"SETUP_DISPLAY", u"ID_DISPLAY_CONFIG", u""},
                                         {3157, u"SETUP_USER", u"ID_USER_GROUP_EXPORT_BACKUP", u""},
                                         {3159, u"SETUP_USER", u"ID_USER_GROUP_POWER_OFF", u""},
                                         {3156, u"SETUP_USER", u"ID_USER_GROUP_SEARCHPLAY", u""},
                                         {3158, u"SETUP_USER", u"ID_USER_GROUP_PTZ", u""},
                                         {3160, u"SETUP_USER", u"ID_USER_GROUP_INSTANTRECORD", u""},
                                         {3161, u"SETUP_USER", u"ID_USER_MAINCHANNEL", u""},
                                         {3163, u"SETUP_USER", u"ID_USER_CHANNEL_ALL", u""},
                                         {3182, u"SETUP_USER", u"ID_USER_CHANNEL_ALL", u""},
                                         {3162, u"SETUP_USER", u"ID_USER_SPOTCHANNEL", u""},
                                         {3219, u"SETUP_USER", u"ID_USER_USER_ID", u""},
                                         {3220, u"SETUP_USER", u"ID_USER_USER_NAME", u""},
                                         {3221, u"SETUP_USER", u"ID_USER_GROUP", u""},
                                         {3222, u"SETUP_USER", u"ID_USER_PASSWORD", u""},
                                         {3233, u"SETUP_USER", u"ID_USER_AUTO_LOGOUT", u""},
                                     });
    m_bInitialized = true;
    return TRUE;
}

void CTindraUser::SetData(uint8_t* counts) {
    CTindraPage::SetData(counts);
    // The clamp keeps later loops inside the channel arrays. m_channelBoxes has 16 elements and is
    // also walked up to kMaxCameras, so that constant must not exceed 16.
    channels = ClampCount(DeviceCount(0), kMaxCameras);
}

void CTindraUser::LoadData() {
    if (!block) return;
    const BOOL open = !Model().compactSetup;
    // ShowUser never changes whether these three are enabled, so their lock is set here, once per
    // load.
    for (UINT id : {UINT{IDC_MAIN_CHANNEL_LABEL}, UINT{IDC_AUTO_LOGOUT_LABEL}, UINT{IDC_AUTO_LOGOUT}})
        if (ui::CWnd* control = GetDlgItem(static_cast<int>(id))) control->EnableWindow(open);
    // The selection comes before ShowUser, because edits go to the user selected in the list, not
    // to the one last shown.
    m_userList.SetCurSel(USER_ADMIN);
    ShowUser(USER_ADMIN);
}

// Gives -1 both when nothing is selected and when the item data is not a valid slot.
int CTindraUser::CurrentUser() const {
    const int item = m_userList.GetCurSel();
    if (item < 0) return -1;
    const auto k = static_cast<int>(m_userList.GetItemData(item));
    return k >= 0 && k < USER_COUNT ? k : -1;
}

// The pointer leads into the block itself, so a write through it takes effect at once. It is null
// without a block or a valid selection.
USER_SETUP* CTindraUser::CurrentRecord() {
    const int k = CurrentUser();
    return block && k >= 0 ? &block->users[k] : nullptr;
}

// Reads the slot afresh from the block and sets which controls may be edited. The list selection
// must already be k: a change notice raised while the password text is being set would be stored
// in the selected user's record.
void CTindraUser::ShowUser(int k) {
    if (!block || k < 0 || k >= USER_COUNT) return;
    const USER_SETUP& user = block->users[k];
    const bool admin = k == USER_ADMIN, logout = k == USER_LOGOUT, open = !Model().compactSetup;

    m_userName.SetWindowText(QString::fromStdU16String(kUserNames[k]));
    // Stays true only if each connected camera is allowed; with no cameras it stays true and the
    // box for all channels shows checked.
    bool all = true;
    for (uint32_t c = 0; c < kMaxCameras; ++c) {
        CDvrCheckBox& box = m_channelBoxes[c];
        box.EnableWindow(FALSE);
        if (c >= channels) continue;
        box.EnableWindow(!admin && open);
        box.SetCheck(CheckOf(user.channelRights[c]));
        all = all && user.channelRights[c];
    }
    m_channelAll.SetCheck(all ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    m_channelAll.EnableWindow(!admin && open);

    // The password stays editable for admin and on compact models; only LOGOUT has none to edit.
    m_password.EnableWindow(!logout);
    m_password.SetWindowText(QString::fromStdU16String(setup_pages::ReadWideFieldText(user.password)));

    // LOGOUT loses the rights boxes but keeps its camera boxes, which are locked only for admin
    // and on compact models.
    const BOOL rights = !admin && !logout && open;
    for (CDvrCheckBox* box : {&m_setupRight, &m_searchPlay, &m_exportBackup, &m_ptzRight}) box->EnableWindow(rights);
    m_setupRight.SetCheck(CheckOf(user.setupRight));
    m_searchPlay.SetCheck(CheckOf(user.playRight));
    m_exportBackup.SetCheck(CheckOf(user.playRight));
    m_ptzRight.SetCheck(CheckOf(user.ptzRight));

    // Matches by value. A stored time that is not among the choices, such as 15, leaves the index
    // at -1 and the box without a selection.
    int logoutItem = -1;
    for (int i = 0; i < m_autoLogout.GetCount(); ++i)
        if (m_autoLogout.GetItemData(i) == user.autoLogoutMinutes) logoutItem = i;
    m_autoLogout.SetCurSel(logoutItem);
}

// Returns true for the ids this page deals with, even when the notification code is of no
// interest, and false for other ids while a user is selected. The user list comes first because it
// changes which record the rest would write to.
bool CTindraUser::OnControlCommand(UINT id, WORD code) {
    if (id == IDC_USER_LIST) {
        if (code == ui::CBN_SELCHANGE) ShowUser(CurrentUser());
        return true;
    }
    USER_SETUP* user = CurrentRecord();
    // With no record to write to, the command is swallowed.
    if (!user) return true;
    // Id 3168, for example, gives index 2, the box "Ch 03".
    if (id >= IDC_CHANNEL_FIRST && id < IDC_CHANNEL_FIRST + kMaxCameras) {
        if (code == ui::BN_CLICKED)
            user->channelRights[id - IDC_CHANNEL_FIRST] = Checked(m_channelBoxes[id - IDC_CHANNEL_FIRST]);
        return true;
    }
    switch (id) {
    case IDC_CHANNEL_ALL:
        if (code != ui::BN_CLICKED) break;
        // Only connected cameras are changed; stored rights beyond the camera count keep their
        // values.
        for (uint32_t c = 0; c < channels; ++c) {
            m_channelBoxes[c].SetCheck(m_channelAll.GetCheck());
            user->channelRights[c] = Checked(m_channelAll);
        }
        break;
    case IDC_SETUP_RIGHT:
        if (code == ui::BN_CLICKED) user->setupRight = Checked(m_setupRight);
        break;
    // The clicked box supplies the new value and the other is then set to match: clearing export
    // also clears search.
    case IDC_SEARCH_PLAY:
    case IDC_EXPORT_BACKUP:
        if (code != ui::BN_CLICKED) break;
        // One right: the two boxes always show the same.
        user->playRight = Checked(id == IDC_SEARCH_PLAY ? m_searchPlay : m_exportBackup);
        (id == IDC_SEARCH_PLAY ? m_exportBackup : m_searchPlay).SetCheck(CheckOf(user->playRight));
        break;
    case IDC_PTZ_RIGHT:
        if (code == ui::BN_CLICKED) user->ptzRight = Checked(m_ptzRight);
        break;
    // Stored on each change of the text, so no separate confirmation is needed before switching
    // users.
    case IDC_PASSWORD:
        if (code == ui::EN_CHANGE)
            setup_pages::WriteWideFieldText(user->password, m_password.GetWindowText().toStdU16String());
        break;
    case IDC_AUTO_LOGOUT:
        if (code == ui::CBN_SELCHANGE) {
            const int item = m_autoLogout.GetCurSel();
            // No selection is stored as 0, the same value as the "off" entry.
            user->autoLogoutMinutes = item < 0 ? 0 : static_cast<uint32_t>(m_autoLogout.GetItemData(item));
        }
        break;
    default: return false;
    }
    return true;
}

}  // namespace sallow
