// The user accounts of the System page: the list loaded from the records
// and gathered back (deleted users move the later ones up), Add, Edit and
// Delete through the modal user and password dialogs, and the dialogs'
// checks; checked in setup.cfg as the close writes it.
#include "libs/quorra/change_pass_dlg.h"
#include "libs/quorra/quorra_pages.h"
#include "libs/quorra/quorra_system.h"
#include "libs/quorra/system_user_dlg.h"
#include "libs/quorra/tests/page_test_helpers.h"
#include "libs/quorra/tests/quorra_run_fixture.h"

#include "common/setup_pages/setup_password.h"
#include "platform/win/byte_order.h"
#include "testing/support/screenshot.h"

#include <cstring>
#include <functional>

namespace {

using namespace quorra;
using quorra_test::Differ;
using Bytes = std::vector<uint8_t>;

constexpr size_t kSystemAt = 10984;
const std::vector<size_t> kNone;

// Record numbers count from 0 and are not checked: k must be below kUserRecords, or the helpers
// below read past the user records.
size_t RecordAt(int k) { return kSystemAt + kSysUsersAt + kUserRecordSize * static_cast<size_t>(k); }
// Copies the whole record, including bytes the page does not show, so comparing two records also
// proves that those were carried along.
Bytes Record(const Bytes& file, int k) {
    return Bytes(file.begin() + static_cast<long>(RecordAt(k)),
                 file.begin() + static_cast<long>(RecordAt(k) + kUserRecordSize));
}
std::string IdOf(const Bytes& file, int k) {
    const auto* c = reinterpret_cast<const char*>(file.data() + RecordAt(k) + kUserIdAt);
    return std::string(c, strnlen(c, kUserIdSize));
}
// Deciphers with the length stored in the record, which counts bytes, two for each character:
// "pass" is stored with length 8.
std::u16string PasswordOf(const Bytes& file, int k) {
    setup_pages::CSetupPassword cipher;
    return cipher.Reveal(file.data() + RecordAt(k) + kUserPasswordAt, kUserPasswordSize,
                         win::LoadBE32(file.data() + RecordAt(k) + kUserPasswordLengthAt));
}
uint16_t LevelOf(const Bytes& file, int k) { return win::LoadBE16(file.data() + RecordAt(k) + kUserLevelAt); }

// What the user does in one modal dialog.
using DialogStep = std::function<void(ui::CDialog&)>;

// Runs the page's modal dialogs from a script. A test fills steps, then calls OnAdd or OnEdit,
// which opens a dialog; the handler set in SetUp plays the next step on it, and the call returns
// once the dialog has ended.
class UserAccountsTest : public quorra_test::QuorraPageFixture<CQuorraSystem, PAGE_SYSTEM> {
protected:
    void SetUp() override {
        QuorraRunFixture::SetUp();
        // Each dialog the page runs takes the next step; without one it is cancelled.
        modal.onDialog = [this](ui::CDialog& dialog) {
            if (steps.empty()) return static_cast<int>(ui::IDCANCEL);
            DialogStep step = steps.front();
            // Taken off the queue before it runs, so a second dialog opened during the step would
            // get the following step, not the same one again.
            steps.erase(steps.begin());
            step(dialog);
            // Matters only for a dialog that the step left open, such as one whose OK was refused.
            // After an accepted OK the dialog's own result stands: DoModal gives IDOK in
            // TheUserDialogChecksInOrder although the handler there returns IDCANCEL.
            return static_cast<int>(ui::IDCANCEL);
        };
    }
    void Open(const char* fixture = "first-design-16", const Patch& patch = {}) { OpenPage(fixture, patch); }
    void Select(int row) { page->UserGrid().SelectionSet(row); }
    QStringList Ids() {
        QStringList ids;
        for (int row = 0; row < page->UserGrid().RowCountGet(); ++row) ids << page->UserGrid().GetCellText(0, row);
        return ids;
    }
    // A user dialog step: the texts typed, the level chosen (-1: left), then OK.
    static DialogStep EnterUser(QString id, QString password, QString confirm, int level = -1) {
        // The arguments are captured by copy because the step runs after EnterUser has returned.
        // The cast to a reference throws std::bad_cast if the page opens a different dialog than
        // the test expects.
        return [=](ui::CDialog& d) {
            auto& dialog = dynamic_cast<CSystemUserDlg&>(d);
            dialog.IdEdit().SetWindowText(id);
            dialog.PasswordEdit().SetWindowText(password);
            dialog.ConfirmEdit().SetWindowText(confirm);
            if (level >= 0) dialog.LevelList().ChooseItem(level);
            dialog.OnOK();
        };
    }
    static DialogStep ConfirmPassword(QString typed) {
        return [=](ui::CDialog& d) {
            auto& dialog = dynamic_cast<CChangePassDlg&>(d);
            dialog.PasswordEdit().SetWindowText(typed);
            dialog.OnOK();
        };
    }

