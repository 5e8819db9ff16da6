// The mail dialog opened from the Event page: its boxes over the block's
// mail fields, the TLS/SSL box by model, the enabling rule, the port check
// and the cuts on OK, and Cancel writing nothing.
#include "libs/sallow/tests/sallow_fixture.h"

#include "libs/sallow/event_mail_conf_dlg.h"
#include "libs/sallow/tindra_event.h"

#include <algorithm>

namespace {

using namespace sallow;
using namespace sallow_test;
using M = CEventMailConfDlg;

// Copies no terminator and checks no length: the text must fit, and the field must already be zero
// behind it.
void Put(char16_t* field, const std::u16string& text) { std::copy(text.begin(), text.end(), field); }

class MailConfTest : public SallowFixture {
protected:
    // Seeds every mail field except the port, so the 25 that the tests expect does not come from
    // here. Notification and the secure option start switched on. A model of 0 keeps the one the
    // built block has.
    void OpenMail(const char* name, uint32_t model = 0) {
        MakeBlock(name, [](QD_SETUP_DATA& b) {
            b.mailOn = 1;
            b.useSsl = 1;
            Put(b.smtpServer, u"smtp.example");
            Put(b.smtpUser, u"mailer");
            Put(b.smtpPassword, u"s3cret");
            Put(b.mailFrom, u"dvr@example");
            Put(b.mailTo1, u"one@example");
            Put(b.mailTo2, u"two@example");
            Put(b.mailTo3, u"three@example");
        });
        if (model) block->header.modelCode = model;
        ASSERT_EQ(Create(), 1);
        DLL_QuorraSwitch(PAGE_EVENT, 0);
    }
    // Opens the dialog, runs `drive` on it, and ends it with `end`.
    void RunMail(const std::function<void(M&)>& drive, int end) {
        // Set before the click, because the click opens the dialog and the hook then runs in place
        // of the user. It captures drive and end by reference, so the dialog has to open and
        // finish within this call.
        modal.onDialog = [&](ui::CDialog& d) {
            auto& dialog = dynamic_cast<M&>(d);
            drive(dialog);
            // OK is really clicked so that the dialog's own handler stores the boxes; for Cancel
            // the code is merely returned.
            if (end == ui::IDOK) dynamic_cast<ui::CButton*>(dialog.GetDlgItem(ui::IDOK))->Click();
            return end;
        };
        Button(PAGE_EVENT, CTindraEvent::IDC_MAIL_CONFIG).Click();
        // Expects exactly one dialog since the list was last cleared, which is why tests that call
        // this in a loop clear modal.dialogs after each round.
        ASSERT_EQ(modal.dialogs, std::vector<win::UINT>{M::IDD});
    }
    // The id must name a control of the matching type, otherwise the cast yields null.
    static ui::CEdit& Box(M& d, int id) { return *dynamic_cast<ui::CEdit*>(d.GetDlgItem(id)); }
    static ui::CButton& Check(M& d, int id) { return *dynamic_cast<ui::CButton*>(d.GetDlgItem(id)); }
};

TEST_F(MailConfTest, ShowsTheFieldsWithLimitsAndWithoutInputMethod) {
    OpenMail("qd-16");
    RunMail(
        [](M& d) {
            EXPECT_EQ(d.GetWindowText(), "Mail Configuration");
            EXPECT_EQ(Box(d, M::IDC_SERVER).GetWindowText(), "smtp.example");
            EXPECT_EQ(Box(d, M::IDC_PORT).GetWindowText(), "25");
            EXPECT_EQ(Box(d, M::IDC_USER).GetWindowText(), "mailer");
            EXPECT_EQ(Box(d, M::IDC_PASSWORD).GetWindowText(), "s3cret");
            // The box masks what it displays, while GetWindowText above still returns the plain
            // text.
            EXPECT_NE(Box(d, M::IDC_PASSWORD).GetPasswordChar(), 0);
            EXPECT_EQ(Box(d, M::IDC_SENDER).GetWindowText(), "dvr@example");
            // The three recipient boxes have consecutive ids, so + 2 is the third one.
            EXPECT_EQ(Box(d, M::IDC_RECIPIENT_FIRST + 2).GetWindowText(), "three@example");
            for (int id : std::initializer_list<int>{M::IDC_SERVER, M::IDC_USER, M::IDC_PASSWORD, M::IDC_SENDER,
                                                     M::IDC_RECIPIENT_FIRST, M::IDC_RECIPIENT_FIRST + 1,
                                                     M::IDC_RECIPIENT_FIRST + 2})
                EXPECT_EQ(Box(d, id).GetLimitText(), 30u) << id;
            // Five digits are enough for 65535 but also admit 70000, so the range needs its own
            // check on OK.
            EXPECT_EQ(Box(d, M::IDC_PORT).GetLimitText(), 5u);
            for (int id :
                 std::initializer_list<int>{M::IDC_SERVER, M::IDC_PORT, M::IDC_PASSWORD, M::IDC_RECIPIENT_FIRST + 2})
                EXPECT_FALSE(Box(d, id).IsImeEnabled()) << id;
        },
        ui::IDCANCEL);
    // Across these tests Delete gives 0 after a cancelled dialog and 1 after one ended with OK.
    EXPECT_EQ(Delete(), 0);
}

TEST_F(MailConfTest, TheSecureBoxByModel) {
    // Model 11 has the box disabled, 12 enables it under the same caption, and 13 changes the
    // caption to TLS. It is checked in all three cases, so a disabled box still shows the stored
    // useSsl.
    const struct Case {
        uint32_t model;
        const char* caption;
        bool enabled;
    } cases[] = {{11, "SSL", false}, {12, "SSL", true}, {13, "TLS", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        OpenMail("qd-16", c.model);
        RunMail(
            [&c](M& d) {
                EXPECT_EQ(Check(d, M::IDC_TLS).GetWindowText(), c.caption);
                EXPECT_EQ(Check(d, M::IDC_TLS).IsWindowEnabled(), c.enabled);
                EXPECT_EQ(Check(d, M::IDC_TLS).GetCheck(), ui::BST_CHECKED);
            },
            ui::IDCANCEL);
        EXPECT_EQ(Delete(), 0);
        modal.dialogs.clear();
    }
}

TEST_F(MailConfTest, NotificationOffMakesTheBoxesReadOnlyAndKeepsTheirTexts) {
    OpenMail("qd-16");
    RunMail(
        [](M& d) {
            // The second and third recipients are read-only even while notification is on, unlike
            // the server box.
            EXPECT_TRUE(Box(d, M::IDC_RECIPIENT_FIRST + 1).GetStyle() & ui::ES_READONLY);
            EXPECT_TRUE(Box(d, M::IDC_RECIPIENT_FIRST + 2).GetStyle() & ui::ES_READONLY);
            EXPECT_FALSE(Box(d, M::IDC_SERVER).GetStyle() & ui::ES_READONLY);
            // The block opens with mailOn at 1, so a single click turns notification off.
            Check(d, M::IDC_NOTIFICATION).Click();
            for (int id : std::initializer_list<int>{M::IDC_SERVER, M::IDC_PORT, M::IDC_USER, M::IDC_PASSWORD,
                                                     M::IDC_SENDER, M::IDC_RECIPIENT_FIRST})
                EXPECT_TRUE(Box(d, id).GetStyle() & ui::ES_READONLY) << id;
            EXPECT_FALSE(Check(d, M::IDC_TLS).IsWindowEnabled());
        },
        ui::IDOK);
    EXPECT_EQ(Working().mailOn, 0u);
    // The texts went through OK while their boxes were read-only, and must come back unchanged
    // rather than emptied.
    EXPECT_EQ(std::u16string(Working().smtpServer), u"smtp.example");
    EXPECT_EQ(std::u16string(Working().mailTo3), u"three@example");
    EXPECT_EQ(Delete(), 1);
}

TEST_F(MailConfTest, APortOutsideTheRangeIsRefusedAndTheOldOneKept) {
    // One value above the range, one below it and one that is no number at all.
    for (const char* typed : {"70000", "0", ""}) {
        SCOPED_TRACE(typed);
        OpenMail("qd-16");
        // Cleared after the page is open, so the count below covers only messages raised by this
        // dialog.
        modal.boxes.clear();
        RunMail(
            [typed](M& d) {
                Box(d, M::IDC_PORT).SetWindowText(typed);
                Box(d, M::IDC_USER).SetWindowText("other");
            },
            ui::IDOK);
        ASSERT_EQ(modal.boxes.size(), 1u);
        EXPECT_EQ(modal.boxes[0].text, "The SMTP port must be a number from 1 to 65535.");
        EXPECT_EQ(Working().smtpPort, 25u);
        // The refused port does not stop the rest: the user name typed in the same run is still
        // stored.
        EXPECT_EQ(std::u16string(Working().smtpUser), u"other");
        EXPECT_EQ(Delete(), 1);
        modal.dialogs.clear();
    }
    // The counterpart with a valid port, showing that the refusals above come from the values and
    // not from the box being ignored.
    OpenMail("qd-16");
    RunMail([](M& d) { Box(d, M::IDC_PORT).SetWindowText("587"); }, ui::IDOK);
    EXPECT_EQ(Working().smtpPort, 587u);
    EXPECT_EQ(Delete(), 1);
}

TEST_F(MailConfTest, OkCutsEachTextToItsField) {
    OpenMail("qd-16");
    // Longer than each of the fields. Setting the text from code gets past the limit of 30, which
    // holds back typing only, so the cut on OK is what gets tested.
    const QString longText(80, 'x');
    RunMail(
        [&](M& d) {
            for (int id : std::initializer_list<int>{M::IDC_SERVER, M::IDC_USER, M::IDC_PASSWORD, M::IDC_SENDER,
                                                     M::IDC_RECIPIENT_FIRST})
                Box(d, id).SetWindowText(longText);
        },
        ui::IDOK);
    const QD_SETUP_DATA& w = Working();
    // The string is read up to the first zero, so an exact size also proves that the cut text is
    // still terminated; without the zero it would run on into what follows.
    EXPECT_EQ(std::u16string(w.smtpServer).size(), 35u);
    EXPECT_EQ(std::u16string(w.smtpUser).size(), 35u);
    EXPECT_EQ(std::u16string(w.smtpPassword).size(), 63u);
    EXPECT_EQ(std::u16string(w.mailFrom).size(), 51u);
    EXPECT_EQ(std::u16string(w.mailTo1).size(), 51u);
    // Its box was left alone, so a first recipient written too long would show up here.
    EXPECT_EQ(std::u16string(w.mailTo2), u"two@example");
    EXPECT_TRUE(std::all_of(w.unused20244, std::end(w.unused20244), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(Delete(), 1);
}

TEST_F(MailConfTest, CancelWritesNothing) {
    OpenMail("qd-16");
    RunMail(
        [](M& d) {
            Check(d, M::IDC_NOTIFICATION).Click();
            Box(d, M::IDC_SERVER).SetWindowText("changed");
            // A port that OK would refuse; the empty message list below shows that Cancel skips
            // the check.
            Box(d, M::IDC_PORT).SetWindowText("70000");
        },
        ui::IDCANCEL);
    EXPECT_TRUE(modal.boxes.empty());
    EXPECT_EQ(Delete(), 0);
    // Compares the whole output with the input, so a change outside the mail fields would fail
    // too.
    EXPECT_EQ(out, Input());
}

}  // namespace
