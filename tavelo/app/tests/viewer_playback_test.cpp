// The main window with its display thread: an exported clip opens, plays to
// its end with the slider moving, pauses and asks for the password of a
// protected file.
#include "platform/ui/gui_thread.h"
#include "tavelo/app/tests/viewer_fixture.h"
#include "tavelo/ui/password_dlg.h"
#include "testing/exp_clip/exp_clip.h"
#include "testing/export_clip/export_clip.h"
#include "testing/support/screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <filesystem>

namespace {

using namespace tavelo;
using namespace viewertest;

constexpr win::DWORD kPlayLimitMs = 30000;

// The program's own button faces, background and English texts, when the
// source tree is known.
void CopyProgramResources(const testutil::TempFolder& folder) {
    const char* source = std::getenv("ZR_SOURCE_DIR");
    if (!source) return;
    std::error_code ec;
    for (const char* file : {"PlayButton.bmp", "displayback.bmp", "english.ini"})
        std::filesystem::copy_file(std::filesystem::path(source) / "data/res" / file, folder / (std::string("res/") + file),
                                   std::filesystem::copy_options::overwrite_existing, ec);
}

struct PlayingViewer : ViewerFixture {
    explicit PlayingViewer(int frames, const std::string& password = std::string()) : ViewerFixture(CopyProgramResources) {
        exp_clip::ClipOptions clip;
        clip.frames = frames;
        clip.password = password;
        testutil::WriteBytes(folder / "clip.exp", exp_clip::MakeClip(clip));
        viewer->deliver = true;
        viewer->StartDisplayThread();
        viewer->SetOpenPath(folder / "clip.exp");
    }
    bool WaitFor(const std::function<bool()>& done) { return ui::GuiWaitFor(done, kPlayLimitMs) != FALSE; }
};

TEST(ViewerPlayback, AClipPlaysPausesAndPlaysOnToItsEnd) {
    PlayingViewer f(45);
    ASSERT_TRUE(f.viewer->Create(IDD_VIEWER_DIALOG));
    EXPECT_TRUE(f.viewer->PlayButton(IDC_PLAY)->IsWindowEnabled());
    ASSERT_TRUE(f.WaitFor([&] { return f.viewer->PositionSlider().GetPos() >= 30; }));
    EXPECT_EQ(f.viewer->GetDlgItemText(IDC_FILE_NAME), " clip.exp");
    EXPECT_FALSE(f.viewer->GetDlgItemText(IDC_CAMERA_NUMBER).trimmed().isEmpty());
    EXPECT_EQ(f.viewer->PlayGroup(), kPlaying);
    testutil::SaveScreenshot(f.viewer->m_hWnd, "tavelo-playing");

    f.Click(IDC_PAUSE);
    ASSERT_TRUE(f.WaitFor([&] { return !f.viewer->DisplayThread()->IsPlaying(); }));
    const int at = f.viewer->PositionSlider().GetPos();
    EXPECT_LT(at, 100);
    EXPECT_EQ(f.viewer->PlayGroup(), kPaused);
    testutil::SaveScreenshot(f.viewer->m_hWnd, "tavelo-paused");

    f.Click(IDC_PLAY);
    ASSERT_TRUE(f.WaitFor([&] { return f.viewer->PositionSlider().GetPos() == 100 && f.viewer->IsPausedState(); }));
    ASSERT_TRUE(f.WaitFor([&] { return !f.viewer->DisplayThread()->IsPlaying(); }));
    EXPECT_TRUE(f.service.boxes.empty());

    // Back to the start: one picture, paused there.
    f.Click(IDC_FIRST);
    ASSERT_TRUE(f.WaitFor([&] {
        return f.viewer->DisplayThread()->LastCommand() == VCMD_FIRST && !f.viewer->DisplayThread()->IsPlaying() &&
               f.viewer->PositionSlider().GetPos() < 10;
    }));
    EXPECT_EQ(f.viewer->PlayGroup(), kPaused);

    f.viewer->SendMessage(win::WM_COMMAND, ID_FILE_EXIT, 0);
    EXPECT_EQ(f.viewer->GetEndCode(), ui::IDOK);
}

// An AVI written by the export library, with its tone: it plays to its end
// with the sound beside the pictures and the recorder's title drawn.
TEST(ViewerPlayback, AnExportedAviPlaysToItsEndWithItsSound) {
    ViewerFixture f(CopyProgramResources);
    export_clip::ClipOptions clip;
    clip.frames = 90;
    clip.tone = true;
    std::string error;
    ASSERT_TRUE(export_clip::WriteExportClip(f.folder / "clip.avi", clip, &error)) << error;
    f.viewer->deliver = true;
    f.viewer->StartDisplayThread();
    f.viewer->SetOpenPath(f.folder / "clip.avi");
    ASSERT_TRUE(f.viewer->Create(IDD_VIEWER_DIALOG));
    auto waitFor = [](const std::function<bool()>& done) { return ui::GuiWaitFor(done, kPlayLimitMs) != FALSE; };
    ASSERT_TRUE(waitFor([&] { return f.viewer->PositionSlider().GetPos() >= 40; }));
    EXPECT_EQ(f.viewer->GetDlgItemText(IDC_FILE_NAME), " clip.avi");
    EXPECT_FALSE(f.viewer->GetDlgItemText(IDC_CAMERA_NUMBER).trimmed().isEmpty());
    EXPECT_TRUE(f.viewer->DisplayThread()->AudioPresent());
    EXPECT_EQ(f.viewer->FileKind(), VIEWER_FILE_AVI);
    testutil::SaveScreenshot(f.viewer->m_hWnd, "tavelo-avi-playing");
    ASSERT_TRUE(waitFor([&] { return f.viewer->PositionSlider().GetPos() == 100 && f.viewer->IsPausedState(); }));
    EXPECT_TRUE(f.service.boxes.empty());
    f.viewer->SendMessage(win::WM_COMMAND, ID_FILE_EXIT, 0);
}

TEST(ViewerPlayback, AProtectedClipPlaysOnlyWithItsPassword) {
    const struct {
        const char* typed;
        bool plays;
    } cases[] = {{"open sesame", true}, {nullptr, false}};
    for (const auto& c : cases) {
        PlayingViewer f(15, "open sesame");
        f.service.onDialog = [&](ui::CDialog& dialog) {
            auto* prompt = dynamic_cast<CPasswordDlg*>(&dialog);
            if (!prompt || !c.typed) return ui::IDCANCEL;
            prompt->Edit().SetWindowText(c.typed);
            prompt->OnOK();
            return ui::IDCANCEL;
        };
        ASSERT_TRUE(f.viewer->Create(IDD_VIEWER_DIALOG));
        ASSERT_TRUE(f.WaitFor([&] { return !f.service.dialogs.empty(); }));
        EXPECT_EQ(f.service.dialogs.front(), IDD_PASSWORD);
        if (c.plays) {
            EXPECT_TRUE(f.WaitFor([&] { return f.viewer->PositionSlider().GetPos() == 100; }));
        } else {
            // The file is closed and the controls go off.
            EXPECT_TRUE(f.WaitFor([&] {
                return f.viewer->DisplayThread()->FileType() == -1 && !f.viewer->PlayButton(IDC_PLAY)->IsWindowEnabled();
            }));
            EXPECT_EQ(f.viewer->PositionSlider().GetPos(), 0);
        }
        f.viewer->SendMessage(win::WM_COMMAND, ID_FILE_EXIT, 0);
    }
}

}  // namespace
