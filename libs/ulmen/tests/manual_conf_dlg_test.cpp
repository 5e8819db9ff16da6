// The IP camera registration dialog as the Device page opens it, with the
// test host answering the verification as the main program relays the
// recorder's answer: the four fields and "Add", the request, the answers
// and their marks, the time-out, late answers, and the camera handed to
// the page when the dialog closes.
#include "libs/ulmen/tests/device_page_fixture.h"

#include "testing/setup_host/ex2555_fixture.h"
#include "testing/support/screenshot.h"

namespace {

using namespace ulmen;
using namespace ulmen_test;
using G = CDeviceIpCameraGroup;
using D = CManualConfDlg;

constexpr const char* kModelFive = "channels=16,audio=4,video=0,model=5,sensors=16,relays=4,firmware=3605";
// With 16 channels the IP list of model 5 starts at offset 4, which is why entry 0 stands for slot
// 4.
constexpr int kSlot = 4;  // entry 0 of the slot list
// Result code 1 is what makes this answer an acceptance. The tests compare the model, the MAC and
// both profile texts with what the dialog and the page show later.
const std::string kAccepted =
    "model:IPC-2100\r\nmac:00:1A:07:00:00:09\r\nurl:http://192.168.0.80/\r\nprofilecnt:2\r\nprofile:MAIN 1920x1080\r\n"
    "profile:SUB 640x360\r\nselectprofile:0\r\nresultcode:1\r\n";

class RegistrationTest : public IpCameraTest {
protected:
    // Slot 4 holds an ONVIF camera whose table record lists no profile.
    void SetUp() override {
        // The camera slot and the table are written before OpenDevice, so the page finds them when
        // it opens.
        IpCameraTest::SetUp();
        setup_host::SetEx2555IpCamera(cfg, kSlot, {4, "", "", u"", 554, 80, "", 0, 0, 0});
        // Five blank records, so that index 4 exists in the table.
        std::vector<setup_host::IpCamFixtureRecord> table(kSlot + 1, {"", "", "", {}, 0});
        WriteCameraTable(table);
        OpenDevice(kModelFive);
        ASSERT_EQ(Selected(G::IDC_DRIVER), "ONVIF");
    }
    ui::CEdit& Field(int id) { return DialogItem<ui::CEdit>(Registration(), id); }
    bool AddEnabled() { return DialogItem<ui::CWnd>(Registration(), D::IDC_ADD).IsWindowEnabled() != FALSE; }
    // "Close" with the dialog handing over (or not) a camera, and the dialog gone.
    void ExpectClosedWith(bool accepted) {
        // Accepted is read while the dialog still exists, because closing removes it. A failed
        // assertion here leaves only this helper; the calling test goes on.
        ASSERT_NE(Cameras().RegistrationDialog(), nullptr);
        EXPECT_EQ(Registration().Accepted(), accepted);
        CloseRegistration();
        EXPECT_EQ(Cameras().RegistrationDialog(), nullptr);
    }
};

TEST_F(RegistrationTest, AddWaitsForAllFourFieldsAndThePortStaysAPort) {
    Click(G::IDC_REGISTRATION);
    ASSERT_NE(Cameras().RegistrationDialog(), nullptr);
    EXPECT_EQ(Registration().GetState(), D::STATE_EDITABLE);
    EXPECT_EQ(Registration().RequestDriver(), 4u);
    EXPECT_EQ(DialogText(D::IDC_DRIVER), "ONVIF");
    for (int id : {D::IDC_DRIVER, D::IDC_MODEL, D::IDC_MAC, D::IDC_RESULT})
        EXPECT_TRUE(Field(id).GetStyle() & ui::ES_READONLY) << id;
    for (int id : {D::IDC_ADDRESS, D::IDC_HTTP_PORT, D::IDC_USER, D::IDC_PASSWORD})
        EXPECT_FALSE(Field(id).IsImeEnabled()) << id;
    EXPECT_FALSE(AddEnabled());
    Field(D::IDC_ADDRESS).SetWindowText("192.168.0.80");
    Field(D::IDC_PASSWORD).SetWindowText("pw");
    // Typed digit by digit: the fifth would pass the largest port.
    for (const char* typed : {"7", "70", "700", "7000", "70000"}) Field(D::IDC_HTTP_PORT).SetWindowText(typed);
    // A refused text leaves the previous one in place. 70000 is above 65535, so "7000" stays, and
    // the negative number below is turned away the same way.
    EXPECT_EQ(Field(D::IDC_HTTP_PORT).GetWindowText(), "7000");
    Field(D::IDC_HTTP_PORT).SetWindowText("-1");
    EXPECT_EQ(Field(D::IDC_HTTP_PORT).GetWindowText(), "7000");
    // Address, password and port are filled by now; the missing user name alone keeps the button
    // disabled.
    EXPECT_FALSE(AddEnabled());
    Field(D::IDC_USER).SetWindowText("admin");
    EXPECT_TRUE(AddEnabled());
    Field(D::IDC_USER).SetWindowText("");
    EXPECT_FALSE(AddEnabled());
}

TEST_F(RegistrationTest, TheRecordersAnswerIsMarked) {
    // The text stays that of an accepted answer and only the head in front of it is overwritten,
    // so the "XX" expected for this case can come only from the check of the head.
    std::vector<uint8_t> overlong = setup_host::CSetupNotifyWindow::MakeVerifyReply(kAccepted);
    const IPCAM_VERIFY_REPLY_HEAD bad{1, 0, 800};  // a = 0, b past the text
    std::memcpy(overlong.data(), &bad, sizeof bad);
    // Code 1 gives "O" and code 3 gives "X"; code 2, an answer without a code and a damaged head
    // all give "XX". The model and the MAC appear only on acceptance, although the failed answer
    // and the one without a result carry such lines too.
    const struct {
        const char* name;
        std::vector<uint8_t> reply;
        QString mark;
        int state;
        QString model, mac;
    } cases[] = {
        {"accepted", setup_host::CSetupNotifyWindow::MakeVerifyReply(kAccepted), "O", D::STATE_EDITABLE, "IPC-2100",
         "00:1A:07:00:00:09"},
        {"refused login", setup_host::CSetupNotifyWindow::MakeVerifyReply("resultcode:3\r\n"), "X", D::STATE_RETRY, "",
         ""},
        {"failed", setup_host::CSetupNotifyWindow::MakeVerifyReply("model:IPC\r\nresultcode:2\r\n"), "XX",
         D::STATE_RETRY, "", ""},
        {"no result", setup_host::CSetupNotifyWindow::MakeVerifyReply("model:IPC\r\nmac:00:11:22:33:44:55\r\n"), "XX",
         D::STATE_RETRY, "", ""},
        {"damaged head", overlong, "XX", D::STATE_RETRY, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Register("192.168.0.80", "80", "admin", "pw");
        // Set before the click, because the click sends the request this reply answers.
        verifyHost.SetVerifyReply(c.reply);
        DialogItem<ui::CButton>(Registration(), D::IDC_ADD).Click();
        // The answer is taken in only while messages are pumped, so the waiting state and its
        // locked controls can be checked right after the click.
        EXPECT_EQ(Registration().GetState(), D::STATE_WAITING);
        EXPECT_FALSE(AddEnabled());
        EXPECT_TRUE(Field(D::IDC_ADDRESS).GetStyle() & ui::ES_READONLY);
        ASSERT_TRUE(win::PumpWaitFor([this] { return Registration().GetState() != D::STATE_WAITING; }, 5000));
        EXPECT_EQ(DialogText(D::IDC_RESULT), c.mark);
        EXPECT_EQ(Registration().GetState(), c.state);
        // After an acceptance "Add" stays disabled although the state is editable again; after a
        // refusal it is enabled for another try.
        EXPECT_EQ(AddEnabled(), c.state == D::STATE_RETRY);
        EXPECT_EQ(DialogText(D::IDC_MODEL), c.model);
        EXPECT_EQ(DialogText(D::IDC_MAC), c.mac);
        if (c.mark == "O") testutil::SaveScreenshot(Registration().GetSafeHwnd(), "ulmen-ipcam-registration");
        ExpectClosedWith(c.mark == "O");
    }
    // What went to the host: the lines in order, ONVIF named 4, the whole block.
    ASSERT_EQ(verifyHost.VerifyTexts().size(), std::size(cases));
    EXPECT_EQ(verifyHost.VerifyTexts()[0], "driver:4\r\nip:192.168.0.80\r\nport:80\r\nid:admin\r\npassword:pw\r\n");
    EXPECT_EQ(verifyHost.RefusedVerifies(), 0);
    EXPECT_EQ(notify.Of(WM_SETUP_IPCAM_VERIFY)[0].lParam, 780);
}

TEST_F(RegistrationTest, AnAcceptedCameraFillsTheSlotWhenTheDialogCloses) {
    // With no address in the slot these controls start disabled; the same three are expected to be
    // enabled once the camera has been handed over.
    for (int id : {G::IDC_ADDRESS, G::IDC_PROFILE1, G::IDC_PROFILE2}) EXPECT_FALSE(Enabled(id)) << id;
    Register("192.168.0.80", "8080", "admin", "pw");
    verifyHost.SetVerifyReply(setup_host::CSetupNotifyWindow::MakeVerifyReply(kAccepted));
    DialogItem<ui::CButton>(Registration(), D::IDC_ADD).Click();
    // What the recorder verified counts, not what an edit holds later.
    Field(D::IDC_ADDRESS).SetWindowText("10.9.9.9");
    ASSERT_TRUE(win::PumpWaitFor([this] { return Registration().GetState() != D::STATE_WAITING; }, 5000));
    ASSERT_TRUE(Registration().Accepted());
    CloseRegistration();

    EXPECT_EQ(Edit(G::IDC_ADDRESS).GetWindowText(), "192.168.0.80");
    EXPECT_EQ(Edit(G::IDC_HTTP_PORT).GetWindowText(), "8080");
    EXPECT_EQ(Edit(G::IDC_USER).GetWindowText(), "admin");
    EXPECT_EQ(Edit(G::IDC_PASSWORD).GetWindowText(), "pw");
    // The list entries are the values of the two profile lines, without their key and in the order
    // of the answer.
    const std::vector<QString> profiles{"MAIN 1920x1080", "SUB 640x360"};
    EXPECT_EQ(Texts(List(G::IDC_PROFILE1)), profiles);
    EXPECT_EQ(Texts(List(G::IDC_PROFILE2)), profiles);
    for (int id : {G::IDC_ADDRESS, G::IDC_PROFILE1, G::IDC_PROFILE2}) EXPECT_TRUE(Enabled(id)) << id;
    // A registered camera: "None" leaves the list.
    EXPECT_EQ(List(G::IDC_DRIVER).GetCount(), 3);
    EXPECT_EQ(Selected(G::IDC_DRIVER), "ONVIF");
    const IPCAM_EX_RECORD& camera = DevicePage().IpCamExWorking().records[kSlot];
    EXPECT_STREQ(camera.szModel, "IPC-2100");
    EXPECT_STREQ(camera.szMac, "00:1A:07:00:00:09");
    EXPECT_EQ(camera.dwProfileCount, 2u);

    // The controls could show the right values while the block holds others, so the stored bytes
    // are checked as well. Each slot has a text field of fixed size, hence the multiplication by
    // the slot number.
    const Bytes block = WorkingBlock(SETUP_BLOCK_IPCAM);
    const size_t address = kIpCamAddressAt + kIpCamSlotTextSize * kSlot;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data() + address)), "192.168.0.80");
    EXPECT_EQ(SlotU32(kIpCamHttpPortAt, kSlot), 8080u);
    const uint32_t length = SlotU32(kIpCamPasswordLengthAt, kSlot);
    // The stored length counts the enciphered bytes, not the characters: "pw" takes 8. Deciphering
    // needs this length to give back the two characters.
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(Decipher(block.data() + kIpCamPasswordAt + kIpCamSlotPasswordSize * kSlot, length), u"pw");
    // The page reports a change, where the tests without a handover expect 0 or false.
    EXPECT_EQ(DevicePage().ApplyPage(), 1);
}

