// The control pane: play buttons and their commands, audio and talk
// buttons, the time boxes and spins, First and Last, camera labels, the
// enabling rules and the host's messages.
#include "libs/playback/tests/pane_fixture.h"

#include "platform/win/clock.h"
#include "platform/win/win_time.h"
#include "testing/support/screenshot.h"
#include "testing/support/translation_cuts.h"

#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

using namespace playback_test;
using Commands = std::vector<std::pair<int, int>>;
using P = CControlPaneWnd;

// No camera has been shown yet, which is why the play, zoom and audio controls are all expected to
// be disabled. The page box already has its starting text before any WM_PANE_PAGE_INFO arrives.
TEST(ControlPane, StartsDisabledWithItsControlsInPlace) {
    PaneFixture f;
    EXPECT_TRUE(f.pane->IsInitialised());
    EXPECT_FALSE(f.Enabled(P::IDC_PLAY));
    EXPECT_FALSE(f.Enabled(P::IDC_SELECT_ALL));
    EXPECT_FALSE(f.Enabled(P::IDC_ZOOM_OUT));
    EXPECT_FALSE(f.Enabled(P::IDC_AUDIO));
    EXPECT_FALSE(f.Enabled(P::IDC_TALK));
    EXPECT_EQ(f.Text(P::IDC_PAGE), "36/36");
    // Slider positions 0 to 6 stand for 1/8 to 8, doubling at each step, so the starting position
    // 3 reads 1.
    EXPECT_EQ(f.Text(P::IDC_SPEED_BOX), "1");
    EXPECT_EQ(f.Text(P::IDC_SPEED_LABEL), "Speed");
    win::RECT r;
    f.Item(P::IDC_LAST)->GetClientRect(&r);
    EXPECT_EQ(ui::RectWidth(r), 32);
    EXPECT_FALSE(f.Item(P::IDC_CHANNEL_BOX_FIRST)->IsWindowVisible());
}

TEST(ControlPane, PlayTwicePostsTheCommandsOnce) {
    PaneFixture f;
    f.ShowCamera(PaneFixture::Camera(2));
    // Showing a camera may post messages of its own; taking them here leaves only those of the
    // clicks for the comparison below.
    f.Take();
    f.Click(P::IDC_PLAY);
    f.Click(P::IDC_PLAY);
    // The second click adds nothing because the pane is already playing forward. The channel
    // command carries the camera index 2, not the table channel.
    EXPECT_EQ(f.Commands(), (Commands{{PANE_CMD_CHANNEL, 2}, {PANE_CMD_PLAY, 0}}));
    EXPECT_EQ(f.pane->GetPlayState(), PLAY_STATE_FORWARD);
    EXPECT_FALSE(f.Enabled(P::IDC_DATE_BUTTON));
    EXPECT_FALSE(f.Enabled(P::IDC_HOUR_SPIN));

    // Pause and Stop do nothing once stopped; Stop opens the entry again.
    f.Click(P::IDC_STOP);
    f.Click(P::IDC_STOP);
    f.Click(P::IDC_PAUSE);
    EXPECT_EQ(f.Commands(), (Commands{{PANE_CMD_CHANNEL, 2}, {PANE_CMD_STOP, 0}}));
    EXPECT_EQ(f.pane->GetPlayState(), PLAY_STATE_STOPPED);
    EXPECT_TRUE(f.Enabled(P::IDC_HOUR_SPIN));

    // Select All checked: the channel selection is -1.
    f.Host(WM_PANE_SET_SEARCH_KIND, 1);
    f.Take();
    f.Click(P::IDC_NEXT);
    EXPECT_EQ(f.Commands(), (Commands{{PANE_CMD_CHANNEL, -1}, {PANE_CMD_NEXT, 0}}));
    // A step leaves the pane in the paused state, not in a running one, so Play can follow it.
    EXPECT_EQ(f.pane->GetPlayState(), PLAY_STATE_PAUSED);
}

