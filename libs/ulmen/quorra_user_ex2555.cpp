/*
 * Runs a setup page on which a recorder's user groups, with their authorities and channel rights,
 * and its user accounts are edited. LoadPageData fills two setup blocks; the Show methods copy one
 * record from a block's working copy into the controls, and the Store methods copy it back.
 * m_nGroup (from 0) and m_nUser (from 1) tell which records the controls hold, so a list change
 * stores the old record before it shows the new one. ShowFirstItem needs the controls made and the
 * blocks loaded. ApplyPage checks and stores the shown records, then applies the blocks only if
 * Changed finds a difference from the untouched copy.
 */
#include "libs/ulmen/quorra_user_ex2555.h"

#include "libs/ulmen/block_view.h"
#include "libs/ulmen/name_edit.h"
#include "libs/ulmen/ulmen_app.h"
#include "libs/ulmen/ulmen_pages.h"
#include "libs/ulmen/ulmen_text.h"

#include "common/setup_pages/setup_fonts.h"
#include "platform/ui/modal_service.h"

#include <QCoreApplication>

#include <algorithm>
#include <bit>
#include <cstring>

namespace ulmen {

using namespace win;

namespace {

constexpr const char16_t* kUser = u"SETUP_USER";
constexpr QStringView kGuest = u"GUEST";
constexpr QStringView kAdministrator = u"ADMINISTRATOR";
// Counts of numbered entries when NamesFeature is off. When it is on, one named entry takes the
// place of a numbered one, so the group and user lists keep ten entries either way: 2 + 8 or 3 + 7
// groups, 1 + 9 or 2 + 8 users.
constexpr int kNumberedGroups = 8;
constexpr int kNumberedUsers = 9;

// The page's places (720 x 663).
constexpr int kLabelLeft = 34;
constexpr int kListLeft = 160;
constexpr int kListRight = 340;
constexpr int kRightLabelLeft = 372;
constexpr int kRightEditLeft = 480;
constexpr int kRightEditRight = 686;
constexpr int kRowHeight = 22;
constexpr int kDropHeight = 220;
constexpr int kGroupRowTop = 56;
constexpr int kAuthorityTop = 98;
constexpr int kAuthorityStep = 28;
constexpr int kAuthorityLeft = kListLeft;
constexpr int kAuthorityColumn = 180;
constexpr int kMainLabelTop = 170;
constexpr int kSpotLabelTop = 292;
constexpr int kChannelLeft = 116;
constexpr int kChannelColumn = 72;
constexpr int kChannelRow = 26;
constexpr int kChannelsPerRow = 8;
constexpr int kUserRowTop = 466;
constexpr int kUserRowStep = 48;

// A label starts 3 pixels below the top of its row, so that its text lines up with the text inside
// the edit or list beside it.
constexpr RECT LabelAt(int left, int top, int right) { return RECT{left, top + 3, right, top + kRowHeight}; }
// The height covers the dropped-down part of the combo box, not just the closed row, which is why
// it is far larger than kRowHeight.
constexpr RECT ListAt(int top) { return RECT{kListLeft, top, kListRight, top + kDropHeight}; }
constexpr RECT EditAt(int top) { return RECT{kRightEditLeft, top, kRightEditRight, top + kRowHeight}; }
// The "ALL" box and the channel boxes of the output whose label is at `labelTop`.
constexpr RECT AllAt(int labelTop) { return RECT{kLabelLeft, labelTop + 24, kChannelLeft - 6, labelTop + 44}; }
// Lays the boxes out row by row, eight to a row. For c = 10 under the main label (top 170) the
// column is 2 and the row 1, so the box starts at x = 116 + 2 * 72 = 260 and y = 170 + 24 + 26 =
// 220.
constexpr RECT ChannelAt(int labelTop, size_t c) {
    const int x = kChannelLeft + kChannelColumn * static_cast<int>(c % kChannelsPerRow);
    const int y = labelTop + 24 + kChannelRow * static_cast<int>(c / kChannelsPerRow);
    return RECT{x, y, x + kChannelColumn - 4, y + 20};
}

int CheckOf(bool on) { return on ? ui::BST_CHECKED : ui::BST_UNCHECKED; }
bool Checked(const ui::CButton& box) { return box.GetCheck() == ui::BST_CHECKED; }

// Pads the number to two digits with a zero, so Numbered("Ch", 3) gives "Ch 03".
QString Numbered(const QString& text, int n) { return QString("%1 %2").arg(text).arg(n, 2, 10, QChar('0')); }

}  // namespace

// One row per authority box: control id, block offset, and the language section, key and fallback
// text of its caption. The offset is that of group 0; group g has its 32-bit word 4 * g bytes
// further on. The row number is also the index into m_authorities and decides the box's place on
// the page, so reordering rows moves the boxes but keeps each one tied to its own word.
const std::array<CQuorraUserEx2555::Authority, 6> CQuorraUserEx2555::kAuthorities = {{
    {IDC_AUTH_SETUP, kBlock32SetupAt, u"SETUP_DISPLAY", u"ID_DISPLAY_CONFIG", u"Setup"},
    {IDC_AUTH_PTZ, kBlock32PtzAt, kUser, u"ID_USER_GROUP_PTZ", u"PTZ"},
    {IDC_AUTH_SEARCH_PLAY, kBlock32SearchPlayAt, kUser, u"ID_USER_GROUP_SEARCHPLAY", u"Search/Play"},
    {IDC_AUTH_POWER_OFF, kBlock32PowerOffAt, kUser, u"ID_USER_GROUP_POWER_OFF", u"Power Off"},
    {IDC_AUTH_EXPORT_BACKUP, kBlock32ExportBackupAt, kUser, u"ID_USER_GROUP_EXPORT_BACKUP", u"Export/Backup"},
    {IDC_AUTH_INSTANT_RECORD, kBlock32InstantRecordAt, kUser, u"ID_USER_GROUP_INSTANTRECORD", u"Instant Record"},
}};

// Registers the two blocks this page works on. The other methods reach them by the same ids, so a
// further block would have to be added here before it could be loaded or applied.
CQuorraUserEx2555::CQuorraUserEx2555(CUlmenApp& app) : CUlmenPage(IDD_PAGE_USER, app) {
    m_blocks.Add(SETUP_BLOCK_GROUPS);
    m_blocks.Add(SETUP_BLOCK_USERS);
}

// The window goes first, while the control members and this class's WindowProc still exist; by the
// time a base destructor runs, both are gone.
CQuorraUserEx2555::~CQuorraUserEx2555() { DestroyWindow(); }

// Tells whether the recorder has a third built-in group and a second built-in user with names of
// their own. All three conditions must hold. The answer shapes the lists, the locked entries and
// the mapping between list index and stored group number, so filling, showing and storing must all
// ask this same method.
bool CQuorraUserEx2555::NamesFeature() const {
    const CLibraryContext& ctx = m_app.Context();
    return m_app.Store().ExtFlagA() && ctx.firmware_version >= 3607 && ctx.recorder.newerEx2555;
}

// The cap keeps loops over the channels within the fixed arrays of channel boxes, even if the
// recorder reports more channels than the page has boxes.
uint32_t CQuorraUserEx2555::ChannelCount() const {
    return std::min<uint32_t>(m_app.Context().channel_count, kChannelCountMax);
}

// Spot boxes normally cover the local channels alone. From firmware 3605 a recorder with hybrid
// inputs counts all its channels here. The result is capped for the same reason as in
// ChannelCount.
uint32_t CQuorraUserEx2555::SpotChannelCount() const {
    const CLibraryContext& ctx = m_app.Context();
    const uint32_t count =
        ctx.firmware_version >= 3605 && ctx.recorder.hybridInputs ? ctx.channel_count : ctx.local_channel_count;
    return std::min<uint32_t>(count, kChannelCountMax);
}

// Reading, writing and the IME setting of the group name all take the coding from here; if one of
// them used another coding, a name would not survive being shown and stored again. User names do
// not use this: they are handled as ANSI in ShowUser, StoreUser and CheckUser.
TextCoding CQuorraUserEx2555::GroupNameCoding() const {
    const CLibraryContext& ctx = m_app.Context();
    return ctx.firmware_version >= 3601 && ctx.recorder.newerEx2555 ? TextCoding::Utf8 : TextCoding::Ansi;
}

// True only when the restriction is set and no permission lifts it. StoreUser relies on this as
// well as on the state of the edit, so the stored administrator password is kept whatever the
// control looks like.
bool CQuorraUserEx2555::AdminPasswordLocked() const {
    return m_app.Context().admin_pw_restricted && !m_app.Context().admin_pw_allowed;
}

ui::BOOL CQuorraUserEx2555::OnInitDialog() {
    // The font has to exist before CreateControls, which gives it to the three group boxes.
    setup_pages::CreateSetupFont(m_captionFont);
    CreateControls();
    return CUlmenPage::OnInitDialog();
}

void CQuorraUserEx2555::CreateControls() {
    const DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    const DWORD list = child | ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL;
    const DWORD edit = child | ui::ES_AUTOHSCROLL;
    m_pageBox.Create(QString(), child | ui::BS_GROUPBOX, RECT{6, 2, 714, 656}, this, IDC_PAGE_BOX);
    m_groupBox.Create(QString(), child | ui::BS_GROUPBOX, RECT{18, 26, 702, 416}, this, IDC_GROUP_AUTH_BOX);
    m_userBox.Create(QString(), child | ui::BS_GROUPBOX, RECT{18, 432, 702, 644}, this, IDC_USER_BOX);
    for (ui::CButton* box : {&m_pageBox, &m_groupBox, &m_userBox}) box->SetFont(m_captionFont.GetQFont());

    struct LabelPlace {
        UINT id;
        RECT rect;
    };
    const LabelPlace labels[] = {
        {IDC_GROUP_ID_LABEL, LabelAt(kLabelLeft, kGroupRowTop, kListLeft - 4)},
        {IDC_GROUP_NAME_LABEL, LabelAt(kRightLabelLeft, kGroupRowTop, kRightEditLeft - 4)},
        {IDC_MAIN_CHANNEL_LABEL, LabelAt(kLabelLeft, kMainLabelTop, kRightEditLeft)},
        {IDC_SPOT_CHANNEL_LABEL, LabelAt(kLabelLeft, kSpotLabelTop, kRightEditLeft)},
        {IDC_USER_ID_LABEL, LabelAt(kLabelLeft, kUserRowTop, kListLeft - 4)},
        {IDC_USER_NAME_LABEL, LabelAt(kRightLabelLeft, kUserRowTop, kRightEditLeft - 4)},
        {IDC_USER_GROUP_LABEL, LabelAt(kLabelLeft, kUserRowTop + kUserRowStep, kListLeft - 4)},
        {IDC_PASSWORD_LABEL, LabelAt(kRightLabelLeft, kUserRowTop + kUserRowStep, kRightEditLeft - 4)},
        {IDC_AUTO_LOGOUT_LABEL, LabelAt(kLabelLeft, kUserRowTop + 2 * kUserRowStep, kListLeft - 4)},
    };
    // The loop runs over m_labels, not over the table above, so the table needs at least as many
    // rows as m_labels has elements. Captions are left empty here and set by id in SetTexts.
    for (size_t i = 0; i < m_labels.size(); ++i)
        m_labels[i].Create(QString(), child | ui::SS_LEFT, labels[i].rect, this, labels[i].id);

    m_groupList.Create(list, ListAt(kGroupRowTop), this, IDC_GROUP_LIST);
    m_groupName.Create(edit, EditAt(kGroupRowTop), this, IDC_GROUP_NAME);
    // Fills two rows column by column: i / 2 is the column and i % 2 the row. Box 3 lands at x =
    // 160 + 180 = 340 and y = 98 + 28 = 126.
    for (size_t i = 0; i < kAuthorities.size(); ++i) {
        const int x = kAuthorityLeft + kAuthorityColumn * static_cast<int>(i / 2);
        const int y = kAuthorityTop + kAuthorityStep * static_cast<int>(i % 2);
        m_authorities[i].Create(QString(), child, RECT{x, y, x + kAuthorityColumn - 10, y + 20}, this,
                                kAuthorities[i].id);
    }
    m_mainAll.Create(QString(), child, AllAt(kMainLabelTop), this, IDC_MAIN_ALL);
    m_spotAll.Create(QString(), child, AllAt(kSpotLabelTop), this, IDC_SPOT_ALL);
    // Boxes are made for the largest channel count, whatever the recorder has; InitPageControls
    // later hides those that are not in use. The ids run on from the first one, which lets
    // WindowProc recognise a channel box by an id range.
    for (size_t c = 0; c < kChannelCountMax; ++c) {
        m_mainChannels[c].Create(QString(), child, ChannelAt(kMainLabelTop, c), this,
                                 IDC_MAIN_CHANNEL_FIRST + static_cast<UINT>(c));
        m_spotChannels[c].Create(QString(), child, ChannelAt(kSpotLabelTop, c), this,
                                 IDC_SPOT_CHANNEL_FIRST + static_cast<UINT>(c));
    }

    m_userList.Create(list, ListAt(kUserRowTop), this, IDC_USER_LIST);
    m_userName.Create(edit, EditAt(kUserRowTop), this, IDC_USER_NAME);
    m_userGroupList.Create(list, ListAt(kUserRowTop + kUserRowStep), this, IDC_USER_GROUP_LIST);
    m_passwordEdit.Create(edit | ui::ES_PASSWORD, EditAt(kUserRowTop + kUserRowStep), this, IDC_PASSWORD);
    // Sets the mask character explicitly, so the password is shown as asterisks rather than in the
    // style's default character.
    m_passwordEdit.SetPasswordChar(u'*');
    m_logoutList.Create(list, ListAt(kUserRowTop + 2 * kUserRowStep), this, IDC_AUTO_LOGOUT);
}

void CQuorraUserEx2555::SetTexts() {
    struct Caption {
        UINT id;
        const char16_t* section;
        const char16_t* key;
        const char16_t* defaultText;
    };
    // Matches captions to controls by id, so the order of rows is free. Each row carries an
    // English text for LangText to fall back on.
    constexpr Caption captions[] = {
        {IDC_PAGE_BOX, kUser, u"ID_USER_USER", u"User"},
        {IDC_GROUP_AUTH_BOX, kUser, u"ID_USER_GROUP_AUTH", u"Group Authority"},
        {IDC_USER_BOX, kUser, u"ID_USER_USER", u"User"},
        {IDC_GROUP_ID_LABEL, kUser, u"ID_USER_GROUP_ID", u"Group ID"},
        {IDC_GROUP_NAME_LABEL, kUser, u"ID_USER_GROUP_NAME", u"Group Name"},
        {IDC_MAIN_CHANNEL_LABEL, kUser, u"ID_USER_MAINCHANNEL", u"Main Channel"},
        {IDC_MAIN_ALL, kUser, u"ID_USER_CHANNEL_ALL", u"ALL"},
        {IDC_SPOT_CHANNEL_LABEL, kUser, u"ID_USER_SPOTCHANNEL", u"Spot Channel"},
        {IDC_SPOT_ALL, kUser, u"ID_USER_CHANNEL_ALL", u"ALL"},
        {IDC_USER_ID_LABEL, kUser, u"ID_USER_USER_ID", u"User ID"},
        {IDC_USER_NAME_LABEL, kUser, u"ID_USER_USER_NAME", u"User Name"},
        {IDC_USER_GROUP_LABEL, kUser, u"ID_USER_GROUP", u"Group"},
        {IDC_PASSWORD_LABEL, kUser, u"ID_USER_PASSWORD", u"Password"},
        {IDC_AUTO_LOGOUT_LABEL, kUser, u"ID_USER_AUTO_LOGOUT", u"Auto User Logout"},
    };
    for (const Caption& c : captions)
        SetDlgItemText(static_cast<int>(c.id), LangText(m_app, c.section, c.key, c.defaultText));
    for (const Authority& a : kAuthorities)
        SetDlgItemText(static_cast<int>(a.id), LangText(m_app, a.section, a.key, a.defaultText));
}

void CQuorraUserEx2555::LoadPageData() { m_blocks.Load(m_app.Store()); }

// Rebuilds the list so that an entry's position equals the group's index in the block: 0 is the
// guest, 1 the administrator. OnGroupChanged and ApplyPage use the selection directly as that
// index. Passing true reads a name from the working block, so the blocks must be loaded by then;
// InitPageControls passes false.
void CQuorraUserEx2555::FillGroupList(bool names) {
    const QString group = LangText(m_app, kUser, u"ID_USER_GROUP", u"Group");
    m_groupList.ResetContent();
    m_groupList.AddString(kGuest.toString());
    m_groupList.AddString(kAdministrator.toString());
    int numbered = kNumberedGroups;
    if (names) {
        // The third built-in group, named by the recorder.
        const CBlockView groups(m_blocks.Working(SETUP_BLOCK_GROUPS), m_blocks.Size(SETUP_BLOCK_GROUPS),
                                m_app.Context().host_byte_order);
        m_groupList.AddString(QString::fromStdU16String(
            groups.Text(kBlock32GroupNameAt + 2 * kGroupNameSize, kGroupNameSize, TextCoding::Utf8)));
        // The named group occupies index 2, so one numbered entry fewer keeps the list at ten.
        --numbered;
    }
    for (int n = 1; n <= numbered; ++n) m_groupList.AddString(Numbered(group, n));
}

// Position p in this list stands for user p + 1, the numbering that m_nUser, ShowUser and
// StoreUser use. With names, the second entry comes from the second name field of the block, hence
// the offset of one kUserNameSize.
void CQuorraUserEx2555::FillUserList(bool names) {
    const QString user = LangText(m_app, u"SETUP_SYSTEM", u"ID_SYSTEM_USER", u"User");
    m_userList.ResetContent();
    m_userList.AddString(kAdministrator.toString());
    int numbered = kNumberedUsers;
    if (names) {
        const CBlockView users(m_blocks.Working(SETUP_BLOCK_USERS), m_blocks.Size(SETUP_BLOCK_USERS),
                               m_app.Context().host_byte_order);
        m_userList.AddString(
            QString::fromStdU16String(users.Text(kBlock22UserNameAt + kUserNameSize, kUserNameSize, TextCoding::Utf8)));
        --numbered;
    }
    for (int n = 1; n <= numbered; ++n) m_userList.AddString(Numbered(user, n));
}

// The guest group is left out, so positions here are one lower than in the group list. With names
// the list has 8 entries, or 9 when group two is included; StoreUser tells the two forms apart by
// that count. Group two's text is taken from position 2 of m_groupList, so FillGroupList(true) has
// to run first.
void CQuorraUserEx2555::FillUserGroupList(bool names, bool withGroupTwo) {
    const QString group = LangText(m_app, kUser, u"ID_USER_GROUP", u"Group");
    m_userGroupList.ResetContent();
    m_userGroupList.AddString(kAdministrator.toString());
    int numbered = kNumberedGroups;
    if (names) {
        if (withGroupTwo) m_userGroupList.AddString(m_groupList.GetLBText(2));
        --numbered;
    }
    for (int n = 1; n <= numbered; ++n) m_userGroupList.AddString(Numbered(group, n));
}

void CQuorraUserEx2555::InitPageControls() {
    const CLibraryContext& ctx = m_app.Context();
    m_groupName.SetLimitText(kNameLimit);
    m_userName.SetLimitText(kNameLimit);
    m_passwordEdit.SetLimitText(kPasswordLimit);
    m_userName.SetImeEnabled(FALSE);
    m_passwordEdit.SetImeEnabled(FALSE);
    // The group name accepts IME input only where it is stored as UTF-8. The user name and the
    // password are kept in ANSI fields, so IME stays off for them above.
    m_groupName.SetImeEnabled(GroupNameCoding() == TextCoding::Utf8);

    FillGroupList(false);
    FillUserList(false);
    FillUserGroupList(false, false);
    // Setting the text of an edit raises EN_CHANGE just as typing does. The flag makes
    // OnGroupNameChanged ignore the page's own writes.
    m_bShowing = true;
    m_groupName.SetWindowText(kGuest.toString());
    m_userName.SetWindowText(kAdministrator.toString());
    m_bShowing = false;
    // Gives the limiter a starting text that matches the edit, since the change above was hidden
    // from it.
    m_groupNameLimit.Accept(m_groupName.GetWindowText().toStdU16String());

    const QString off = LangText(m_app, u"SETUP_CONTENTS", u"ID_CONTENTS_OFF", u"OFF");
    const QString min = LangText(m_app, u"SETUP_CONTENTS", u"ID_CONTENTS_MIN", u"Min");
    m_logoutList.ResetContent();
    m_logoutList.AddString(off);
    // The position in this list is the value stored in the block, so this entry shifts the meaning
    // of the later ones: value 1 is 1 minute from firmware 3601 on, but 5 minutes before it.
    // Entries must not be reordered.
    if (ctx.firmware_version >= 3601) m_logoutList.AddString(QString("%1 %2").arg(1).arg(min));
    for (int minutes : {5, 10, 30, 60}) m_logoutList.AddString(QString("%1 %2").arg(minutes).arg(min));
    m_logoutList.EnableWindow(TRUE);

    m_passwordEdit.EnableWindow(!AdminPasswordLocked());
    m_userGroupList.EnableWindow(FALSE);
    m_groupName.SetReadOnly(TRUE);
    m_userName.SetReadOnly(TRUE);

    // Main channels: on models 3 and 4 the IP channels count from the lowest IP channel.
    const uint32_t channels = ChannelCount();
    // A mask of zero means no channel is labelled as IP, and also avoids counting the trailing
    // zeros of an empty mask. With mask 0xF0 the lowest IP channel is 4, so channel 4 reads "IP
    // 01" and channel 5 "IP 02", while channel 3 stays "Ch 04".
    const uint32_t mask = ctx.model_3_or_4 ? ctx.ip_channel_mask : 0;
    const int lowestIp = mask ? std::countr_zero(mask) : 0;
    for (size_t c = 0; c < kChannelCountMax; ++c) {
        const bool ip = (mask >> c) & 1u;
        m_mainChannels[c].SetWindowText(ip ? Numbered("IP", static_cast<int>(c) - lowestIp + 1)
                                           : Numbered("Ch", static_cast<int>(c) + 1));
        m_mainChannels[c].ShowWindow(c < channels ? ui::SW_SHOW : ui::SW_HIDE);
    }
    // An all-IP model has no spot output. Its label and boxes are hidden here, and ShowGroup,
    // StoreGroup and the click handlers leave the spot words alone under the same condition.
    const bool spot = !ctx.all_ip_model;
    const uint32_t spotChannels = SpotChannelCount();
    GetDlgItem(IDC_SPOT_CHANNEL_LABEL)->ShowWindow(spot ? ui::SW_SHOW : ui::SW_HIDE);
    m_spotAll.ShowWindow(spot ? ui::SW_SHOW : ui::SW_HIDE);
    for (size_t c = 0; c < kChannelCountMax; ++c) {
        m_spotChannels[c].SetWindowText(Numbered("Ch", static_cast<int>(c) + 1));
        m_spotChannels[c].ShowWindow(spot && c < spotChannels ? ui::SW_SHOW : ui::SW_HIDE);
    }
    SetTexts();
}

void CQuorraUserEx2555::ShowFirstItem() {
    // The counters are reset without storing, so what the controls held before is dropped in
    // favour of the loaded blocks. Groups count from 0 and users from 1.
    m_nGroup = 0;
    m_nUser = 1;
    const bool names = NamesFeature();
    // The lists were first built without names, before there was block data to read them from.
    // They are rebuilt in this order because the user's group list may copy a text from the group
    // list.
    if (names) {
        FillGroupList(true);
        FillUserList(true);
        FillUserGroupList(true, false);
    }
    m_groupList.SetCurSel(0);
    m_userList.SetCurSel(0);
    m_userGroupList.SetCurSel(0);
    ShowGroup(0);
    ShowUser(1);
    UpdateGroupControls(0);
    // The administrator's controls, the password edit too: the user shown
    // before the page was left may have had it enabled.
    UpdateUserControls(1);
}

// ---- groups ----

void CQuorraUserEx2555::ShowGroup(int group) {
    // A list without a selection gives -1, and an index past the last group would reach into
    // another field of the block; both leave the controls as they are.
    if (group < 0 || group >= static_cast<int>(kGroupCount)) return;
    const CLibraryContext& ctx = m_app.Context();
    const CBlockView groups(m_blocks.Working(SETUP_BLOCK_GROUPS), m_blocks.Size(SETUP_BLOCK_GROUPS),
                            ctx.host_byte_order);
    const size_t g = static_cast<size_t>(group);

    // Keeps OnGroupNameChanged from treating the loaded name as typing; the limiter is told of it
    // directly below.
    m_bShowing = true;
    m_groupName.SetWindowText(QString::fromStdU16String(
        groups.Text(kBlock32GroupNameAt + kGroupNameSize * g, kGroupNameSize, GroupNameCoding())));
    m_bShowing = false;
    // Reads the name back from the edit instead of keeping the block's text, so that a change made
    // by the control itself does not look like an edit when StoreGroup compares the two.
    m_shownGroupName = m_groupName.GetWindowText().toStdU16String();
    m_groupNameLimit.Accept(m_shownGroupName);

    // A non-zero word counts as granted, not only the value 1.
    for (size_t i = 0; i < kAuthorities.size(); ++i)
        m_authorities[i].SetCheck(CheckOf(groups.U32(kAuthorities[i].at + 4 * g) != 0));

    // The ALL box has no word of its own in the block: it is worked out from the channels, and a
    // single cleared channel clears it.
    const uint32_t channels = ChannelCount();
    bool all = true;
    for (uint32_t c = 0; c < channels; ++c) {
        // Each group has a run of channel words, kGroupChannelStride bytes apart from the next
        // group's run, with 4 bytes per channel within it.
        const bool on = groups.U32(kBlock32MainChannelsAt + kGroupChannelStride * g + 4 * c) != 0;
        m_mainChannels[c].SetCheck(CheckOf(on));
        all = all && on;
    }
    m_mainAll.SetCheck(CheckOf(all));
    if (!ctx.all_ip_model) {
        const uint32_t spot = SpotChannelCount();
        bool spotAll = true;
        for (uint32_t c = 0; c < spot; ++c) {
            const bool on = groups.U32(kBlock32SpotChannelsAt + kGroupChannelStride * g + 4 * c) != 0;
            m_spotChannels[c].SetCheck(CheckOf(on));
            spotAll = spotAll && on;
        }
        m_spotAll.SetCheck(CheckOf(spotAll));
    }
}

// Writes the controls into the group's record in the working copy; nothing reaches the store until
// ApplyPage. The controls must still hold this very group, or its record is overwritten with
// another group's settings.
void CQuorraUserEx2555::StoreGroup(int group) {
    if (group < 0 || group >= static_cast<int>(kGroupCount)) return;
    const CLibraryContext& ctx = m_app.Context();
    CBlockView groups(m_blocks.Working(SETUP_BLOCK_GROUPS), m_blocks.Size(SETUP_BLOCK_GROUPS), ctx.host_byte_order);
    const size_t g = static_cast<size_t>(group);

    const std::u16string name = m_groupName.GetWindowText().toStdU16String();
    // An unedited name is not written, so its stored bytes stay exactly as they were. Decoding and
    // encoding it again could alter them and make Changed report a difference.
    if (name != m_shownGroupName)
        groups.SetText(kBlock32GroupNameAt + kGroupNameSize * g, kGroupNameSize, name, GroupNameCoding());
    for (size_t i = 0; i < kAuthorities.size(); ++i)
        groups.StoreCheck(kAuthorities[i].at + 4 * g, Checked(m_authorities[i]));
    // Covers just the channels ShowGroup filled in. Words of channels beyond the count keep their
    // loaded values, since the hidden boxes say nothing about them.
    for (uint32_t c = 0; c < ChannelCount(); ++c)
        groups.StoreCheck(kBlock32MainChannelsAt + kGroupChannelStride * g + 4 * c, Checked(m_mainChannels[c]));
    if (!ctx.all_ip_model)
        for (uint32_t c = 0; c < SpotChannelCount(); ++c)
            groups.StoreCheck(kBlock32SpotChannelsAt + kGroupChannelStride * g + 4 * c, Checked(m_spotChannels[c]));
}

void CQuorraUserEx2555::UpdateGroupControls(int group) {
    // The built-in groups keep their names and authorities.
    const int builtIn = NamesFeature() ? 3 : 2;
    // With the names feature index 2 is the named built-in group and is locked; without it the
    // same index is the first numbered group and can be edited. The channel boxes stay usable for
    // built-in groups too.
    const bool open = group >= builtIn;
    m_groupName.SetReadOnly(!open);
    for (CDvrCheckBox& box : m_authorities) box.EnableWindow(open);
}

void CQuorraUserEx2555::OnGroupChanged() {
    const int selected = m_groupList.GetCurSel();
    if (selected < 0 || selected >= static_cast<int>(kGroupCount)) return;
    // The list has already moved to the new entry, but the other controls still hold m_nGroup. It
    // has to be stored before ShowGroup overwrites them, and m_nGroup may change only after that.
    StoreGroup(m_nGroup);
    ShowGroup(selected);
    m_nGroup = selected;
    UpdateGroupControls(selected);
}

void CQuorraUserEx2555::OnGroupNameChanged() {
    if (!m_bShowing) HoldNameToLimit(m_groupNameLimit, m_groupName, m_bShowing);
}

// Copies the state of the ALL box to the channel boxes in use. Only the controls change; the block
// follows when StoreGroup runs.
void CQuorraUserEx2555::OnAllClicked(bool spot) {
    if (spot && m_app.Context().all_ip_model) return;
    const int state = (spot ? m_spotAll : m_mainAll).GetCheck();
    auto& boxes = spot ? m_spotChannels : m_mainChannels;
    const uint32_t count = spot ? SpotChannelCount() : ChannelCount();
    for (uint32_t c = 0; c < count; ++c) boxes[c].SetCheck(state);
}

// Recomputes the ALL box from the channel boxes after one was clicked, by the same rule as
// ShowGroup, so there is no need to know which box it was.
void CQuorraUserEx2555::OnChannelClicked(bool spot) {
    if (spot && m_app.Context().all_ip_model) return;
    const auto& boxes = spot ? m_spotChannels : m_mainChannels;
    const uint32_t count = spot ? SpotChannelCount() : ChannelCount();
    bool all = true;
    for (uint32_t c = 0; c < count; ++c) all = all && Checked(boxes[c]);
    (spot ? m_spotAll : m_mainAll).SetCheck(CheckOf(all));
}

// ---- users ----

void CQuorraUserEx2555::ShowUser(int user) {
    // Users count from 1 while their records count from 0, so k = user - 1 is the index for the
    // offsets below.
    if (user < 1 || user > static_cast<int>(kUserSlotCount)) return;
    const CBlockView users(m_blocks.Working(SETUP_BLOCK_USERS), m_blocks.Size(SETUP_BLOCK_USERS),
                           m_app.Context().host_byte_order);
    const size_t k = static_cast<size_t>(user - 1);

    m_userName.SetWindowText(
        QString::fromStdU16String(users.Text(kBlock22UserNameAt + kUserNameSize * k, kUserNameSize, TextCoding::Ansi)));
    m_shownUserName = m_userName.GetWindowText().toStdU16String();

    // The length word says whether a password is stored at all. A non-zero length that could not
    // be revealed sets the flag, so that an empty edit is not mistaken for a password that is too
    // short in CheckUser.
    const uint32_t length = users.U32(kBlock22UserPasswordLengthAt + 4 * k);
    const std::u16string password = m_password.Reveal(
        users.At(kBlock22UserPasswordAt + kUserPasswordSize * k, kUserPasswordSize), kUserPasswordSize, length);
    m_bPasswordUndecipherable = length != 0 && !m_password.Revealed();
    m_passwordEdit.SetWindowText(QString::fromStdU16String(password));

    // Only the low byte is used as the group number. It counts from 1 with the administrator
    // first, and 0 is shown as the administrator too, so 1 gives index 0 and 3 gives index 2.
    const uint32_t v = users.U32(kBlock22UserGroupAt + 4 * k) & 0xFFu;
    int index = v == 0 ? 0 : static_cast<int>(v) - 1;
    if (NamesFeature()) {
        // Group two is listed only for a user who already belongs to it. For others the list lacks
        // that entry and later positions move up by one: stored value 3 gives index 2, which
        // becomes position 1, "Group 01". StoreUser undoes this shift.
        FillUserGroupList(true, index == 1);
        if (index > 1) --index;
    }
    m_userGroupList.SetCurSel(index);
    // Read back from the control, so that StoreUser compares against the selection the list really
    // took and leaves the stored number alone if the user did not touch it.
    m_nShownUserGroup = m_userGroupList.GetCurSel();

    // The logout time is one word for the whole block, not one per user. The cap keeps a large
    // stored value from turning negative in the cast to int.
    m_logoutList.SetCurSel(static_cast<int>(std::min<uint32_t>(users.U32(kBlock22AutoLogoutAt), 0x7FFFFFFF)));
}

// Tells CheckUser whether the password in the edit is to be held to the minimum length. A disabled
// edit or a locked administrator password is not checked.
bool CQuorraUserEx2555::PasswordWritten() const {
    if (!m_passwordEdit.IsWindowEnabled()) return false;
    if (m_nUser == 1 && AdminPasswordLocked()) return false;
    // A stored password that cannot be deciphered stays while the edit is left empty.
    return !(m_bPasswordUndecipherable && m_passwordEdit.GetWindowText().isEmpty());
}

void CQuorraUserEx2555::StoreUser(int user) {
    if (user < 1 || user > static_cast<int>(kUserSlotCount)) return;
    const bool hostOrder = m_app.Context().host_byte_order;
    CBlockView users(m_blocks.Working(SETUP_BLOCK_USERS), m_blocks.Size(SETUP_BLOCK_USERS), hostOrder);
    const size_t k = static_cast<size_t>(user - 1);

    const std::u16string name = m_userName.GetWindowText().toStdU16String();
    // As with groups, an unedited name keeps its stored bytes.
    if (name != m_shownUserName)
        users.SetText(kBlock22UserNameAt + kUserNameSize * k, kUserNameSize, name, TextCoding::Ansi);

    const size_t fieldAt = kBlock22UserPasswordAt + kUserPasswordSize * k;
    const size_t lengthAt = kBlock22UserPasswordLengthAt + 4 * k;
    if (k == 0 && AdminPasswordLocked()) {
        // The recorder does not let this client change the administrator's
        // password: its bytes go back as loaded. This only keeps the page
        // honest; the recorder alone can enforce the rule.
        const CBlockView loaded(m_blocks.Untouched(SETUP_BLOCK_USERS), m_blocks.Size(SETUP_BLOCK_USERS), hostOrder);
        const uint8_t* from = loaded.Read(fieldAt, kUserPasswordSize);
        uint8_t* to = users.At(fieldAt, kUserPasswordSize);
        if (from && to) std::memcpy(to, from, kUserPasswordSize);
        // The length is restored along with the bytes; the two belong together, and a length from
        // elsewhere would make the field unreadable.
        users.SetU32(lengthAt, loaded.U32(lengthAt));
    } else if (m_passwordEdit.IsWindowEnabled()) {
        // Store gets the length by pointer, next to the field it fills. The result goes back
        // through SetU32, so that the word is written in the block's byte order.
        uint32_t length = users.U32(lengthAt);
        m_password.Store(m_passwordEdit.GetWindowText().toStdU16String(), users.At(fieldAt, kUserPasswordSize),
                         kUserPasswordSize, &length);
        users.SetU32(lengthAt, length);
    }

    // An untouched or empty group choice keeps the stored group.
    int s = m_userGroupList.GetCurSel();
    if (s >= 0 && s != m_nShownUserGroup) {
        // A count of 8 means the list was built without group two, so positions after the
        // administrator are one too low. Choosing "Group 01" at position 1 becomes 2 and is stored
        // as 3, the value ShowUser maps back to the same entry. With group two listed the count is
        // 9 and no shift is needed.
        if (NamesFeature() && m_userGroupList.GetCount() == kNumberedGroups && s != 0) ++s;
        users.SetU32(kBlock22UserGroupAt + 4 * k, static_cast<uint32_t>(s + 1));
    }
    const int logout = m_logoutList.GetCurSel();
    if (logout >= 0) users.SetU32(kBlock22AutoLogoutAt, static_cast<uint32_t>(logout));
}

// For user 2 on a recorder with the names feature, ExtFlagB alone decides. Otherwise only the
// administrator can be refused, and only while the restriction stands without permission; users
// from 2 on may always have their password edited.
bool CQuorraUserEx2555::PasswordEditAllowed(int user) const {
    if (NamesFeature() && user == 2) return m_app.Store().ExtFlagB();
    return !(user == 1 && m_app.Context().admin_pw_restricted) || m_app.Context().admin_pw_allowed;
}

// The enabled state set here is more than appearance: PasswordWritten and StoreUser read it to
// decide whether the password counts. It must therefore change only after the previous user has
// been stored.
void CQuorraUserEx2555::UpdateUserControls(int user) {
    const bool builtIn = NamesFeature() ? user == 1 || user == 2 : user == 1;
    m_userName.SetReadOnly(builtIn);
    m_userGroupList.EnableWindow(!builtIn);
    m_passwordEdit.EnableWindow(PasswordEditAllowed(user));
}

void CQuorraUserEx2555::FailUserCheck(const char16_t* key, const char16_t* defaultText) {
    std::u16string text;
    m_app.Lang().GetString(text, u"MESSAGE", key, defaultText);
    ui::MessageBox(this, QString::fromStdU16String(text), QCoreApplication::applicationName(), ui::MB_OK);
    // Puts the list back on the user the controls belong to, as the selection may already have
    // moved. ShowUser then reloads that user from the working copy, which discards what was typed
    // since the last store.
    m_userList.SetCurSel(m_nUser - 1);
    ShowUser(m_nUser);
}

// Checks the controls of user m_nUser before they are stored. A failure shows the message and
// restores the user through FailUserCheck, so a caller only has to stop.
bool CQuorraUserEx2555::CheckUser() {
    const CBlockView users(m_blocks.Working(SETUP_BLOCK_USERS), m_blocks.Size(SETUP_BLOCK_USERS),
                           m_app.Context().host_byte_order);
    // The typed name is encoded and cut before comparing, so that two names which differ only
    // beyond the cut count as the same. An empty name skips the comparison, and so do empty names
    // in other slots.
    const std::string name =
        setup_pages::EncodeCut(m_userName.GetWindowText().toStdU16String(), kUserNameSize - 1, TextCoding::Ansi);
    if (!name.empty()) {
        for (size_t k = 0; k < kUserSlotCount; ++k) {
            // The user's own slot still holds the earlier name and would otherwise clash with an
            // unedited one.
            if (static_cast<int>(k) == m_nUser - 1) continue;
            const std::string_view other = users.Bytes(kBlock22UserNameAt + kUserNameSize * k, kUserNameSize);
            if (!other.empty() && other == name) {
                FailUserCheck(u"ID_MSG_EXISTED_USEID", u"The ID entered already exists.");
                return false;
            }
        }
    }
    if (PasswordWritten()) {
        const std::string password = setup_pages::EncodeCut(m_passwordEdit.GetWindowText().toStdU16String(),
                                                            kUserNameSize - 1, TextCoding::Ansi);
        // The length is counted in encoded ANSI bytes, not in characters, so a double-byte
        // character counts as two.
        if (password.size() < kMinPasswordBytes) {
            FailUserCheck(u"ID_MSG_SHORT_PASS", u"The password is too short. The minimum number of character is 4.");
            return false;
        }
    }
    return true;
}

void CQuorraUserEx2555::OnUserChanged() {
    const int selected = m_userList.GetCurSel() + 1;
    if (selected < 1 || selected > static_cast<int>(kUserSlotCount)) return;
    // A failed check has already moved the list back to m_nUser, so leaving here keeps list,
    // controls and counter in step.
    if (!CheckUser()) return;
    // Stores under the old number while the controls, including the enabled state of the password
    // edit, still belong to that user. Only then are the new user shown, m_nUser moved and the
    // controls updated.
    StoreUser(m_nUser);
    ShowUser(selected);
    m_nUser = selected;
    UpdateUserControls(selected);
}

// ---- applying ----

bool CQuorraUserEx2555::Changed() const {
    // Compares the working copies with the untouched ones, so an edit that was later taken back
    // does not count as a change. The group block is compared byte for byte, the user block field
    // by field after its leading bytes.
    const size_t groupsSize = m_blocks.Size(SETUP_BLOCK_GROUPS);
    if (std::memcmp(m_blocks.Untouched(SETUP_BLOCK_GROUPS), m_blocks.Working(SETUP_BLOCK_GROUPS), groupsSize) != 0)
        return true;

    const bool hostOrder = m_app.Context().host_byte_order;
    const size_t size = m_blocks.Size(SETUP_BLOCK_USERS);
    const uint8_t* before = m_blocks.Untouched(SETUP_BLOCK_USERS);
    const uint8_t* after = m_blocks.Working(SETUP_BLOCK_USERS);
    if (std::memcmp(before, after, kBlock22AutoLogoutAt) != 0) return true;
    const CBlockView loaded(before, size, hostOrder), working(after, size, hostOrder);
    if (loaded.U32(kBlock22AutoLogoutAt) != working.U32(kBlock22AutoLogoutAt)) return true;
    for (size_t k = 0; k < kUserSlotCount; ++k) {
        // These four fields are arrays with one 32-bit word per user slot, so a single offset step
        // of 4 * k serves them all.
        for (size_t at :
             {kBlock22UserGroupAt, kBlock22CarriedWordsAt, kBlock22UserPasswordLengthAt, kBlock22CarriedWords2At})
            if (loaded.U32(at + 4 * k) != working.U32(at + 4 * k)) return true;
        // The cipher text may hold zero bytes: it is compared whole.
        const size_t fieldAt = kBlock22UserPasswordAt + kUserPasswordSize * k;
        if (std::memcmp(before + fieldAt, after + fieldAt, kUserPasswordSize) != 0) return true;
        const size_t nameAt = kBlock22UserNameAt + kUserNameSize * k;
        if (loaded.Bytes(nameAt, kUserNameSize) != working.Bytes(nameAt, kUserNameSize)) return true;
    }
    return false;
}

int CQuorraUserEx2555::ApplyPage() {
    // Both blocks must be present at their full specified size. Changed compares raw memory at
    // fixed offsets, and a shorter block would make it read past the end.
    if (!m_blocks.Has(SETUP_BLOCK_GROUPS) || !m_blocks.Has(SETUP_BLOCK_USERS) ||
        m_blocks.Size(SETUP_BLOCK_GROUPS) != FindSetupBlockSpec(SETUP_BLOCK_GROUPS)->size ||
        m_blocks.Size(SETUP_BLOCK_USERS) != FindSetupBlockSpec(SETUP_BLOCK_USERS)->size)
        return 0;
    // Runs before anything is stored, so a refused name or password never reaches the working
    // copy. The caller gets 0 here just as it does when nothing has changed.
    if (!CheckUser()) return 0;
    const int group = m_groupList.GetCurSel();
    // The shown records have not been stored yet, because storing otherwise happens only on a list
    // change. If a list has no selection, the counter still names the record in the controls.
    StoreGroup(group >= 0 ? group : m_nGroup);
    const int user = m_userList.GetCurSel() + 1;
    StoreUser(user >= 1 ? user : m_nUser);
    if (!Changed()) return 0;
    return m_blocks.Apply(m_app.Store());
}

// Sends the page's own notifications to their handlers and answers them with 0; they do not reach
// the base class. Other messages, and commands from controls or with codes not named here, go on
// to CUlmenPage.
LRESULT CQuorraUserEx2555::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        if (code == ui::CBN_SELCHANGE && id == IDC_GROUP_LIST) OnGroupChanged();
        else if (code == ui::CBN_SELCHANGE && id == IDC_USER_LIST) OnUserChanged();
        else if (code == ui::EN_CHANGE && id == IDC_GROUP_NAME) OnGroupNameChanged();
        else if (code == ui::BN_CLICKED && (id == IDC_MAIN_ALL || id == IDC_SPOT_ALL)) OnAllClicked(id == IDC_SPOT_ALL);
        else if (code == ui::BN_CLICKED && id >= IDC_MAIN_CHANNEL_FIRST &&
                 id < IDC_MAIN_CHANNEL_FIRST + kChannelCountMax)
            OnChannelClicked(false);
        else if (code == ui::BN_CLICKED && id >= IDC_SPOT_CHANNEL_FIRST &&
                 id < IDC_SPOT_CHANNEL_FIRST + kChannelCountMax)
            OnChannelClicked(true);
        else return CUlmenPage::WindowProc(msg, wParam, lParam);
        return 0;
    }
    return CUlmenPage::WindowProc(msg, wParam, lParam);
}

}  // namespace ulmen
