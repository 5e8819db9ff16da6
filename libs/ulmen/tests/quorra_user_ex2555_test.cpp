// The User page on the recorder's groups (block 32) and users (block 22):
// passwords through the cipher, the checks before a user is left, the
// channel boxes by model, the names feature, the administrator password
// rule, stored values the lists cannot show, and that an untouched visit
// writes nothing.
#include "libs/ulmen/tests/ulmen_page_fixture.h"

#include "libs/ulmen/quorra_user_ex2555.h"
#include "testing/support/screenshot.h"

#include <cstring>

namespace {

using namespace ulmen;
using namespace ulmen_test;
using U = CQuorraUserEx2555;

// Slots count from 0 while the page counts users from 1, so user 3 of the list is slot 2 in these
// offsets and in SetUser.
constexpr size_t PasswordAt(size_t k) { return kBlock22UserPasswordAt + kUserPasswordSize * k; }
constexpr size_t LengthAt(size_t k) { return kBlock22UserPasswordLengthAt + 4 * k; }
constexpr size_t NameAt(size_t k) { return kBlock22UserNameAt + kUserNameSize * k; }
// Gives the offset of the stored group number, not the number itself; the tests read it through
// U32.
constexpr size_t GroupOf(size_t k) { return kBlock22UserGroupAt + 4 * k; }
// Each channel has its own four-byte flag, and the groups lie kGroupChannelStride apart. Group 2,
// channel index 10 is therefore two strides plus 40 bytes past the start of the main flags.
constexpr size_t MainAt(size_t g, size_t c) { return kBlock32MainChannelsAt + kGroupChannelStride * g + 4 * c; }
constexpr size_t SpotAt(size_t g, size_t c) { return kBlock32SpotChannelsAt + kGroupChannelStride * g + 4 * c; }

// Wraps the page's controls so that the tests act through the same lists, edits and boxes a user
// would, then compare the setup image underneath. The controls are looked up anew on each call, so
// nothing is kept from one Open to the next.
class UserPageTest : public UlmenPageTest {
protected:
    // The cast to a reference throws if the page is of another class, so a wrong page fails the
    // test instead of being used.
    U& User() { return dynamic_cast<U&>(Page(PAGE_USER)); }
    ui::CComboBox& Groups() { return Control<ui::CComboBox>(PAGE_USER, U::IDC_GROUP_LIST); }
    ui::CComboBox& Users() { return Control<ui::CComboBox>(PAGE_USER, U::IDC_USER_LIST); }
    ui::CComboBox& UserGroups() { return Control<ui::CComboBox>(PAGE_USER, U::IDC_USER_GROUP_LIST); }
    ui::CComboBox& Logout() { return Control<ui::CComboBox>(PAGE_USER, U::IDC_AUTO_LOGOUT); }
    ui::CEdit& GroupName() { return Control<ui::CEdit>(PAGE_USER, U::IDC_GROUP_NAME); }
    ui::CEdit& UserName() { return Control<ui::CEdit>(PAGE_USER, U::IDC_USER_NAME); }
    ui::CEdit& Password() { return Control<ui::CEdit>(PAGE_USER, U::IDC_PASSWORD); }
    ui::CButton& Box(int id) { return Control<ui::CButton>(PAGE_USER, id); }
    // The channel boxes have consecutive control ids, so the channel index, counted from 0, is
    // added to the first id.
    ui::CButton& Main(size_t c) { return Box(U::IDC_MAIN_CHANNEL_FIRST + static_cast<int>(c)); }
    ui::CButton& Spot(size_t c) { return Box(U::IDC_SPOT_CHANNEL_FIRST + static_cast<int>(c)); }
    bool Checked(ui::CButton& box) { return box.GetCheck() == ui::BST_CHECKED; }
    bool ReadOnly(ui::CEdit& edit) { return (edit.GetStyle() & ui::ES_READONLY) != 0; }
    // Picks user number `u` (1..10) as the user would.
    void ChooseUser(int u) { Users().ChooseItem(u - 1); }
    // Takes the list index as it is, counted from 0, unlike ChooseUser: group 2 here is the third
    // entry and also group 2 in the block.
    void ChooseGroup(int g) { Groups().ChooseItem(g); }
    // Reads the cipher text and its length from one copy of the image, so both belong to the same
    // state. It takes a slot counted from 0, not a user number.
    std::u16string ImagePassword(size_t k) {
        const Bytes users = ImageBlock(SETUP_BLOCK_USERS);
        return Decipher(users.data() + PasswordAt(k), U32(users, LengthAt(k)));
    }
};

// The length is that of the padded cipher text in blocks of eight bytes, with at least one byte of
// padding. Five characters fill up to 8, twelve fill up to 16, and eight need a whole further
// block, which also makes 16.
TEST_F(UserPageTest, ANewPasswordIsStoredAsAWholeCipherTextAndWritesBothBlocks) {
    struct Case {
        const char16_t* typed;
        uint32_t cipherLength;
    } cases[] = {{u"abcde", 8}, {u"abcdefgh", 16}, {u"abcdefghijkl", 16}};
    SetUser(2, "viewer", u"abcd", 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.typed).toStdString());
        Open(PAGE_USER);
        // Both snapshots are taken after Open and before the edit, so a difference found later
        // comes from the edit and its saving.
        const Bytes groupsBefore = ImageBlock(SETUP_BLOCK_GROUPS), usersBefore = ImageBlock(SETUP_BLOCK_USERS);
        ChooseUser(3);
        // Expecting the first password again in each round also shows that the previous round's
        // change was dropped when its setup was closed with Delete(false).
        EXPECT_EQ(Password().GetWindowText(), "abcd");
        Password().SetWindowText(QString::fromStdU16String(c.typed));
        EXPECT_EQ(User().ApplyPage(), 1);
        EXPECT_TRUE(modal.boxes.empty());
        const Bytes users = ImageBlock(SETUP_BLOCK_USERS);
        EXPECT_EQ(U32(users, LengthAt(2)), c.cipherLength);
        EXPECT_EQ(ImagePassword(2), c.typed);
        // The cipher text and its length may change, and nothing else: a byte touched in a
        // neighbouring user's slot, or in this user's name or group, fails here with its offset.
        for (size_t at : Differences(usersBefore, users))
            EXPECT_TRUE((at >= PasswordAt(2) && at < PasswordAt(3)) || (at >= LengthAt(2) && at < LengthAt(3))) << at;
        EXPECT_EQ(ImageBlock(SETUP_BLOCK_GROUPS), groupsBefore);
        // The second call finds the controls equal to the image and reports no change.
        EXPECT_EQ(User().ApplyPage(), 0);  // written once
        EXPECT_EQ(Delete(false), SETUP_DELETE_NOTHING);
    }

    // The host's road: leaving the page keeps the change, closing saves it.
    Open(PAGE_USER);
    ChooseUser(3);
    Password().SetWindowText("abcde");
    // There is no ApplyPage on this road: switching to another page has to take over the password
    // still standing in the edit.
    DLL_QuorraSwitchEx2555(PAGE_SYSTEM, 0);
    EXPECT_EQ(Delete(true), SETUP_DELETE_SETUP_CFG);
    const Bytes saved = SavedBlock(SETUP_BLOCK_USERS);
    // An ASSERT, because the next check computes pointers into this block; a block of another size
    // ends the test before they are used.
    ASSERT_EQ(saved.size(), 1508u);
    EXPECT_EQ(Decipher(saved.data() + PasswordAt(2), U32(saved, LengthAt(2))), u"abcde");
    EXPECT_EQ(SavedBlock(SETUP_BLOCK_GROUPS), cfg.Block(SETUP_BLOCK_GROUPS));
}

