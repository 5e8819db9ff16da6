// The emergency dialog on its copy of block 19: the port rule with its one
// message, the notification box's read-only rule, host names within their
// fields, and Cancel.
#include "libs/ulmen/tests/popup_dialog_fixture.h"

#include "libs/ulmen/event_emergency_dlg.h"
#include "libs/ulmen/ulmen_text.h"
#include "testing/support/screenshot.h"

namespace {

using namespace ulmen;
using namespace ulmen_test;
using E = CEventEmergencyDlg;

constexpr const char* kPortMessage = "An emergency server port must be a number from 1025 to 65535.";

class EmergencyDialogTest : public PopupDialogTest<E> {
protected:
    // The base fixture is set up first, then the notification flag is set, because with the flag
    // at 0 every row opens read-only. Only rows 0 to 3 get a host and a port (9000 to 9003), so
    // the tests can use the later rows as empty ones with port 0.
    void SetUp() override {
        PopupDialogTest::SetUp();
        cfg.SetU32(SETUP_BLOCK_EMERGENCY, kEmergencyNotifyAt, 1);
        for (size_t i = 0; i < 4; ++i) {
            cfg.SetBytes(SETUP_BLOCK_EMERGENCY, HostAt(i), "host" + std::to_string(i) + ".example.net");
            cfg.SetU32(SETUP_BLOCK_EMERGENCY, PortAt(i), 9000 + static_cast<uint32_t>(i));
        }
    }
    void Open() { OpenDialog(SETUP_BLOCK_EMERGENCY); }
    // Hosts and ports lie in two separate arrays, so a row needs two offsets: row 2's port is 8
    // bytes past kEmergencyPortAt, its host two whole fields past kEmergencyHostAt.
    static size_t HostAt(size_t row) { return kEmergencyHostAt + kEmergencyHostSize * row; }
    static size_t PortAt(size_t row) { return kEmergencyPortAt + 4 * row; }
    ui::CEdit& Host(size_t row) { return Edit(static_cast<int>(E::kHostIds[row])); }
    ui::CEdit& Port(size_t row) { return Edit(static_cast<int>(E::kPortIds[row])); }
};

TEST_F(EmergencyDialogTest, PortsOutsideTheirRangeKeepTheStoredPortWithOneMessage) {
    Open();
    EXPECT_EQ(Port(0).GetWindowText(), "9000");
    EXPECT_EQ(Port(8).GetWindowText(), "0");
    struct Row {
        const char* typed;
        // A rejected port leaves the row's old value: 9000 plus the row number for rows 0 to 3, so
        // row 2 keeps 9002, and 0 for the rows SetUp left empty.
        uint32_t stored;
    } rows[] = {{"1024", 9000}, {"1025", 1025}, {"80", 9002}, {"65535", 65535}, {"65536", 0}, {"", 0}, {"12a", 0}};
    for (size_t i = 0; i < std::size(rows); ++i) Port(i).SetWindowText(rows[i].typed);
    // Row 2 gets a new host beside its rejected port 80, to show that a bad port does not hold
    // back the name in the same row.
    Host(2).SetWindowText("relay.example.org");
    Ok();
    EXPECT_EQ(BoxTexts(), std::vector<QString>{kPortMessage});
    EXPECT_EQ(Closed(), 1);  // closed all the same
    for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(TakenU32(PortAt(i)), rows[i].stored) << rows[i].typed;
    EXPECT_EQ(TakenText(HostAt(2), kEmergencyHostSize), "relay.example.org");
}

TEST_F(EmergencyDialogTest, AnUntouchedDialogStoresNothingAndSaysNothing) {
    // Empty rows hold port 0; a host name fills its whole field without a NUL.
    cfg.SetBytes(SETUP_BLOCK_EMERGENCY, HostAt(5), std::string(kEmergencyHostSize, 'h'));
    Open();
    // Reading has to stop at the field's 52 bytes, since no NUL ends the name before the next
    // field begins.
    EXPECT_EQ(Host(5).GetWindowText(), QString(52, 'h'));
    Ok();
    EXPECT_TRUE(modal.boxes.empty());
    // Writing the shown name back would cost its last byte to the NUL, so equality here proves
    // that an unedited field is left alone.
    EXPECT_EQ(Taken(), given);

    // A name typed there is cut to 51 bytes and a NUL, the next field untouched.
    Open();
    Host(5).SetWindowText(QString(52, 'n'));
    Ok();
    EXPECT_EQ(TakenText(HostAt(5), kEmergencyHostSize), std::string(51, 'n'));
    EXPECT_EQ(TakenText(HostAt(6), kEmergencyHostSize), "");
}

TEST_F(EmergencyDialogTest, TheNotificationBoxMakesEveryRowReadOnly) {
    cfg.SetU32(SETUP_BLOCK_EMERGENCY, kEmergencyNotifyAt, 0);
    Open();
    auto expectReadOnly = [this](bool readOnly) {
        for (size_t i = 0; i < kEmergencyHostCount; ++i) {
            EXPECT_EQ(ReadOnly(static_cast<int>(E::kHostIds[i])), readOnly) << i;
            EXPECT_EQ(ReadOnly(static_cast<int>(E::kPortIds[i])), readOnly) << i;
        }
    };
    expectReadOnly(true);
    EXPECT_TRUE(Host(0).IsImeEnabled() == FALSE);
    // Five characters are enough for 65535 but also admit 99999, so this limit does not replace
    // the range check on OK.
    EXPECT_EQ(Edit(static_cast<int>(E::kPortIds[0])).GetLimitText(), 5u);
    Item<ui::CButton>(E::IDC_NOTIFICATION).Click();
    expectReadOnly(false);
    // The second click brings the flag back to 0, which is the value OK is expected to store
    // below.
    Item<ui::CButton>(E::IDC_NOTIFICATION).Click();
    expectReadOnly(true);

    // OK stores what the read-only edits show.
    Host(1).SetWindowText("shown.example.org");
    Port(1).SetWindowText("2000");
    Ok();
    EXPECT_EQ(TakenU32(kEmergencyNotifyAt), 0u);
    EXPECT_EQ(TakenText(HostAt(1), kEmergencyHostSize), "shown.example.org");
    EXPECT_EQ(TakenU32(PortAt(1)), 2000u);

    Open();
    Host(1).SetWindowText("dropped.example.org");
    Cancel();
    EXPECT_EQ(Closed(), 0);
    EXPECT_EQ(Taken(), given);
}

TEST_F(EmergencyDialogTest, TheDialogOnScreen) {
    Open();
    Pump();
    // The picture is saved but compared with nothing; the test passes or fails on the two texts
    // below.
    testutil::SaveScreenshot(dialog->GetSafeHwnd(), "ulmen-emergency-dialog");
    EXPECT_EQ(dialog->GetWindowText(),
              LangText(App(), u"SETUP_NETWORK", u"ID_NETWORK_EMER_CONFIG", u"Emergency Configuration"));
    EXPECT_EQ(dialog->GetDlgItemText(static_cast<int>(E::kLabelIds[8])),
              LangText(App(), u"SETUP_NETWORK", u"ID_NETWORK_EMER_PORT", u"Host Name/Port"));
}

}  // namespace