// The host's message takes the same path as a click: it posts the channel selection first and then
// the command. Code 9 is the speed command, outside the range 1 to 8 of the play buttons, and must
// leave no trace in the list.
TEST(ControlPane, SetPlayButtonRunsTheButton) {
    PaneFixture f;
    f.ShowCamera(PaneFixture::Camera(0));
    f.Take();
    f.Host(WM_PANE_SET_PLAY_BUTTON, PANE_CMD_PLAY);
    f.Host(WM_PANE_SET_PLAY_BUTTON, 9);  // not a play button
    EXPECT_EQ(f.Commands(), (Commands{{PANE_CMD_CHANNEL, 0}, {PANE_CMD_PLAY, 0}}));
    f.Host(WM_PANE_RESET_PLAY_STATE);
    EXPECT_EQ(f.pane->GetPlayState(), PLAY_STATE_STOPPED);
    EXPECT_TRUE(f.Enabled(P::IDC_PLAY));
}

// A listen-capable camera on one tile: the first audio button offers live audio.
struct AudioFixture : PaneFixture {
    // The base fixture, with its pane, is built before this member and destroyed after it. The
    // destructor body runs while the clock still exists, so the pointer given to SetClock is
    // withdrawn before the object goes.
    win::CManualClock clock{10000};
    AudioFixture() {
        win::SetClock(&clock);
        tagPaneCameraInfo c = Camera(1, 1, 5);
        // The field holds the audio channel plus 1, so 2 names channel 1. With 0 the camera would
        // count as having no audio, and listening would not be offered.
        c.audioChannel = 2;
        ShowCamera(c);
        // Both functions of the first audio button need exactly one tile per page, and the pane
        // starts with 0, so without this message the button would stay disabled.
        Host(WM_PANE_SPLIT, 1);
        Take();
    }
    ~AudioFixture() { win::SetClock(nullptr); }
};

// The first click is accepted at 10000. The second comes at 11500, a gap of 1500 below the limit
// of 2000, and is dropped. The third comes at 12100, which is 2100 after the first and so
// accepted. It is only 600 after the second, which shows that a dropped click does not restart the
// gap.
TEST(ControlPane, AudioClicksCloserThanTwoSecondsAreIgnored) {
    AudioFixture f;
    ASSERT_TRUE(f.Enabled(P::IDC_AUDIO));
    ASSERT_EQ(f.pane->GetAudioContext(), AUDIO_CONTEXT_LISTEN);
    f.Click(P::IDC_AUDIO);
    EXPECT_EQ(f.Commands(), (Commands{{PANE_CMD_CHANNEL, 1}, {PANE_CMD_LISTEN, 1}}));
    f.clock.Advance(1500);
    f.Click(P::IDC_AUDIO);
    EXPECT_EQ(f.Commands(), Commands{});
    f.clock.Advance(600);
    f.Click(P::IDC_AUDIO);
    EXPECT_EQ(f.Commands(), (Commands{{PANE_CMD_CHANNEL, 1}, {PANE_CMD_LISTEN, 0}}));
}

TEST(ControlPane, PlayingSwitchesListeningToPlaybackAudio) {
    AudioFixture f;
    f.Click(P::IDC_AUDIO);  // listening on
    f.Take();
    f.Click(P::IDC_PLAY);
    // Listening goes off with the new context and, the button being pressed,
    // playback audio comes on.
    EXPECT_EQ(
        f.Commands(),
        (Commands{{PANE_CMD_CHANNEL, 1}, {PANE_CMD_PLAY, 0}, {PANE_CMD_LISTEN, 0}, {PANE_CMD_PLAYBACK_AUDIO, 1}}));
    EXPECT_EQ(f.pane->GetAudioContext(), AUDIO_CONTEXT_PLAYBACK);
    // Another speed offers nothing: the button goes off with its function.
    static_cast<ui::CSliderCtrl*>(f.Item(P::IDC_SPEED))->DragTo(5);
    // Moving the slider away from 3 ends the playback audio offer, and the off command goes out
    // before the new speed. Position 5 is two doublings above normal speed, hence the text "4".
    EXPECT_EQ(f.Commands(), (Commands{{PANE_CMD_PLAYBACK_AUDIO, 0}, {PANE_CMD_SPEED, 5}}));
    EXPECT_EQ(f.Text(P::IDC_SPEED_BOX), "4");
    EXPECT_FALSE(f.Enabled(P::IDC_AUDIO));
}

