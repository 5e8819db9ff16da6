// The SNMP dialog on its copy of block 33: what each version lets the user
// edit, the port and community defaults, the masked passwords and what OK
// stores.
#include "libs/ulmen/tests/popup_dialog_fixture.h"

#include "libs/ulmen/snmp_conf_dlg.h"
#include "libs/ulmen/ulmen_text.h"
#include "testing/support/screenshot.h"

namespace {

using namespace ulmen;
using namespace ulmen_test;
using S = CSNMPConfDlg;

// Editable() walks this array, so the expected lists in the tests name their controls in the same
// order.
constexpr int kEdits[] = {S::IDC_PORT,          S::IDC_COMMUNITY,        S::IDC_USER,
                          S::IDC_AUTH_PASSWORD, S::IDC_PRIVACY_PASSWORD, S::IDC_TRAP_ADDRESS,
                          S::IDC_TRAP_COMMUNITY};

class SnmpDialogTest : public PopupDialogTest<S> {
protected:
    void SetUp() override {
        PopupDialogTest::SetUp();
        // The stored version is a position in the version list: 2 selects V3, and V2 is written
        // back as 1.
        cfg.SetU32(SETUP_BLOCK_SNMP, kSnmpVersionAt, 2);
        cfg.SetU32(SETUP_BLOCK_SNMP, kSnmpPortAt, 1161);
        cfg.SetBytes(SETUP_BLOCK_SNMP, kSnmpCommunityAt, "site-a");
        cfg.SetBytes(SETUP_BLOCK_SNMP, kSnmpUserAt, "monitor");
        // Protocol 0 is NONE, which keeps the authentication password read-only until a test picks
        // another protocol.
        cfg.SetU32(SETUP_BLOCK_SNMP, kSnmpAuthProtocolAt, 0);
        cfg.SetBytes(SETUP_BLOCK_SNMP, kSnmpAuthPasswordAt, "authpass1");
        cfg.SetU32(SETUP_BLOCK_SNMP, kSnmpPrivacyProtocolAt, 2);
        cfg.SetBytes(SETUP_BLOCK_SNMP, kSnmpPrivacyPasswordAt, "privpass1");
        cfg.SetBytes(SETUP_BLOCK_SNMP, kSnmpTrapAddressAt, "192.168.1.20");
        cfg.SetBytes(SETUP_BLOCK_SNMP, kSnmpTrapCommunityAt, "traps");
    }
    void Open() { OpenDialog(SETUP_BLOCK_SNMP); }
    // Picks an entry the way a user does, so the dialog updates its controls at once and the tests
    // can check them straight afterwards.
    void Choose(int list, int entry) { List(list).ChooseItem(entry); }
    // The edits that are not read-only, and whether the two protocol lists are enabled.
    std::vector<int> Editable() {
        std::vector<int> ids;
        for (int id : kEdits)
            if (!ReadOnly(id)) ids.push_back(id);
        return ids;
    }
    // True takes both lists; one disabled list is enough for false.
    bool ListsEnabled() { return Enabled(S::IDC_AUTH) && Enabled(S::IDC_PRIVACY); }
};

// The checks build on one another: the protocols picked first stay in force for the version table
// and decide what OK stores at the end.
TEST_F(SnmpDialogTest, TheVersionDecidesWhatCanBeEdited) {
    Open();
    // V3 with authentication NONE and privacy AES.
    EXPECT_EQ(List(S::IDC_VERSION).GetCurSel(), S::VERSION_3);
    // V3 shuts both community fields and NONE shuts the authentication password, while AES leaves
    // the privacy password open.
    EXPECT_EQ(Editable(), (std::vector<int>{S::IDC_PORT, S::IDC_USER, S::IDC_PRIVACY_PASSWORD, S::IDC_TRAP_ADDRESS}));
    EXPECT_TRUE(ListsEnabled());
    Choose(S::IDC_AUTH, 1);  // "MD5"
    EXPECT_EQ(Editable(), (std::vector<int>{S::IDC_PORT, S::IDC_USER, S::IDC_AUTH_PASSWORD, S::IDC_PRIVACY_PASSWORD,
                                            S::IDC_TRAP_ADDRESS}));
    // Entry 0 is NONE. It shuts the privacy password but not the authentication password, so the
    // two protocols act independently.
    Choose(S::IDC_PRIVACY, 0);
    EXPECT_EQ(Editable(), (std::vector<int>{S::IDC_PORT, S::IDC_USER, S::IDC_AUTH_PASSWORD, S::IDC_TRAP_ADDRESS}));

    // The order of the rows counts. The last one returns to V3 after V2 and after no version, and
    // expects the authentication password open and the privacy password shut: the MD5 and NONE
    // picked above must survive the changes of version.
    struct Case {
        int version;
        std::vector<int> editable;
        bool lists;
    } cases[] = {
        {S::VERSION_2, {S::IDC_PORT, S::IDC_COMMUNITY, S::IDC_TRAP_ADDRESS, S::IDC_TRAP_COMMUNITY}, false},
        {S::VERSION_NONE, {}, false},
        {S::VERSION_3, {S::IDC_PORT, S::IDC_USER, S::IDC_AUTH_PASSWORD, S::IDC_TRAP_ADDRESS}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Choose(S::IDC_VERSION, c.version);
        EXPECT_EQ(Editable(), c.editable);
        EXPECT_EQ(ListsEnabled(), c.lists);
    }

    // From V3 to V2, OK stores every field as the dialog shows it.
    Edit(S::IDC_USER).SetWindowText("operator");
    // V2 makes the user name read-only and disables both protocol lists, yet their contents still
    // have to reach the block.
    Choose(S::IDC_VERSION, S::VERSION_2);
    Ok();
    EXPECT_EQ(Closed(), 1);
    EXPECT_EQ(TakenU32(kSnmpVersionAt), 1u);
    EXPECT_EQ(TakenText(kSnmpUserAt, kSnmpTextSize), "operator");
    // The fixture stored 0 and 2 here, so 1 and 0 can come only from the picks made in the dialog.
    EXPECT_EQ(TakenU32(kSnmpAuthProtocolAt), 1u);
    EXPECT_EQ(TakenU32(kSnmpPrivacyProtocolAt), 0u);
    EXPECT_EQ(TakenText(kSnmpCommunityAt, kSnmpTextSize), "site-a");
}

// A port of 0, a port above 65535 and an empty box all end as 161, whether the bad value was
// stored or typed; 1161 and 8161 pass unchanged.
TEST_F(SnmpDialogTest, PortAndCommunitiesFallBackToTheirDefaults) {
    struct Case {
        uint32_t stored;
        const char* shown;
        const char* typed;  // null: left as shown
        uint32_t saved;
    } cases[] = {
        {0, "161", nullptr, 161}, {70000, "161", nullptr, 161}, {1161, "1161", nullptr, 1161}, {1161, "1161", "", 161},
        {1161, "1161", "0", 161}, {1161, "1161", "65536", 161}, {1161, "1161", "8161", 8161},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " " + (c.typed ? c.typed : "-"));
        // The stored port decides what the box shows on opening: 70000 already appears as 161, so
        // OK saves 161 with nothing typed.
        cfg.SetU32(SETUP_BLOCK_SNMP, kSnmpPortAt, c.stored);
        Open();
        EXPECT_EQ(Edit(S::IDC_PORT).GetWindowText(), c.shown);
        // Null skips this step, while an empty string really empties the box.
        if (c.typed) Edit(S::IDC_PORT).SetWindowText(c.typed);
        Ok();
        EXPECT_EQ(TakenU32(kSnmpPortAt), c.saved);
    }

    Open();
    Edit(S::IDC_COMMUNITY).SetWindowText("");
    Edit(S::IDC_TRAP_COMMUNITY).SetWindowText("");
    Ok();
    // The default names replace the empty ones without a message to the user.
    EXPECT_TRUE(modal.boxes.empty());
    EXPECT_EQ(TakenText(kSnmpCommunityAt, kSnmpTextSize), "public");
    EXPECT_EQ(TakenText(kSnmpTrapCommunityAt, kSnmpTextSize), "public");
}

TEST_F(SnmpDialogTest, PasswordsAreMaskedAndStoredWithinTheirFields) {
    // Replaces the fixture's NONE, under which the authentication password is read-only.
    cfg.SetU32(SETUP_BLOCK_SNMP, kSnmpAuthProtocolAt, 2);
    Open();
    for (int id : {S::IDC_AUTH_PASSWORD, S::IDC_PRIVACY_PASSWORD}) {
        EXPECT_EQ(Edit(id).GetPasswordChar(), u'*');
        // The limit of 28 characters holds for typing. SetWindowText passes it by, which lets the
        // test hand over 70 characters and reach the cut made when storing.
        EXPECT_EQ(Edit(id).GetLimitText(), 28u);
    }
    EXPECT_EQ(Edit(S::IDC_AUTH_PASSWORD).GetWindowText(), "authpass1");
    for (int id : kEdits) EXPECT_FALSE(Edit(id).IsImeEnabled()) << id;

    Edit(S::IDC_AUTH_PASSWORD).SetWindowText(QString(70, 'a'));
    Edit(S::IDC_PRIVACY_PASSWORD).SetWindowText("newsecret");
    Edit(S::IDC_TRAP_ADDRESS).SetWindowText(QString(60, '9'));
    Ok();
    // The 70 characters are cut to 63, and the 60 of the trap address below to 51, so neither text
    // runs on into the field behind it.
    EXPECT_EQ(TakenText(kSnmpAuthPasswordAt, kSnmpPasswordSize), std::string(63, 'a'));
    EXPECT_EQ(TakenText(kSnmpPrivacyPasswordAt, kSnmpPasswordSize), "newsecret");
    EXPECT_EQ(TakenText(kSnmpTrapAddressAt, kSnmpTextSize), std::string(51, '9'));
    EXPECT_EQ(TakenText(kSnmpTrapCommunityAt, kSnmpTextSize), "traps");  // the next field untouched
}

TEST_F(SnmpDialogTest, StoredCodesOutsideTheListsAndCancel) {
    cfg.SetU32(SETUP_BLOCK_SNMP, kSnmpVersionAt, 3);
    cfg.SetU32(SETUP_BLOCK_SNMP, kSnmpAuthProtocolAt, 7);
    Open();
    EXPECT_EQ(List(S::IDC_VERSION).GetCurSel(), -1);
    EXPECT_EQ(List(S::IDC_AUTH).GetCurSel(), -1);
    EXPECT_EQ(Editable().size(), std::size(kEdits));  // no version: nothing made read-only
    Ok();
    // A list without a selection stores its -1 as it is, so the codes 3 and 7 are not kept.
    // Privacy code 2 is in its list and comes back unchanged.
    EXPECT_EQ(TakenU32(kSnmpVersionAt), 0xFFFFFFFFu);
    EXPECT_EQ(TakenU32(kSnmpAuthProtocolAt), 0xFFFFFFFFu);
    EXPECT_EQ(TakenU32(kSnmpPrivacyProtocolAt), 2u);

    Open();
    // Changed before Cancel, so an edit that reached the block in spite of it would show in the
    // comparison below.
    Edit(S::IDC_USER).SetWindowText("dropped");
    Cancel();
    EXPECT_EQ(Closed(), 0);
    EXPECT_EQ(Taken(), given);
}

TEST_F(SnmpDialogTest, TheDialogOnScreen) {
    Open();
    Pump();
    testutil::SaveScreenshot(dialog->GetSafeHwnd(), "ulmen-snmp-dialog");
    EXPECT_EQ(dialog->GetWindowText(), LangText(App(), u"SETUP_EVENT", u"ID_EVENT_SNMP_CONFIG", u"SNMP Setup"));
    // The order of the entries gives the stored codes: NONE is 0, DES 1 and AES 2, the value the
    // fixture starts with.
    EXPECT_EQ(Texts(List(S::IDC_PRIVACY)),
              (std::vector<QString>{LangText(App(), u"SETUP_EVENT", u"ID_EVENT_SNMP_NONE", u"NONE"), "DES", "AES"}));
}

}  // namespace
