// The start-up prompt, the client-password dialog, the busy popup and the
// about box, driven offscreen through the modal service.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "orvik/core/client_password.h"
#include "orvik/core/site_info.h"
#include "orvik/core/tests/store_test_env.h"
#include "orvik/ui/about_dlg.h"
#include "orvik/ui/client_password_dlg.h"
#include "orvik/ui/password_dlg.h"
#include "orvik/ui/splash_dlg.h"
#include "platform/ui/modal_service.h"
#include "testing/support/file_bytes.h"
#include "testing/support/screenshot.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/temp_folder.h"

namespace {

using namespace ui;

// Plays the user in the start-up prompt, the password change and the about box through the modal
// service's callback, and drives the busy popup directly, since that is created and shown without
// DoModal. A test makes its Folder first: it becomes the working folder, so the configuration,
// pictures and language files found there are just those the test wrote. The callbacks copy
// control texts into locals while the dialog still exists, and the checks follow once DoModal has
// returned.
struct Folder {
    testutil::TempFolder dir{"startup-dialogs"};
    testutil::ScopedWorkingFolder here{dir.path()};
    Folder() { storetest::UseTestSettings(); }
    std::string Config() const { return dir.path() + "/config.ini"; }
};

// Types each text in turn into the edit and presses OK, until the dialog ends.
int TypeAll(CDialog& d, UINT edit, const std::vector<QString>& typed, bool tick = false) {
    // The tick has to be there before the OK that ends the dialog, because no later press follows.
    if (tick) d.CheckDlgButton(orvik::CPasswordDlg::IDC_AUTO_CONNECT, BST_CHECKED);
    for (const QString& t : typed) {
        d.SetDlgItemText(edit, t);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // Texts after the accepted one are not typed.
        if (d.HasEnded()) return d.GetEndCode();
    }
    // Here this means that every text was refused and the dialog is still open, so a callback may
    // go on typing into it.
    return IDCANCEL;
}

TEST(PasswordDlg, DefaultOpensWithoutConfigAndWrongOnesAreRefused) {
    Folder f;
    CTestModalService service;
    QString left;
    service.onDialog = [&](CDialog& d) {
        const int r = TypeAll(d, orvik::CPasswordDlg::IDC_PASSWORD, {"111111", "wrong!!!"});
        // Read between the refusals and the next try, to show that a refused text is cleared from
        // the box.
        left = d.GetDlgItemText(orvik::CPasswordDlg::IDC_PASSWORD);
        testutil::SaveScreenshot(d.GetSafeHwnd(), "password-prompt");
        // The same open dialog now gets the default password: two refusals do not end the prompt.
        // The tick made here is what sets m_nAutoConnect to 1.
        if (r == IDCANCEL) return TypeAll(d, orvik::CPasswordDlg::IDC_PASSWORD, {storetest::kDefaultPassword}, true);
        return r;
    };
    // Nothing has written config.ini in this folder, which is the case in which the default
    // password opens.
    orvik::CPasswordDlg dlg(f.Config());
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nAutoConnect, 1);
    EXPECT_TRUE(left.isEmpty());
    // One box for each of the two refused texts and none for the accepted one.
    ASSERT_EQ(service.boxes.size(), 2u);
    EXPECT_EQ(service.boxes[0].text, "The password you typed is incorrected.");
    EXPECT_EQ(service.boxes[0].caption, "Orvik Password");
}

// A stored password opens with six characters or more; a shorter one is
// refused as too short even when typed right.
TEST(PasswordDlg, StoredPasswordOpensFromSixCharacters) {
    struct Case {
        const char16_t* stored;
        int end;
        const char* lastMessage;
    };
    // An accepted password shows no message, so in the first two rows the last message is the one
    // for the default password typed before it. Six characters is the shortest that opens; five
    // fails on its length although it matches the record.
    for (const Case& c : {Case{u"abcdefgh", IDOK, "The password you typed is incorrected."},
                          Case{u"abcdef", IDOK, "The password you typed is incorrected."},
                          Case{u"abcde", IDCANCEL, "Password must be at least six."}}) {
        SCOPED_TRACE(QString::fromUtf16(c.stored).toStdString());
        Folder f;
        // The record must be in the file before the prompt runs. From then on the default password
        // is just another wrong one.
        ASSERT_TRUE(orvik::ClientPasswordRecord::FromPassword(c.stored, 1000).WriteConfig(f.Config()));
        CTestModalService service;
        QString left;
        service.onDialog = [&](CDialog& d) {
            const int r = TypeAll(d, orvik::CPasswordDlg::IDC_PASSWORD,
                                  {storetest::kDefaultPassword, QString::fromUtf16(c.stored)});
            left = d.GetDlgItemText(orvik::CPasswordDlg::IDC_PASSWORD);
            return r;
        };
        orvik::CPasswordDlg dlg(f.Config());
        EXPECT_EQ(dlg.DoModal(), c.end);
        EXPECT_EQ(dlg.m_nAutoConnect, 0);
        EXPECT_TRUE(left.isEmpty());
        ASSERT_FALSE(service.boxes.empty());
        EXPECT_EQ(service.boxes.front().text, "The password you typed is incorrected.");  // the default no longer opens
        EXPECT_EQ(service.boxes.back().text, c.lastMessage);
        // The default password always costs one box. The stored one adds a second only when it is
        // too short: 1 for "abcdef", 2 for "abcde".
        EXPECT_EQ(service.boxes.size(), c.end == IDOK ? 1u : 2u);
    }
}