TEST(ControlPane, FourTilesOfferNeitherAudioButton) {
    AudioFixture f;
    tagPaneCameraInfo c = PaneFixture::Camera(1, 1, 12);
    c.connection = 4;
    c.rights[1] = 1;
    // Without an audio channel the ex2555 half of TalkOffered is false, so the talk button below
    // can be offered only through talkWithoutAudioInput. The first audio button offers nothing for
    // this record either.
    c.audioChannel = 0;
    f.ShowCamera(c);
    EXPECT_TRUE(f.Enabled(P::IDC_TALK));
    EXPECT_EQ(f.Commands(), (Commands{{PANE_CMD_TALK, 0}}));  // offered released
    f.Click(P::IDC_TALK);
    EXPECT_EQ(f.Commands(), (Commands{{PANE_CMD_CHANNEL, 1}, {PANE_CMD_TALK, 1}}));

    f.Host(WM_PANE_SPLIT, 4);
    EXPECT_FALSE(f.Enabled(P::IDC_AUDIO));
    EXPECT_FALSE(f.Enabled(P::IDC_TALK));
    // Talk was on, so losing the offer posts its off command. No listen or playback command joins
    // it, since the first audio button had no function to switch off.
    EXPECT_EQ(f.Commands(), (Commands{{PANE_CMD_TALK, 0}}));
}

// A toggle message changes only how a button looks, so that the host can set it without getting a
// command back. The repeated split with the same value 1 still works the audio out again. The talk
// button stays silent even then, because this camera's connection value is not 4.
TEST(ControlPane, HostTogglesShowWithoutCommands) {
    AudioFixture f;
    f.Host(WM_PANE_SET_TOGGLE1, 0, 1);
    f.Host(WM_PANE_SET_TOGGLE2, 0, 1);
    EXPECT_EQ(f.Commands(), Commands{});
    EXPECT_EQ(static_cast<CSkinButton*>(f.Item(P::IDC_AUDIO))->GetCheck(), 1);
    // The next work-out turns on the function of the pressed button.
    f.Host(WM_PANE_SPLIT, 1);
    EXPECT_EQ(f.Commands(), (Commands{{PANE_CMD_LISTEN, 1}}));
}

TEST(ControlPane, SpinsWrapAndPostTheTime) {
    PaneFixture f;
    // The fields are year, month, day of week, day, hour, minute, second and millisecond: 5 March
    // 2024, 00:00:10. The hour starts at 0 so that a single step down has to wrap.
    win::SYSTEMTIME t{2024, 3, 0, 5, 0, 0, 10, 0};
    f.pane->SetFrameTime(t);
    f.Take();
    auto* hour = qobject_cast<QSpinBox*>(f.Item(P::IDC_HOUR_SPIN)->GetWidget());
    ASSERT_NE(hour, nullptr);
    hour->stepBy(-1);
    EXPECT_EQ(f.Text(P::IDC_HOUR), "23");
    EXPECT_EQ(f.pane->GetPaneTime().wHour, 23);
    EXPECT_EQ(f.pane->GetTimeTable().GetCursorMinute(), 23 * 60);
    auto posted = f.Take();
    // One message means that wrapping from 0 to 23 stays within the day: no WM_PANE_DATE_CHANGED
    // goes with it.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].msg, WM_PANE_SET_TIME);
    EXPECT_EQ(posted[0].lParam, 0);
    // The parameter is the address of the pane's own time, not of a copy, so it shows later
    // changes too.
    EXPECT_EQ(posted[0].wParam, reinterpret_cast<win::WPARAM>(&f.pane->GetPaneTime()));
    auto* second = qobject_cast<QSpinBox*>(f.Item(P::IDC_SECOND_SPIN)->GetWidget());
    second->setValue(59);
    second->stepBy(1);
    EXPECT_EQ(f.Text(P::IDC_SECOND), "00");
}

