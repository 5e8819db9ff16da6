// The User page over the working block: which boxes each user may change,
// the log-out list, the shared search/play and export/backup right, the
// model-11 rules, and every edit written into the block at once.
#include "libs/sallow/tests/sallow_fixture.h"

#include "libs/sallow/tindra_user.h"

#include <string>

namespace {

using namespace sallow;
using namespace sallow_test;
using U = CTindraUser;

class TindraUserTest : public SallowFixture {
protected:
    // Dereferences the cast without a check, so it may be called only after Open has put a
    // CTindraUser at PAGE_USER.
    CTindraUser& Page() { return *dynamic_cast<CTindraUser*>(App().Frame()->Page(PAGE_USER)); }
    ui::CButton& Box(int id) { return Button(PAGE_USER, id); }
    // Camera boxes have consecutive ids, so c is the zero-based camera index that channelRights
    // uses as well.
    ui::CButton& ChannelBox(int c) { return Box(U::IDC_CHANNEL_FIRST + c); }
    ui::CComboBox& Users() { return Combo(PAGE_USER, U::IDC_USER_LIST); }
    ui::CComboBox& Logout() { return Combo(PAGE_USER, U::IDC_AUTO_LOGOUT); }
    void ChooseUser(int k) { Users().ChooseItem(k); }
    bool Checked(int id) { return Box(id).GetCheck() == ui::BST_CHECKED; }
};

// Three rules meet in the table. Admin can change only the password, the log-out state only its
// cameras, and on "qd-kv57" the password is all that stays open for the users tried.
TEST_F(TindraUserTest, EachUserShowsWhatItMayChange) {
    struct Case {
        const char* block;
        int user;
        bool channelsOpen;  // the boxes of the recorder's cameras and "ALL"
        bool rightsOpen;
        bool passwordOpen;
        bool allChecked;
    } cases[] = {
        {"qd-8", U::USER_ADMIN, false, false, true, true},
        {"qd-8", 1, true, true, true, true},    // cameras 1-8 of 8
        {"qd-8", 2, true, true, true, false},   // no camera
        {"qd-16", 1, true, true, true, false},  // cameras 1-8 of 16
        {"qd-16", U::USER_LOGOUT, true, false, false, false},
        {"qd-kv57", 1, false, false, true, true},
        {"qd-kv57", U::USER_ADMIN, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.block) + " user " + std::to_string(c.user));
        // Each case opens the page afresh, so the user chosen in the previous case cannot carry
        // over into the check for admin.
        Open(c.block, PAGE_USER);
        EXPECT_TRUE(Page().IsWindowVisible());
        EXPECT_EQ(Page().CurrentUser(), U::USER_ADMIN);  // every load shows admin
        ChooseUser(c.user);
        EXPECT_EQ(Page().CurrentUser(), c.user);
        const uint32_t cameras = Working().channelCount;
        EXPECT_EQ(Edit(PAGE_USER, U::IDC_USER_NAME).GetWindowText(), Users().GetLBText(c.user));
        for (uint32_t cam = 0; cam < 16; ++cam) {
            // A box is enabled only if the recorder has that camera and the user's cameras are
            // open. With 8 cameras, boxes 8 to 15 stay disabled for everyone.
            EXPECT_EQ(ChannelBox(cam).IsWindowEnabled() != FALSE, cam < cameras && c.channelsOpen) << cam;
            if (cam < cameras) {
                EXPECT_EQ(ChannelBox(cam).GetCheck() == ui::BST_CHECKED,
                          Working().users[c.user].channelRights[cam] != 0);
            }
        }
        EXPECT_EQ(Box(U::IDC_CHANNEL_ALL).IsWindowEnabled() != FALSE, c.channelsOpen);
        // "ALL" is measured against the recorder's own count: rights for cameras 1-8 tick it on
        // the 8-camera block but not on the 16-camera one.
        EXPECT_EQ(Checked(U::IDC_CHANNEL_ALL), c.allChecked);
        for (int id : {U::IDC_SETUP_RIGHT, U::IDC_SEARCH_PLAY, U::IDC_EXPORT_BACKUP, U::IDC_PTZ_RIGHT})
            EXPECT_EQ(Box(id).IsWindowEnabled() != FALSE, c.rightsOpen) << id;
        EXPECT_EQ(Edit(PAGE_USER, U::IDC_PASSWORD).IsWindowEnabled() != FALSE, c.passwordOpen);
        // The log-out list depends on the block alone, so it stays open even for admin and the
        // log-out state, whose other boxes are locked.
        EXPECT_EQ(Logout().IsWindowEnabled() != FALSE, std::string(c.block) != "qd-kv57");
        EXPECT_EQ(Delete(), 0);
    }
}

