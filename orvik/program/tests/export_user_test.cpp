// Exporting as the user does it, with clicks and keys in the program's
// export dialog against the simulated recorder of demo.scenario (which takes
// an export password): an export with a password comes out protected and
// the viewer asks for it, refusing a wrong one and playing with the right
// one; a recorder whose export has no place for a password gets the job
// refused with the reason; and a disc drive picked in the folder picker
// takes the export onto its disc.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "orvik/program/tests/export_session.h"
#include "platform/ui/common_dialogs.h"
#include "tavelo/app/viewer_dlg.h"
#include "tavelo/ui/password_dlg.h"
#include "testing/support/screenshot.h"

namespace {

namespace fs = std::filesystem;
using namespace exporttest;
using W = carvell::CExportDlgWnd;

constexpr char kPassword[] = "open sesame";

// A short export (the recorder sends these many records for the minute).
void ShortExports(tk_recorder::TkScenario& s) { s.exportStream.records = 40; }

// The viewer's window over an exported file, with the sound going nowhere.
struct Viewer {
    tavelo::CViewerDlg window{[] {
        tavelo::DisplayThreadServices services;
        services.audio = std::make_unique<tavelo::CViewerAudioPlayer>(media::CreateNullWaveOut(), nullptr);
        return services;
    }};
    explicit Viewer(const fs::path& file) {
        window.StartDisplayThread();
        window.SetOpenPath(file.string());
    }
    ~Viewer() {
        if (window.IsWindow()) window.DestroyWindow();
    }
};

TEST(ExportByTheUser, AnExportWithAPasswordIsProtectedAndTheViewerAsksForIt) {
    ExportDialog d;
    ASSERT_NO_FATAL_FAILURE(d.Open(ShortExports));
    d.ClickCamera(0);
    d.TypeLastHoursFirstMinute();
    d.TickPassword(kPassword);
    d.ClickOn(W::IDC_ADD);
    ASSERT_EQ(d.thread->GetJobCount(), 1);
    d.Shot("orvik-export-password");
    EXPECT_EQ(d.ClickRowAndExport(0), uint32_t(carvell::EXPORT_STATUS_COMPLETE));
    // The request carried the password: the second layout.
    const auto requests = d.session->Recorder().ReceivedWithCode("816");
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_GE(requests[0].body.size(), 60u);
    EXPECT_EQ(requests[0].body[37], 5);
    d.Close();

    const std::vector<fs::path> files = FilesUnder(d.exports, ".exp");
    ASSERT_EQ(files.size(), 1u);
    // Without the password the viewer's player says the file is protected;
    // with it, it plays all.
    int status = -1;
    const std::string refused = RunProgram(std::string(ZR_PLAY) + " '" + files[0].string() + "' 2>&1", &status);
    EXPECT_NE(status, 0) << refused;
    EXPECT_NE(refused.find("is protected by a password"), std::string::npos) << refused;
    const std::string played =
        RunProgram(std::string(ZR_PLAY) + " --password '" + kPassword + "' '" + files[0].string() + "'", &status);
    EXPECT_EQ(status, 0) << played;
    EXPECT_EQ(played.find("\nshown 0\n"), std::string::npos) << played;

    // The viewer's window: a wrong password is refused and asked again,
    // the right one plays the file to its end.
    Viewer viewer(files[0]);
    ui::CTestModalService& modal = d.session->Modal();
    modal.boxes.clear();
    int asked = 0;
    modal.onDialog = [&](ui::CDialog& prompt) {
        if (prompt.GetTemplateId() != tavelo::IDD_PASSWORD) return ui::IDCANCEL;
        ++asked;
        prompt.ShowWindow(ui::SW_SHOW);
        testutil::SaveScreenshot(prompt.GetSafeHwnd(), "tavelo-export-password");
        for (const char* typed : {"not the one", kPassword}) {
            EXPECT_TRUE(programtest::TypeInto(prompt, tavelo::IDC_PASSWORD_EDIT, typed));
            EXPECT_TRUE(programtest::ClickControl(prompt, ui::IDOK));
            if (prompt.HasEnded()) break;
        }
        return prompt.HasEnded() ? prompt.GetEndCode() : ui::IDCANCEL;
    };
    ASSERT_TRUE(viewer.window.Create(tavelo::IDD_VIEWER_DIALOG));
    ASSERT_TRUE(win::PumpWaitFor([&] { return asked > 0; }, 30000)) << "the viewer did not ask for the password";
    ASSERT_EQ(modal.boxes.size(), 1u) << "the wrong password was not refused";
    EXPECT_TRUE(win::PumpWaitFor([&] { return viewer.window.PositionSlider().GetPos() == 100; }, 60000))
        << "the file did not play with the right password";
    testutil::SaveScreenshot(viewer.window.GetSafeHwnd(), "tavelo-export-password-played");
    modal.onDialog = nullptr;
}

// The recorder takes an export password but writes an export version with
// no place for one: the job is refused with the reason, and nothing of the
// unprotected file is left.
TEST(ExportByTheUser, AnExportWhoseFileCannotKeepThePasswordIsRefused) {
    ExportDialog d;
    ASSERT_NO_FATAL_FAILURE(d.Open([](tk_recorder::TkScenario& s) {
        ShortExports(s);
        s.exportStream.version = 4;
    }));
    d.ClickCamera(0);
    d.TypeLastHoursFirstMinute();
    d.TickPassword(kPassword);
    d.ClickOn(W::IDC_ADD);
    ASSERT_EQ(d.thread->GetJobCount(), 1);
    EXPECT_EQ(d.ClickRowAndExport(0), uint32_t(carvell::EXPORT_STATUS_FAILED));
    EXPECT_EQ(d.Result(0), uint32_t(carvell::EXPORT_RESULT_NOT_PROTECTED));
    EXPECT_TRUE(d.StatusTextBecomes(
        0, d.Text(u"EXPORT", u"ID_EXPORT_FAIL") + " (" + d.Text(u"MESSAGE", u"ID_MSG_EXPORT_NO_PASSWORD") + ")"))
        << d.StatusText(0);
    d.Shot("orvik-export-password-refused");

    // Without a password the same export is written.
    d.ClickOn(W::IDC_PASSWORD);  // the box cleared
    d.ClickOn(W::IDC_ADD);
    ASSERT_EQ(d.thread->GetJobCount(), 2);
    EXPECT_EQ(d.ClickRowAndExport(1), uint32_t(carvell::EXPORT_STATUS_COMPLETE));
    d.Close();
    EXPECT_EQ(FilesUnder(d.exports, ".exp").size(), 1u);
}

// The disc drive picked in the folder picker ("...", its drive clicked,
// Choose) is the destination: the export lands on the disc image.
TEST(ExportByTheUser, ADiscDrivePickedInTheFolderPickerTakesTheExport) {
    ExportDialog d;
    ASSERT_NO_FATAL_FAILURE(d.Open(ShortExports));
    const QString drive = QString::fromStdString("stdio:" + d.disc.string());
    bool listed = false;
    d.session->Modal().onCommonDialog = [&](ui::CCommonDialog& picker) {
        programtest::WhenModalShows<QFileDialog>([&](QFileDialog& browser) {
            auto* drives = browser.findChild<QListWidget*>("places");
            if (!drives || drives->count() != 1 || drives->item(0)->text() != drive) return;
            listed = true;
            if (const char* shots = std::getenv("ZR_SCREENSHOT_DIR"); shots && *shots)
                browser.grab().save(QDir(shots).filePath("orvik-export-folder-picker.png"));
            QTest::mouseClick(drives->viewport(), Qt::LeftButton, Qt::NoModifier,
                              drives->visualItemRect(drives->item(0)).center());
            auto* box = browser.findChild<QDialogButtonBox*>("buttonBox");
            QTest::mouseClick(box->button(QDialogButtonBox::Open), Qt::LeftButton);
        });
        return picker.ShowOnScreen(nullptr);
    };
    d.ClickOn(W::IDC_PATH_BUTTON);
    d.session->Modal().onCommonDialog = nullptr;
    EXPECT_TRUE(listed) << "the picker did not list the disc drive";
    ASSERT_EQ(d.w->GetDlgItemText(W::IDC_PATH), drive);
    d.ClickCamera(0);
    d.TypeLastHoursFirstMinute();
    d.ClickOn(W::IDC_ADD);
    ASSERT_EQ(d.thread->GetJobCount(), 1);
    EXPECT_EQ(d.ClickRowAndExport(0), uint32_t(carvell::EXPORT_STATUS_COMPLETE));
    d.Close();

    int extracted = -1;
    const fs::path fromDisc = fs::path(d.dir.path()) / "from-disc";
    RunProgram("xorriso -osirrox on -indev '" + d.disc.string() + "' -extract / '" + fromDisc.string() + "' 2>&1",
               &extracted);
    if (extracted == 127 << 8) GTEST_SKIP() << "xorriso is not installed";
    ASSERT_EQ(extracted, 0);
    const std::vector<fs::path> onDisc = FilesUnder(fromDisc, ".exp");
    ASSERT_EQ(onDisc.size(), 1u);
    ExpectEveryPictureShown(onDisc[0]);
}

}  // namespace