// Seconds since 1970 of a local wall-clock time.
int32_t LocalSeconds(const win::SYSTEMTIME& local) {
    win::FILETIME wall{}, utc{};
    win::SystemTimeToFileTime(&local, &wall);
    win::LocalFileTimeToFileTime(&wall, &utc);
    return static_cast<int32_t>(win::FileTimeToUnixSeconds(utc));
}

TEST(ControlPane, FirstAndLastJumpToTheDaysRecordings) {
    PaneFixture f;
    const win::SYSTEMTIME day{2024, 6, 0, 12, 8, 0, 0, 0};
    f.pane->SetFrameTime(day);
    f.ShowCamera(PaneFixture::Camera(0, 5));
    // The pane reads the host's table in place, so writing the channel is enough and no message
    // has to follow. Index 5 matches the channel given to the camera record above.
    CHANNEL_PLAY_INFO& c = f.block->table.channel[5];
    c.firstTime = LocalSeconds({2024, 6, 0, 12, 7, 15, 20, 0});
    c.lastTime = LocalSeconds({2024, 6, 0, 12, 10, 59, 30, 0});
    f.Take();

    // Last goes to one minute before the end of the recordings: 10:59:30 becomes 10:58:30.
    f.Click(P::IDC_LAST);
    EXPECT_EQ(f.Text(P::IDC_HOUR) + ":" + f.Text(P::IDC_MINUTE) + ":" + f.Text(P::IDC_SECOND), "10:58:30");
    auto posted = f.Take();
    // The new time is posted first, with lParam 1 for an immediate jump, followed by the channel
    // selection and the command. The host therefore knows the time before it handles
    // PANE_CMD_LAST.
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[0].msg, WM_PANE_SET_TIME);
    EXPECT_EQ(posted[0].lParam, 1);
    EXPECT_EQ(posted[2].wParam, static_cast<win::WPARAM>(PANE_CMD_LAST));
    EXPECT_EQ(f.pane->GetTimeTable().GetCursorMinute(), 10 * 60 + 58);

    // With minute 0 there is no minute to take off within the hour, and the end time is used
    // unchanged: 10:00:30 stays 10:00:30.
    c.lastTime = LocalSeconds({2024, 6, 0, 12, 10, 0, 30, 0});
    f.Click(P::IDC_LAST);
    EXPECT_EQ(f.Text(P::IDC_HOUR) + ":" + f.Text(P::IDC_MINUTE) + ":" + f.Text(P::IDC_SECOND), "10:00:30");
    f.Click(P::IDC_FIRST);
    EXPECT_EQ(f.Text(P::IDC_HOUR) + ":" + f.Text(P::IDC_MINUTE) + ":" + f.Text(P::IDC_SECOND), "07:15:20");
    f.Take();

    // A time on another day leaves the time as it is; the command still goes.
    c.firstTime = LocalSeconds({2024, 6, 0, 13, 1, 0, 0, 0});
    f.Click(P::IDC_FIRST);
    EXPECT_EQ(f.Text(P::IDC_HOUR), "07");
    EXPECT_EQ(f.Commands(), (Commands{{PANE_CMD_CHANNEL, 0}, {PANE_CMD_FIRST, 0}}));
}