TEST(PasswordDlg, DamagedStoreRefusesEverything) {
    Folder f;
    // The entries exist but the hash is not hexadecimal. A damaged record must not be treated like
    // a missing one, or the default password would open the program again.
    testutil::WriteBytes(f.Config(), "[Password]\nClientPWHash=zz\nClientPWSalt=01\nClientPWIter=5\n");
    CTestModalService service;
    service.onDialog = [&](CDialog& d) {
        return TypeAll(d, orvik::CPasswordDlg::IDC_PASSWORD, {storetest::kDefaultPassword, "zz", ""});
    };
    orvik::CPasswordDlg dlg(f.Config());
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Three texts typed, three refusals, and the prompt is still open at the end.
    EXPECT_EQ(service.boxes.size(), 3u);
}

// One run of the change dialog: the texts for its three boxes and the refusal expected. The
// message also selects the checks, those for an unchanged password or those for a stored one.
struct ChangeCase {
    const char* old;
    const char* next;
    const char* confirm;
    const char* message;  // null: stored
};

TEST(ClientPassword, ChecksAndStoresTheNewPassword) {
    // Each refused row has a single mistake. In the second the new texts agree and the old one is
    // right, so only the length is wrong; in the third they differ in the last letter, which gives
    // the same message as a wrong old password.
    const ChangeCase cases[] = {
        {"000000", "abcdef", "abcdef", "The password you typed is incorrected."},
        {storetest::kDefaultPassword, "abcde", "abcde", "Password must be at least six."},
        {storetest::kDefaultPassword, "abcdef", "abcdeg", "The password you typed is incorrected."},
        {storetest::kDefaultPassword, "abcdef", "abcdef", nullptr},
        {storetest::kDefaultPassword, "abcdefgh", "abcdefgh", nullptr},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(std::string(c.next) + "/" + c.confirm);
        Folder f;
        orvik::CSiteInfo store;
        // Loaded while the folder has no config.ini, so the store starts with the default password
        // that most rows give as the old one.
        store.Load();
        orvik::CLanguageText text;
        text.Choose(1033);
        CTestModalService service;
        bool emptied = false;
        service.onDialog = [&](CDialog& d) {
            d.SetDlgItemText(orvik::CClientPassword::IDC_OLD, c.old);
            d.SetDlgItemText(orvik::CClientPassword::IDC_NEW, c.next);
            d.SetDlgItemText(orvik::CClientPassword::IDC_CONFIRM, c.confirm);
            testutil::SaveScreenshot(d.GetSafeHwnd(), "client-password");
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            // Looked at after OK but inside the callback, while the controls can still be read. A
            // refusal must clear all three boxes, not only the wrong one.
            emptied = d.GetDlgItemText(orvik::CClientPassword::IDC_OLD).isEmpty() &&
                      d.GetDlgItemText(orvik::CClientPassword::IDC_NEW).isEmpty() &&
                      d.GetDlgItemText(orvik::CClientPassword::IDC_CONFIRM).isEmpty();
            return d.HasEnded() ? d.GetEndCode() : IDCANCEL;
        };
        orvik::CClientPassword dlg(nullptr, store, text);
        const int result = dlg.DoModal();
        const std::u16string next = QString(c.next).toStdU16String();
        // Read anew from the file, so that the checks below compare what was written with what the
        // store holds in memory. After a refusal both must be unchanged; after a success both must
        // accept the new password.
        const auto saved = orvik::ClientPasswordRecord::ReadConfig(f.Config());
        if (c.message) {
            EXPECT_EQ(result, IDCANCEL);
            ASSERT_EQ(service.boxes.size(), 1u);
            EXPECT_EQ(service.boxes[0].text, c.message);
            EXPECT_TRUE(emptied);
            EXPECT_EQ(store.CheckClientPassword(QString(storetest::kDefaultPassword).toStdU16String()), 1);
            EXPECT_NE(saved.Check(next), 1);
        } else {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(service.boxes.empty());
            EXPECT_EQ(store.CheckClientPassword(next), 1);
            // The file must hold a hash record and not the password as typed.
            EXPECT_EQ(saved.kind(), orvik::ClientPasswordRecord::Kind::Hash);
            EXPECT_EQ(saved.Check(next), 1);
            // The same question through the function that reads the file by itself, without a
            // loaded store.
            EXPECT_EQ(orvik::CheckClientPasswordInConfig(f.Config(), next), 1);
        }
    }
}

