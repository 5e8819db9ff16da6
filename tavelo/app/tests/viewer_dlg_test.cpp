// The viewer's main window: opening by extension, the playback buttons and
// sliders, speed, resizing, searching, the File menu, closing and the still
// name, driven offscreen with the thread messages it posts recorded.
#include "tavelo/app/tests/viewer_fixture.h"
#include "tavelo/ui/viewer_ids.h"

#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

using namespace tavelo;
using namespace viewertest;

// The kind comes from what follows the last dot of the last path component, so "/x.exp.d/y.jpg" is
// a still and "/clips.exp/noext" has no kind. A name that is nothing but an extension, such as
// "/clips/.exp", gives -1, as does the empty path. Both slash and backslash paths are accepted.
TEST(ViewerFileKind, ByTheLastExtensionOfTheNameInAnyCase) {
    const struct {
        const char* path;
        int kind;
    } cases[] = {
        {"/clips/a.exp", VIEWER_FILE_EXP},
        {"/clips/a.EXP", VIEWER_FILE_EXP},
        {"/clips/a.Exp", VIEWER_FILE_EXP},
        {"/x.avi/y.exp", VIEWER_FILE_EXP},
        {"/x.exp.d/y.jpg", VIEWER_FILE_STILL},
        {"b.AVI", VIEWER_FILE_AVI},
        {"C:\\clips\\c.Jpg", VIEWER_FILE_STILL},
        {"/clips/a.exp.bak", -1},
        {"/clips/.exp", -1},
        {"/clips.exp/noext", -1},
        {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ViewerFileKindOf(c.path), c.kind) << c.path;
}

// A clip turns the Play button and the position slider on and leaves the group playing as soon as
// the window exists; a still leaves both off and the group released, since it has nothing to play.
TEST(ViewerDlg, AFileOnTheCommandLineOpensByItsKind) {
    const struct {
        const char* file;
        win::UINT open;
        bool enabled;
        std::vector<bool> group;
    } cases[] = {
        {"clip.exp", WM_VIEWER_OPEN_EXP, true, kPlaying},
        {"clip.avi", WM_VIEWER_OPEN_AVI, true, kPlaying},
        {"still.jpg", WM_VIEWER_OPEN_JPG, false, kReleased},
    };
    for (const auto& c : cases) {
        ViewerFixture f;
        // The path has to be set before Create, because the open message is already expected among
        // the posts when Create returns.
        f.viewer->SetOpenPath(c.file);
        ASSERT_TRUE(f.viewer->Create(IDD_VIEWER_DIALOG));
        // Fatal on purpose: calling back() on an empty vector below would be undefined.
        ASSERT_FALSE(f.viewer->posts.empty()) << c.file;
        // Just the last post is compared, so other messages may come before the open message.
        EXPECT_EQ(f.viewer->posts.back(), (Posted{c.open, 0, 0})) << c.file;
        EXPECT_EQ(f.viewer->PlayButton(IDC_PLAY)->IsWindowEnabled() != FALSE, c.enabled) << c.file;
        EXPECT_EQ(f.viewer->PositionSlider().IsWindowEnabled() != FALSE, c.enabled) << c.file;
        EXPECT_EQ(f.viewer->PlayGroup(), c.group) << c.file;
        EXPECT_EQ(f.viewer->GetFileName(), c.file);
        EXPECT_TRUE(f.service.boxes.empty());
    }
}

TEST(ViewerDlg, AnUnknownExtensionShowsTheMessageAndPostsNothing) {
    ViewerFixture f;
    // The file really exists, so the message box can't be put down to a missing file; what is
    // refused is the extension.
    testutil::WriteBytes(f.folder / "a.txt", "notes\n");
    f.viewer->SetOpenPath(f.folder / "a.txt");
    ASSERT_TRUE(f.viewer->Create(IDD_VIEWER_DIALOG));
    EXPECT_TRUE(f.viewer->posts.empty());
    // Stops the test here if the count is wrong, as the next line indexes the first box.
    ASSERT_EQ(f.service.boxes.size(), 1u);
    EXPECT_EQ(f.service.boxes[0].text, "Not an export file.");
    EXPECT_EQ(f.viewer->PlayGroup(), kReleased);
    EXPECT_FALSE(f.viewer->PlayButton(IDC_PLAY)->IsWindowEnabled());
    EXPECT_EQ(f.viewer->Shared().dwRecordCount.load(), 0u);
    // The name field is left with a single space, not an empty text, so a comparison with "" would
    // fail.
    EXPECT_EQ(f.viewer->GetDlgItemText(IDC_FILE_NAME), " ");
}

TEST(ViewerDlg, WithoutAFileNothingOpensAndTheControlsAreOff) {
    ViewerFixture f;
    f.Open();
    EXPECT_TRUE(f.viewer->posts.empty());
    EXPECT_FALSE(f.viewer->PlayButton(IDC_PLAY)->IsWindowEnabled());
    EXPECT_FALSE(f.viewer->SpeedSlider().IsWindowEnabled());
    EXPECT_EQ(f.viewer->GetWindowText(), "Test Viewer");
    EXPECT_EQ(f.viewer->GetDlgItemText(IDC_SPEED_TEXT), "1");
    EXPECT_FALSE(f.viewer->GetDlgItem(IDC_TIME)->IsWindowVisible());
    EXPECT_EQ(f.viewer->IsDlgButtonChecked(IDC_DVR_TIME_CHECK), static_cast<win::UINT>(ui::BST_CHECKED));
    // Play is disabled at this point, and a click sent to it must still post nothing.
    f.Click(IDC_PLAY);
    EXPECT_TRUE(f.viewer->posts.empty());
}

// A drag pauses first. Released below 100 it then seeks and the group plays on; released at 100
// there is no seek and the group stays paused.
TEST(ViewerDlg, ReleasingThePositionSliderSeeksUnlessAtTheEnd) {
    const struct {
        int position;
        std::vector<int> commands;
        std::vector<bool> group;
    } cases[] = {
        {50, {VCMD_PAUSE, VCMD_SEEK}, kPlaying},
        {100, {VCMD_PAUSE}, kPaused},
        {0, {VCMD_PAUSE, VCMD_SEEK}, kPlaying},
    };
    for (const auto& c : cases) {
        ViewerFixture f;
        // 1001 frames make the rounding visible: position 50 must seek to 50 * 1001 / 100 = 500,
        // the fraction dropped, and position 0 to frame 0.
        f.Open("clip.exp", 1001);
        f.Drag(IDC_POSITION_SLIDER, c.position);
        EXPECT_EQ(f.viewer->Commands(), c.commands) << c.position;
        EXPECT_EQ(f.viewer->PlayGroup(), c.group) << c.position;
        // With the pause alone there is no seek whose target could be checked.
        if (c.commands.size() == 2) {
            EXPECT_EQ(f.viewer->posts.back().lParam, c.position * 1001 / 100) << c.position;
        }
    }
}

// Play and Next do nothing at 100, Reverse and Prev do nothing at 0, and Next is also ignored
// while playing forward. An ignored button must leave the group exactly as it was, paused or
// playing, which is why several rows differ just in the starting state.
TEST(ViewerDlg, PlaybackButtonsPostTheirCommandsExceptAtTheEnds) {
    // From the paused state, or while playing forward as after opening.
    const struct {
        int button;
        int slider;
        bool playing;
        std::vector<int> commands;
        std::vector<bool> group;
    } cases[] = {
        {IDC_PLAY, 40, false, {VCMD_PLAY}, kPlaying},
        // At the end a button cannot move to, nothing changes.
        {IDC_PLAY, 100, false, {}, kPaused},
        {IDC_REVERSE_PLAY, 40, true, {VCMD_REVERSE}, {false, false, true}},
        {IDC_REVERSE_PLAY, 0, false, {}, kPaused},
        {IDC_REVERSE_PLAY, 0, true, {}, kPlaying},
        {IDC_PREV, 0, false, {}, kPaused},
        {IDC_PREV, 0, true, {}, kPlaying},
        {IDC_PREV, 40, true, {VCMD_STEP_BACKWARD}, kReleased},
        {IDC_NEXT, 100, false, {}, kPaused},
        {IDC_NEXT, 40, false, {VCMD_STEP_FORWARD}, kReleased},
        {IDC_NEXT, 40, true, {}, kPlaying},
        {IDC_PAUSE, 40, true, {VCMD_PAUSE}, kPaused},
        {IDC_STOP, 40, true, {VCMD_STOP}, kReleased},
        {IDC_FIRST, 40, true, {VCMD_FIRST}, kPaused},
        {IDC_END, 40, true, {VCMD_LAST}, kPaused},
    };
    for (const auto& c : cases) {
        ViewerFixture f;
        f.Open("clip.exp", 1001);
        // Opening leaves the group playing, so the paused rows need this click; it comes before
        // the clear so that its own pause command isn't counted.
        if (!c.playing) f.Click(IDC_PAUSE);
        f.viewer->posts.clear();
        f.viewer->PositionSlider().SetPos(c.slider);
        f.Click(c.button);
        EXPECT_EQ(f.viewer->Commands(), c.commands) << c.button << " at " << c.slider;
        EXPECT_EQ(f.viewer->PlayGroup(), c.group) << c.button << " at " << c.slider;
        // From 40, Stop must bring the slider back to 0 and End must take it to 100.
        if (c.button == IDC_STOP || c.button == IDC_END) {
            EXPECT_EQ(f.viewer->PositionSlider().GetPos(), c.button == IDC_STOP ? 0 : 100);
        }
    }
}

// The buttons as the user sees them after real clicks: at most one of the
// play group looks pressed, Prev and Next never stay pressed, and the picture
// at the first frame is drawn again when the window repaints.
TEST(ViewerDlg, ClickedButtonsLookAsThePlayGroupStands) {
    // The program's resources are copied in so that the buttons are skinned; the assertion two
    // lines down stops the test if they are not.
    ViewerFixture f(CopyProgramResources);
    f.Open("clip.exp", 1001);
    ASSERT_TRUE(f.viewer->PlayButton(IDC_PREV)->IsSkinned());
    // Lists the pressed buttons in this fixed order. Prev and Next are included so that one of
    // them staying pressed shows up as an extra entry.
    const auto looks = [&] {
        std::vector<int> pressed;
        for (int id : {IDC_PREV, IDC_REVERSE_PLAY, IDC_PLAY, IDC_NEXT, IDC_PAUSE})
            if (f.viewer->PlayButton(id)->GetCheck() == ui::BST_CHECKED) pressed.push_back(id);
        return pressed;
    };
    // The rows share one window and run in order, each starting from the state the row before
    // left. Next at 40, for instance, is ignored after Play but steps after Reverse Play, so
    // moving or removing a row changes what later rows should expect.
    const struct {
        int button;
        int slider;
        std::vector<int> pressed;
    } clicks[] = {
        {IDC_PAUSE, 0, {IDC_PAUSE}},
        {IDC_PREV, 0, {IDC_PAUSE}},   // the first picture: nothing to step to
        {IDC_PAUSE, 0, {IDC_PAUSE}},  // a second click keeps it pressed
        {IDC_PLAY, 40, {IDC_PLAY}},
        {IDC_NEXT, 40, {IDC_PLAY}},  // ignored while playing forward
        {IDC_PLAY, 40, {IDC_PLAY}},
        {IDC_REVERSE_PLAY, 40, {IDC_REVERSE_PLAY}},
        {IDC_PREV, 40, {IDC_REVERSE_PLAY}},
        {IDC_NEXT, 40, {}},  // a step: released until the picture is shown
        {IDC_PREV, 40, {}},
        {IDC_FIRST, 40, {IDC_PAUSE}},
    };
    for (const auto& c : clicks) {
        // Set before the click because the buttons decide by the slider whether there is anywhere
        // to move to.
        f.viewer->PositionSlider().SetPos(c.slider);
        // QTest clicks the Qt widget itself, so the button's own response to the mouse takes part,
        // and the look must still end up matching the play group.
        QTest::mouseClick(f.viewer->PlayButton(c.button)->GetWidget(), Qt::LeftButton);
        f.Pump();
        EXPECT_EQ(looks(), c.pressed) << c.button << " at " << c.slider;
    }

    // Prev at the first picture: a repaint draws the picture again.
    f.viewer->PositionSlider().SetPos(0);
    QTest::mouseClick(f.viewer->PlayButton(IDC_PAUSE)->GetWidget(), Qt::LeftButton);
    QTest::mouseClick(f.viewer->PlayButton(IDC_PREV)->GetWidget(), Qt::LeftButton);
    // Cleared after the clicks, so a redraw command found below can only have been posted from the
    // repaint on.
    f.viewer->posts.clear();
    f.viewer->SendMessage(win::WM_PAINT, 0, 0);
    f.Pump();
    // Searched for among all posts, since the repaint may post other messages around it.
    EXPECT_NE(std::find(f.viewer->posts.begin(), f.viewer->posts.end(), Posted{WM_VIEWER_COMMAND, VCMD_REDRAW, 0}),
              f.viewer->posts.end());
}

// The slider stands at 50, away from both ends, so the silence of the buttons comes from the zero
// count and not from the end rules. A drag to 30 would normally seek as well; here its pause is
// all that remains.
TEST(ViewerDlg, WithAFrameCountOfZeroNoButtonPostsAnything) {
    ViewerFixture f;
    f.Open("clip.exp", 0);
    f.viewer->PositionSlider().SetPos(50);
    for (int id : {IDC_PLAY, IDC_PAUSE, IDC_REVERSE_PLAY, IDC_STOP, IDC_NEXT, IDC_PREV, IDC_FIRST, IDC_END})
        f.Click(id);
    f.Drag(IDC_POSITION_SLIDER, 30);
    EXPECT_EQ(f.viewer->Commands(), std::vector<int>{VCMD_PAUSE});  // the drag's pause only
}

// Negative speeds are divisors and positive ones multipliers: position 0 stores -8 and shows
// "1/8", position 6 stores 8 and shows "8". Position 3 is normal speed.
TEST(ViewerDlg, TheSpeedSliderSetsTheSpeedAndItsText) {
    const struct {
        int position;
        int speed;
        const char* text;
    } cases[] = {{0, -8, "1/8"}, {1, -4, "1/4"}, {3, 1, "1"}, {5, 4, "4"}, {6, 8, "8"}};
    ViewerFixture f;
    f.Open("clip.exp", 10);
    for (const auto& c : cases) {
        f.viewer->SpeedSlider().SetPos(c.position);
        f.Drag(IDC_SPEED_SLIDER, c.position);
        EXPECT_EQ(f.viewer->Shared().nSpeed.load(), c.speed) << c.position;
        EXPECT_EQ(f.viewer->GetDlgItemText(IDC_SPEED_TEXT), c.text) << c.position;
    }
    // One window serves the whole table, so this covers every row: the speed reaches the shared
    // state without a playback command.
    EXPECT_TRUE(f.viewer->Commands().empty());
}

TEST(ViewerDlg, ResizingWhilePlayingPauses) {
    ViewerFixture f;
    f.Open("clip.exp", 10);
    // Without this precondition, a paused group after the resize would prove nothing.
    ASSERT_EQ(f.viewer->PlayGroup(), kPlaying);
    QWidget* w = f.viewer->GetWidget();
    w->resize(w->width() + 40, w->height() + 30);
    f.Pump();
    EXPECT_EQ(f.viewer->PlayGroup(), kPaused);
    // One resize must give a single pause command, even though both width and height change.
    EXPECT_EQ(f.viewer->Commands(), std::vector<int>{VCMD_PAUSE});
    // The controls follow the frame: the video area grows, the buttons move down.
    win::RECT area;
    f.viewer->GetDlgItem(IDC_VIDEO_AREA)->GetClientRect(&area);
    // The expected width includes the 40 pixels added above, so changing that amount or the
    // dialog's initial size means changing this number too.
    EXPECT_EQ(ui::RectWidth(area), 780);
}

// The states of File > Print and File > JPEG Saving when the menu drops down.
std::pair<bool, bool> FileMenuEnabled(RecordingViewer& viewer) {
    ui::CMenu* file = viewer.Menu().GetSubMenu(0);
    // The item states are brought up to date when the menu is about to drop down, so this message
    // must go first; otherwise the states read below could be stale.
    viewer.SendMessage(ui::WM_INITMENUPOPUP, reinterpret_cast<ui::WPARAM>(file), 0);
    // The state is a set of flags, and an item counts as enabled when its grey bit is clear.
    auto on = [&](win::UINT id) { return (viewer.Menu().GetMenuState(id, ui::MF_BYCOMMAND) & ui::MF_GRAYED) == 0; };
    return {on(ID_FILE_PRINT), on(ID_FILE_JPEG)};
}

TEST(ViewerDlg, WhileSearchingDragsDoNothingAndPrintAndSavingAreGrey) {
    ViewerFixture f;
    f.Open("clip.exp", 1001);
    // Print and JPEG Saving are offered while paused and grey during playback, so the pause is
    // needed to see them enabled before the search.
    f.Click(IDC_PAUSE);
    EXPECT_EQ(FileMenuEnabled(*f.viewer), std::make_pair(true, true));
    f.viewer->posts.clear();

    f.viewer->ShowSearching(true);
    EXPECT_TRUE(f.viewer->IsBusy());
    // Position 0 would mean speed -8 if the slider message below were obeyed; the shared speed
    // staying at 1 shows that it was dropped.
    f.viewer->SpeedSlider().SetPos(0);
    f.viewer->SendMessage(WM_SLIDER_MOVING, IDC_POSITION_SLIDER, 20);
    f.viewer->SendMessage(WM_SLIDER_MOVING, IDC_SPEED_SLIDER, 0);
    EXPECT_TRUE(f.viewer->Commands().empty());
    EXPECT_EQ(f.viewer->Shared().nSpeed.load(), 1);
    EXPECT_EQ(FileMenuEnabled(*f.viewer), std::make_pair(false, false));

    f.viewer->ShowSearching(false);
    // Paused again first, so that the menu's return depends on the end of the search and not on
    // the state the group was left in.
    f.Click(IDC_PAUSE);
    EXPECT_EQ(FileMenuEnabled(*f.viewer), std::make_pair(true, true));
    f.Click(IDC_PLAY);
    EXPECT_EQ(FileMenuEnabled(*f.viewer), std::make_pair(false, false));
}

// Opening the file isn't enough: Print stays grey until the still is marked printable, and JPEG
// Saving stays grey even then.
TEST(ViewerDlg, AStillIsPrintableOnlyWhenShownAndNeverSaved) {
    ViewerFixture f;
    f.Open("still.jpg");
    EXPECT_EQ(FileMenuEnabled(*f.viewer), std::make_pair(false, false));
    f.viewer->SetStillPrintable(true);
    EXPECT_EQ(FileMenuEnabled(*f.viewer), std::make_pair(true, false));
}

TEST(ViewerDlg, EnterAndEscapeNeverCloseExitAndTheCloseBoxDo) {
    ViewerFixture f;
    f.Open("clip.exp", 10);
    for (win::WPARAM key : {ui::VK_RETURN, ui::VK_ESCAPE}) {
        ui::MSG msg{f.viewer->m_hWnd, win::WM_KEYDOWN, key, 0, 0, {0, 0}};
        EXPECT_FALSE(f.viewer->PreTranslateMessage(&msg));
        EXPECT_FALSE(f.viewer->HasEnded());
    }
    // The command a dialog gets for its default button; it must not end the window either.
    f.viewer->SendMessage(win::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, ui::BN_CLICKED), 0);
    EXPECT_FALSE(f.viewer->HasEnded());

    const struct {
        bool exit;
        int code;
    } cases[] = {{true, ui::IDOK}, {false, ui::IDCANCEL}};
    // Each way of closing needs a fresh window, as the first one ends it. Exit ends with IDOK, the
    // close box with IDCANCEL, and both pause playback before WM_QUIT, which must be the last
    // post.
    for (const auto& c : cases) {
        ViewerFixture g;
        g.Open("clip.exp", 10);
        if (c.exit) g.viewer->SendMessage(win::WM_COMMAND, ID_FILE_EXIT, 0);
        else g.viewer->SendMessage(win::WM_CLOSE);
        EXPECT_TRUE(g.viewer->HasEnded());
        EXPECT_EQ(g.viewer->GetEndCode(), c.code);
        EXPECT_EQ(g.viewer->Commands(), std::vector<int>{VCMD_PAUSE});
        EXPECT_EQ(g.viewer->posts.back().msg, win::WM_QUIT);
    }
}