TEST(ControlPane, CameraLabels) {
    PaneFixture f;
    // Camera index 2 and table channel 6 differ on purpose: each label adds 1 to its own index,
    // giving "03" and "7".
    tagPaneCameraInfo c = PaneFixture::Camera(2, 6);
    f.ShowCamera(c);
    EXPECT_EQ(f.Text(P::IDC_CAMERA_LABEL), "Camera 03 : Depot");
    EXPECT_EQ(f.Text(P::IDC_CHANNEL_LABEL), "      Channel 7");
    EXPECT_TRUE(f.Enabled(P::IDC_PLAY));
    EXPECT_TRUE(f.Enabled(P::IDC_ZOOM_IN));

    // An IP number from 1 to 24 takes precedence over the camera index, which stays 2 in the
    // record but no longer appears in the label.
    c.ipCamera = 7;
    f.ShowCamera(c);
    EXPECT_EQ(f.Text(P::IDC_CAMERA_LABEL), "IP 07 : Depot");
    f.Host(WM_PANE_SET_SEARCH_KIND, 3);
    f.ShowCamera(c);
    EXPECT_EQ(f.Text(P::IDC_CAMERA_LABEL), "IP 07 : Backup");

    // Connection value 4 needs byte 93 of the record.
    c.connection = 4;
    f.ShowCamera(c);
    EXPECT_EQ(f.Text(P::IDC_CAMERA_LABEL), "No Camera");
    EXPECT_EQ(f.Text(P::IDC_CHANNEL_LABEL), "      No Camera");
    EXPECT_FALSE(f.Enabled(P::IDC_ZOOM_IN));
    EXPECT_FALSE(f.Enabled(P::IDC_PLAY));
    c.rights[1] = 1;
    f.ShowCamera(c);
    EXPECT_EQ(f.Text(P::IDC_CAMERA_LABEL), "IP 07 : Backup");

    // A site name longer than the label ends in "..."; the tooltip has it all.
    c.ipCamera = 0;
    const char16_t longName[] = u"Warehouse north gate recorder";
    // The name has 29 characters, so with its NUL it fills 30 of the 32 units of siteName. Copying
    // the NUL as well ends the text before anything left from the shorter name.
    std::memcpy(c.siteName, longName, sizeof longName);
    // Search kind 3 would put the backup text in place of the site name, so the kind has to change
    // before the long name can show.
    f.Host(WM_PANE_SET_SEARCH_KIND, 1);
    f.ShowCamera(c);
    const QString whole = QStringLiteral("Camera 03 : Warehouse north gate recorder");
    const QString shown = f.Text(P::IDC_CAMERA_LABEL);
    // The shortened text ends in the single character U+2026, not in three dots, so chopped(1)
    // removes exactly that mark and leaves a true beginning of the whole label.
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(whole.startsWith(shown.chopped(1))) << shown.toStdString();
    EXPECT_EQ(f.pane->GetDlgItem(P::IDC_CAMERA_LABEL)->GetWidget()->toolTip(), whole);

    // A covert camera: shown, but nothing to play or zoom.
    c.covert = 1;
    f.ShowCamera(c);
    EXPECT_FALSE(f.Enabled(P::IDC_PLAY));
    EXPECT_FALSE(f.Enabled(P::IDC_ZOOM_IN));
}

TEST(ControlPane, BadHostInputIsIgnored) {
    PaneFixture f;
    f.ShowCamera(PaneFixture::Camera(2, 6));
    f.Take();
    const win::SYSTEMTIME before = f.pane->GetPaneTime();
    // These messages carry an address in wParam, so 0 is a null pointer. Each must be dropped
    // before it is read, leaving label and time unchanged and posting nothing.
    f.Host(WM_PANE_CAMERA_INFO, 0);
    f.Host(WM_PANE_SET_DATE, 0);
    f.Host(WM_PANE_SET_TIME_INDICATOR, 0);
    EXPECT_EQ(f.Text(P::IDC_CAMERA_LABEL), "Camera 03 : Depot");
    EXPECT_EQ(std::memcmp(&before, &f.pane->GetPaneTime(), sizeof(before)), 0);
    EXPECT_EQ(f.Take().size(), 0u);

    // A channel index outside 0..63 plays channel 0.
    tagPaneCameraInfo c = PaneFixture::Camera(2, 99);
    f.ShowCamera(c);
    // ChannelLabel does no range check and would print 100 for index 99. The index must already
    // have been replaced by 0 when the label is made.
    EXPECT_EQ(f.Text(P::IDC_CHANNEL_LABEL), "      Channel 1");
}

TEST(ControlPane, TileStateShowsTheChannel) {
    PaneFixture f;
    f.block->table.channel[3].minuteFlags[0] = 4;
    // Channel 3 comes first so that the -1 below has something to change; the table would
    // otherwise show channel 0 from the start.
    f.Host(WM_PANE_TILE_STATE, 3);
    EXPECT_EQ(f.pane->GetTimeTable().GetChannel(), 3);
    f.Host(WM_PANE_TILE_STATE, static_cast<win::WPARAM>(-1));
    EXPECT_EQ(f.pane->GetTimeTable().GetChannel(), 0);
}

