// The video area: which pictures it draws and where, the placeholders, the
// status box, the kept recorded picture, the mouse and pictures from another
// thread.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <ctime>

#include "common/tile_draw/osd_geometry.h"
#include "common/tile_draw/osd_status.h"
#include "libs/jaskin/osd_fields.h"
#include "platform/ui/grab.h"
#include "platform/ui/gui_thread.h"
#include "testing/lib_host/host_frame.h"
#include "libs/jaskin/tests/area_fixture.h"

namespace {

using jaskin_test::AreaFixture;
using jaskin_test::FlatPicture;
using jaskin_test::IsGrey;

// Right and bottom lie just outside the slot. The slot (1, 1, 199, 149) gives (100, 75).
QPoint Centre(const win::RECT& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// Writes by byte offset, the same view of the record that OsdByteOf reads.
void SetByte(tagOSDInfo& osd, jaskin::OsdByte which, uint8_t value) { reinterpret_cast<uint8_t*>(&osd)[which] = value; }

// A 401 x 301 area in single view has the slot (1, 1, 401, 301): 400 x 300.
struct FitCase {
    // The rows are those of the area, both inclusive. For 704 x 480 the height is 480 x 400 / 704
    // = 272, the band (300 - 272) / 2 = 14, so the picture runs from row 1 + 14 = 15 to 15 + 271 =
    // 286.
    int width, height, firstRow, lastRow;
};

class PictureFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(PictureFit, LetterboxedSizesKeepTheirAspectOthersFillTheSlot) {
    const FitCase c = GetParam();
    AreaFixture f(401, 301);
    f.Division(jaskin::ID_DIVISION_1);
    // A live picture is drawn only in a pane whose state is video, so the state comes before the
    // feed.
    f.State(0, TILE_STATE_VIDEO);
    f.Feed(0, FlatPicture(c.width, c.height, 128), c.width, c.height);
    const QImage shown = f.Shown();
    const int x = 200;
    EXPECT_TRUE(IsGrey(shown.pixel(x, c.firstRow), 128)) << "first row " << c.firstRow;
    EXPECT_TRUE(IsGrey(shown.pixel(x, c.lastRow), 128)) << "last row " << c.lastRow;
    // A picture that fills the slot starts at row 1 and has no bands; the row above it is already
    // outside the slot.
    if (c.firstRow > 1) {
        EXPECT_EQ(shown.pixel(x, c.firstRow - 1), qRgb(0, 0, 0)) << "black band above";
        EXPECT_EQ(shown.pixel(x, c.lastRow + 1), qRgb(0, 0, 0)) << "black band below";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureFit,
                         ::testing::Values(FitCase{704, 480, 15, 286},  // 400 x 272, 14 below the slot's top
                                           FitCase{360, 240, 18, 283},  // 400 x 266
                                           FitCase{704, 576, 1, 300},   // the band is higher than the slot
                                           FitCase{720, 480, 1, 300}, FitCase{1920, 1080, 1, 300}));

TEST(VideoArea, LivePicturesNeedAPaneWaitingForVideoRecordedOnesMoveItThere) {
    AreaFixture f(401, 301);
    f.Division(jaskin::ID_DIVISION_4);
    const auto picture = FlatPicture(352, 240, 128);
    for (int state : {TILE_STATE_EMPTY, TILE_STATE_CAMERA_OFF, TILE_STATE_COVERT}) {
        f.State(0, state);
        // Puts the placeholder of the new state on the back buffer, so that each round starts from
        // a pane without a picture.
        f.area->Repaint();
        f.Feed(0, picture, 352, 240);
        EXPECT_FALSE(IsGrey(f.Shown().pixel(Centre(f.Slot(0))), 128)) << "live picture in state " << state;
    }
    f.State(0, TILE_STATE_EMPTY);
    // The same state that refused the live picture takes a recorded one, and the pane's state
    // changes to video with it.
    f.Feed(0, picture, 352, 240, 0, true);
    EXPECT_TRUE(IsGrey(f.Shown().pixel(Centre(f.Slot(0))), 128));
    // Slot() and Feed() take this lock too, so it is taken only after the last of them.
    std::lock_guard lock(f.shared.lock);
    EXPECT_EQ(f.shared.layout.m_paneMap[0].state, TILE_STATE_VIDEO);
}

TEST(VideoArea, BadPicturesAndPanesDrawNothing) {
    AreaFixture f(401, 301);
    f.Division(jaskin::ID_DIVISION_4);
    for (int pane = 0; pane < 4; ++pane) f.State(pane, TILE_STATE_VIDEO);
    f.area->Repaint();
    const QImage before = f.Shown();
    // Big enough for every size in the table, so even a picture drawn by mistake would be read
    // within the buffer. The two oversized cases are even numbers, which leaves the size limit as
    // the only ground for refusing them.
    const auto big = FlatPicture(2594, 1954, 128);
    struct Case {
        const char* what;
        int pane;
        const uint8_t* picture;
        int width, height;
    } cases[] = {
        {"no picture", 0, nullptr, 352, 240},           {"no width", 0, big.data(), 0, 240},
        {"odd width", 0, big.data(), 351, 240},         {"odd height", 0, big.data(), 352, 241},
        {"too wide", 0, big.data(), 2594, 240},         {"too high", 0, big.data(), 352, 1954},
        {"pane below 0", -1, big.data(), 352, 240},     {"pane above 35", 36, big.data(), 352, 240},
        {"pane off the page", 5, big.data(), 352, 240},
    };
    for (const Case& c : cases) {
        // The pane is marked as having a picture, so a missing mark cannot be what stops the
        // drawing. Panes -1 and 36 are left out because they would index outside the array; for
        // the same reason DrawPicture is called directly and not through Feed.
        if (c.pane >= 0 && c.pane < 36) {
            std::lock_guard lock(f.shared.lock);
            f.shared.layout.m_bHasPicture[c.pane] = 1;
        }
        f.area->DrawPicture(c.pane, c.picture, c.width, c.height, 0, false);
        EXPECT_EQ(f.Shown(), before) << c.what;
    }
}

TEST(VideoArea, PlaceholdersByStateAndBlackWithoutTheirBitmaps) {
    for (bool withImages : {true, false}) {
        AreaFixture f(401, 301, withImages);
        // Turns the OSD items off, so that no text falls on the pixels compared.
        f.owner.items = 0;
        f.Division(jaskin::ID_DIVISION_4);
        f.State(0, TILE_STATE_EMPTY);
        f.State(1, TILE_STATE_CAMERA_OFF);
        f.State(2, TILE_STATE_VIDEO);
        f.State(3, TILE_STATE_COVERT);
        f.area->Repaint();
        const QImage shown = f.Shown();
        const QRgb logo = shown.pixel(Centre(f.Slot(0))), loss = shown.pixel(Centre(f.Slot(1)));
        // Slot 2 is in the video state but was never fed, which is what brings up the no-signal
        // image.
        const QRgb noSignal = shown.pixel(Centre(f.Slot(2))), covert = shown.pixel(Centre(f.Slot(3)));
        if (withImages) {
            EXPECT_NE(logo, qRgb(0, 0, 0));
            EXPECT_NE(loss, logo);
            EXPECT_NE(noSignal, logo);
            EXPECT_NE(noSignal, loss);
            EXPECT_EQ(covert, logo) << "a covert camera shows the logo";
        } else {
            // Without the bitmaps every state falls back to black, so the panes can no longer be
            // told apart.
            for (QRgb c : {logo, loss, noSignal, covert}) EXPECT_EQ(c, qRgb(0, 0, 0));
        }
    }
}

// Division 4 of 401 x 301: slot 0 is (1, 1, 199, 149), its status box 13 pixels.
class StatusBox : public ::testing::Test {
protected:
    StatusBox() : f(401, 301) {
        f.Division(jaskin::ID_DIVISION_4);
        f.State(0, TILE_STATE_VIDEO);
    }
    // The record is stored before the feed, because the box is drawn along with the picture. Each
    // call paints the picture anew and so wipes out the box of the call before.
    QImage ShowWith(const tagOSDInfo& osd) {
        f.Osd(0, osd);
        f.Feed(0, FlatPicture(352, 240, 128), 352, 240);
        return f.Shown();
    }
    // The RECT's right and bottom are exclusive, while QRect takes a width and height and its
    // bottom() is the last row inside. Hence the subtraction here and the <= in the loops of
    // DarkPixels.
    QRect Box() {
        const win::RECT b = tile_draw::StatusBoxRect(f.Slot(0));
        return QRect(b.left, b.top, b.right - b.left, b.bottom - b.top);
    }
    // Counts the pixels of the letter. The limit of 100 is below the picture's own grey, (128 -
    // 16) x 255 / 219 = 130, so neither the picture nor a white box counts as dark.
    int DarkPixels(const QImage& shown) {
        int dark = 0;
        const QRect box = Box();
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (qGray(shown.pixel(x, y)) < 100) ++dark;
        return dark;
    }
    AreaFixture f;
};

TEST_F(StatusBox, FillFollowsTheStatusCode) {
    for (int code = 0; code <= 5; ++code) {
        tagOSDInfo osd{};
        SetByte(osd, jaskin::OSD_STATUS, uint8_t(code));
        tile_draw::StatusLook look{};
        ASSERT_TRUE(tile_draw::StatusLookOf(code, false, &look));
        // The corner pixel shows the fill, away from the letter in the middle.
        EXPECT_EQ(ShowWith(osd).pixel(Box().topLeft()), qRgb(look.red, look.green, look.blue)) << "status " << code;
    }
    tagOSDInfo unknown{};
    SetByte(unknown, jaskin::OSD_STATUS, 6);
    // The box of status 5 was drawn just before, so grey here also shows that nothing of it is
    // left.
    EXPECT_TRUE(IsGrey(ShowWith(unknown).pixel(Box().topLeft()), 128)) << "no box for an unknown code";
}

TEST_F(StatusBox, ACovertCameraHasAnEmptyWhiteBox) {
    tagOSDInfo osd{};
    // The same record without the covert byte serves as a control: it shows that the count does
    // find a letter when there is one.
    EXPECT_GT(DarkPixels(ShowWith(osd)), 0) << "the letter N";
    SetByte(osd, jaskin::OSD_COVERT, 1);
    const QImage covert = ShowWith(osd);
    EXPECT_EQ(DarkPixels(covert), 0);
    EXPECT_EQ(covert.pixel(Box().center()), qRgb(255, 255, 255));
}

TEST(VideoArea, KeptRecordedPictureSurvivesARepaintWithItsTime) {
    AreaFixture f(401, 301);
    f.Division(jaskin::ID_DIVISION_4);
    f.State(0, TILE_STATE_VIDEO);
    tagOSDInfo osd{};
    // The date and time replace the icons and the status only when the record itself says
    // playback, so it is set apart from the feed's own playback argument.
    SetByte(osd, jaskin::OSD_PLAYBACK, 1);
    f.Osd(0, osd);
    const long at = 1700000000;  // 2023
    f.Feed(0, FlatPicture(352, 240, 200), 352, 240, at, true);
    ASSERT_TRUE(f.area->HasKeptPicture());
    EXPECT_EQ(f.area->GetKeptPane(), 0);
    EXPECT_EQ(f.area->GetKeptTime(), at);
    // The date in green at the bottom right of the slot.
    auto greenPixels = [&](const QImage& shown) {
        const win::RECT s = f.Slot(0);
        // Looks at the right half of the slot's last 25 rows: for slot 0 that is x from 100 to 198
        // and y from 124 to 148.
        int green = 0;
        for (int y = s.bottom - 25; y < s.bottom; ++y)
            for (int x = (s.left + s.right) / 2; x < s.right; ++x)
                if (shown.pixel(x, y) == qRgb(0, 255, 0)) ++green;
        return green;
    };
    EXPECT_GT(greenPixels(f.Shown()), 0);
    f.area->Repaint();
    const QImage repainted = f.Shown();
    EXPECT_TRUE(IsGrey(repainted.pixel(Centre(f.Slot(0))), 200)) << "the kept picture, not the placeholder";
    EXPECT_GT(greenPixels(repainted), 0) << "with its time";

    // No Repaint follows, yet the shown image must change: the call with true has to paint the
    // pane as well as drop the picture.
    f.area->DropKeptPicture(true);
    EXPECT_FALSE(f.area->HasKeptPicture());
    EXPECT_FALSE(IsGrey(f.Shown().pixel(Centre(f.Slot(0))), 200));
}

class Zoom : public ::testing::Test {
protected:
    Zoom() : f(401, 301) {
        f.Division(jaskin::ID_DIVISION_1);
        f.State(0, TILE_STATE_VIDEO);
        // Zooming needs a fed picture, because the dragged rectangle is converted to pixels of
        // that picture.
        f.Feed(0, FlatPicture(640, 480, 128), 640, 480);
    }
    // The release point is separate from the last move, because both are judged: a good drag can
    // still be undone by where the button is let go.
    void Drag(int x0, int y0, int x1, int y1, int releaseX, int releaseY) {
        f.Mouse(win::WM_LBUTTONDOWN, x0, y0, ui::MK_LBUTTON);
        f.Mouse(win::WM_MOUSEMOVE, x1, y1, ui::MK_LBUTTON);
        f.Mouse(win::WM_LBUTTONUP, releaseX, releaseY);
    }
    AreaFixture f;
};

TEST_F(Zoom, ADragDownAndRightZoomsIntoA4To3Rectangle) {
    // Only the height of the drag counts. The 250 pixels across are replaced by 4 x 60 / 3 = 80,
    // so the rectangle ends at x = 130 and not at 300.
    Drag(50, 50, 300, 110, 300, 110);
    ASSERT_TRUE(f.area->IsZoomed());
    EXPECT_EQ(f.area->GetZoomedPane(), 0);
    // (50, 50, 50 + 4 x 60 / 3, 110) scaled by 640 / 400 and 480 / 300.
    const win::RECT z = f.area->GetZoomSource();
    // Both scales are 1.6, so the source is 128 x 96 and still 4 to 3.
    EXPECT_EQ((std::array<int, 4>{z.left, z.top, z.right, z.bottom}), (std::array<int, 4>{80, 80, 208, 176}));
    // A click or the right button ends it.
    f.Mouse(win::WM_RBUTTONDOWN, 10, 10);
    EXPECT_FALSE(f.area->IsZoomed());
}

TEST_F(Zoom, DragsUpOrLeftAndReleasesBeforeTheStartDoNotZoom) {
    const struct {
        const char* what;
        int x1, y1, releaseX, releaseY;
    } cases[] = {
        {"up and left", 40, 40, 40, 40},
        {"up", 100, 40, 100, 40},
        {"left", 40, 100, 40, 100},
        {"released left of the start", 300, 110, 30, 110},
        {"released above the start", 300, 110, 300, 20},
    };
    // All cases run on one fixture, so a zoom left over from one would also fail those after it.
    for (const auto& c : cases) {
        Drag(50, 50, c.x1, c.y1, c.releaseX, c.releaseY);
        EXPECT_FALSE(f.area->IsZoomed()) << c.what;
    }
}

TEST(VideoArea, DoubleClickTogglesSingleViewOnThatPane) {
    AreaFixture f(401, 301);
    f.Division(jaskin::ID_DIVISION_4);
    // Only pane 1 is put in the video state; pane 0 stays empty for the last check, as an empty
    // pane ignores clicks.
    f.State(1, TILE_STATE_VIDEO);
    const QPoint p = Centre(f.Slot(1));
    f.Mouse(win::WM_LBUTTONDBLCLK, p.x(), p.y());
    {
        // The scope frees the lock before the next mouse message is handled.
        std::lock_guard lock(f.shared.lock);
        EXPECT_EQ(f.shared.layout.m_nDivision, 1);
        EXPECT_EQ(f.shared.layout.m_nStart, 1);
        EXPECT_EQ(f.shared.layout.m_nSelectedPane, 1);
        EXPECT_TRUE(f.shared.layout.m_bDrawingEnabled);
    }
    EXPECT_EQ(f.owner.layoutPosts, 1);
    // In single view pane 1 fills the area, so this point hits it although it lies in slot 0 of
    // division 4. Going back opens page 1, which holds pane 1.
    f.Mouse(win::WM_LBUTTONDBLCLK, 100, 100);
    {
        std::lock_guard lock(f.shared.lock);
        EXPECT_EQ(f.shared.layout.m_nDivision, 4);
        EXPECT_EQ(f.shared.layout.m_nPage, 1);
    }
    // An empty pane takes no clicks.
    const QPoint empty = Centre(f.Slot(0));
    f.Mouse(win::WM_LBUTTONDBLCLK, empty.x(), empty.y());
    std::lock_guard lock(f.shared.lock);
    EXPECT_EQ(f.shared.layout.m_nDivision, 4);
}

TEST(VideoArea, AClickSelectsThePaneAndRedrawsTheFrames) {
    AreaFixture f(401, 301);
    f.Division(jaskin::ID_DIVISION_4);
    f.State(2, TILE_STATE_VIDEO);
    const QPoint p = Centre(f.Slot(2));
    f.Mouse(win::WM_LBUTTONDOWN, p.x(), p.y(), ui::MK_LBUTTON);
    // Released where it was pressed, so this is a click and not a zoom drag.
    f.Mouse(win::WM_LBUTTONUP, p.x(), p.y());
    {
        std::lock_guard lock(f.shared.lock);
        EXPECT_EQ(f.shared.layout.m_nSelectedPane, 2);
    }
    const win::RECT s = f.Slot(2);
    // A point on the slot's left edge, where the frame of the selected pane is red. The click
    // alone has to redraw it, as the test calls no Repaint.
    EXPECT_EQ(f.Shown().pixel(s.left, s.top + 10), qRgb(255, 0, 0));
}

TEST(VideoArea, TheRightButtonLeavesFullScreen) {
    AreaFixture f(401, 301);
    f.Mouse(win::WM_RBUTTONDOWN, 10, 10);
    EXPECT_EQ(f.owner.fullScreenCalls, 0);
    f.owner.fullScreen = true;
    f.Mouse(win::WM_RBUTTONDOWN, 10, 10);
    // The owner switches the state at each call, so a second call would put full screen back on;
    // the count shows there was just one.
    EXPECT_EQ(f.owner.fullScreenCalls, 1);
    EXPECT_FALSE(f.owner.fullScreen);
}

TEST(VideoArea, PicturesFromAWorkerReachTheScreen) {
    AreaFixture f(401, 301);
    f.Division(jaskin::ID_DIVISION_4);
    for (int pane = 0; pane < 4; ++pane) f.State(pane, TILE_STATE_VIDEO);
    const auto picture = FlatPicture(352, 240, 90);
    // The lambda uses the fixture and the picture by reference, and the checks below expect all
    // four panes drawn once RunOnWorker returns.
    ASSERT_TRUE(libhost::RunOnWorker([&] {
        for (int pane = 0; pane < 4; ++pane) f.Feed(pane, picture, 352, 240);
    }));
    const QImage shown = f.Shown();
    for (int pane = 0; pane < 4; ++pane) EXPECT_TRUE(IsGrey(shown.pixel(Centre(f.Slot(pane))), 90)) << pane;
    // And the GUI thread shows what the back buffer holds.
    const QRgb expected = shown.pixel(Centre(f.Slot(3)));
    // Shown() reads the back buffer, which the worker has filled; this grabs the window itself,
    // which follows only when the GUI thread paints.
    const auto onScreen = [&] {
        return ui::GrabImage(f.area->GetSafeHwnd()).convertToFormat(QImage::Format_RGB32).pixel(Centre(f.Slot(3)));
    };
    ui::GuiWaitFor([&] { return onScreen() == expected; }, 5000);
    // Grabs once more after the wait, so that a timeout is reported with the two colours.
    EXPECT_EQ(onScreen(), expected);
}

}  // namespace
