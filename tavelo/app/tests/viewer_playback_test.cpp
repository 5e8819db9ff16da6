// The main window with its display thread: an exported clip opens, plays to
// its end with the slider moving, pauses and asks for the password of a
// protected file; a still opens with its record and prints.
#include "common/still_file/still_file.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/gui_thread.h"
#include "tavelo/media/picture_convert.h"
#include "tavelo/app/tests/viewer_fixture.h"
#include "tavelo/ui/password_dlg.h"
#include "testing/exp_clip/exp_clip.h"
#include "testing/export_clip/export_clip.h"
#include "testing/support/scoped_env.h"
#include "testing/support/screenshot.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <vector>

namespace {

using namespace tavelo;
using namespace viewertest;

constexpr win::DWORD kPlayLimitMs = 30000;

struct PlayingViewer : ViewerFixture {
    explicit PlayingViewer(int frames, const std::string& password = std::string())
        : ViewerFixture(CopyProgramResources) {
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

    // Back to the start: one picture, paused there. The playback's step
    // that shows the picture asks for the pause when it ends, so First is
    // done once that pause came after it and the thread no longer plays.
    f.Click(IDC_FIRST);
    ASSERT_TRUE(f.WaitFor([&] {
        const std::vector<int> commands = f.viewer->Commands();
        const size_t n = commands.size();
        return n >= 2 && commands[n - 2] == VCMD_FIRST && commands[n - 1] == VCMD_PAUSE &&
               !f.viewer->DisplayThread()->IsPlaying() && f.viewer->PositionSlider().GetPos() < 10;
    }));
    EXPECT_EQ(f.viewer->PlayGroup(), kPaused);

    // Prev at the first picture: the slider stands at that picture's place
    // (its record number of all), so Prev may ask for a step back, which
    // finds nothing before it and ends at once, paused. The picture stays
    // and Pause alone looks pressed once the window is paused again.
    QTest::mouseClick(f.viewer->PlayButton(IDC_PREV)->GetWidget(), Qt::LeftButton);
    f.viewer->Invalidate();
    ASSERT_TRUE(f.WaitFor([&] { return f.viewer->PlayGroup() == kPaused && !f.viewer->DisplayThread()->IsPlaying(); }))
        << "last command " << f.viewer->DisplayThread()->LastCommand();
    f.Pump();
    EXPECT_EQ(f.viewer->PlayGroup(), kPaused);
    EXPECT_EQ(f.viewer->PlayButton(IDC_PREV)->GetCheck(), ui::BST_UNCHECKED);
    testutil::SaveScreenshot(f.viewer->m_hWnd, "tavelo-prev-at-first-picture");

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

// An exported AVI whose video stream header puts its start so far on that
// its samples would run past the largest sample number: opened from File >
// Open, it is refused with the viewer's message instead of failing in play.
TEST(ViewerPlayback, AnAviWhoseStartRunsPastTheSampleNumbersIsRefused) {
    ViewerFixture f(CopyProgramResources);
    export_clip::ClipOptions clip;
    clip.frames = 30;
    std::string error;
    const std::string path = f.folder / "far.avi";
    ASSERT_TRUE(export_clip::WriteExportClip(path, clip, &error)) << error;
    std::string bytes = testutil::ReadBytes(path);
    size_t strh = bytes.find("strh");  // the video stream's header chunk
    while (strh != std::string::npos && bytes.compare(strh + 8, 4, "vids") != 0) strh = bytes.find("strh", strh + 4);
    ASSERT_NE(strh, std::string::npos);
    bytes.replace(strh + 8 + 28, 4, "\xFF\xFF\xFF\xFF");  // the header's start
    testutil::WriteBytes(path, bytes);

    f.viewer->deliver = true;
    f.viewer->StartDisplayThread();
    ASSERT_TRUE(f.viewer->Create(IDD_VIEWER_DIALOG));
    f.service.onCommonDialog = [&](ui::CCommonDialog& d) {
        dynamic_cast<ui::CFileDialog&>(d).m_paths = QStringList{QString::fromStdString(path)};
        return ui::IDOK;
    };
    f.viewer->SendMessage(win::WM_COMMAND, ID_FILE_OPEN, 0);
    ASSERT_TRUE(ui::GuiWaitFor([&] { return !f.service.boxes.empty(); }, kPlayLimitMs));
    EXPECT_EQ(f.service.boxes[0].text, "This file cannot be opened: it is not a valid export file.");
    EXPECT_TRUE(ui::GuiWaitFor([&] { return f.viewer->DisplayThread()->FileType() == -1; }, kPlayLimitMs));
    f.Pump();
    EXPECT_EQ(f.viewer->GetDlgItemText(IDC_FILE_NAME), " ");
    EXPECT_EQ(f.viewer->PositionSlider().GetPos(), 0);
    EXPECT_FALSE(f.viewer->DisplayThread()->IsPlaying());
    testutil::SaveScreenshot(f.viewer->m_hWnd, "tavelo-avi-start-refused");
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
                return f.viewer->DisplayThread()->FileType() == -1 &&
                       !f.viewer->PlayButton(IDC_PLAY)->IsWindowEnabled();
            }));
            EXPECT_EQ(f.viewer->PositionSlider().GetPos(), 0);
        }
        f.viewer->SendMessage(win::WM_COMMAND, ID_FILE_EXIT, 0);
    }
}

