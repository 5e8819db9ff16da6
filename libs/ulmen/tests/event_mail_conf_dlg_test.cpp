// The mail notification dialog on its copy of block 18: the firmware gates
// of the sender and the JPEG attachment, the enabling rules of the
// notification box and the server, the port check, the enciphered password
// and the close message.
#include "libs/ulmen/tests/ulmen_page_fixture.h"

#include "libs/ulmen/event_mail_conf_dlg.h"
#include "testing/support/screenshot.h"

#include <memory>

namespace {

using namespace ulmen;
using namespace ulmen_test;
using M = CEventMailConfDlg;

constexpr const char* kPortMessage = "The SMTP port must be a number from 1 to 65535.";

// Each OpenDialog builds a new dialog on the block that cfg holds at that moment and keeps a copy
// in `given`. Tests then compare the dialog's own block, read through Taken, with that copy, so a
// change to cfg has to come before OpenDialog to have an effect.
class MailDialogTest : public UlmenPageTest {
protected:
    // The TLS and JPEG flags start at 1 and the sender is filled in, so a test can tell a field
    // that was kept from one that was cleared.
    void SetUp() override {
        UlmenPageTest::SetUp();
        cfg.SetU32(SETUP_BLOCK_MAIL, kMailNotifyEnableAt, 1);
        cfg.SetU32(SETUP_BLOCK_MAIL, kMailSmtpPortAt, 25);
        cfg.SetBytes(SETUP_BLOCK_MAIL, kMailSmtpServerAt, "smtp.example.net");
        cfg.SetBytes(SETUP_BLOCK_MAIL, kMailSmtpUserAt, "recorder");
        cfg.SetBytes(SETUP_BLOCK_MAIL, kMailAddressAt, "guard@example.net");
        cfg.SetU32(SETUP_BLOCK_MAIL, kMailTlsEnableAt, 1);
        cfg.SetU32(SETUP_BLOCK_MAIL, kMailJpegAttachAt, 1);
        cfg.SetBytes(SETUP_BLOCK_MAIL, kMailSenderAt, "dvr@example.net");
        SetMailPassword(u"mailpw");
    }
    // The whole field and the length are written together, because deciphering uses the stored
    // length to know how much of the field is cipher text. The field starts zeroed, so the bytes
    // behind the cipher text are the same on each run.
    void SetMailPassword(const std::u16string& password) {
        std::array<uint8_t, kMailPasswordSize> field{};
        uint32_t length = 0;
        setup_pages::CSetupPassword cipher;
        cipher.Store(password, field.data(), field.size(), &length);
        cfg.SetBytes(SETUP_BLOCK_MAIL, kMailSmtpPasswordAt, std::string(field.begin(), field.end()));
        cfg.SetU32(SETUP_BLOCK_MAIL, kMailSmtpPasswordLengthAt, length);
    }
    // A run on the recorder of `firmware` and the dialog on its block 18.
    void OpenDialog(int32_t firmware, uint32_t model = 5) {
        // Firmware and model are set before Create, since the gates of the sender and the JPEG box
        // depend on the recorder that the run is opened on.
        device.firmware = firmware;
        device.info.dwModelIndex = model;
        // The old dialog was built on App(), so it is destroyed before the run behind it is
        // deleted. The tests call this method in loops, which is why an open run is closed here
        // first.
        dialog.reset();
        if (App().RunOpen()) DLL_DeleteSetupBaseEx2555(0);
        ASSERT_EQ(Create(), 1);
        given = cfg.Block(SETUP_BLOCK_MAIL);
        dialog = std::make_unique<M>(App());
        ASSERT_TRUE(dialog->SetBlock(given));
        dialog->SetNotifyWindow(notify.GetSafeHwnd());
        // Cleared before the popup exists, so that Closed counts the messages of this dialog alone
        // and not those of an earlier loop pass.
        notify.messages.clear();
        ASSERT_TRUE(dialog->CreatePopup());
    }
    // The buffer must have exactly kMailBlockSize bytes, as GetBlock refuses another size. It also
    // works after OK or Cancel, because the dialog object outlives its closing.
    Bytes Taken() {
        Bytes block(kMailBlockSize);
        EXPECT_TRUE(dialog->GetBlock(block));
        return block;
    }
    // The close message's wParam, -1 when none came.
    int Closed() {
        notify.WaitFor(WM_MAILCONF_CLOSED, 1, 2000);
        const auto closed = notify.Of(WM_MAILCONF_CLOSED);
        // A second close message or a lParam other than 0 also gives -1, so a test that expects 0
        // or 1 checks for exactly one well-formed message as well.
        if (closed.size() != 1 || closed[0].lParam != 0) return -1;
        return static_cast<int>(closed[0].wParam);
    }
    template <class T>
    T& Item(int id) {
        // The id must belong to a control of type T, because the cast yields null for another type
        // and the result is dereferenced at once.
        return *dynamic_cast<T*>(dialog->GetDlgItem(id));
    }
    ui::CEdit& Edit(int id) { return Item<ui::CEdit>(id); }
    ui::CButton& Box(int id) { return Item<ui::CButton>(id); }
    bool ReadOnly(int id) { return (Edit(id).GetStyle() & ui::ES_READONLY) != 0; }
    // SendMessage returns only after the handler has run, so the dialog's block can be read
    // straight after this call.
    void Ok() { dialog->SendMessage(win::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, ui::BN_CLICKED), 0); }
    void Cancel() { dialog->SendMessage(win::WM_COMMAND, ui::MAKEWPARAM(ui::IDCANCEL, ui::BN_CLICKED), 0); }
    // Deciphers from the block with the length stored there, independently of what the password
    // edit shows.
    std::u16string TakenPassword() {
        const Bytes block = Taken();
        return Decipher(block.data() + kMailSmtpPasswordAt, U32(block, kMailSmtpPasswordLengthAt));
    }