TEST(ViewerDlg, TheStillNameIsTheShownTime) {
    ViewerFixture f;
    f.Open("clip.exp", 10);
    f.viewer->Display().SetRecorderZone(nullptr);           // shown as recorded, in UTC
    f.viewer->Display().ShowExpInfo(1394010902u, 0, 0, 1);  // 5 March 2014 09:15:02
    // Two digits each for year, month and day, an underscore, then hours, minutes and seconds,
    // padded with zeros: 5 March 2014 09:15:02 becomes 140305_091502.
    EXPECT_EQ(f.viewer->MakeStillFileName(), "140305_091502");
}

TEST(ViewerDlg, MessagesFromTheDisplayThreadActBeforeTheBox) {
    const struct {
        int action;
        std::vector<int> commands;
        std::vector<bool> group;
    } cases[] = {{VIEWER_ACTION_PAUSE, {VCMD_PAUSE}, kPaused}, {VIEWER_ACTION_STOP, {VCMD_STOP}, kReleased}};
    for (const auto& c : cases) {
        ViewerFixture f;
        f.Open("clip.exp", 10);
        // 70 tells the two actions apart: a pause leaves the slider there, a stop returns it to 0.
        f.viewer->PositionSlider().SetPos(70);
        // The worker stands in for the display thread. It captures the fixture and the row by
        // reference, so it has to be joined before this pass of the loop ends.
        std::thread worker([&] { f.viewer->ShowMessage("MESSAGE", "WATERMARK", c.action); });
        while (f.service.boxes.empty()) QApplication::processEvents(QEventLoop::AllEvents, 10);
        worker.join();
        EXPECT_EQ(f.viewer->Commands(), c.commands);
        EXPECT_EQ(f.viewer->PlayGroup(), c.group);
        EXPECT_EQ(f.viewer->PositionSlider().GetPos(), c.action == VIEWER_ACTION_STOP ? 0 : 70);
        ASSERT_EQ(f.service.boxes.size(), 1u);
        // ShowMessage was given a section and a key; the box must show the text found under them.
        EXPECT_EQ(f.service.boxes[0].text, "Altered.");
        EXPECT_EQ(f.service.boxes[0].caption, "Information");
    }
}

TEST(ViewerDlg, ClosingWritesTheSettings) {
    ViewerFixture f;
    f.Open();
    // Picks a date format, so that the file has a known choice to carry: Format=2 below.
    f.viewer->SendMessage(win::WM_COMMAND, ID_DATE_YMD, 0);
    f.viewer->SendMessage(win::WM_COMMAND, ID_FILE_EXIT, 0);
    // The window is destroyed and the viewer freed before the file is read, so whatever is written
    // during closing is in place by then.
    f.viewer->DestroyWindow();
    f.viewer.reset();
    std::ifstream in(f.folder / "Tavelo.ini");
    const std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(ini.find("[Language]"), std::string::npos);
    EXPECT_NE(ini.find("Format=2"), std::string::npos);
}

}  // namespace
