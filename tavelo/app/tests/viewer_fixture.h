#pragma once
// The viewer's main window in a working folder of its own, with a language
// file of ours, message boxes answered by the test and the thread messages it
// posts recorded (and, when asked, delivered to a display thread that plays
// on a silent audio device).
#include "platform/ui/modal_service.h"
#include "tavelo/app/viewer_dlg.h"
#include "tavelo/player/headless_window.h"
#include "tavelo/ui/viewer_ids.h"
#include "testing/support/file_bytes.h"
#include "testing/support/temp_folder.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

namespace viewertest {

inline constexpr char kTestLanguage[] =
    "[MAIN]\nTITLE=Test Viewer\nFILENAME=File :\nPLAYBACK_SPEED=Speed\n"
    "[MESSAGE]\nINFO=Information\nINVALIDE=Not an export file.\nWATERMARK=Altered.\nNODIRECTORY=No folder.\n"
    "[TOOLTIP]\nPLAY=Play\n";

struct Posted {
    win::UINT msg;
    win::WPARAM wParam;
    win::LPARAM lParam;
    bool operator==(const Posted&) const = default;
};

class RecordingViewer : public tavelo::CViewerDlg {
public:
    // The silent device on the real clock.
    RecordingViewer()
        : tavelo::CViewerDlg([] {
              tavelo::DisplayThreadServices services;
              services.audio =
                  std::make_unique<tavelo::CViewerAudioPlayer>(media::CreateNullWaveOut(media::MicrosClock()), nullptr);
              return services;
          }) {}
    // No real time in the playback: the silent device runs on `audioClock`,
    // a tick takes no time on the pacing stopwatch and the display thread's
    // waits return at once, so the delays asked of the timer depend on the
    // file alone, not on how fast the machine decodes.
    explicit RecordingViewer(media::MicrosClock audioClock)
        : tavelo::CViewerDlg([audioClock] { return tavelo::HeadlessServices(audioClock); }) {}
    std::vector<Posted> posts;
    bool deliver = false;  // also to the display thread
    // The playback timer's thread posts too (the pause at a step's end).
    mutable std::mutex postsLock;

    // The command codes posted, in order, but for the redraws that painting
    // the window asks for.
    std::vector<int> Commands() const {
        std::lock_guard<std::mutex> g(postsLock);
        std::vector<int> codes;
        for (const Posted& p : posts)
            if (p.msg == tavelo::WM_VIEWER_COMMAND && p.wParam != tavelo::VCMD_REDRAW)
                codes.push_back(static_cast<int>(p.wParam));
        return codes;
    }
    bool Pressed(int id) { return PressedButton() == id; }
    // Play, Pause and Reverse play as pressed.
    std::vector<bool> PlayGroup() {
        return {Pressed(tavelo::IDC_PLAY), Pressed(tavelo::IDC_PAUSE), Pressed(tavelo::IDC_REVERSE_PLAY)};
    }

protected:
    void PostToDisplay(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override {
        {
            std::lock_guard<std::mutex> g(postsLock);
            posts.push_back({msg, wParam, lParam});
        }
        if (deliver) tavelo::CViewerDlg::PostToDisplay(msg, wParam, lParam);
    }
};

// The program's own button faces, background and English texts, when the
// source tree is known.
inline void CopyProgramResources(const testutil::TempFolder& folder) {
    const char* source = std::getenv("ZR_SOURCE_DIR");
    if (!source) return;
    std::error_code ec;
    for (const char* file : {"PlayButton.bmp", "displayback.bmp", "english.ini"})
        std::filesystem::copy_file(std::filesystem::path(source) / "data/res" / file,
                                   folder / (std::string("res/") + file),
                                   std::filesystem::copy_options::overwrite_existing, ec);
}

inline const std::vector<bool> kReleased{false, false, false};
inline const std::vector<bool> kPaused{false, true, false};
inline const std::vector<bool> kPlaying{true, false, false};

struct ViewerFixture {
    testutil::WorkingFolder folder;
    ui::CTestModalService service;
    std::unique_ptr<RecordingViewer> viewer;

    // `prepare` may lay out more of the working folder before the window is made.
    explicit ViewerFixture(void (*prepare)(const testutil::TempFolder&) = nullptr) {
        std::filesystem::create_directories(folder / "res");
        testutil::WriteBytes(folder / "res/english.ini", kTestLanguage);
        if (prepare) prepare(folder);
        viewer = std::make_unique<RecordingViewer>();
    }
    ~ViewerFixture() {
        if (viewer && viewer->IsWindow()) viewer->DestroyWindow();
        viewer.reset();
    }
    // Creates the window; `file` as if named on the command line.
    void Open(const std::string& file = std::string(), uint32_t frames = 0) {
        if (!file.empty()) viewer->SetOpenPath(file);
        ASSERT_TRUE(viewer->Create(tavelo::IDD_VIEWER_DIALOG));
        viewer->Shared().dwRecordCount = frames;
        viewer->posts.clear();
        Pump();
    }
    void Pump() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    void Click(int id) {
        viewer->SendMessage(win::WM_COMMAND, ui::MAKEWPARAM(static_cast<ui::WORD>(id), ui::BN_CLICKED),
                            static_cast<ui::LPARAM>(viewer->GetDlgItem(id)->m_hWnd));
    }
    void Drag(int slider, int position) {
        viewer->SendMessage(tavelo::WM_SLIDER_MOVING, static_cast<ui::WPARAM>(slider), position);
        viewer->SendMessage(tavelo::WM_SLIDER_MOVED, static_cast<ui::WPARAM>(slider), position);
    }
};

}  // namespace viewertest
