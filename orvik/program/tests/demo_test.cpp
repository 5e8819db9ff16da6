// The demo end to end, in one process: Orvik started by its application
// object on a working folder made from data/ and data/demo, against the
// simulated recorder of demo.scenario. The start-up prompt is answered with
// the default password and "Auto Connection"; every tile that shows a camera
// must get a picture, then the frame is closed and nothing may be left
// running.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThreadPool>
#include <QWidget>

#include <dirent.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "orvik/core/site_info.h"
#include "orvik/core/tests/store_test_env.h"
#include "orvik/ui/app_main_frame.h"
#include "orvik/ui/dvr_tree.h"
#include "orvik/ui/main_menu_bar.h"
#include "orvik/ui/orvik_app.h"
#include "orvik/ui/password_dlg.h"
#include "orvik/ui/splash_dlg.h"
#include "platform/ui/grab.h"
#include "platform/ui/modal_service.h"
#include "platform/win/pump_wait.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/temp_folder.h"
#include "tools/tk-recorder/tk_recorder.h"

namespace fs = std::filesystem;

namespace {

constexpr win::DWORD kPictureWaitMs = 60000;
// A lost recorder is tried again a minute after the loss.
constexpr win::DWORD kReconnectWaitMs = 180000;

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

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The working folder: the data folders and the demo's files, with the
// recorder's actual port in the site list.
void PrepareWorkingFolder(const fs::path& work, int port) {
    const fs::path data = fs::path(ZR_SOURCE_DIR) / "data";
    for (const char* dir : {"Language", "Image", "res"})
        fs::copy(data / dir, work / dir, fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(data / "demo")) fs::copy(entry.path(), work / entry.path().filename());
    std::string connect = ReadText(work / "connect.ini");
    connect = std::regex_replace(connect, std::regex("port1=19001"), "port1=" + std::to_string(port));
    std::ofstream(work / "connect.ini", std::ios::binary) << connect;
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
    PrepareWorkingFolder(dir.path(), recorder.Port());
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
    std::unique_ptr<tk_recorder::CTkRecorder> restarted;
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

        // Every camera tile got its key picture.
        auto allPictures = [&] {
            for (int tile : cameraTiles)
                if (!store.GetTileMap().GetKeyFrameSeen(tile)) return false;
            return true;
        };
        EXPECT_TRUE(win::PumpWaitFor(allPictures, kPictureWaitMs));
        win::PumpWaitFor([] { return false; }, 500);  // the last pictures painted
        // Once the automatic connection ran, the window answers the user again.
        EXPECT_TRUE(win::PumpWaitFor([&] { return !app.GetBusyPopup()->IsShown(); }, kPictureWaitMs));
        EXPECT_FALSE(app.GetBusyPopup()->GetWidget()->isVisible());
        EXPECT_EQ(ui::CWnd::GetCapture(), nullptr);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(frame.IsWindowEnabled());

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

        // A double click shows the first tile alone; a plain click on it and
        // Escape on the site tree leave every control answering.
        QWidget* tiles = display->GetWidget();
        const win::RECT first = store.GetTileMap().GetTileRect(0);
        const QPoint in((first.left + first.right) / 2, (first.top + first.bottom) / 2);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(in), tiles->mapToGlobal(QPointF(in)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(tiles, &e);
        }
        EXPECT_EQ(store.GetTileMap().GetSplitCount(), 1);
        const QPoint click(tiles->width() / 3, tiles->height() / 3);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(click), tiles->mapToGlobal(QPointF(click)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(tiles, &e);
        }
        EXPECT_EQ(ui::CWnd::GetCapture(), nullptr);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        QWidget* tree = frame.GetLiveTree()->GetWidget();
        EXPECT_TRUE(tree->isEnabled());
        tree->setFocus();
        for (int i = 0; i < 2; ++i) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : tree, &down);
        }
        EXPECT_TRUE(tree->isVisible());
        win::PumpWaitFor([] { return false; }, 500);
        if (const char* shots = std::getenv("ZR_SCREENSHOT_DIR"))
            ui::Grab(frame.GetSafeHwnd(), QDir(QString::fromLocal8Bit(shots)).filePath("orvik-demo-one-tile.png"));
        frame.SendMessage(ui::WM_COMMAND, orvik::ID_SPLIT_FIRST + 3, 0);  // back to sixteen tiles
        EXPECT_EQ(store.GetTileMap().GetSplitCount(), 16);

        // The recorder stops and comes back on its port: the client shows the
        // loss, logs in again by itself and asks for the live video again.
        recorder.Stop();
        EXPECT_TRUE(win::PumpWaitFor([&] { return store.GetConnectState(0) != 3; }, kPictureWaitMs));
        win::PumpWaitFor([] { return false; }, 500);
        if (const char* shots = std::getenv("ZR_SCREENSHOT_DIR"))
            ui::Grab(frame.GetSafeHwnd(), QDir(QString::fromLocal8Bit(shots)).filePath("orvik-demo-lost.png"));
        tk_recorder::TkScenario same = scenario;
        same.port = recorder.Port();
        restarted = std::make_unique<tk_recorder::CTkRecorder>(same);
        ASSERT_TRUE(restarted->Start(&error)) << error;
        EXPECT_TRUE(win::PumpWaitFor([&] { return store.GetConnectState(0) == 3; }, kReconnectWaitMs));
        const bool asked = win::PumpWaitFor(
            [&] {
                for (const tk_recorder::TkReceived& m : restarted->ReceivedWithCode("221"))
                    if (m.body.size() >= 4 && (m.body[0] | m.body[1] | m.body[2] | m.body[3]) != 0) return true;
                return false;
            },
            kPictureWaitMs);
        EXPECT_TRUE(asked) << "the live video was not asked for again";
        EXPECT_TRUE(win::PumpWaitFor(allPictures, kPictureWaitMs));
        win::PumpWaitFor([] { return false; }, 500);
        if (const char* shots = std::getenv("ZR_SCREENSHOT_DIR"))
            ui::Grab(frame.GetSafeHwnd(), QDir(QString::fromLocal8Bit(shots)).filePath("orvik-demo-back.png"));

        // Closing is refused for a moment after a log-on: asked again every half second.
        for (int i = 0; i < 30 && frame.IsWindow(); ++i) {
            frame.PostMessage(ui::WM_CLOSE, 0, 0);
            win::PumpWaitFor([&] { return !frame.IsWindow(); }, 500);
        }
        EXPECT_FALSE(frame.IsWindow());
        app.ExitInstance();
    }
    ASSERT_NE(restarted, nullptr);
    EXPECT_TRUE(win::PumpWaitFor([&] { return restarted->OpenCount() == 0; }, 10000)) << "the recorder's connection stayed";
    QThreadPool::globalInstance()->waitForDone();
    // Threads still here are named, so a worker of ours left running shows.
    for (const std::string& name : ThreadNames()) EXPECT_TRUE(IsProcessWideThread(name)) << "left running: " << name;
    restarted->Stop();
}

}  // namespace
