// The remote login dialog, answered through the modal service.
#include "orvik/ui/remote_login_dlg.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <string>

#include "platform/ui/edit.h"
#include "platform/ui/modal_service.h"
#include "orvik/ui/tests/english_folder.h"
#include "testing/support/screenshot.h"

namespace {

using namespace ui;
using orvik::CRemoteLoginDlg;

// Plays the operator of the remote login dialog: the modal service's callback fills the boxes and
// presses OK, and its return value is what DoModal gives back. A test builds the fixture first,
// because the dialog takes its texts from it, and sets the callback before DoModal. Afterwards the
// outcome is read from the end code, the message boxes the service recorded and the two text
// buffers of the dialog object.
struct LoginFixture : testutil::EnglishFolder {
    LoginFixture() : EnglishFolder("remote-login") {}
    CTestModalService service;
    // Types both texts, presses OK and gives the end code (IDCANCEL while open).
    int Run(CRemoteLoginDlg& dlg, const QString& user, const QString& password) {
        // The callback refers to the parameters of Run, so it serves only the DoModal below; a
        // dialog opened later needs a callback of its own.
        service.onDialog = [&](CDialog& d) {
            d.SetDlgItemText(CRemoteLoginDlg::IDC_USER, user);
            d.SetDlgItemText(CRemoteLoginDlg::IDC_PASSWORD, password);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return d.HasEnded() ? d.GetEndCode() : IDCANCEL;
        };
        return dlg.DoModal();
    }
};

TEST(RemoteLoginDlg, ChecksUserAndPasswordByProtocol) {
    struct Case {
        const char* site;
        int protocol;
        const char* user;
        const char* password;
        int result;
        const char* message;  // empty: none shown
    };
    // The second row has a user but no site name and is refused with the same message as a missing
    // user.
    const Case cases[] = {
        {"Gate", 0, "", "pw", IDCANCEL, "Enter a user ID."},
        {"", 0, "admin", "pw", IDCANCEL, "Enter a user ID."},
        {"Gate", 0, "admin", "", IDOK, ""},  // a user without a password
        {"Gate", 1, "admin", "", IDOK, ""},
        {"Gate", 0, "admin", "1234", IDOK, ""},
    };
    for (const Case& c : cases) {
        // A new fixture for each row keeps the list of boxes to that row, so a count of 1 means
        // one message for one press of OK.
        LoginFixture f;
        CRemoteLoginDlg dlg(c.site, c.protocol, nullptr, f.text);
        EXPECT_EQ(f.Run(dlg, c.user, c.password), c.result) << c.site << "/" << c.user << "/" << c.password;
        if (*c.message) {
            ASSERT_EQ(f.service.boxes.size(), 1u);
            EXPECT_EQ(f.service.boxes[0].text, c.message);
            EXPECT_EQ(dlg.m_szUserID[0], u'\0');  // nothing taken while refused
        } else {
            EXPECT_TRUE(f.service.boxes.empty());
            EXPECT_EQ(std::u16string(dlg.m_szUserID), QString(c.user).toStdU16String());
            EXPECT_EQ(std::u16string(dlg.m_szPassword), QString(c.password).toStdU16String());
        }
    }
}

TEST(RemoteLoginDlg, LimitsTheBoxesAndShowsItself) {
    LoginFixture f;
    CRemoteLoginDlg dlg("Warehouse", 0, nullptr, f.text);
    f.service.onDialog = [](CDialog& d) {
        auto* user = dynamic_cast<CEdit*>(d.GetDlgItem(CRemoteLoginDlg::IDC_USER));
        auto* password = dynamic_cast<CEdit*>(d.GetDlgItem(CRemoteLoginDlg::IDC_PASSWORD));
        EXPECT_EQ(user->GetLimitText(), 23u);
        EXPECT_EQ(password->GetLimitText(), 12u);
        EXPECT_EQ(d.GetWidget()->focusWidget(), user->GetWidget());  // the box the dialog gives its focus
        EXPECT_EQ(d.GetWindowText(), "Remote Login");
        EXPECT_EQ(d.GetDlgItemText(CRemoteLoginDlg::IDC_SITE), "Warehouse");
        // Both boxes hold text when the callback cancels, so the last check shows that typed text
        // is dropped, not that there was none.
        d.SetDlgItemText(CRemoteLoginDlg::IDC_USER, "operator");
        d.SetDlgItemText(CRemoteLoginDlg::IDC_PASSWORD, "secret");
        testutil::SaveScreenshot(d.m_hWnd, "remote_login");
        return IDCANCEL;
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_szUserID[0], u'\0');  // Cancel takes nothing
}

}  // namespace
