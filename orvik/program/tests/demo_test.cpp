// The demo end to end: the program logs on by "Auto Connection"; every tile
// that shows a camera must get a picture, then the frame is closed and
// nothing may be left running.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QThreadPool>

#include <dirent.h>

#include <algorithm>

#include <fstream>
#include <memory>
#include <string>

#include "orvik/core/site_info.h"
#include "orvik/program/tests/program_session.h"
#include "platform/ui/grab.h"
#include "platform/win/pump_wait.h"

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
    std::vector<std::string> threadsBefore;
    programtest::SessionOptions options;
    options.beforeStart = [&] { threadsBefore = ThreadNames(); };
    auto session = std::make_unique<programtest::CProgramSession>(options);
    std::string error;
    ASSERT_TRUE(session->Start(&error)) << error;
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

        EXPECT_TRUE(session->Close());
    }
    EXPECT_TRUE(win::PumpWaitFor([&] { return session->Recorder().OpenCount() == 0; }, 10000))
        << "the recorder's connection stayed";
    session.reset();
    QThreadPool::globalInstance()->waitForDone();
    // Threads still here are named, so a worker of ours left running shows.
    for (const std::string& name : ThreadNames()) EXPECT_TRUE(IsProcessWideThread(name)) << "left running: " << name;
}

}  // namespace