TEST(ControlPane, TimeIndicatorAndPageInfo) {
    PaneFixture f;
    win::SYSTEMTIME t{2024, 1, 0, 1, 14, 25, 9, 0};
    f.Host(WM_PANE_SET_TIME_INDICATOR, reinterpret_cast<win::WPARAM>(&t));
    EXPECT_EQ(f.Text(P::IDC_HOUR) + f.Text(P::IDC_MINUTE) + f.Text(P::IDC_SECOND), "142509");
    EXPECT_EQ(f.pane->GetTimeTable().GetCursorMinute(), 14 * 60 + 25);
    f.Host(WM_PANE_PAGE_INFO, 2, 9);
    EXPECT_EQ(f.Text(P::IDC_PAGE), "2/9");
    // Time and page came from the host, so the pane shows them without posting them back. An echo
    // would look to the host like a change made by the user.
    EXPECT_EQ(f.Take().size(), 0u);
}

TEST(ControlPane, SearchKindAndModeDriveSelectAll) {
    PaneFixture f;
    f.ShowCamera(PaneFixture::Camera(0));
    auto* all = static_cast<ui::CButton*>(f.Item(P::IDC_SELECT_ALL));
    f.Host(WM_PANE_SET_SEARCH_KIND, 1);
    EXPECT_TRUE(f.Enabled(P::IDC_SELECT_ALL));
    EXPECT_EQ(all->GetCheck(), ui::BST_CHECKED);
    f.Host(WM_PANE_SET_SEARCH_KIND, 0);
    EXPECT_FALSE(f.Enabled(P::IDC_SELECT_ALL));
    EXPECT_EQ(all->GetCheck(), ui::BST_UNCHECKED);
    EXPECT_TRUE(f.Enabled(P::IDC_DATE_BUTTON));  // site class 0
    f.Take();

    f.Host(WM_PANE_SET_MODE, 3);
    EXPECT_FALSE(f.Enabled(P::IDC_PLAY));
    EXPECT_TRUE(f.pane->GetTimeTable().IsDataShown());  // backup mode keeps the data
    // Mode 1 hides the table's data, while mode 3 above disables the controls but leaves the data
    // visible.
    f.Host(WM_PANE_SET_MODE, 1);
    EXPECT_FALSE(f.pane->GetTimeTable().IsDataShown());
    f.Host(WM_PANE_SET_MODE, 0);
    EXPECT_TRUE(f.Enabled(P::IDC_PLAY));
    EXPECT_TRUE(f.Enabled(P::IDC_SELECT_ALL));
    // Returning to mode 0 checks Select All again, although search kind 0 had unchecked it before
    // the mode changes.
    EXPECT_EQ(all->GetCheck(), ui::BST_CHECKED);
    std::vector<win::WPARAM> states;
    for (const auto& m : f.Take())
        if (m.msg == WM_PANE_ENABLE_STATE) states.push_back(m.wParam);
    // Each mode message posts one state, even when nothing changes: 3 disables, 1 disables again,
    // 0 enables.
    EXPECT_EQ(states, (std::vector<win::WPARAM>{0, 0, 1}));
}

// Type 12 is in site class 1. Outside search kind 1 such a site cannot play or choose a date.
// First, Next and the minute spin are locked as well, but the hour can still be set.
TEST(ControlPane, SiteClassOneLocksStepsAndTheSecondSpin) {
    PaneFixture f;
    f.ShowCamera(PaneFixture::Camera(0, 0, 12));
    EXPECT_FALSE(f.Enabled(P::IDC_FIRST));
    EXPECT_FALSE(f.Enabled(P::IDC_NEXT));
    EXPECT_FALSE(f.Enabled(P::IDC_PLAY));  // only in search kind 1
    EXPECT_FALSE(f.Enabled(P::IDC_MINUTE_SPIN));
    EXPECT_TRUE(f.Enabled(P::IDC_HOUR_SPIN));
    EXPECT_FALSE(f.Enabled(P::IDC_DATE_BUTTON));
    f.Host(WM_PANE_SET_SEARCH_KIND, 1);
    f.ShowCamera(PaneFixture::Camera(0, 0, 12));
    EXPECT_TRUE(f.Enabled(P::IDC_PLAY));
    EXPECT_TRUE(f.Enabled(P::IDC_DATE_BUTTON));
}