// A still as the viewer's export writes it: camera 3, motion, 2023-11-14
// 22:13:20 UTC; the left half blue, the right half sand.
void WriteStill(const std::string& path) {
    constexpr int w = 352, h = 240;
    std::vector<uint8_t> bgr(size_t(w) * h * 3);
    for (size_t i = 0; i < bgr.size(); i += 3) {
        const bool left = (i / 3) % w < w / 2;
        bgr[i] = left ? 0xA0 : 0x80, bgr[i + 1] = left ? 0x50 : 0xC0, bgr[i + 2] = left ? 0x20 : 0xD0;
    }
    std::vector<uint8_t> i420(size_t(w) * h * 3 / 2);
    Rgb24ToI420(bgr.data(), i420.data(), w, h);
    std::vector<uint8_t> jpeg(1 << 20);
    const int n = EncodeStillPicture(i420.data(), w, h, "ZR DVR", jpeg.data(), jpeg.size());
    ASSERT_GT(n, 0);
    tagJpegInfo info{};
    info.dwTime = 1700000000;
    info.dwChannel = 2;
    info.dwMode = 3;
    ASSERT_EQ(WriteStillFile(path, jpeg.data(), size_t(n), info), STILL_WRITTEN);
}

bool PrintEnabled(RecordingViewer& viewer) {
    viewer.SendMessage(ui::WM_INITMENUPOPUP, reinterpret_cast<ui::WPARAM>(viewer.Menu().GetSubMenu(0)), 0);
    return (viewer.Menu().GetMenuState(ID_FILE_PRINT, ui::MF_BYCOMMAND) & ui::MF_GRAYED) == 0;
}

TEST(ViewerPlayback, AStillOnTheCommandLineShowsItsRecordAndPrints) {
    testutil::ScopedTz utc("UTC");
    ViewerFixture f(CopyProgramResources);
    WriteStill(f.folder / "still.jpg");
    f.viewer->deliver = true;
    f.viewer->StartDisplayThread();
    f.viewer->SetOpenPath(f.folder / "still.jpg");
    ASSERT_TRUE(f.viewer->Create(IDD_VIEWER_DIALOG));
    ASSERT_TRUE(ui::GuiWaitFor(
        [&] { return f.viewer->GetDlgItemText(IDC_CAMERA_NUMBER) == "3" && PrintEnabled(*f.viewer); }, kPlayLimitMs));
    f.Pump();
    EXPECT_EQ(f.viewer->GetDlgItemText(IDC_FILE_NAME), " still.jpg");
    EXPECT_EQ(f.viewer->GetDlgItemText(IDC_VIDEO_FORMAT), " NTSC");
    EXPECT_EQ(f.viewer->Display().ShownTime().withZone, " 11/14/2023 22:13:20 (GMT 0:00)");
    EXPECT_FALSE(f.viewer->PlayButton(IDC_PLAY)->IsWindowEnabled());
    EXPECT_TRUE(f.service.boxes.empty());
    testutil::SaveScreenshot(f.viewer->m_hWnd, "tavelo-still");

    // File > Print into a PDF, the page turned into a picture at 60 dpi (a
    // tenth of a page unit a pixel), from the printable area's corner.
    const std::string pdf = f.folder / "still.pdf";
    f.service.onCommonDialog = [](ui::CCommonDialog&) { return ui::IDOK; };
    ui::SetPrintToPdf(QString::fromStdString(pdf));
    f.viewer->SendMessage(win::WM_COMMAND, ID_FILE_PRINT, 0);
    ui::CPrintDialog probe;
    const std::unique_ptr<ui::CDC> printer = probe.CreatePrinterDC();
    ui::SetPrintToPdf(QString());
    ASSERT_TRUE(printer);
    const int ox = printer->GetDeviceCaps(ui::PHYSICALOFFSETX), oy = printer->GetDeviceCaps(ui::PHYSICALOFFSETY);
    const std::string png = f.folder / "still-page";
    ASSERT_EQ(std::system(("pdftoppm -png -r 60 -aa no -aaVector no -singlefile '" + pdf + "' '" + png + "'").c_str()),
              0);
    const QImage page(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(page.isNull());
    const auto at = [&](int x, int y) { return page.pixel((ox + 10 * x) / 10, (oy + 10 * y) / 10); };
    EXPECT_LT(qGray(at(28, 250)), 100) << "the frame's left edge";
    EXPECT_LT(qGray(at(200, 98)), 100) << "the frame's top edge";
    EXPECT_GT(qGray(at(29, 250)), 200) << "between frame and picture";
    EXPECT_GT(qBlue(at(60, 250)), qRed(at(60, 250)) + 60) << "the picture's blue half";
    EXPECT_GT(qRed(at(400, 250)), qBlue(at(400, 250)) + 40) << "the picture's sand half";
    int title = 0;
    for (int y = 58; y < 72; ++y)
        for (int x = 180; x < 290; ++x) title += qGray(at(x, y)) < 100;
    EXPECT_GT(title, 20) << "the title";
    EXPECT_LT(qGray(at(250, 73)), 100) << "the first rule under the title";
    EXPECT_LT(qGray(at(250, 660)), 100) << "the foot rule";
    if (const char* dir = std::getenv("ZR_SCREENSHOT_DIR"))
        page.save(QString::fromLocal8Bit(dir) + "/tavelo-printed-still.png");
    f.viewer->SendMessage(win::WM_COMMAND, ID_FILE_EXIT, 0);
}

}  // namespace

