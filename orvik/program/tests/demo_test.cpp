// The demo end to end: the program logs on by "Auto Connection"; every tile
// that shows a camera must get a picture, then the frame is closed and
// nothing may be left running.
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

#include <fstream>
#include <memory>
#include <string>

#include "orvik/core/site_info.h"
#include "orvik/program/tests/live_tiles.h"
#include "orvik/program/tests/program_session.h"
#include "orvik/ui/dvr_tree.h"
#include "orvik/ui/main_menu_bar.h"
#include "orvik/ui/orvik_app.h"
#include "orvik/ui/splash_dlg.h"
#include "platform/ui/grab.h"
#include "platform/win/pump_wait.h"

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

TEST(Demo, SixteenLiveTilesFromTheSimulatedRecorder) {
    std::vector<std::string> threadsBefore;
    programtest::SessionOptions options;
    options.beforeStart = [&] { threadsBefore = ThreadNames(); };
    auto session = std::make_unique<programtest::CProgramSession>(options);
    std::string error;
    ASSERT_TRUE(session->Start(&error)) << error;
    std::unique_ptr<tk_recorder::CTkRecorder> restarted;
    const tk_recorder::TkScenario& scenario = session->Scenario();
    auto IsProcessWideThread = [&](const std::string& name) {
        // Qt's own pool keeps idle threads for a while.
        return name == "Thread (pooled)" || std::count(threadsBefore.begin(), threadsBefore.end(), name) > 0;
    };
    {
        orvik::CMainFrame& frame = session->Frame();
        orvik::CSiteInfo& store = frame.GetSiteStore();
        orvik::CDisplayWnd* display = frame.GetDisplayWnd();
        ASSERT_NE(display, nullptr);

        // The tiles that show a camera with a picture.
        const std::vector<int> cameraTiles = programtest::PictureTiles(store, scenario);
        ASSERT_EQ(cameraTiles.size(), 14u);
        // Every camera tile got its key picture and shows live video.
        int still = -1;
        EXPECT_FALSE(programtest::GrabLiveVideo(frame, cameraTiles, kPictureWaitMs, &still).isNull())
            << "tile " << still << " shows no picture";
        // Once the automatic connection ran, the window answers the user again.
        EXPECT_TRUE(win::PumpWaitFor([&] { return !session->App().GetBusyPopup()->IsShown(); }, kPictureWaitMs));
        EXPECT_FALSE(session->App().GetBusyPopup()->GetWidget()->isVisible());
        EXPECT_EQ(ui::CWnd::GetCapture(), nullptr);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(frame.IsWindowEnabled());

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
        session->Recorder().Stop();
        EXPECT_TRUE(win::PumpWaitFor([&] { return store.GetConnectState(0) != 3; }, kPictureWaitMs));
        win::PumpWaitFor([] { return false; }, 500);
        if (const char* shots = std::getenv("ZR_SCREENSHOT_DIR"))
            ui::Grab(frame.GetSafeHwnd(), QDir(QString::fromLocal8Bit(shots)).filePath("orvik-demo-lost.png"));
        tk_recorder::TkScenario same = scenario;
        same.port = session->Recorder().Port();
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
        EXPECT_FALSE(programtest::GrabLiveVideo(frame, cameraTiles, kPictureWaitMs, &still).isNull())
            << "tile " << still << " shows no picture again";
        if (const char* shots = std::getenv("ZR_SCREENSHOT_DIR"))
            ui::Grab(frame.GetSafeHwnd(), QDir(QString::fromLocal8Bit(shots)).filePath("orvik-demo-back.png"));

        EXPECT_TRUE(session->Close());
    }
    ASSERT_NE(restarted, nullptr);
    EXPECT_TRUE(win::PumpWaitFor([&] { return restarted->OpenCount() == 0; }, 10000))
        << "the recorder's connection stayed";
    session.reset();
    QThreadPool::globalInstance()->waitForDone();
    // Threads still here are named, so a worker of ours left running shows.
    for (const std::string& name : ThreadNames()) EXPECT_TRUE(IsProcessWideThread(name)) << "left running: " << name;
    restarted->Stop();
}

}  // namespace