    std::vector<DialogStep> steps;
};

TEST_F(UserAccountsTest, DeletingAUserMovesTheLaterOnesUpAndClearsTheLastID) {
    Open();
    Select(0);
    page->OnDelete();  // the first user stays
    Select(-1);
    page->OnDelete();  // no selection: nothing
    EXPECT_EQ(Ids(), (QStringList{"ADMIN", "operator", "viewer"}));
    Select(1);
    page->OnDelete();
    EXPECT_EQ(Ids(), (QStringList{"ADMIN", "viewer"}));
    EXPECT_TRUE(modal.boxes.empty());  // no question asked
    const Bytes after = Close();
    EXPECT_EQ(Record(after, 0), Record(before, 0));
    // The former record 2 is record 1, its password enciphered to the same bytes.
    EXPECT_EQ(Record(after, 1), Record(before, 2));
    // Deleting clears just the ID field of the record that falls free; its password, level and
    // other bytes stay, since a record without an ID counts as free.
    Bytes cleared = Record(before, 2);
    std::fill(cleared.begin() + kUserIdAt, cleared.begin() + kUserIdAt + kUserIdSize, 0);
    EXPECT_EQ(Record(after, 2), cleared);
    for (int k = 3; k < kUserRecords; ++k) EXPECT_EQ(Record(after, k), Record(before, k)) << k;
}

TEST_F(UserAccountsTest, AddComparesIdsExactlyAndStopsAtTenUsers) {
    Open();
    // Case matters, so "ABC" and "abc" are two users. The third step repeats "ABC" exactly and is
    // refused, after which its dialog is cancelled.
    steps = {EnterUser("ABC", "abcd", "abcd", 1), EnterUser("abc", "wxyz", "wxyz"), EnterUser("ABC", "1234", "1234")};
    page->OnAdd();
    page->OnAdd();
    page->OnAdd();
    EXPECT_EQ(Ids(), (QStringList{"ADMIN", "operator", "viewer", "ABC", "abc"}));
    EXPECT_EQ(Messages(), QStringList{"The ID entered already exists."});
    EXPECT_EQ(page->UserGrid().GetCellText(1, 3), "Power");
    EXPECT_EQ(page->UserGrid().GetCellText(1, 4), "Normal");  // a new user's level
    for (int i = 0; i < 5; ++i) steps.push_back(EnterUser(QString("user%1").arg(i), "pass", "pass"));
    // Six calls for five steps: the list goes from 5 to 10 rows, and the sixth call must return
    // without a dialog. Three dialogs before and five here make the 8 below.
    for (int i = 0; i < 6; ++i) page->OnAdd();
    EXPECT_EQ(page->UserGrid().RowCountGet(), 10);
    EXPECT_EQ(modal.dialogs.size(), 8u);  // the full list opens no dialog
    const Bytes after = Close();
    EXPECT_EQ(IdOf(after, 3), "ABC");
    EXPECT_EQ(PasswordOf(after, 3), u"abcd");
    EXPECT_EQ(LevelOf(after, 3), 1);
    EXPECT_EQ(IdOf(after, 9), "user4");
    EXPECT_EQ(win::LoadBE32(after.data() + RecordAt(9) + kUserPasswordLengthAt), 8u);
}

TEST_F(UserAccountsTest, EditingTheFirstUserAsksForItsPasswordFirst) {
    Open();
    Select(0);
    steps = {[](ui::CDialog& d) {
        auto& prompt = dynamic_cast<CChangePassDlg&>(d);
        EXPECT_EQ(prompt.GetWindowText(), "Password Confirm");
        EXPECT_EQ(prompt.PasswordEdit().GetPasswordChar(), u'*');
        EXPECT_EQ(prompt.PasswordEdit().GetLimitText(), 8u);
        testutil::SaveScreenshot(prompt.GetSafeHwnd(), "quorra-password-confirm");
        ConfirmPassword("4321")(d);  // wrong, then the prompt is cancelled
    }};
    page->OnEdit();
    EXPECT_EQ(Messages(), QStringList{"The password is not correct."});
    EXPECT_EQ(modal.dialogs, std::vector<win::UINT>{CChangePassDlg::IDD});

    modal.boxes.clear();
    bool adminLocked = false;
    QString shownPassword;
    steps = {ConfirmPassword("1234"), [&](ui::CDialog& d) {
                 auto& dialog = dynamic_cast<CSystemUserDlg&>(d);
                 // The first user's ID and level are fixed; its password is what this dialog can
                 // change.
                 adminLocked = !dialog.IdEdit().IsWindowEnabled() && !dialog.LevelList().IsWindowEnabled();
                 shownPassword = dialog.PasswordEdit().GetWindowText();
                 EXPECT_EQ(dialog.PasswordEdit().GetPasswordChar(), u'*');
                 EXPECT_EQ(dialog.ConfirmEdit().GetWindowText(), shownPassword);
                 EnterUser("ADMIN", "9876", "9876")(d);
             }};
    page->OnEdit();
    EXPECT_TRUE(modal.boxes.empty());
    EXPECT_TRUE(adminLocked);
    EXPECT_EQ(shownPassword, "1234");
    // Another user is edited without the prompt; an ID taken by another is refused.
    Select(2);
    // The first step gives row 2 the ID of row 1 and is refused; the second renames it to an ID
    // that is free.
    steps = {EnterUser("operator", "view77", "view77"), EnterUser("watcher", "view77", "view77", 1)};
    page->OnEdit();
    EXPECT_EQ(Messages(), QStringList{"The ID entered already exists."});
    page->OnEdit();
    EXPECT_EQ(Ids(), (QStringList{"ADMIN", "operator", "watcher"}));
    const Bytes after = Close();
    EXPECT_EQ(PasswordOf(after, 0), u"9876");
    EXPECT_EQ(IdOf(after, 2), "watcher");
    EXPECT_EQ(LevelOf(after, 2), 1);
    EXPECT_EQ(Record(after, 1), Record(before, 1));
}

TEST_F(UserAccountsTest, AFirstUserWithoutAPasswordCannotBeConfirmed) {
    // A stored length of 0 leaves the first user without a password. Typing nothing does not count
    // as a match for it: the prompt asks for a password and the user dialog stays closed.
    Open("first-design-8", [](Bytes& f) { win::StoreBE32(f.data() + RecordAt(0) + kUserPasswordLengthAt, 0); });
    Select(0);
    steps = {ConfirmPassword(""), ConfirmPassword("1111")};
    page->OnEdit();
    EXPECT_EQ(Messages(), (QStringList{"Enter a password."}));
    EXPECT_EQ(modal.dialogs, std::vector<win::UINT>{CChangePassDlg::IDD});
    EXPECT_EQ(Differ(Close(), before), kNone);
}

TEST_F(UserAccountsTest, TheUserDialogChecksInOrder) {
    struct Case {
        QString id, password, confirm;
        const char* message;  // none: accepted
        bool idEmptied, passwordsEmptied;
    };
    // An empty ID empties all three edits, the next three failures just the two passwords, and a
    // refused character none. The second row breaks three rules at once, as its password is empty,
    // too short and unlike the confirmation; its message shows that emptiness is checked first.
    std::vector<Case> cases = {
        {"", "abcd", "abcd", "Enter a user ID.", true, true},
        {"u", "", "abcd", "Enter a password.", false, true},
        {"u", "abc", "abc", "The password is too short. The minimum number of character is 4.", false, true},
        {"u", "abcd", "abce", "The password and its confirmation differ.", false, true},
        {"u", "a_b-c.d@", "a_b-c.d@", nullptr, false, false},
    };
    // The refused character sits in a four-character password typed the same twice, so the length
    // and confirmation checks pass and only the character can be the reason.
    for (char16_t c : kRefusedPasswordCharacters)
        cases.push_back({"u", QString("ab") + QChar(c) + "d", QString("ab") + QChar(c) + "d",
                         "The password is not correct.", false, false});
    // Guards the loop above: with an empty set it would add no cases and the test would still
    // pass.
    EXPECT_EQ(kRefusedPasswordCharacters.size(), 25u);
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        modal.boxes.clear();
        CSystemUserDlg dialog(CQuorraApp::Get(), page);
        bool ended = false;
        QString id, password, confirm;
        // Replaces the handler from SetUp. The state is read before it returns, because its
        // IDCANCEL then ends a dialog that the checks kept open.
        modal.onDialog = [&](ui::CDialog& d) {
            EnterUser(c.id, c.password, c.confirm)(d);
            ended = dialog.HasEnded();
            id = dialog.IdEdit().GetWindowText();
            password = dialog.PasswordEdit().GetWindowText();
            confirm = dialog.ConfirmEdit().GetWindowText();
            return static_cast<int>(ui::IDCANCEL);
        };
        EXPECT_EQ(dialog.DoModal(), c.message ? ui::IDCANCEL : ui::IDOK);
        if (!c.message) {
            EXPECT_TRUE(modal.boxes.empty());
            EXPECT_EQ(dialog.Password(), c.password.toStdU16String());
            continue;
        }
        EXPECT_FALSE(ended);
        EXPECT_EQ(Messages(), QStringList{c.message});
        EXPECT_EQ(id.isEmpty(), c.idEmptied);
        EXPECT_EQ(password.isEmpty() && confirm.isEmpty(), c.passwordsEmptied);
    }
    CSystemUserDlg dialog(CQuorraApp::Get(), page);
    modal.onDialog = [&](ui::CDialog&) {
        EXPECT_EQ(dialog.IdEdit().GetLimitText(), 23u);
        EXPECT_EQ(dialog.PasswordEdit().GetLimitText(), 8u);
        EXPECT_EQ(dialog.LevelList().GetCurSel(), 2);  // a new user is a normal user
        EXPECT_EQ(dialog.GetWindowText(), "User Setting");
        testutil::SaveScreenshot(dialog.GetSafeHwnd(), "quorra-user-setting");
        return static_cast<int>(ui::IDCANCEL);
    };
    dialog.DoModal();
}