// A second file opened while the first plays: the panel names it at once and
// shows nothing of the first; while its password is asked nothing looks as
// playing; refused, no file is named; accepted, it plays.
TEST(ViewerPlayback, AnotherFileReplacesTheFirstInThePanelAtOnce) {
    for (bool accept : {false, true}) {
        PlayingViewer f(600);
        exp_clip::ClipOptions locked;
        locked.frames = 30;
        locked.password = "open sesame";
        testutil::WriteBytes(f.folder / "locked.exp", exp_clip::MakeClip(locked));
        ASSERT_TRUE(f.viewer->Create(IDD_VIEWER_DIALOG));
        ASSERT_TRUE(f.WaitFor([&] { return f.viewer->PositionSlider().GetPos() >= 5; }));
        ASSERT_EQ(f.viewer->GetDlgItemText(IDC_CAMERA_NUMBER), " IP 1");

        f.service.onCommonDialog = [&](ui::CCommonDialog& d) {
            dynamic_cast<ui::CFileDialog&>(d).m_paths = QStringList{QString::fromStdString(f.folder / "locked.exp")};
            return ui::IDOK;
        };
        bool asked = false;
        f.service.onDialog = [&](ui::CDialog& dialog) {
            auto* prompt = dynamic_cast<CPasswordDlg*>(&dialog);
            if (!prompt) return ui::IDCANCEL;
            asked = true;
            EXPECT_EQ(f.viewer->GetDlgItemText(IDC_FILE_NAME), " locked.exp");
            EXPECT_TRUE(f.viewer->GetDlgItemText(IDC_CAMERA_NUMBER).trimmed().isEmpty());
            EXPECT_EQ(f.viewer->PositionSlider().GetPos(), 0);
            EXPECT_EQ(f.viewer->PlayGroup(), kReleased);
            if (!accept) {
                testutil::SaveScreenshot(f.viewer->m_hWnd, "tavelo-password-of-another-file");
                return ui::IDCANCEL;
            }
            prompt->Edit().SetWindowText("open sesame");
            prompt->OnOK();
            return ui::IDCANCEL;
        };
        f.viewer->SendMessage(win::WM_COMMAND, ID_FILE_OPEN, 0);
        ASSERT_TRUE(f.WaitFor([&] { return asked; }));
        if (accept) {
            EXPECT_TRUE(f.WaitFor([&] { return f.viewer->PositionSlider().GetPos() == 100; }));
            EXPECT_EQ(f.viewer->GetDlgItemText(IDC_FILE_NAME), " locked.exp");
        } else {
            ASSERT_TRUE(f.WaitFor([&] {
                return f.viewer->DisplayThread()->FileType() == -1 &&
                       !f.viewer->PlayButton(IDC_PLAY)->IsWindowEnabled();
            }));
            f.Pump();
            EXPECT_TRUE(f.viewer->GetDlgItemText(IDC_FILE_NAME).trimmed().isEmpty());
            EXPECT_TRUE(f.viewer->GetDlgItemText(IDC_CAMERA_NUMBER).trimmed().isEmpty());
            EXPECT_EQ(f.viewer->PositionSlider().GetPos(), 0);
            EXPECT_EQ(f.viewer->PlayGroup(), kReleased);
            testutil::SaveScreenshot(f.viewer->m_hWnd, "tavelo-refused-file");
        }
        f.viewer->SendMessage(win::WM_COMMAND, ID_FILE_EXIT, 0);
    }
}
