// The time table control: painting by flag bits, the repeated hour, the
// pattern, the data-shown flag, zooming and the mouse.
#include "libs/playback/time_table_ctrl.h"
#include "libs/playback/time_table_geometry.h"
#include "platform/ui/dialog.h"
#include "platform/ui/grab.h"
#include "testing/support/recording_target.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using namespace playback;

// Puts a time table control on a small dialog, paints it into an image and compares single pixels,
// or sends it mouse messages and looks at the cursor. Owner is the parent and notes the cursor
// reports the control sends to it. TableFixture owns the play data, which tests write directly
// before they call ShowChannel and take a Picture. The table starts at level 5, the whole day;
// ZoomIn goes down one level, and at level 4 a minute is one pixel, so x equals the minute while
// the first minute is 0.
class Owner : public ui::CDialog {
public:
    Owner() : CDialog(900) { SetInitialSize(500, 60); }
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override {
        // Noted and still passed on to the base class, so the dialog behaves as usual.
        if (msg == WM_TT_CURSOR_MOVED) moves.push_back(static_cast<int>(w));
        return CDialog::WindowProc(msg, w, l);
    }
    std::vector<int> moves;
};

// The table refers to the block and is a child of the owner, so it is declared last and destroyed
// first.
struct TableFixture {
    std::unique_ptr<CHANNEL_PLAY_BLOCK> block = std::make_unique<CHANNEL_PLAY_BLOCK>();
    Owner owner;
    CTimeTableCtrl table{&block->table};

    TableFixture() {
        std::memset(block.get(), 0, sizeof(*block));
        owner.Create(900);
        table.Create(&owner, win::RECT{0, 0, kTableWidth, kTableHeight});
        // Without this flag the row is painted grey whatever the minutes hold.
        table.SetDataShown(true);
    }
    CHANNEL_PLAY_INFO& Channel(int i) { return block->table.channel[i]; }
    QImage Picture() {
        // Runs waiting events first, so changes made just before are included. The fixed pixel
        // format lets colours be compared exactly.
        QApplication::processEvents();
        return ui::GrabImage(table.GetSafeHwnd()).convertToFormat(QImage::Format_RGB32);
    }
    static win::COLORREF At(const QImage& image, int x, int y) {
        const QRgb p = image.pixel(x, y);
        return win::RGB(qRed(p), qGreen(p), qBlue(p));
    }
    void Mouse(ui::UINT msg, int x, int y) {
        // Presses and moves carry the held left button, so a move counts as dragging; a release
        // carries none.
        table.SendMessage(msg, msg == ui::WM_LBUTTONUP ? 0 : ui::MK_LBUTTON,
                          ui::MAKELPARAM(static_cast<win::WORD>(x), static_cast<win::WORD>(y)));
    }
};

TEST(TimeTableCtrl, MinutesTakeTheColourOfTheirFirstBit) {
    TableFixture f;
    f.table.ZoomIn();  // level 4: 480 minutes, one pixel each
    ASSERT_EQ(f.table.GetZoomLevel(), 4);
    ASSERT_EQ(f.table.GetFirstMinute(), 0);
    // 0x06 is 0x02 with 0x04 and takes the colour of 0x04; 0x0A is 0x02 with 0x08 and takes that
    // of 0x08.
    f.Channel(2).minuteFlags[100] = 0x06;
    f.Channel(2).minuteFlags[200] = 0x0A;
    f.Channel(2).minuteFlags[300] = 0x20;
    f.table.ShowChannel(2);
    const QImage image = f.Picture();
    EXPECT_EQ(f.At(image, 100, 30), win::RGB(187, 3, 36));
    EXPECT_EQ(f.At(image, 200, 30), win::RGB(104, 160, 89));
    EXPECT_EQ(f.At(image, 50, 30), kCellGrey);
    // 0x20 alone: grey with the pattern OR-ed over it somewhere in its cell
    // column, and the cell stays grey where the pattern is dark.
    bool lighter = false, grey = false;
    // The pattern's exact pixels are not fixed here: it is enough that the column holds both a
    // changed and a plain grey pixel.
    for (int y = kRowTop; y <= kRowBottom; ++y) {
        lighter |= f.At(image, 300, y) != kCellGrey;
        grey |= f.At(image, 300, y) == kCellGrey;
    }
    EXPECT_TRUE(lighter);
    EXPECT_TRUE(grey);
}