TEST_F(UserAccountsTest, RecordsThePageCannotShowAreKeptAsTheyAre) {
    Open("first-design-16", [](Bytes& f) {
        // Level 7 has no name in the list and shows as "Unknown User", while the 7 itself stays
        // stored.
        win::StoreBE16(f.data() + RecordAt(1) + kUserLevelAt, 7);
        std::memset(f.data() + RecordAt(2) + kUserIdAt, 'v', kUserIdSize);  // no NUL
        win::StoreBE32(f.data() + RecordAt(2) + kUserPasswordLengthAt, 0xFFFFFFFF);
        // Record 5: a level, a password and carried bytes, but no ID: a free record.
        win::StoreBE16(f.data() + RecordAt(5) + kUserLevelAt, 1);
        f[RecordAt(5) + 60] = 0x42;
    });
    EXPECT_EQ(page->UserGrid().GetCellText(1, 1), "Unknown User");
    // Shown cut to 23 characters, as many as the dialog's ID edit takes, but not written back that
    // way.
    EXPECT_EQ(page->UserGrid().GetCellText(0, 2), QString(23, 'v'));
    EXPECT_EQ(page->UserGrid().RowCountGet(), 3);
    EXPECT_EQ(page->IsChanged(), 0);
    EXPECT_EQ(Differ(Close(), before), kNone);
}

