// The demo end to end, in one process: Orvik started by its application
// object on a working folder made from data/ and data/demo, against the
// simulated recorder of demo.scenario. The start-up prompt is answered with
// the default password and "Auto Connection"; every tile that shows a camera
// must get a picture, then the frame is closed and nothing may be left
// running.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QThreadPool>

#include <dirent.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "orvik/core/site_info.h"
#include "orvik/program/tests/demo_session.h"
#include "orvik/core/tests/store_test_env.h"
#include "orvik/ui/app_main_frame.h"
#include "orvik/ui/orvik_app.h"
#include "orvik/ui/password_dlg.h"
#include "platform/ui/grab.h"
#include "platform/ui/modal_service.h"
#include "platform/win/pump_wait.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/temp_folder.h"
#include "tools/tk-recorder/tk_recorder.h"

namespace fs = std::filesystem;

namespace {

constexpr win::DWORD kPictureWaitMs = 60000;

std::vector<std::string> ThreadNames() {
    std::vector<std::string> names;
    if (DIR* d = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            if (!name.empty()) names.push_back(name);  // empty: it ended while read
        }
        closedir(d);
    }
    return names;
}

TEST(Demo, SixteenLiveTilesFromTheSimulatedRecorder) {
    testutil::TempFolder dir{"orvik-demo"};
    storetest::UseTestSettings();
    tk_recorder::TkScenario scenario;
    std::string error;
    ASSERT_TRUE(tk_recorder::LoadScenarioFile(scenario, std::string(ZR_SOURCE_DIR) + "/data/demo/demo.scenario", &error))
        << error;
    scenario.port = 0;
    scenario.quiet = true;
    tk_recorder::CTkRecorder recorder(scenario);
    ASSERT_TRUE(recorder.Start(&error)) << error;
    demotest::PrepareWorkingFolder(dir.path(), recorder.Port());
    testutil::ScopedWorkingFolder here(dir.path());
    const std::vector<std::string> threadsBefore = ThreadNames();
    auto IsProcessWideThread = [&](const std::string& name) {
        // Qt's own pool keeps idle threads for a while.
        return name == "Thread (pooled)" || std::count(threadsBefore.begin(), threadsBefore.end(), name) > 0;
    };

    ui::CTestModalService service;
    service.onDialog = [](ui::CDialog& d) {
        if (d.GetTemplateId() != orvik::CPasswordDlg::IDD) return ui::IDCANCEL;
        d.CheckDlgButton(orvik::CPasswordDlg::IDC_AUTO_CONNECT, ui::BST_CHECKED);
        d.SetDlgItemText(orvik::CPasswordDlg::IDC_PASSWORD, storetest::kDefaultPassword);
        d.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, ui::BN_CLICKED), 0);
        return d.HasEnded() ? d.GetEndCode() : ui::IDCANCEL;
    };

    orvik::CAppMainFrame* demo = nullptr;
    orvik::ClientAppOptions options;
    options.instanceName = "ZR Orvik demo test";
    options.makeFrame = [&](orvik::CClientApp& app) {
        auto f = std::make_unique<orvik::CAppMainFrame>(app);
        demo = f.get();
        return f;
    };
    {
        orvik::CClientApp app(std::move(options));
        ASSERT_TRUE(app.InitInstance());
        orvik::CMainFrame& frame = demo->Frame();
        orvik::CSiteInfo& store = frame.GetSiteStore();
        orvik::CDisplayWnd* display = frame.GetDisplayWnd();
        ASSERT_NE(display, nullptr);

        // The tiles that show a camera with a picture: every mapped camera
        // that is neither switched off nor covert.
        std::vector<int> cameraTiles;
        for (int tile = 0; tile < 16; ++tile) {
            TILE_MAP_ENTRY e{};
            if (!store.GetTileMap().GetTileEntry(tile, &e) || e.site != 0) continue;
            if (!scenario.camera[e.camera].off && !scenario.camera[e.camera].covert) cameraTiles.push_back(tile);
        }
        ASSERT_EQ(cameraTiles.size(), 14u);
        const QImage placeholder = ui::GrabImage(display->GetSafeHwnd());

        const bool pictures = win::PumpWaitFor(
            [&] {
                for (int tile : cameraTiles)
                    if (!store.GetTileMap().GetKeyFrameSeen(tile)) return false;
                return true;
            },
            kPictureWaitMs);
        EXPECT_TRUE(pictures);
        win::PumpWaitFor([] { return false; }, 500);  // the last pictures painted

        const QImage shown = ui::GrabImage(display->GetSafeHwnd());
        for (int tile : cameraTiles) {
            const win::RECT r = store.GetTileMap().GetTileRect(tile);
            const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
            bool differs = false;
            for (int dy = -4; dy <= 4 && !differs; ++dy)
                for (int dx = -4; dx <= 4 && !differs; ++dx)
                    differs = shown.pixel(cx + dx, cy + dy) != placeholder.pixel(cx + dx, cy + dy);
            EXPECT_TRUE(differs) << "tile " << tile << " shows no picture";
        }
        if (const char* shots = std::getenv("ZR_SCREENSHOT_DIR"))
            ui::Grab(frame.GetSafeHwnd(), QDir(QString::fromLocal8Bit(shots)).filePath("orvik-demo.png"));

        // Closing is refused for a moment after a log-on: asked again every half second.
        for (int i = 0; i < 30 && frame.IsWindow(); ++i) {
            frame.PostMessage(ui::WM_CLOSE, 0, 0);
            win::PumpWaitFor([&] { return !frame.IsWindow(); }, 500);
        }
        EXPECT_FALSE(frame.IsWindow());
        app.ExitInstance();
    }
    EXPECT_TRUE(win::PumpWaitFor([&] { return recorder.OpenCount() == 0; }, 10000)) << "the recorder's connection stayed";
    QThreadPool::globalInstance()->waitForDone();
    // Threads still here are named, so a worker of ours left running shows.
    for (const std::string& name : ThreadNames()) EXPECT_TRUE(IsProcessWideThread(name)) << "left running: " << name;
    recorder.Stop();
}

}  // namespace