TEST_F(RegistrationTest, ATimedOutRequestIgnoresALateAnswer) {
    Register("192.168.0.80", "80", "admin", "pw");
    DialogItem<ui::CButton>(Registration(), D::IDC_ADD).Click();  // the host does not answer
    ASSERT_EQ(Registration().GetState(), D::STATE_WAITING);
    // Sending the timer message directly ends the wait at once, without the real time-out having
    // to pass.
    Registration().SendMessage(win::WM_TIMER, D::kVerifyTimer, 0);
    EXPECT_EQ(Registration().GetState(), D::STATE_RETRY);
    EXPECT_TRUE(AddEnabled());
    EXPECT_FALSE(Field(D::IDC_ADDRESS).GetStyle() & ui::ES_READONLY);
    EXPECT_EQ(DialogText(D::IDC_RESULT), "");

    // The posted message carries only a pointer to these bytes, so the vector has to stay alive
    // until Pump has delivered it.
    const std::vector<uint8_t> late = setup_host::CSetupNotifyWindow::MakeVerifyReply(kAccepted);
    win::PostMessage(App().Container()->GetSafeHwnd(), WM_SETUP_IPCAM_VERIFY_REPLY,
                     reinterpret_cast<win::WPARAM>(late.data()), 0);
    Pump();
    EXPECT_EQ(Registration().GetState(), D::STATE_RETRY);
    EXPECT_EQ(DialogText(D::IDC_RESULT), "");
    EXPECT_EQ(DialogText(D::IDC_MODEL), "");
    // The late answer was an acceptance in itself, so the slot stays empty only because the dialog
    // had stopped waiting for it.
    ExpectClosedWith(false);
    EXPECT_EQ(Edit(G::IDC_ADDRESS).GetWindowText(), "");
    EXPECT_EQ(DevicePage().IpCamExWorking().records[kSlot].szModel[0], '\0');
}