    std::unique_ptr<M> dialog;
    Bytes given;
};

TEST_F(MailDialogTest, SenderAndJpegFollowTheFirmware) {
    // On model 5 the sender opens between firmware 3600 and 3601, while the JPEG box is still
    // closed at 3601 and open at 3604. Model 4 gets neither, even with firmware 3604.
    struct Case {
        int32_t firmware;
        uint32_t model;
        bool sender;
        bool jpeg;
    } cases[] = {
        {3600, 5, false, false},
        {3601, 5, true, false},
        {3604, 5, true, true},
        {3604, 4, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.firmware) + " model " + std::to_string(c.model));
        OpenDialog(c.firmware, c.model);
        EXPECT_EQ(dialog->SenderAllowed(), c.sender);
        EXPECT_EQ(dialog->JpegAllowed(), c.jpeg);
        EXPECT_EQ(ReadOnly(M::IDC_SENDER), !c.sender);
        // Where the gate is closed the edit stays empty although the block does hold a sender.
        EXPECT_EQ(Edit(M::IDC_SENDER).GetWindowText(), c.sender ? "dvr@example.net" : "");
        EXPECT_EQ(Box(M::IDC_JPEG).IsWindowEnabled() != FALSE, c.jpeg);
        EXPECT_EQ(Box(M::IDC_JPEG).GetCheck(), c.jpeg ? ui::BST_CHECKED : ui::BST_UNCHECKED);
        // OK takes the block as it was where the gates keep the fields.
        Box(M::IDC_JPEG).SetCheck(ui::BST_UNCHECKED);
        Ok();
        EXPECT_EQ(Closed(), 1);
        const Bytes taken = Taken();
        // The box is unchecked in each case, but only an open gate lets that reach the block;
        // behind a closed one the 1 from SetUp remains.
        EXPECT_EQ(U32(taken, kMailJpegAttachAt), c.jpeg ? 0u : 1u);
        // The whole field is compared. Behind a closed gate the edit is empty, so storing its text
        // would wipe the sender.
        EXPECT_EQ(Bytes(taken.begin() + kMailSenderAt, taken.begin() + kMailSenderAt + kMailTextSize),
                  Bytes(given.begin() + kMailSenderAt, given.begin() + kMailSenderAt + kMailTextSize));
    }
}