TEST_F(UserAccountsTest, ASwitchEndsAnOpenDialogWithoutTakingItsEntries) {
    Open();
    steps = {[](ui::CDialog& d) {
        auto& dialog = dynamic_cast<CSystemUserDlg&>(d);
        // The text is typed but OK is not pressed. Switching to another page ends the dialog, and
        // "late" becomes neither a user nor a changed byte.
        dialog.IdEdit().SetWindowText("late");
        DLL_QuorraSwitch(PAGE_CHANNEL, 0);
        EXPECT_TRUE(dialog.HasEnded());
    }};
    page->OnAdd();
    EXPECT_EQ(Ids(), (QStringList{"ADMIN", "operator", "viewer"}));
    EXPECT_EQ(Differ(Close(), before), kNone);
}

TEST_F(UserAccountsTest, TheHostMayCloseThePagesWhileAUserDialogRuns) {
    Open();
    Select(1);
    steps = {[this](ui::CDialog& d) {
        dynamic_cast<CSystemUserDlg&>(d).IdEdit().SetWindowText("late");
        // Closes the pages while OnEdit is still on the call stack, waiting for this dialog.
        EXPECT_EQ(DLL_DeleteSetupBase(0), 1);
    }};
    // The fixture's pointer is cleared first, so that the fixture does not use the page after it
    // is gone; the call goes through the local copy.
    CQuorraSystem* running = page;
    page = nullptr;
    running->OnEdit();  // returns into a page that is gone, touching nothing of it
    EXPECT_EQ(CQuorraApp::Get().Frame(), nullptr);
    // Close works on the open page, so the file is read from disk instead.
    EXPECT_EQ(Differ(testutil::ReadBytes<Bytes>("setup.cfg"), before), kNone);
}

}  // namespace
