// The main window says why a file does not open: nothing of that name, a
// folder, a file that cannot be read, or a file that is no export; named on
// the command line or chosen through File > Open. A file cut short inside a
// record plays its whole records and then says it was cut.
#include "platform/ui/common_dialogs.h"
#include "platform/ui/gui_thread.h"
#include "tavelo/app/tests/viewer_fixture.h"
#include "testing/exp_clip/exp_clip.h"
#include "testing/support/screenshot.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <filesystem>
#include <functional>

namespace {

using namespace tavelo;
using namespace viewertest;

constexpr win::DWORD kWaitMs = 30000;

const char kMissing[] = "This file cannot be opened: there is no file of that name.";
const char kFolder[] = "This cannot be opened: it is a folder, not a file.";
const char kUnreadable[] = "This file cannot be opened: it cannot be read (no permission, or a read error).";
const char kNoExport[] = "This file cannot be opened: it is not a valid export file.";
const char kCut[] =
    "This file ends in the middle of a record: it was cut short. The records before the cut have been played.";

bool WaitFor(const std::function<bool()>& done) { return ui::GuiWaitFor(done, kWaitMs) != FALSE; }

// Chooses File > Open with the mouse: the bar's first menu, then its item.
void ChooseFileOpen(RecordingViewer& viewer) {
    QMenuBar* bar = viewer.GetMenuBarWidget();
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(bar->actions().isEmpty());
    QAction* file = bar->actions().front();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file).center());
    QMenu* menu = file->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(WaitFor([&] { return menu->isVisible(); }));
    QAction* open = nullptr;
    for (QAction* a : menu->actions())
        if (a->data().toUInt() == ID_FILE_OPEN) open = a;
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(open).center());
}

struct OpenCase {
    const char* name;
    std::function<std::string(const testutil::TempFolder&)> make;  // the path to open
    const char* said;
};

const OpenCase kOpenCases[] = {
    {"missing export", [](const testutil::TempFolder& f) { return f / "gone.exp"; }, kMissing},
    {"missing name without a kind", [](const testutil::TempFolder& f) { return f / "gone"; }, kMissing},
    {"folder",
     [](const testutil::TempFolder& f) {
         std::filesystem::create_directory(f / "exports");
         return f / "exports";
     },
     kFolder},
    {"folder named like an export",
     [](const testutil::TempFolder& f) {
         std::filesystem::create_directory(f / "old.exp");
         return f / "old.exp";
     },
     kFolder},
    // A file that opens but refuses to be read, whoever runs the test (the
    // superuser reads past any permission bits).
    {"unreadable export",
     [](const testutil::TempFolder& f) {
         std::filesystem::create_symlink("/proc/self/mem", f / "locked.exp");
         return f / "locked.exp";
     },
     kUnreadable},
    {"no export",
     [](const testutil::TempFolder& f) {
         testutil::WriteBytes(f / "notes.exp", "shopping list\n");
         return f / "notes.exp";
     },
     kNoExport},
};

TEST(ViewerOpenErrors, EachReasonIsSaidOnTheCommandLineAndThroughTheFileMenu) {
    for (const bool menu : {false, true}) {
        for (const OpenCase& c : kOpenCases) {
            SCOPED_TRACE(std::string(c.name) + (menu ? " through File > Open" : " on the command line"));
            ViewerFixture f(CopyProgramResources);
            const std::string path = c.make(f.folder);
            f.viewer->deliver = true;
            f.viewer->StartDisplayThread();
            if (!menu) f.viewer->SetOpenPath(path);
            ASSERT_TRUE(f.viewer->Create(IDD_VIEWER_DIALOG));
            if (menu) {
                f.service.onCommonDialog = [&](ui::CCommonDialog& d) {
                    dynamic_cast<ui::CFileDialog&>(d).m_paths = QStringList{QString::fromStdString(path)};
                    return ui::IDOK;
                };
                ChooseFileOpen(*f.viewer);
            }
            ASSERT_TRUE(WaitFor([&] { return !f.service.boxes.empty(); }));
            EXPECT_EQ(f.service.boxes.front().text.toStdString(), c.said);
            EXPECT_EQ(f.service.boxes.size(), 1u);
            // Nothing plays, and the panel names no file.
            f.Pump();
            EXPECT_EQ(f.viewer->PositionSlider().GetPos(), 0);
            EXPECT_TRUE(f.viewer->GetDlgItemText(IDC_FILE_NAME).trimmed().isEmpty());
            if (menu && std::string(c.name) == "folder")
                testutil::SaveScreenshot(f.viewer->m_hWnd, "tavelo-open-folder");
            f.viewer->SendMessage(win::WM_COMMAND, ID_FILE_EXIT, 0);
        }
    }
}