TEST_F(TindraUserTest, ThePasswordIsMaskedLimitedAndWrittenAtOnce) {
    Open("qd-16", PAGE_USER);
    ui::CEdit& password = Edit(PAGE_USER, U::IDC_PASSWORD);
    EXPECT_EQ(password.GetPasswordChar(), u'*');
    // The limit for typing is 20, well below the 64 characters the field in the block can hold.
    EXPECT_EQ(password.GetLimitText(), 20u);
    EXPECT_FALSE(password.IsImeEnabled());
    EXPECT_EQ(password.GetWindowText(), "admin01");
    ChooseUser(2);
    EXPECT_EQ(password.GetWindowText(), "");
    password.SetWindowText("gate42");
    EXPECT_EQ(std::u16string(Working().users[2].password), u"gate42");
    // Admin was shown first, so this catches an edit that lands on the previously shown user
    // instead of the chosen one.
    EXPECT_EQ(std::u16string(Working().users[0].password), u"admin01");
    // The log-out state takes no password.
    ChooseUser(U::USER_LOGOUT);
    EXPECT_FALSE(password.IsWindowEnabled());
    EXPECT_EQ(Delete(), 1);  // the first box answers OK
    QD_SETUP_DATA result;
    // The result comes back as raw bytes; copying them into a real struct avoids reading the
    // buffer through a cast pointer.
    std::memcpy(&result, out.data(), sizeof result);
    EXPECT_EQ(std::u16string(result.users[2].password), u"gate42");
}

// A stored time without an entry, such as 15 minutes, must show no selection and stay 15 in the
// block. Rounding it to a listed time would change the user merely by showing it.
TEST_F(TindraUserTest, TheLogoutListShowsOnlyItsOwnTimes) {
    struct Case {
        int user;
        uint32_t minutes;  // in the block
        int shown;         // the entry selected, -1 none
    } cases[] = {{1, 5, 1}, {2, 15, -1}, {3, 60, 4}, {U::USER_ADMIN, 0, 0}};
    Open("qd-16", PAGE_USER);
    ASSERT_EQ(Logout().GetCount(), 5);
    const char* texts[] = {"OFF", "5 Min", "10 Min", "30 Min", "60 Min"};
    const uint32_t data[] = {0, 5, 10, 30, 60};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Logout().GetLBText(i), texts[i]);
        // Each entry carries its minutes as item data, because position and value differ: "30 Min"
        // is entry 3 but has to store 30.
        EXPECT_EQ(Logout().GetItemData(i), data[i]);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        ChooseUser(c.user);
        EXPECT_EQ(Working().users[c.user].autoLogoutMinutes, c.minutes);
        EXPECT_EQ(Logout().GetCurSel(), c.shown);
    }
    // User 2 starts without a selection, so picking "OFF" at position 0 must still count as a
    // change.
    ChooseUser(2);
    Choose(Logout(), "OFF");
    EXPECT_EQ(Working().users[2].autoLogoutMinutes, 0u);
    Choose(Logout(), "30 Min");
    EXPECT_EQ(Working().users[2].autoLogoutMinutes, 30u);
    EXPECT_EQ(Delete(), 1);
}