TEST_F(MailDialogTest, TheServerAndTheNotificationBoxDecideWhatCanBeEdited) {
    OpenDialog(3604);
    const int serverRule[] = {M::IDC_PORT, M::IDC_USER, M::IDC_PASSWORD};
    // The sender belongs in this list only because firmware 3604 on model 5 opens its gate; with
    // the gate closed it would be read-only whatever the notification box says.
    const int notifyRule[] = {M::IDC_SERVER, M::IDC_ADDRESS_FIRST, M::IDC_ADDRESS_FIRST + 1, M::IDC_ADDRESS_FIRST + 2,
                              M::IDC_SENDER};
    auto expectServer = [&](bool on) {
        for (int id : serverRule) EXPECT_EQ(ReadOnly(id), !on) << id;
        EXPECT_EQ(Box(M::IDC_TLS).IsWindowEnabled() != FALSE, on);
        EXPECT_EQ(Box(M::IDC_JPEG).IsWindowEnabled() != FALSE, on);
    };
    expectServer(true);
    for (int id : notifyRule) EXPECT_FALSE(ReadOnly(id)) << id;

    Edit(M::IDC_SERVER).SetWindowText("");
    expectServer(false);
    // The rule follows each change of the text without waiting for OK, and a single character
    // counts as a server.
    Edit(M::IDC_SERVER).SetWindowText("m");
    expectServer(true);

    // Notification off: the server and the recipients are read-only, the
    // account stays editable while a server is entered.
    Box(M::IDC_NOTIFICATION).Click();
    for (int id : notifyRule) EXPECT_TRUE(ReadOnly(id)) << id;
    expectServer(true);
    Box(M::IDC_NOTIFICATION).Click();
    for (int id : notifyRule) EXPECT_FALSE(ReadOnly(id)) << id;
}

TEST_F(MailDialogTest, AnInvalidPortIsReportedAndTheStoredPortKept) {
    // The values sit on both sides of the limits. 70000 also catches a check made after cutting to
    // 16 bits, where it would pass as 4464.
    struct Case {
        const char* typed;
        uint32_t stored;
        bool message;
    } cases[] = {{"0", 25, true},     {"", 25, true},        {"70000", 25, true},
                 {"65536", 25, true}, {"2525", 2525, false}, {"65535", 65535, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        OpenDialog(3604);
        EXPECT_EQ(Edit(M::IDC_PORT).GetWindowText(), "25");
        // ES_NUMBER keeps typed input to digits but says nothing about the range, so OK still has
        // to check the value.
        EXPECT_TRUE(Edit(M::IDC_PORT).GetStyle() & ui::ES_NUMBER);
        Edit(M::IDC_PORT).SetWindowText(c.typed);
        // A second, valid edit shows that a rejected port does not stop the other fields from
        // being stored.
        Edit(M::IDC_USER).SetWindowText("relay");
        modal.boxes.clear();
        Ok();
        EXPECT_EQ(BoxTexts(), c.message ? std::vector<QString>{kPortMessage} : std::vector<QString>{});
        EXPECT_EQ(Closed(), 1);  // closed all the same, every other field taken
        const Bytes taken = Taken();
        EXPECT_EQ(U32(taken, kMailSmtpPortAt), c.stored);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(taken.data()) + kMailSmtpUserAt), "relay");
    }
}