TEST(ControlPane, ZoomButtonsFollowTheLevel) {
    PaneFixture f;
    f.ShowCamera(PaneFixture::Camera(0));
    f.pane->SetFrameTime({2024, 1, 0, 1, 23, 50, 0, 0});
    // Zooming starts at level 5, the whole day, and each click goes down one level: 4, 3, 2. At
    // level 2 the view around 23:50 begins on the hour, 23 * 60 = 1380.
    for (int i = 0; i < 3; ++i) f.Click(P::IDC_ZOOM_IN);
    EXPECT_EQ(f.pane->GetTimeTable().GetZoomLevel(), 2);
    EXPECT_EQ(f.pane->GetTimeTable().GetFirstMinute(), 1380);
    EXPECT_TRUE(f.Enabled(P::IDC_ZOOM_OUT));
    EXPECT_TRUE(f.Enabled(P::IDC_TIME_BAR));
    f.Click(P::IDC_ZOOM_IN);
    EXPECT_FALSE(f.Enabled(P::IDC_ZOOM_IN));
    f.Click(P::IDC_ZOOM_IN);  // no level below 1
    EXPECT_EQ(f.pane->GetTimeTable().GetZoomLevel(), 1);

    // Scrolling the time bar one line left shows the quarter before.
    auto* bar = static_cast<ui::CScrollBar*>(f.Item(P::IDC_TIME_BAR));
    // At level 1 the bar counts quarters of an hour. The view around 23:50 starts at 23:45, minute
    // 1425, which is position 95; one line left gives 94, or minute 1410.
    EXPECT_EQ(bar->GetScrollPos(), (23 * 60 + 45) / 15);
    bar->UserScroll(ui::SB_LINELEFT);
    Pump();
    EXPECT_EQ(f.pane->GetTimeTable().GetFirstMinute(), 23 * 60 + 30);

    // A new date shows the whole day again.
    win::SYSTEMTIME date{2024, 2, 0, 3, 0, 0, 0, 0};
    f.Host(WM_PANE_SET_DATE, reinterpret_cast<win::WPARAM>(&date));
    EXPECT_EQ(f.pane->GetTimeTable().GetZoomLevel(), 5);
    EXPECT_FALSE(f.Enabled(P::IDC_ZOOM_OUT));
    EXPECT_FALSE(f.Enabled(P::IDC_TIME_BAR));
    EXPECT_EQ(f.Text(P::IDC_DATE), "2024 - 02 - 03");
}

TEST(ControlPane, CursorDragSetsTheTime) {
    PaneFixture f;
    CTimeTableCtrl& table = f.pane->GetTimeTable();
    // No camera is shown in this test, so the table's data is switched on directly.
    table.SetDataShown(true);
    table.SendMessage(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, ui::MAKELPARAM(240, 10));
    // At whole-day zoom a pixel covers three minutes: 243 * 3 = 729, which is 12:09. The mouse
    // messages are sent, not posted, so the table has handled each one before the next check.
    table.SendMessage(ui::WM_MOUSEMOVE, ui::MK_LBUTTON, ui::MAKELPARAM(243, 10));
    EXPECT_EQ(f.Take().size(), 0u);  // shown while dragging, posted on release
    EXPECT_EQ(f.Text(P::IDC_HOUR) + f.Text(P::IDC_MINUTE) + f.Text(P::IDC_SECOND), "120900");
    table.SendMessage(ui::WM_LBUTTONUP, 0, ui::MAKELPARAM(243, 10));
    auto posted = f.Take();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].msg, WM_PANE_SET_TIME);
    EXPECT_EQ(posted[0].lParam, 0);
}