TEST_F(RegistrationTest, EditingAfterAnAcceptanceWithdrawsIt) {
    Register("192.168.0.80", "80", "admin", "pw");
    ASSERT_TRUE(AddAnswered(kAccepted));
    ASSERT_TRUE(Registration().Accepted());
    Field(D::IDC_USER).SetWindowText("root");
    // The recorder verified "admin", not "root": changing the user name takes back the acceptance
    // and clears the mark.
    EXPECT_FALSE(Registration().Accepted());
    EXPECT_EQ(DialogText(D::IDC_RESULT), "");
    // Esc closes it as "Close" does: nothing is handed over.
    Registration().SendMessage(win::WM_COMMAND, ui::MAKEWPARAM(ui::IDCANCEL, ui::BN_CLICKED), 0);
    EXPECT_TRUE(win::PumpWaitFor([this] { return Cameras().RegistrationDialog() == nullptr; }, 5000));
    // Only the click on "Add" asked the recorder; neither the edit nor closing the dialog sent a
    // second request.
    EXPECT_EQ(notify.Count(WM_SETUP_IPCAM_VERIFY), 1u);
    EXPECT_EQ(Edit(G::IDC_ADDRESS).GetWindowText(), "");
    EXPECT_EQ(DevicePage().ApplyPage(), 0);
}

TEST_F(RegistrationTest, LeavingThePageDropsTheDialogAndItsAnswer) {
    Register("192.168.0.80", "80", "admin", "pw");
    verifyHost.SetVerifyReply(setup_host::CSetupNotifyWindow::MakeVerifyReply(kAccepted));
    DialogItem<ui::CButton>(Registration(), D::IDC_ADD).Click();
    // The page is left before any message is pumped, so the answer is still under way when the
    // dialog goes. Leave reports no change, as no camera was handed over.
    EXPECT_FALSE(Leave());
    EXPECT_EQ(Cameras().RegistrationDialog(), nullptr);
    // Once the worker has been joined, its answer can no longer turn up after the Pump below and
    // slip past the checks.
    verifyHost.JoinWorker();
    Pump();  // the answer and any close message find no dialog
    DLL_QuorraSwitchEx2555(PAGE_DEVICE, 0);
    EXPECT_EQ(Edit(G::IDC_ADDRESS).GetWindowText(), "");
    EXPECT_EQ(DevicePage().IpCamExWorking().records[kSlot].szModel[0], '\0');
}

}  // namespace
