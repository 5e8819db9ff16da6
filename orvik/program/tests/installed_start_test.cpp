// Orvik installed and started from the desktop's menu, in a folder that
// holds nothing of its own: it lays out its user's folder from the installed
// data, opens with the installed default site list and settings and, given a
// site that points at the simulated recorder, shows the recorder's cameras
// live; what it writes back stays in the user's folder.
#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <string>

#include "orvik/core/site_info.h"
#include "orvik/panels/b_search_info_list.h"
#include "orvik/program/tests/program_test_env.h"
#include "orvik/core/tests/store_test_env.h"
#include "platform/ui/modal_service.h"
#include "platform/ui/start_notice.h"
#include "platform/win/pump_wait.h"
#include "platform/win/suite_folders.h"
#include "testing/support/scoped_env.h"
#include "testing/support/screenshot.h"
#include "testing/support/temp_folder.h"
#include "tools/tk-recorder/tk_recorder.h"
#include "tools/tk-recorder/tk_scenario.h"

namespace {

namespace fs = std::filesystem;

constexpr win::DWORD kPictureWaitMs = 60000;

TEST(InstalledStart, FromAnUnrelatedFolderTheDefaultSiteListShowsTheRecordersCamerasLive) {
    storetest::UseTestSettings();
    tk_recorder::TkScenario scenario;
    std::string error;
    ASSERT_TRUE(tk_recorder::LoadScenarioFile(scenario, ZR_SOURCE_DIR "/data/demo/demo.scenario", &error)) << error;
    scenario.port = 0;
    scenario.quiet = true;
    tk_recorder::CTkRecorder recorder(scenario);
    ASSERT_TRUE(recorder.Start(&error)) << error;

    const std::string bin = fs::current_path().string();
    testutil::TempFolder home("orvik-home"), elsewhere("orvik-elsewhere");
    testutil::ScopedEnv data("XDG_DATA_HOME", (home / "data").c_str());
    testutil::ScopedWorkingFolder here(elsewhere.path());
    ui::CTestModalService modal;
    modal.onDialog = programtest::AnswerStartPrompt;

    ASSERT_TRUE(ui::EnterWorkingFolderOrSay("orvik", win::SuiteLayout{bin, ZR_SOURCE_DIR "/data"}));
    const fs::path user = home / "data/zr-suite/orvik";
    ASSERT_EQ(fs::current_path(), user);
    // The list of backup sets names the demo's set, and the first start wrote it.
    EXPECT_NE(programtest::ReadText(user / "backup.ini").find('D'), std::string::npos);
    EXPECT_TRUE(
        orvik::CBSearchInfoList::CheckBackupFolder(QString::fromStdString((user / "DemoBackup").string()), nullptr))
        << "the listed demo backup has no store";
    // The installed demo site points at the recorder (here on a port of the
    // system's choosing rather than the demo's).
    const std::string connect = programtest::ReadText(user / "connect.ini");
    ASSERT_NE(connect.find("port1=19001"), std::string::npos);
    testutil::WriteBytes(user / "connect.ini", programtest::WithDemoPort(connect, recorder.Port()));
    {
        programtest::CProgramRun run("installed start");
        ASSERT_TRUE(run.Started());
        // No word about missing language files: the texts are the installed ones.
        EXPECT_TRUE(modal.boxes.empty()) << modal.boxes[0].text.toStdString();
        orvik::CMainFrame& frame = *run.Frame();
        orvik::CSiteInfo& store = frame.GetSiteStore();
        EXPECT_FALSE(frame.GetWindowText().isEmpty());
        // The cameras of the tiles the site's first split shows get their pictures.
        auto pictures = [&] {
            int seen = 0;
            for (int tile = 0; tile < 16; ++tile) seen += store.GetTileMap().GetKeyFrameSeen(tile) ? 1 : 0;
            return seen >= 14;
        };
        EXPECT_TRUE(win::PumpWaitFor(pictures, kPictureWaitMs));
        win::PumpWaitFor([] { return false; }, 300);  // the last pictures painted
        testutil::SaveScreenshot(frame.GetSafeHwnd(), QStringLiteral("orvik-installed-start"));
        // Closing is refused within 3 s of a log-on: asked again until it goes.
        for (int i = 0; i < 30 && frame.IsWindow(); ++i) {
            frame.PostMessage(ui::WM_CLOSE, 0, 0);
            win::PumpWaitFor([&] { return !frame.IsWindow(); }, 500);
        }
        EXPECT_FALSE(frame.IsWindow());
    }
    EXPECT_TRUE(fs::is_regular_file(user / "config.ini"));
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
    recorder.Stop();
}

}  // namespace