TEST(ControlPane, BusyCapturesTheMouseWithTheWaitCursor) {
    PaneFixture f;
    // The flag travels in lParam. While busy, the pane itself holds the mouse capture, which keeps
    // clicks from its child controls; the closing message must give back both the capture and the
    // earlier cursor.
    f.Host(WM_PANE_BUSY, 0, 1);
    EXPECT_EQ(ui::CWnd::GetCapture(), f.pane.get());
    EXPECT_EQ(f.pane->GetWidget()->cursor().shape(), Qt::WaitCursor);
    f.Host(WM_PANE_BUSY, 0, 0);
    EXPECT_EQ(ui::CWnd::GetCapture(), nullptr);
    EXPECT_EQ(f.pane->GetWidget()->cursor().shape(), Qt::ArrowCursor);
}

TEST(ControlPane, KeysAreSwallowed) {
    PaneFixture f;
    ui::MSG msg{};
    msg.message = ui::WM_KEYDOWN;
    msg.wParam = 0x1B;  // Escape
    // TRUE tells the message loop that the key is dealt with. Left to a dialog's usual handling,
    // Escape and Enter would mean Cancel and OK.
    EXPECT_TRUE(f.pane->PreTranslateMessage(&msg));
    msg.wParam = 0x0D;  // Enter
    EXPECT_TRUE(f.pane->PreTranslateMessage(&msg));
}

// With the shipped files no text of a translation is wider than its control;
// the German, Japanese and Russian panes are photographed.
TEST(ControlPane, EveryTextFitsItsControlInEveryLanguage) {
    testutil::TranslationCuts cuts;
    for (const zr::LanguageRow& row : testutil::LanguagesEnglishFirst()) {
        SCOPED_TRACE(testutil::LanguageName(row));
        PaneFixture f(row.langId, true);
        f.pane->ShowWindow(ui::SW_SHOW);
        Pump();
        // A pane without child widgets would have no text to cut and would pass the next check for
        // nothing.
        EXPECT_FALSE(f.pane->GetWidget()->findChildren<QWidget*>().isEmpty());
        EXPECT_EQ(cuts.Of(row, 0, f.pane->GetWidget()), std::vector<std::string>{});
        if (testutil::IsPhotographedLanguage(row))
            testutil::SaveScreenshot(f.host.GetSafeHwnd(),
                                     QString::fromStdString("playback-pane-" + testutil::LanguageName(row)));
        // The channel of a camera in the language's word.
        f.ShowCamera(PaneFixture::Camera(0));
        // Two languages are enough to show that the word comes from the file and not from the
        // built-in "Channel".
        if (row.langId == 5127) {
            EXPECT_EQ(f.Text(P::IDC_CHANNEL_LABEL), "      Kanal 1");
        }
        if (row.langId == 1041) {
            EXPECT_EQ(f.Text(P::IDC_CHANNEL_LABEL), "      チャンネル 1");
        }
    }
}

TEST(ControlPane, TextsComeFromTheLanguageOfTheIdentifier) {
    // Windows uses 1031 for German in Germany, but here that identifier leads to the English file;
    // German is reached by 5127.
    EXPECT_EQ(LanguageFileOf(1031), "Language\\English.ini");
    EXPECT_EQ(LanguageFileOf(5127), "Language\\German.ini");
    {
        // The inner scope destroys the English pane before the German one is created.
        PaneFixture english(1031);
        EXPECT_EQ(english.Text(P::IDC_SPEED_LABEL), "Speed");
    }
    PaneFixture german(5127);
    EXPECT_EQ(german.Text(P::IDC_SPEED_LABEL), "Tempo");
    german.ShowCamera(PaneFixture::Camera(0));
    german.Host(WM_PANE_SET_SEARCH_KIND, 3);
    german.ShowCamera(PaneFixture::Camera(0));
    EXPECT_EQ(german.Text(P::IDC_CAMERA_LABEL), "Kamera 01 : Backup");  // the built-in default
}

}  // namespace