TEST(SplashDlg, PopsUpWithTheTextAndHoldsTheMouse) {
    Folder f;
    orvik::CSplashDlg popup;
    ASSERT_TRUE(popup.Create());
    EXPECT_FALSE(popup.IsWindowVisible());
    EXPECT_FALSE(popup.HasPicture());  // no Image/msgback.bmp here

    popup.Popup("Auto Connecting .....");
    EXPECT_TRUE(popup.IsShown());
    EXPECT_TRUE(popup.IsWindowVisible());
    EXPECT_EQ(popup.GetDlgItemText(orvik::CSplashDlg::IDC_TEXT), "Auto Connecting .....");
    EXPECT_EQ(CWnd::GetCapture(), &popup);

    // A true result means the message is used up and goes no further. Otherwise Enter or Escape
    // would reach the default handling of a dialog, which closes it, while the program is still
    // busy.
    for (UINT key : {VK_RETURN, VK_ESCAPE}) {
        win::MSG m{};
        m.hwnd = popup.GetSafeHwnd();
        m.message = win::WM_KEYDOWN;
        m.wParam = key;
        EXPECT_TRUE(popup.PreTranslateMessage(&m));
    }
    EXPECT_TRUE(popup.IsWindowVisible());

    // Dismiss must give back the mouse as well as hide the popup, or clicks would keep going to a
    // window no one sees. The window itself remains until DestroyWindow.
    popup.Dismiss();
    EXPECT_FALSE(popup.IsShown());
    EXPECT_FALSE(popup.IsWindowVisible());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    popup.DestroyWindow();
}

TEST(SplashDlg, PaintsItsPictureUnderTheText) {
    Folder f;
    // The picture is saved before Create, as HasPicture is expected to be true straight after it.
    // BMP keeps colours exactly, so the pixel can be compared without a tolerance.
    QImage back(360, 72, QImage::Format_RGB888);
    back.fill(QColor(0, 200, 0));
    ASSERT_TRUE(QDir(QString::fromStdString(f.dir.path())).mkpath("Image"));
    ASSERT_TRUE(back.save(QString::fromStdString(f.dir.path() + "/Image/msgback.bmp"), "BMP"));
    orvik::CSplashDlg popup;
    ASSERT_TRUE(popup.Create());
    EXPECT_TRUE(popup.HasPicture());
    popup.Popup("Auto Connecting .....");
    const QImage shot = popup.GetWidget()->grab().toImage();
    // A point near the corner, away from the text, where only the picture should show.
    EXPECT_EQ(QColor(shot.pixel(4, 4)), QColor(0, 200, 0));
    testutil::SaveScreenshot(popup.GetSafeHwnd(), "busy-popup");
    popup.Dismiss();
    popup.DestroyWindow();
}

TEST(AboutDlg, TextsFromTheLanguageFileOrTheirDefaults) {
    Folder f;
    ASSERT_TRUE(QDir(QString::fromStdString(f.dir.path())).mkpath("Language"));
    // The language file exists but has only a menu entry, so the about box finds none of its texts
    // there. It is written before Choose picks the language.
    testutil::WriteBytes(f.dir.path() + "/Language/English.ini", "[MENU]\nID_MENU_FILE=File\n");
    orvik::CLanguageText text;
    text.Choose(1033);
    CTestModalService service;
    QString title, version, license;
    service.onDialog = [&](CDialog& d) {
        title = d.GetWindowText();
        version = d.GetDlgItemText(orvik::CAboutDlg::IDC_VERSION);
        license = d.GetDlgItemText(orvik::CAboutDlg::IDC_LICENSE);
        testutil::SaveScreenshot(d.GetSafeHwnd(), "about-box");
        // No button is pressed: the code returned here is what DoModal gives back.
        return IDOK;
    };
    orvik::CAboutDlg about(nullptr, text);
    EXPECT_EQ(about.DoModal(), IDOK);
    // The file lacks them: the built-in English texts.
    EXPECT_EQ(title, "About Orvik");
    EXPECT_EQ(version, "Orvik : 3.0.9.0080");
    EXPECT_EQ(license, "This software uses libraries from the FFmpeg project under the LGPLv2.1");
}

}  // namespace