TEST(TimeTableCtrl, RepeatedHourSplitsTheRow) {
    TableFixture f;
    f.table.SetCursorMinute(120, true);
    f.table.ZoomIn();  // level 4 from minute 0
    CHANNEL_PLAY_INFO& c = f.Channel(0);
    c.minuteFlags[130] = 0x04;
    // Indexed by the minute within the hour: 10 belongs to minute 130, as the repeated hour starts
    // at 120.
    c.repeatFlags[10] = 0x08;
    c.hasRepeatHour = 1;
    // 102 stands for hour 2, that is minutes 120 to 179.
    c.repeatHour = 102;
    c.minuteFlags[200] = 0x04;  // outside the repeated hour: whole cell
    f.table.ShowChannel(0);
    QImage image = f.Picture();
    // y 25 lies in the upper half, painted from minuteFlags; y 33 lies in the lower half, painted
    // from repeatFlags.
    EXPECT_EQ(f.At(image, 130, 25), win::RGB(187, 3, 36));
    EXPECT_EQ(f.At(image, 130, 33), win::RGB(104, 160, 89));
    EXPECT_EQ(f.At(image, 200, 33), win::RGB(187, 3, 36));

    // A repeated-hour value outside 100..123 draws no split.
    c.repeatHour = 2;
    f.table.ShowChannel(0);
    image = f.Picture();
    EXPECT_EQ(f.At(image, 130, 33), win::RGB(187, 3, 36));
}

TEST(TimeTableCtrl, NoDataShownPaintsGreyAndBadChannelsShowChannelZero) {
    TableFixture f;
    f.table.ZoomIn();
    f.Channel(0).minuteFlags[10] = 0x04;
    f.table.ShowChannel(-1);
    EXPECT_EQ(f.table.GetChannel(), 0);
    EXPECT_EQ(f.At(f.Picture(), 10, 30), win::RGB(187, 3, 36));
    // A channel below and one above the range both fall back to channel 0.
    f.table.ShowChannel(64);
    EXPECT_EQ(f.table.GetChannel(), 0);
    f.table.SetDataShown(false);
    // The flags are still in the table; the same pixel was coloured a moment ago.
    EXPECT_EQ(f.At(f.Picture(), 10, 30), kCellGrey);
}

TEST(TimeTableCtrl, ZoomingAroundTheCursor) {
    TableFixture f;
    f.table.SetCursorMinute(1430);
    f.table.ZoomIn();
    f.table.ZoomIn();
    f.table.ZoomIn();
    EXPECT_EQ(f.table.GetZoomLevel(), 2);
    // Level 2 shows 60 minutes, and minute 1430 is 23:50, so the view starts at 23:00, minute
    // 1380.
    EXPECT_EQ(f.table.GetFirstMinute(), 1380);
    EXPECT_EQ(f.table.GetCursorX(), CursorX(2, 1430, 1380));
    f.table.ZoomWholeDay();
    EXPECT_EQ(f.table.GetFirstMinute(), 0);
    // The whole day has a third of a pixel per minute: 1430 * 3334 / 10000 gives 476 in whole
    // numbers.
    EXPECT_EQ(f.table.GetCursorX(), 1430 * 3334 / 10000);
}

TEST(TimeTableCtrl, MouseMovesTheCursorAndReports) {
    TableFixture f;
    f.table.SetCursorMinute(600, true);
    f.table.ZoomIn();
    f.table.ZoomIn();
    f.table.ZoomIn();
    f.table.ZoomIn();  // level 1 from 600
    ASSERT_EQ(f.table.GetFirstMinute(), 600);
    f.Mouse(ui::WM_LBUTTONDOWN, 224, 0);  // top rows: ignored
    f.Mouse(ui::WM_LBUTTONDOWN, 224, 1);
    EXPECT_EQ(f.table.GetCursorMinute(), 600);
    f.Mouse(ui::WM_LBUTTONDOWN, 224, 2);
    // Level 1 spreads 15 minutes over 480 pixels, 32 for each: 224 / 32 = 7, so minute 607.
    EXPECT_EQ(f.table.GetCursorMinute(), 607);
    f.Mouse(ui::WM_MOUSEMOVE, 900, 10);  // beyond the right edge
    // The pointer is outside, so the cursor stops at the last shown minute, 600 + 14.
    EXPECT_EQ(f.table.GetCursorMinute(), 614);
    f.Mouse(ui::WM_MOUSEMOVE, 950, 10);  // the same minute: no report
    f.Mouse(ui::WM_LBUTTONUP, 950, 10);
    QApplication::processEvents();
    // Two reports, with 0 for the press and 1 for the drag; the ignored presses and the unchanged
    // minute add none.
    EXPECT_EQ(f.owner.moves, (std::vector<int>{0, 1}));
    // The release must give the mouse back, or later mouse input would still go to the table.
    EXPECT_EQ(ui::CWnd::GetCapture(), nullptr);
}

}  // namespace