// A clip of 60 pictures cut inside a record, about 36 pictures on, named on
// the command line; true once the window said it was cut.
bool OpenCutClip(ViewerFixture& f) {
    exp_clip::ClipOptions clip;
    clip.frames = 60;
    auto bytes = exp_clip::MakeClip(clip);
    bytes.resize(bytes.size() * 6 / 10);
    testutil::WriteBytes(f.folder / "cut.exp", bytes);
    f.viewer->deliver = true;
    f.viewer->StartDisplayThread();
    f.viewer->SetOpenPath(f.folder / "cut.exp");
    return f.viewer->Create(IDD_VIEWER_DIALOG) && WaitFor([&] { return !f.service.boxes.empty(); });
}

TEST(ViewerOpenErrors, AFileCutShortPlaysItsWholeRecordsThenSaysItIsCut) {
    ViewerFixture f(CopyProgramResources);
    ASSERT_TRUE(OpenCutClip(f));
    EXPECT_EQ(f.service.boxes.front().text.toStdString(), kCut);
    ASSERT_TRUE(WaitFor([&] { return !f.viewer->DisplayThread()->IsPlaying(); }));
    f.Pump();
    // The pictures before the cut were shown: the slider went half way and
    // the last of them stays, paused.
    EXPECT_GT(f.viewer->PositionSlider().GetPos(), 40);
    EXPECT_LT(f.viewer->PositionSlider().GetPos(), 100);
    EXPECT_FALSE(f.viewer->GetDlgItemText(IDC_CAMERA_NUMBER).trimmed().isEmpty());
    EXPECT_EQ(f.viewer->PlayGroup(), kPaused);
    testutil::SaveScreenshot(f.viewer->m_hWnd, "tavelo-cut-file");

    // Played again from the start, it says so again at the cut.
    f.service.boxes.clear();
    f.Click(IDC_STOP);
    f.Click(IDC_PLAY);
    ASSERT_TRUE(WaitFor([&] { return !f.service.boxes.empty(); }));
    EXPECT_EQ(f.service.boxes.front().text.toStdString(), kCut);
    f.viewer->SendMessage(win::WM_COMMAND, ID_FILE_EXIT, 0);
}

// Moved past the cut, by the slider or the last-picture button, the window
// goes to the last whole record and says the file was cut; playing on from
// there says it again.
TEST(ViewerOpenErrors, ASeekPastTheCutSaysItIsCut) {
    for (const bool slider : {true, false}) {
        SCOPED_TRACE(slider ? "the slider" : "the last-picture button");
        ViewerFixture f(CopyProgramResources);
        ASSERT_TRUE(OpenCutClip(f));
        f.service.boxes.clear();
        f.Click(IDC_STOP);
        if (slider) f.Drag(IDC_POSITION_SLIDER, 90);
        else f.Click(IDC_END);
        ASSERT_TRUE(WaitFor([&] { return !f.service.boxes.empty(); }));
        EXPECT_EQ(f.service.boxes.front().text.toStdString(), kCut);
        f.Pump();
        EXPECT_GT(f.viewer->PositionSlider().GetPos(), 40);
        EXPECT_LT(f.viewer->PositionSlider().GetPos(), 90);
        if (slider) testutil::SaveScreenshot(f.viewer->m_hWnd, "tavelo-seek-past-cut");
        f.service.boxes.clear();
        f.Click(IDC_PLAY);
        ASSERT_TRUE(WaitFor([&] { return !f.service.boxes.empty(); }));
        EXPECT_EQ(f.service.boxes.front().text.toStdString(), kCut);
        f.viewer->SendMessage(win::WM_COMMAND, ID_FILE_EXIT, 0);
    }
}

}  // namespace
