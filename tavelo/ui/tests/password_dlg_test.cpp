// The password prompt of protected exports: the digest of what is typed
// against the file's, the short and wrong messages, the 12-character edit.
#include "common/md5/md5.h"
#include "platform/ui/modal_service.h"
#include "tavelo/ui/password_dlg.h"
#include "tavelo/ui/viewer_texts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace tavelo;

// The tests give the prompt the digest of a known password, feed it entries as a user would, and
// check the end code and the messages. Prompt runs the modal dialog with a callback that types and
// presses OK; the later tests drive the edit with key events and call the digest comparison
// directly.
CMD5::Digest16 DigestOf(const std::string& text) { return g_md5.Digest(text.data(), text.size()); }

// Keeps the texts and the service together for one run; the boxes and dialogs it collects are read
// after Run has returned, so each case takes a new one.
struct Prompt {
    CViewerTexts texts;  // no language file: the built-in texts
    ui::CTestModalService service;
    // Runs the dialog for a file whose password is `password`, types each
    // of `attempts` and presses OK; the end code.
    int Run(const CMD5::Digest16& digest, const std::vector<std::string>& attempts) {
        CPasswordDlg dialog(texts, nullptr);
        dialog.SetDigest(digest.data());
        // Called while DoModal is running, in place of the user.
        service.onDialog = [&](ui::CDialog&) {
            for (const std::string& a : attempts) {
                dialog.Edit().SetWindowText(QString::fromStdString(a));
                dialog.OnOK();
                // An accepted entry ends the dialog, so later attempts are not typed into it.
                if (dialog.HasEnded()) break;
                // A refused entry must leave the edit empty for the next try.
                EXPECT_TRUE(dialog.Edit().GetWindowText().isEmpty()) << a;
            }
            // Reached with no accepted entry, this is the user giving up. After a successful OnOK
            // the cases still expect IDOK, so the dialog's own end code must win over this value.
            return ui::IDCANCEL;
        };
        return dialog.DoModal();
    }
};

// The first case types the right password and is still refused: "abc" has three characters, and
// the length is judged before the digest. "secreT" shows that case matters.
TEST(PasswordDlg, ShortAndWrongEntriesAreRefusedUntilTheRightOne) {
    const struct Case {
        std::string password;
        std::vector<std::string> attempts;
        int result;
        std::vector<const char*> messages;
    } cases[] = {
        {"abc", {"abc"}, ui::IDCANCEL, {"The password is too short. The minimum number of character is 4."}},
        {"abcdefghijkl", {"abcdefghijkl"}, ui::IDOK, {}},
        {"secret", {"secreT", "secret"}, ui::IDOK, {"Invalid password !  Please enter a valid password."}},
        {"secret", {"sec", "secret"}, ui::IDOK, {"The password is too short. The minimum number of character is 4."}},
    };
    for (const Case& c : cases) {
        Prompt prompt;
        EXPECT_EQ(prompt.Run(DigestOf(c.password), c.attempts), c.result) << c.password;
        // Stops here on a wrong count, since the loop below indexes both lists by the same number.
        ASSERT_EQ(prompt.service.boxes.size(), c.messages.size()) << c.password;
        for (size_t i = 0; i < c.messages.size(); ++i)
            EXPECT_EQ(prompt.service.boxes[i].text, QString(c.messages[i])) << c.password;
        // The dialog is opened once, however many entries were refused.
        EXPECT_EQ(prompt.service.dialogs, std::vector<win::UINT>{IDD_PASSWORD});
    }
}

TEST(PasswordDlg, TheEditTakesTwelveCharactersShownAsStars) {
    CViewerTexts texts;
    CPasswordDlg dialog(texts, nullptr);
    ASSERT_TRUE(dialog.Create(IDD_PASSWORD));
    EXPECT_EQ(dialog.GetWindowText(), "Password");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_PASSWORD_PROMPT), "Enter password");
    EXPECT_EQ(dialog.Edit().GetPasswordChar(), u'*');
    QWidget* edit = dialog.Edit().GetWidget();
    edit->setFocus();
    // Thirteen letters, one more than fits: the "m" must be dropped. They go in as key events so
    // that the limit on typing is what is tested. Qt's letter keys are consecutive, so 'c' gives
    // Key_A + 2.
    for (char c : std::string("abcdefghijklm")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c - 'a'), Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(edit, &press);
    }
    EXPECT_EQ(dialog.Edit().GetWindowText(), "abcdefghijkl");
    dialog.DestroyWindow();
}

TEST(PasswordDlg, AZeroDigestMatchesNothing) {
    CViewerTexts texts;
    CPasswordDlg dialog(texts, nullptr);
    const uint8_t zero[16] = {};
    dialog.SetDigest(zero);
    char text[16] = {};
    EXPECT_FALSE(dialog.MatchesDigest(text));
    std::strcpy(text, "1234");
    EXPECT_FALSE(dialog.MatchesDigest(text));
    // The same buffer matches now, so the refusal just before came from the digest and not from
    // the text.
    dialog.SetDigest(DigestOf("1234").data());
    EXPECT_TRUE(dialog.MatchesDigest(text));
}

}  // namespace
