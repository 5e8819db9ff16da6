// The export password and DST dialogs, driven as a user would through the
// modal service.
#include <gtest/gtest.h>

#include <cstring>

#include "libs/carvell/export_dst.h"
#include "libs/carvell/export_password.h"
#include "libs/carvell/tests/dialogs/dialog_fixture.h"

namespace carvell {
namespace {

using namespace ui;
using P = CExportPassword;

// A pair of edit texts: what a run types before an OK press, or what the two edits hold after it.
struct Typed {
    QString password, confirm;
};

// Runs the dialog; each OK press types the next pair, and the run ends with
// Cancel when the pairs are used up and the dialog is still open.
struct PasswordRun {
    int result = 0;
    std::vector<QString> boxes;
    std::vector<Typed> left;  // what the edits held after each press
    // Room for 15 bytes of password and the terminating NUL.
    uint8_t bytes[16] = {};
};

// The handler plays the user and must be in place before DoModal; the code it returns is what the
// tests expect from DoModal. A refusal leaves the dialog open, so the next pair goes into the same
// dialog. An empty list cancels at once.
PasswordRun RunPassword(const std::vector<Typed>& presses) {
    test::DialogEnvironment env;
    PasswordRun run;
    CConfigFileIO texts;
    texts.m_strFileName = u"Language\\English.ini";
    env.service.onDialog = [&](CDialog& d) {
        for (const Typed& t : presses) {
            d.SetDlgItemText(P::IDC_PASSWORD, t.password);
            d.SetDlgItemText(P::IDC_CONFIRM, t.confirm);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            // Read before the check for an end, so `left` gets one entry for each press, the
            // accepted one included.
            run.left.push_back({d.GetDlgItemText(P::IDC_PASSWORD), d.GetDlgItemText(P::IDC_CONFIRM)});
            if (d.HasEnded()) return d.GetEndCode();
        }
        return IDCANCEL;
    };
    P dialog(texts, nullptr);
    run.result = dialog.DoModal();
    // Copied after a cancel too, so a test can see that a refused password left nothing in the
    // result.
    std::memcpy(run.bytes, dialog.GetPassword(), sizeof run.bytes);
    for (const auto& b : env.service.boxes) run.boxes.push_back(b.text);
    return run;
}

// Each refusal shows one box, but the edits fare differently: a short password clears both, a
// failed confirmation clears only the second, and a password with too many bytes clears neither.
TEST(ExportPassword, RefusalsKeepTheDialogOpen) {
    const QString shortText = "The password is too short. The minimum number of character is 4.";
    struct Case {
        const char* name;
        Typed typed;
        QString message;
        Typed left;
    } cases[] = {
        {"empty", {"", ""}, "Enter a password.", {"", ""}},
        {"three characters", {"abc", "abc"}, shortText, {"", ""}},
        {"mismatch", {"abcdef", "abcdeg"}, "The password and its confirmation differ.", {"abcdef", ""}},
        {"case differs", {"Abcdef", "abcdef"}, "The password and its confirmation differ.", {"Abcdef", ""}},
        // Twelve two-byte characters do not fit the 15 bytes of the result.
        {"multibyte too long",
         {QString(12, QChar(0xE9)), QString(12, QChar(0xE9))},
         "Enter a password.",
         {QString(12, QChar(0xE9)), QString(12, QChar(0xE9))}},
    };
    // One press per run: the dialog is still open after the refusal, so the IDCANCEL comes from
    // the run's own fallback and shows that OK did not close it.
    for (const Case& c : cases) {
        const PasswordRun run = RunPassword({c.typed});
        EXPECT_EQ(run.result, IDCANCEL) << c.name;
        ASSERT_EQ(run.boxes.size(), 1u) << c.name;
        EXPECT_EQ(run.boxes[0], c.message) << c.name;
        ASSERT_EQ(run.left.size(), 1u);
        EXPECT_EQ(run.left[0].password, c.left.password) << c.name;
        EXPECT_EQ(run.left[0].confirm, c.left.confirm) << c.name;
        EXPECT_EQ(run.bytes[0], 0) << c.name;
    }
}

TEST(ExportPassword, TwelveCharactersConfirmedAreTaken) {
    // Both pairs go into one dialog, so a refusal must not spoil a later good password. Twelve
    // ASCII characters and the NUL take 13 of the 16 bytes.
    const PasswordRun run = RunPassword({{"abc", "abc"}, {"Twelve-chars", "Twelve-chars"}});
    EXPECT_EQ(run.result, IDOK);
    EXPECT_EQ(run.boxes.size(), 1u);  // the short one
    EXPECT_STREQ(reinterpret_cast<const char*>(run.bytes), "Twelve-chars");
    // Six two-byte characters fit: 12 bytes and the NUL.
    const PasswordRun wide = RunPassword({{QString(6, QChar(0xE9)), QString(6, QChar(0xE9))}});
    EXPECT_EQ(wide.result, IDOK);
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(wide.bytes)), 12u);
}

TEST(ExportPassword, EditsHideAndLimitTheText) {
    test::DialogEnvironment env;
    CConfigFileIO texts;
    texts.m_strFileName = u"Language\\English.ini";
    env.service.onDialog = [](CDialog& d) {
        for (UINT id : {P::IDC_PASSWORD, P::IDC_CONFIRM}) {
            auto* e = dynamic_cast<CEdit*>(d.GetDlgItem(int(id)));
            EXPECT_EQ(e->GetPasswordChar(), u'*');
            // The limit counts characters but the result is bounded in bytes: 12 two-byte
            // characters are within the limit yet need 24 bytes, so OK still has to check the
            // length.
            EXPECT_EQ(e->GetLimitText(), 12u);
        }
        EXPECT_EQ(d.GetWindowText(), "Password");
        EXPECT_EQ(d.GetDlgItemText(P::IDC_NEW_LABEL), "New password");
        return IDCANCEL;
    };
    P dialog(texts, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// The first case covers the default, the other two an explicit choice; choosing item 0 by hand
// must give the same answer as touching nothing.
TEST(ExportDst, AnswersFollowTheChoice) {
    test::DialogEnvironment env;
    struct Case {
        int item;  // -1: OK on the untouched dialog
        int answer;
    } cases[] = {{-1, CExportDST::DST_OFF}, {1, CExportDST::DST_ON}, {0, CExportDST::DST_OFF}};
    for (const Case& c : cases) {
        // Set anew for each case because it captures `c` by reference, which is valid only during
        // this pass of the loop.
        env.service.onDialog = [&](CDialog& d) {
            auto* combo = dynamic_cast<CComboBox*>(d.GetDlgItem(CExportDST::IDC_DST_CHOICE));
            EXPECT_EQ(combo->GetLBText(0), "DST off");
            EXPECT_EQ(combo->GetLBText(1), "DST on");
            if (c.item >= 0) combo->ChooseItem(c.item);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            // There is no fallback to IDCANCEL here: the result is IDOK only if the press itself
            // ended the dialog.
            return d.GetEndCode();
        };
        CExportDST dialog(nullptr, u"Language\\English.ini");
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.GetAnswer(), c.answer) << c.item;
    }
}

}  // namespace
}  // namespace carvell