TEST_F(MailDialogTest, ThePasswordIsEncipheredOverItsAnsiBytes) {
    OpenDialog(3604);
    EXPECT_EQ(Edit(M::IDC_PASSWORD).GetWindowText(), "mailpw");
    EXPECT_EQ(Edit(M::IDC_PASSWORD).GetPasswordChar(), u'*');
    EXPECT_EQ(Taken(), given);  // shown, yet the dialog's block keeps the cipher text

    // The cipher works in blocks of 8 bytes and padding is added even to a full block, so 5 bytes
    // give 8 and 8 bytes give 16. The three-character Korean row proves the code page: 6 bytes in
    // CP949 give 8, whereas its 9 bytes in UTF-8 would give 16. Likewise "short" as UTF-16 would
    // be 10 bytes and give 16.
    struct Case {
        const char* codePage;
        const char16_t* typed;
        uint32_t length;
    } cases[] = {
        {"UTF-8", u"pass1234", 16},  // 8 bytes: a whole block of padding
        {"UTF-8", u"short", 8},
        {"CP949", u"\uAC00\uB098\uB2E4\uB77C", 16},  // four characters, eight bytes
        {"CP949", u"\uAC00\uB098\uB2E4", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        // Stays in force to the end of the loop pass, so the password is enciphered on OK and
        // deciphered by TakenPassword under the same code page.
        ScopedAnsiCodePage ansi(c.codePage);
        OpenDialog(3604);
        Edit(M::IDC_PASSWORD).SetWindowText(QString::fromStdU16String(c.typed));
        Ok();
        const Bytes taken = Taken();
        EXPECT_EQ(U32(taken, kMailSmtpPasswordLengthAt), c.length);
        EXPECT_EQ(TakenPassword(), c.typed);
    }

    OpenDialog(3604);
    Edit(M::IDC_PASSWORD).SetWindowText("");
    Ok();
    const Bytes taken = Taken();
    // An empty password is not enciphered at all: the length is 0 rather than the 8 of a block of
    // pure padding, and the old cipher text is cleared from the whole field.
    EXPECT_EQ(U32(taken, kMailSmtpPasswordLengthAt), 0u);
    EXPECT_EQ(Bytes(taken.begin() + kMailSmtpPasswordAt, taken.begin() + kMailSmtpPasswordAt + kMailPasswordSize),
              Bytes(kMailPasswordSize, 0));

    // A field that cannot be deciphered shows empty and stays when OK is pressed.
    cfg.SetU32(SETUP_BLOCK_MAIL, kMailSmtpPasswordLengthAt, 12);
    OpenDialog(3604);
    EXPECT_EQ(Edit(M::IDC_PASSWORD).GetWindowText(), "");
    Ok();
    EXPECT_EQ(Taken(), given);
}

TEST_F(MailDialogTest, CancelLeavesTheBlockAndOkTakesTheEdits) {
    // Opens the dialog anew each time, so the second run starts from the block in cfg and not from
    // the cancelled edits. Clicking TLS turns the 1 from SetUp into 0.
    const auto edit = [this] {
        OpenDialog(3604);
        Edit(M::IDC_SERVER).SetWindowText("mail.example.org");
        Edit(M::IDC_ADDRESS_FIRST + 2).SetWindowText("night@example.org");
        Box(M::IDC_TLS).Click();
    };
    edit();
    Cancel();
    EXPECT_EQ(Closed(), 0);
    EXPECT_EQ(Taken(), given);
    EXPECT_FALSE(dialog->IsWindowVisible());

    edit();
    Ok();
    EXPECT_EQ(Closed(), 1);
    const Bytes taken = Taken();
    const auto text = [&taken](size_t at) { return std::string(reinterpret_cast<const char*>(taken.data()) + at); };
    EXPECT_EQ(text(kMailSmtpServerAt), "mail.example.org");
    EXPECT_EQ(text(kMailAddressAt), "guard@example.net");
    // The three recipients lie one after another in fields of kMailTextSize bytes, so the third
    // begins two fields past kMailAddressAt.
    EXPECT_EQ(text(kMailAddressAt + 2 * kMailTextSize), "night@example.org");
    EXPECT_EQ(U32(taken, kMailTlsEnableAt), 0u);
    // Only those fields changed.
    size_t changed = 0;
    // Counts the changed bytes outside the three edited fields. Each range includes its start and
    // excludes its end, so a write one byte past a field is caught.
    for (size_t i = 0; i < taken.size(); ++i) {
        const bool inEdited = (i >= kMailSmtpServerAt && i < kMailSmtpServerAt + kMailTextSize) ||
                              (i >= kMailAddressAt + 2 * kMailTextSize && i < kMailAddressAt + 3 * kMailTextSize) ||
                              (i >= kMailTlsEnableAt && i < kMailTlsEnableAt + 4);
        if (taken[i] != given[i]) changed += inEdited ? 0 : 1;
    }
    EXPECT_EQ(changed, 0u);
    // A single byte too many is enough for both calls to refuse the block.
    Bytes wrongSize(kMailBlockSize + 1);
    EXPECT_FALSE(dialog->GetBlock(wrongSize));
    EXPECT_FALSE(dialog->SetBlock(wrongSize));
}

TEST_F(MailDialogTest, TheDialogOnScreen) {
    OpenDialog(3604);
    Pump();
    testutil::SaveScreenshot(dialog->GetSafeHwnd(), "ulmen-mail-dialog");
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(dialog->GetWindowText(), "Mail Configuration");
}

}  // namespace
