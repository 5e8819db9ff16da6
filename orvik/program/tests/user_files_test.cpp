// The user's files in the real program: a client password changed while
// config.ini cannot be written, and a start over a damaged site list.
#include <gtest/gtest.h>

#include <QString>

#include <cerrno>
#include <filesystem>
#include <string>

#include "orvik/core/client_password.h"
#include "orvik/core/site_info.h"
#include "orvik/core/tests/store_test_env.h"
#include "orvik/program/tests/program_session.h"
#include "orvik/program/tests/user_input.h"
#include "orvik/ui/client_password_dlg.h"
#include "orvik/ui/main_menu_bar.h"
#include "platform/win/text_codec.h"
#include "platform/win/user_file.h"
#include "testing/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;

// The fault is set through a free function and outlives any session, so the destructor clears it
// on every way out of the test, a failed ASSERT included.
struct FaultGuard {
    ~FaultGuard() { win::SetUserFileFault({}); }
};

// Gives the absolute path, the form in which the message boxes are expected to name a file. It
// depends on the current directory at the moment of the call.
std::string Here(const char* name) { return (fs::current_path() / name).lexically_normal().string(); }

// The boxes whose text holds `needle`.
int BoxesWith(const ui::CTestModalService& modal, const std::string& needle) {
    int n = 0;
    // Adds 0 or 1 for each box, so a box that holds the text twice still counts once.
    for (const auto& box : modal.boxes) n += box.text.contains(QString::fromStdString(needle));
    return n;
}

TEST(UserFiles, AClientPasswordChangedOnAFullDiscIsRefusedAndTheOldOneStillOpens) {
    FaultGuard guard;
    // Carries the file's bytes from the first session to the second; the inner block makes sure
    // that the first has ended before the next begins.
    std::string configAfter;
    {
        programtest::SessionOptions options;
        options.autoConnect = false;
        programtest::CProgramSession session(options);
        std::string error;
        ASSERT_TRUE(session.Start(&error)) << error;
        const std::string config = Here("config.ini");
        const std::string before = testutil::ReadBytes(config);

        // Returns the error number that a write is to fail with, or 0 to let it through. It is set
        // only after the start, so that the start-up runs undisturbed.
        win::SetUserFileFault(
            [](const std::string& path) { return path.find("config.ini") != std::string::npos ? ENOSPC : 0; });
        bool asked = false;
        // This handler runs while ChooseMenuCommand is still at work. Any other dialog is
        // cancelled, and `asked` proves that the password dialog really came up.
        session.AnswerOtherDialogs([&](ui::CDialog& d) {
            if (d.GetTemplateId() != orvik::CClientPassword::IDD) return ui::IDCANCEL;
            asked = true;
            d.ShowWindow(ui::SW_SHOW);  // as the modal loop shows it
            // EXPECT is used because an ASSERT would return without a value, which a lambda that
            // returns an int cannot do.
            EXPECT_TRUE(programtest::TypeInto(d, orvik::CClientPassword::IDC_OLD, storetest::kDefaultPassword));
            EXPECT_TRUE(programtest::TypeInto(d, orvik::CClientPassword::IDC_NEW, "n3wpass"));
            EXPECT_TRUE(programtest::TypeInto(d, orvik::CClientPassword::IDC_CONFIRM, "n3wpass"));
            EXPECT_TRUE(programtest::ClickControl(d, ui::IDOK));
            // OK must leave the dialog open after the failed write; the handler's IDCANCEL then
            // answers it.
            EXPECT_FALSE(d.HasEnded()) << "the dialog closed as if the password were stored";
            return ui::IDCANCEL;
        });
        ASSERT_TRUE(programtest::ChooseMenuCommand(session.Frame(), orvik::ID_FILE_CLIENT_PASSWORD));
        ASSERT_TRUE(asked) << "File offers no client password dialog";
        EXPECT_EQ(BoxesWith(session.Modal(), config), 1) << "no box names " << config;
        EXPECT_EQ(testutil::ReadBytes(config), before);
        orvik::CSiteInfo& store = session.Frame().GetSiteStore();
        // The store in memory must agree with the untouched file: 1 for the password that matches,
        // 0 for the refused one.
        EXPECT_EQ(store.CheckClientPassword(win::Utf8ToUtf16(storetest::kDefaultPassword)), 1);
        EXPECT_EQ(store.CheckClientPassword(u"n3wpass"), 0);
        // The fault is lifted before closing, so config.ini can be written again at the end of the
        // session. If the refused password had stayed in memory and were saved then, configAfter
        // would carry it into the next session.
        win::SetUserFileFault({});
        ASSERT_TRUE(session.Close());
        configAfter = testutil::ReadBytes(config);
    }

    // The next session over the same config.ini opens with the old password
    // (the start-up prompt types it) and not with the refused one.
    programtest::SessionOptions next;
    next.autoConnect = false;
    next.beforeStart = [&] { testutil::WriteBytes(Here("config.ini"), configAfter); };
    programtest::CProgramSession session(next);
    std::string error;
    ASSERT_TRUE(session.Start(&error)) << error;
    // Asked of the file and of the loaded store separately, as either could hold the refused
    // password without the other.
    EXPECT_EQ(orvik::CheckClientPasswordInConfig("config.ini", u"n3wpass"), 0);
    EXPECT_EQ(session.Frame().GetSiteStore().CheckClientPassword(u"n3wpass"), 0);
}

TEST(UserFiles, ADamagedSiteListIsNamedAtStartAndTheGroupsStayAsTheyAre) {
    static const char kRandom[] = "\x8b\x1f\xfe\x00\x13\x9c garbage \xff\xfe\xfd\n\x00\x00 \x01\x02";
    // The size is given because the bytes contain zeros: a string made from the pointer alone
    // would end at the first one. The 1 taken off is the literal's own terminator.
    const std::string damaged(kRandom, sizeof kRandom - 1);
    std::string groupsBefore;
    programtest::SessionOptions options;
    options.autoConnect = false;
    options.beforeStart = [&] {
        testutil::WriteBytes(Here("connect.ini"), damaged);
        groupsBefore = testutil::ReadBytes(Here("grouplist.ini"));
    };
    programtest::CProgramSession session(options);
    std::string error;
    ASSERT_TRUE(session.Start(&error)) << error;
    // Rules out that the comparison at the end passes merely because both reads came back empty.
    ASSERT_FALSE(groupsBefore.empty());
    const std::string connect = Here("connect.ini");
    EXPECT_EQ(BoxesWith(session.Modal(), connect), 1) << "no box names " << connect;
    // This name contains the plain path too, so with both counts at 1 a single box names the
    // damaged file and its copy.
    EXPECT_EQ(BoxesWith(session.Modal(), connect + ".damaged"), 1);
    EXPECT_EQ(testutil::ReadBytes(connect + ".damaged"), damaged);
    ASSERT_TRUE(session.Close());
    // Nothing was rebuilt from it, at start or at the end.
    EXPECT_EQ(testutil::ReadBytes(connect), damaged);
    EXPECT_EQ(testutil::ReadBytes(Here("grouplist.ini")), groupsBefore);
}

}  // namespace