// Search/play and export/backup are two boxes over the single playRight. A click on either writes
// that field and has to refresh the other box, or the two would disagree.
TEST_F(TindraUserTest, RightBoxesWriteTheirRightAndTheSharedOneShowsTwice) {
    Open("qd-16", PAGE_USER);
    ChooseUser(2);  // no right at all
    ASSERT_FALSE(Checked(U::IDC_SEARCH_PLAY));
    Box(U::IDC_EXPORT_BACKUP).Click();
    EXPECT_TRUE(Checked(U::IDC_SEARCH_PLAY));
    EXPECT_EQ(Working().users[2].playRight, 1u);
    Box(U::IDC_SEARCH_PLAY).Click();
    EXPECT_FALSE(Checked(U::IDC_EXPORT_BACKUP));
    EXPECT_EQ(Working().users[2].playRight, 0u);
    Box(U::IDC_SETUP_RIGHT).Click();
    Box(U::IDC_PTZ_RIGHT).Click();
    EXPECT_EQ(Working().users[2].setupRight, 1u);
    EXPECT_EQ(Working().users[2].ptzRight, 1u);
    // Another user shows its own rights.
    ChooseUser(1);
    EXPECT_FALSE(Checked(U::IDC_SETUP_RIGHT));
    EXPECT_TRUE(Checked(U::IDC_SEARCH_PLAY) && Checked(U::IDC_EXPORT_BACKUP));
    EXPECT_EQ(Delete(), 1);
}

TEST_F(TindraUserTest, CameraBoxesAndAllWriteOnlyTheRecordersCameras) {
    Open("qd-8", PAGE_USER, [](QD_SETUP_DATA& b) {
        // Rights beyond the 8 cameras are preset to 1 so that a write reaching too far becomes
        // visible further down.
        for (uint32_t c = 8; c < 16; ++c) b.users[2].channelRights[c] = 1;  // carried, not shown
    });
    ChooseUser(2);
    ChannelBox(3).Click();
    EXPECT_EQ(Working().users[2].channelRights[3], 1u);
    // One camera of eight is ticked, which is not enough for "ALL".
    EXPECT_FALSE(Checked(U::IDC_CHANNEL_ALL));
    Box(U::IDC_CHANNEL_ALL).Click();
    for (uint32_t c = 0; c < 16; ++c) EXPECT_EQ(Working().users[2].channelRights[c], 1u) << c;
    for (int c = 0; c < 8; ++c) EXPECT_TRUE(Checked(U::IDC_CHANNEL_FIRST + c)) << c;
    // The second click clears only cameras 0 to 7; the preset ones from 8 on must keep their 1.
    Box(U::IDC_CHANNEL_ALL).Click();
    for (uint32_t c = 0; c < 16; ++c) EXPECT_EQ(Working().users[2].channelRights[c], c < 8 ? 0u : 1u) << c;
    // The log-out state's boxes stay editable; the block carries them.
    ChooseUser(U::USER_LOGOUT);
    ChannelBox(0).Click();
    EXPECT_EQ(Working().users[U::USER_LOGOUT].channelRights[0], 1u);
    EXPECT_EQ(Delete(), 1);
}

// Feeds the page values a sound block would not hold. The count must come down to 16, the number
// of camera boxes, and the password, filled to its last character with no null, must be read no
// further than its 64 characters.
TEST_F(TindraUserTest, BadCountsAndUnterminatedPasswordsStayInsideTheBlock) {
    Open("qd-16", PAGE_USER, [](QD_SETUP_DATA& b) {
        b.channelCount = 0xFFFFFFFF;
        std::fill(std::begin(b.users[3].password), std::end(b.users[3].password), u'x');
    });
    EXPECT_EQ(Page().Channels(), 16u);
    ChooseUser(3);
    EXPECT_EQ(Edit(PAGE_USER, U::IDC_PASSWORD).GetWindowText(), QString(64, 'x'));
    // Showing it changed nothing.
    EXPECT_EQ(Delete(), 0);
    // The 64 characters are longer than the typing limit of 20, yet they must come back whole,
    // because showing a password does not write it.
    EXPECT_EQ(out, Input());
    EXPECT_TRUE(modal.boxes.empty());
}

}  // namespace