// The checks run when another user is chosen and again on ApplyPage. A refusal shows one message,
// keeps the selection on the same user and puts the stored text back into the edit.
TEST_F(UserPageTest, ATakenNameOrAShortPasswordKeepsTheUserAndItsStoredValues) {
    // Slot 3 is user 4, the one the first two cases edit.
    SetUser(3, "dave", u"dave1234", 4);
    struct Case {
        const char* what;
        int user;
        int edit;  // the edit typed into
        const char* typed;
        const char* message;
        const char* shownAgain;
    } cases[] = {
        {"another user's name", 4, U::IDC_USER_NAME, "operator", "The ID entered already exists.", "dave"},
        {"three characters", 4, U::IDC_PASSWORD, "abc",
         "The password is too short. The minimum number of character is 4.", "dave1234"},
        {"an emptied password", 3, U::IDC_PASSWORD, "",
         "The password is too short. The minimum number of character is 4.", "view99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(PAGE_USER);
        ChooseUser(c.user);
        // Cleared so that the message list compared below holds what this attempt to leave brought
        // up and nothing earlier.
        modal.boxes.clear();
        ui::CEdit& edit = Control<ui::CEdit>(PAGE_USER, c.edit);
        edit.SetWindowText(c.typed);
        // Choosing user 5 is what sets off the check; the typed text alone brings up no message.
        ChooseUser(5);
        ASSERT_EQ(BoxTexts(), std::vector<QString>{c.message});
        EXPECT_EQ(User().CurrentUser(), c.user);
        EXPECT_EQ(Users().GetCurSel(), c.user - 1);
        EXPECT_EQ(edit.GetWindowText(), c.shownAgain);

        // Saving refuses the same way and writes nothing.
        edit.SetWindowText(c.typed);
        // The refusal above restored the stored text, so the bad text had to be typed again before
        // saving could refuse it.
        const Bytes before = ImageBlock(SETUP_BLOCK_USERS);
        EXPECT_EQ(User().ApplyPage(), 0);
        // One message from choosing user 5 and a second from ApplyPage.
        EXPECT_EQ(modal.boxes.size(), 2u);
        EXPECT_EQ(ImageBlock(SETUP_BLOCK_USERS), before);
        EXPECT_EQ(Delete(false), SETUP_DELETE_NOTHING);
    }
}

TEST_F(UserPageTest, ChannelBoxesFollowTheRecorder) {
    // In the last row the mask 0xC000 has bits 14 and 15 set, so channels 15 and 16 are titled "IP
    // 01" and "IP 02". All 16 keep a main box, and the spot boxes stop at the 14 analog channels.
    // The rows for model 5 with 16 channels show the firmware step: 8 spot boxes at 3604, 16 at
    // 3605.
    struct Case {
        const char* device;
        uint32_t main;
        int spot;  // -1: no spot controls
        std::vector<std::pair<size_t, const char*>> titles;
    } cases[] = {
        {"model=5,channels=8,firmware=3605", 8, 8, {{0, "Ch 01"}, {7, "Ch 08"}}},
        {"model=5,channels=16,firmware=3604", 16, 8, {{15, "Ch 16"}}},  // spot: the analog channels
        {"model=5,channels=16,firmware=3605", 16, 16, {}},
        {"model=7,channels=16,firmware=3605", 16, -1, {}},
        {"model=9,channels=8,firmware=3605", 8, -1, {}},
        {"model=3,channels=16,ipmask=0xC000,firmware=3605", 16, 14, {{13, "Ch 14"}, {14, "IP 01"}, {15, "IP 02"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Describe(c.device);
        Open(PAGE_USER);
        for (size_t ch = 0; ch < kChannelCountMax; ++ch) {
            EXPECT_EQ(Main(ch).IsWindowVisible() != FALSE, ch < c.main) << ch;
            // The channel is cast to int because spot may be -1. Compared as unsigned, -1 would
            // become a huge number and every channel would be expected to have a spot box.
            EXPECT_EQ(Spot(ch).IsWindowVisible() != FALSE, static_cast<int>(ch) < c.spot) << ch;
        }
        EXPECT_EQ(Box(U::IDC_SPOT_ALL).IsWindowVisible() != FALSE, c.spot >= 0);
        EXPECT_EQ(Page(PAGE_USER).GetDlgItem(U::IDC_SPOT_CHANNEL_LABEL)->IsWindowVisible() != FALSE, c.spot >= 0);
        for (const auto& [ch, title] : c.titles) EXPECT_EQ(Main(ch).GetWindowText(), title) << ch;
        EXPECT_EQ(Delete(false), SETUP_DELETE_NOTHING);
    }

    // "ALL" follows the boxes of the recorder's channels only: OPERATORS
    // watch channels 1..8, which are all an 8-channel recorder has.
    Describe("model=5,channels=8,firmware=3605");
    Open(PAGE_USER);
    ChooseGroup(2);
    ui::CButton& all = Box(U::IDC_MAIN_ALL);
    EXPECT_TRUE(Checked(all));
    // One cleared box is enough to clear "ALL", and setting it again completes the eight and
    // brings "ALL" back.
    Main(3).Click();
    EXPECT_FALSE(Checked(all));
    Main(3).Click();
    EXPECT_TRUE(Checked(all));
    // "ALL" is checked at this point, so the click clears the channel boxes.
    all.Click();
    for (size_t ch = 0; ch < 8; ++ch) EXPECT_FALSE(Checked(Main(ch))) << ch;
    ChooseGroup(3);  // stores group 2
    EXPECT_EQ(User().ApplyPage(), 1);
    const Bytes groups = ImageBlock(SETUP_BLOCK_GROUPS);
    for (size_t ch = 0; ch < 8; ++ch) EXPECT_EQ(U32(groups, MainAt(2, ch)), 0u) << ch;
}

TEST_F(UserPageTest, AllIpRecordersNeverChangeTheSpotFlags) {
    Describe("model=7,channels=16,firmware=3605");
    // Sets channel indexes 0, 3, 6, 9, 12 and 15. With a mixed pattern, both setting all spot
    // flags and clearing them all would show up as a difference.
    for (size_t ch = 0; ch < 16; ++ch) cfg.SetU32(SETUP_BLOCK_GROUPS, SpotAt(2, ch), ch % 3 == 0 ? 1 : 0);
    Open(PAGE_USER);
    const Bytes before = ImageBlock(SETUP_BLOCK_GROUPS);
    ChooseGroup(2);
    Main(10).Click();
    Box(U::IDC_SPOT_ALL).Click();  // hidden: a stray click changes nothing
    EXPECT_EQ(User().ApplyPage(), 1);
    // Channel index 10 goes from 0 to 1. The number is stored with its high byte first, so of its
    // four bytes just the last, at offset 3, differs.
    EXPECT_EQ(Differences(before, ImageBlock(SETUP_BLOCK_GROUPS)), std::vector<size_t>{MainAt(2, 10) + 3});
}

// With the feature on, groups 0 to 2 are built in and the numbered names start at group 3, so
// "Group 03" is stored as 5. The second value, extB, decides whether the second user's password
// may be edited.
TEST_F(UserPageTest, TheNamesFeatureAddsTheRecordersGroupAndUser) {
    Describe("model=5,channels=16,firmware=3607");
    extA = 1;
    cfg.SetBytes(SETUP_BLOCK_GROUPS, kBlock32GroupNameAt + 2 * kGroupNameSize, "INSTALLER");
    SetUser(1, "installer", u"inst2024", 2);
    // Slot 2 is user 3, an ordinary user placed in group 5 for the mapping checks at the end of
    // the loop.
    SetUser(2, "viewer", u"view99", 5);
    struct Case {
        uint32_t extB;
        bool secondUserPassword;
    } cases[] = {{0, false}, {1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extB);
        extB = c.extB;
        Open(PAGE_USER);
        ASSERT_TRUE(User().NamesFeature());
        EXPECT_EQ(Texts(Groups()), (std::vector<QString>{"GUEST", "ADMINISTRATOR", "INSTALLER", "Group 01", "Group 02",
                                                         "Group 03", "Group 04", "Group 05", "Group 06", "Group 07"}));
        EXPECT_EQ(Users().GetLBText(1), "installer");
        EXPECT_EQ(Users().GetLBText(2), "User 01");
        EXPECT_EQ(Users().GetCount(), 10);
        for (int g : {0, 1, 2}) {
            ChooseGroup(g);
            EXPECT_TRUE(ReadOnly(GroupName())) << g;
            EXPECT_FALSE(Box(U::IDC_AUTH_SETUP).IsWindowEnabled()) << g;
        }
        ChooseGroup(3);
        EXPECT_FALSE(ReadOnly(GroupName()));
        EXPECT_TRUE(Box(U::IDC_AUTH_SETUP).IsWindowEnabled());

        // The built-in second user: of group 2, shown by the recorder's name.
        ChooseUser(2);
        // The built-in second user has nine entries, its own group among them. Ordinary users get
        // eight, without that group, so the list has to be refilled when the user changes.
        EXPECT_EQ(Texts(UserGroups()).size(), 9u);
        EXPECT_EQ(UserGroups().GetLBText(UserGroups().GetCurSel()), "INSTALLER");
        EXPECT_TRUE(ReadOnly(UserName()));
        EXPECT_FALSE(UserGroups().IsWindowEnabled());
        EXPECT_EQ(Password().IsWindowEnabled() != FALSE, c.secondUserPassword);

        // A user of group 5 sees the numbered group 3, and stores 5.
        ChooseUser(3);
        EXPECT_EQ(Texts(UserGroups()).size(), 8u);
        EXPECT_EQ(UserGroups().GetLBText(UserGroups().GetCurSel()), "Group 03");
        EXPECT_TRUE(Password().IsWindowEnabled());
        UserGroups().ChooseItem(1);  // "Group 01"
        UserGroups().ChooseItem(3);  // back to "Group 03"
        // Going away and back to the stored group counts as no change: the result depends on the
        // value, not on whether the list was touched.
        EXPECT_EQ(User().ApplyPage(), 0);
        EXPECT_EQ(U32(ImageBlock(SETUP_BLOCK_USERS), GroupOf(2)), 5u);
        UserGroups().ChooseItem(1);
        EXPECT_EQ(User().ApplyPage(), 1);
        // Entry 1 of the user's list is group 3, so the list index must be translated before it is
        // stored; written as it is, it would put the user into group 1.
        EXPECT_EQ(U32(ImageBlock(SETUP_BLOCK_USERS), GroupOf(2)), 3u);
        EXPECT_EQ(Delete(false), SETUP_DELETE_NOTHING);
    }
}

// Here the numbered names start at group 2, one earlier than with the names feature, so the
// operator's stored group 2 reads "Group 01".
TEST_F(UserPageTest, WithoutTheNamesFeatureOnlyGuestAndAdministratorAreBuiltIn) {
    Open(PAGE_USER);
    EXPECT_FALSE(User().NamesFeature());
    EXPECT_EQ(Texts(Groups()), (std::vector<QString>{"GUEST", "ADMINISTRATOR", "Group 01", "Group 02", "Group 03",
                                                     "Group 04", "Group 05", "Group 06", "Group 07", "Group 08"}));
    EXPECT_EQ(Users().GetLBText(1), "User 01");
    EXPECT_EQ(Texts(UserGroups()).size(), 9u);
    // The first items: GUEST and the administrator, neither editable.
    EXPECT_EQ(GroupName().GetWindowText(), "GUEST");
    EXPECT_TRUE(ReadOnly(GroupName()));
    EXPECT_EQ(UserName().GetWindowText(), "ADMIN");
    EXPECT_TRUE(ReadOnly(UserName()));
    EXPECT_FALSE(UserGroups().IsWindowEnabled());
    ChooseGroup(1);
    EXPECT_FALSE(Box(U::IDC_AUTH_PTZ).IsWindowEnabled());
    ChooseGroup(2);
    EXPECT_EQ(GroupName().GetWindowText(), "OPERATORS");
    EXPECT_FALSE(ReadOnly(GroupName()));
    EXPECT_TRUE(Box(U::IDC_AUTH_PTZ).IsWindowEnabled());
    ChooseUser(2);  // operator, group 2: "Group 01"
    EXPECT_EQ(UserGroups().GetLBText(UserGroups().GetCurSel()), "Group 01");
    EXPECT_FALSE(ReadOnly(UserName()));
    EXPECT_TRUE(UserGroups().IsWindowEnabled());
    // The edit holds the deciphered password itself; the asterisk below affects just what is
    // drawn.
    EXPECT_EQ(Password().GetWindowText(), "op2024");
    EXPECT_EQ(Password().GetPasswordChar(), u'*');
    EXPECT_EQ(Password().GetLimitText(), 12u);
    EXPECT_FALSE(Password().IsImeEnabled());
}

// The administrator's password is locked in one of the four combinations: restricted and not
// allowed. Being allowed lifts the restriction, and without a restriction the second flag makes no
// difference.
TEST_F(UserPageTest, TheAdministratorPasswordRuleHoldsOnScreenAndOnSave) {
    struct Case {
        uint8_t restricted;
        uint8_t allowed;
        bool editable;
    } cases[] = {{0, 0, true}, {1, 0, false}, {1, 1, true}, {0, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.restricted) + "/" + std::to_string(c.allowed));
        // Both flags are set before Open, so the page starts under the rule being tested.
        user.byAdminPwRestricted = c.restricted;
        user.byAdminPwChangeAllowed = c.allowed;
        Open(PAGE_USER);
        EXPECT_EQ(Password().IsWindowEnabled() != FALSE, c.editable);
        // The rule concerns the administrator alone, so the edit must become usable for another
        // user even when it was locked before.
        ChooseUser(3);
        EXPECT_TRUE(Password().IsWindowEnabled());
        // Back to the administrator after leaving the page on another user.
        DLL_QuorraSwitchEx2555(PAGE_SYSTEM, 0);
        DLL_QuorraSwitchEx2555(PAGE_USER, 0);
        // The page was left on user 3 but comes back on user 1, so the state of the password edit
        // must be worked out again on return.
        EXPECT_EQ(User().CurrentUser(), 1);
        EXPECT_EQ(Password().IsWindowEnabled() != FALSE, c.editable);

        // Whatever reaches the edit, a locked password goes back as loaded.
        const Bytes before = ImageBlock(SETUP_BLOCK_USERS);
        // Text can be set in a disabled edit from code, so greying it out is not enough and saving
        // has to apply the rule as well.
        Password().SetWindowText("changed1");
        EXPECT_EQ(User().ApplyPage(), c.editable ? 1 : 0);
        EXPECT_EQ(ImagePassword(0), c.editable ? u"changed1" : u"4321");
        if (!c.editable) {
            EXPECT_EQ(ImageBlock(SETUP_BLOCK_USERS), before);
        }
        EXPECT_TRUE(modal.boxes.empty());
        EXPECT_EQ(Delete(false), SETUP_DELETE_NOTHING);
    }

    // A locked administrator without a password does not lock the page.
    user.byAdminPwRestricted = 1;
    user.byAdminPwChangeAllowed = 0;
    // An empty password is below the minimum of 4. If the length check ran for a locked edit, the
    // user could neither correct it nor move on to another user.
    SetPasswordBytes(0, std::string(kUserPasswordSize, '\0'), 0);
    Open(PAGE_USER);
    ChooseUser(2);
    EXPECT_EQ(User().CurrentUser(), 2);
    EXPECT_TRUE(modal.boxes.empty());
}

// Each slot gets a value its control cannot represent. Visiting it and saving must leave the bytes
// alone, and must not raise the message about a short password although the edit is empty.
TEST_F(UserPageTest, StoredValuesTheControlsCannotShowStayAsStored) {
    std::string garbage(kUserPasswordSize, '\0');
    // A fixed pattern instead of random bytes, so each run deciphers the same data.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 37 + 5);
    SetUser(3, "dave", u"", 12);      // a group past the list
    SetPasswordBytes(3, garbage, 7);  // not whole cipher blocks
    SetUser(4, "erin", u"", 2);
    SetPasswordBytes(4, garbage, 0xFFFFFFFFu);  // past the field
    SetUser(5, "fred", u"abcdefgh", 2);
    // The eight characters encipher to 16 bytes, with the padding in the second block. A stored
    // length of 8 cuts that block off, so the text left has no valid padding and is treated as
    // unreadable.
    cfg.SetU32(SETUP_BLOCK_USERS, LengthAt(5), 8);                // the first block alone: no valid padding
    SetUser(6, std::string(kUserNameSize, 'g'), u"gina1234", 3);  // a name without NUL
    cfg.SetBytes(SETUP_BLOCK_GROUPS, kBlock32GroupNameAt + 4 * kGroupNameSize, std::string(kGroupNameSize, 'h'));
    // Index 9 lies past the end of the logout list, which therefore shows no selection.
    cfg.SetU32(SETUP_BLOCK_USERS, kBlock22AutoLogoutAt, 9);
    // A check box can give back only 0 or 1, so writing its state without a real change would turn
    // the 7 into something else.
    cfg.SetU32(SETUP_BLOCK_GROUPS, kBlock32SetupAt + 4 * 2, 7);  // a flag that is neither 0 nor 1
    Open(PAGE_USER);
    const Bytes groups = ImageBlock(SETUP_BLOCK_GROUPS), users = ImageBlock(SETUP_BLOCK_USERS);
    EXPECT_EQ(Logout().GetCurSel(), -1);
    // Choosing the next group stores the one being left, so this walk gives each group but the
    // last a chance to be rewritten; the choice of group 4 after it covers that one.
    for (int g = 0; g < 10; ++g) ChooseGroup(g);
    ChooseGroup(4);
    EXPECT_EQ(GroupName().GetWindowText(), QString(kGroupNameSize, 'h'));  // the field, nothing past it
    for (int u : {4, 5, 6}) {
        ChooseUser(u);
        EXPECT_EQ(Password().GetWindowText(), "") << u;
    }
    ChooseUser(4);
    EXPECT_EQ(UserGroups().GetCurSel(), -1);
    ChooseUser(7);
    EXPECT_EQ(UserName().GetWindowText(), QString(kUserNameSize, 'g'));
    ChooseUser(1);
    // Users 4, 5 and 6 were left with an empty password edit, yet no message came: the length rule
    // applies to a typed change, not to a stored field that cannot be read.
    EXPECT_TRUE(modal.boxes.empty());
    EXPECT_EQ(User().ApplyPage(), 0);
    EXPECT_EQ(ImageBlock(SETUP_BLOCK_GROUPS), groups);
    EXPECT_EQ(ImageBlock(SETUP_BLOCK_USERS), users);

    // A new password replaces the field that could not be read.
    ChooseUser(4);
    Password().SetWindowText("dave5678");
    EXPECT_EQ(User().ApplyPage(), 1);
    EXPECT_EQ(ImagePassword(3), u"dave5678");
    // The user is written because of the new password, but the group list still has no selection,
    // so the stored 12 must survive that write.
    EXPECT_EQ(U32(ImageBlock(SETUP_BLOCK_USERS), GroupOf(3)), 12u);
}

TEST_F(UserPageTest, AnUntouchedVisitOfEveryGroupAndUserWritesNothing) {
    // Slots 0 to 2 keep the fixture's users. The others get names that differ and five-character
    // passwords such as "pass3", so neither the duplicate check nor the length check has a reason
    // to object.
    for (size_t k = 3; k < kUserSlotCount; ++k)
        SetUser(k, "user" + std::to_string(k), u"pass" + std::u16string(1, u'0' + k), 0);
    Open(PAGE_USER);
    for (int g = 0; g < 10; ++g) ChooseGroup(g);
    for (int u = 1; u <= 10; ++u) ChooseUser(u);
    DLL_QuorraSwitchEx2555(PAGE_SYSTEM, 0);
    DLL_QuorraSwitchEx2555(PAGE_USER, 0);
    ChooseUser(6);
    EXPECT_TRUE(modal.boxes.empty());
    // Saving is asked for here, and the answer must still be that nothing was written; the file on
    // disk is then compared byte by byte with the original setup.
    EXPECT_EQ(Delete(true), SETUP_DELETE_NOTHING);
    EXPECT_EQ(testutil::ReadBytes<Bytes>("setup.cfg"), cfg.Bytes());
}

TEST_F(UserPageTest, GroupNamesKeepTheNameRuleInTheirCoding) {
    // Fixes the ANSI code page, so the single-byte result for the older firmware does not depend
    // on the machine running the test.
    ScopedAnsiCodePage ansi("CP1252");
    struct Case {
        int32_t firmware;
        std::string stored;  // "Café" as the field holds it
    } cases[] = {{3600, "Caf\xE9"}, {3601, "Caf\xC3\xA9"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        device.firmware = c.firmware;
        Open(PAGE_USER);
        ChooseGroup(4);
        GroupName().SetWindowText(QString::fromUtf8("Café"));
        // Leaving group 4 is what stores its name.
        ChooseGroup(5);
        EXPECT_EQ(User().ApplyPage(), 1);
        const Bytes groups = ImageBlock(SETUP_BLOCK_GROUPS);
        // Builds the string up to the first NUL, so the name must be terminated inside its field
        // for this comparison to hold.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(groups.data()) + kBlock32GroupNameAt + 4 * kGroupNameSize),
                  c.stored);
        EXPECT_EQ(Delete(false), SETUP_DELETE_NOTHING);
    }

    // 21 bytes of UTF-8: the eighth three-byte character is refused.
    Open(PAGE_USER);
    ChooseGroup(4);
    // The firmware is still 3601 from the last case, so names are counted in UTF-8: seven
    // characters of three bytes make 21, and an eighth would make 24.
    const QString seven = QString::fromUtf8("가나다라마바사");
    GroupName().SetWindowText(seven);
    EXPECT_EQ(GroupName().GetWindowText(), seven);
    GroupName().SetWindowText(seven + QString::fromUtf8("아"));
    // Text that is too long is refused as a whole and the former text stays; it is not cut to fit.
    EXPECT_EQ(GroupName().GetWindowText(), seven);
}

// The block stores the position in the list, not the minutes. The same 2 means "10 Min" at 3600
// and "5 Min" at 3601, because the newer list has "1 Min" inserted.
TEST_F(UserPageTest, TheLogoutListFollowsTheFirmware) {
    struct Case {
        int32_t firmware;
        std::vector<QString> entries;
    } cases[] = {
        {3600, {"OFF", "5 Min", "10 Min", "30 Min", "60 Min"}},
        {3601, {"OFF", "1 Min", "5 Min", "10 Min", "30 Min", "60 Min"}},
    };
    for (const Case& c : cases) {
        device.firmware = c.firmware;
        cfg.SetU32(SETUP_BLOCK_USERS, kBlock22AutoLogoutAt, 2);
        Open(PAGE_USER);
        EXPECT_EQ(Texts(Logout()), c.entries) << c.firmware;
        EXPECT_EQ(Logout().GetCurSel(), 2);
        Logout().ChooseItem(4);
        EXPECT_EQ(User().ApplyPage(), 1);
        // Again the position is stored: 4 is "60 Min" on the older list and "30 Min" on the newer
        // one.
        EXPECT_EQ(U32(ImageBlock(SETUP_BLOCK_USERS), kBlock22AutoLogoutAt), 4u);
        EXPECT_EQ(Delete(false), SETUP_DELETE_NOTHING);
    }
}

// Takes a picture of the whole host window for looking at; the test itself checks just that the
// page is visible and compares no pixels.
TEST_F(UserPageTest, TheUserPageOnScreen) {
    Open(PAGE_USER);
    ChooseGroup(2);
    Pump();
    testutil::SaveScreenshot(host.GetSafeHwnd(), "ulmen-user-page");
    EXPECT_TRUE(User().IsWindowVisible());
}

}  // namespace
