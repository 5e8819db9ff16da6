/*
 * Feeds solid or patterned I420 pictures and mouse messages to a display window, then checks what
 * reached the screen, the tile map and the recording main window. The fixture gives 64 tiles a
 * camera each, lays out a 4 by 4 view and creates the window in GDI mode; tests then change the
 * flags, layout or OSD switches they need. Picture tests compare pixels grabbed from the window,
 * while the OSD tests call DrawOsd on a QImage of their own and need no grab. Window, tiles, flags
 * and switches are shared objects, so a change made in a test body shows in the next call.
 */
#include "orvik/ui/display_wnd.h"

#include "orvik/core/site_records.h"
#include "common/media/frame_pool.h"
#include "common/tile_draw/osd_geometry.h"
#include "common/tile_draw/osd_status.h"
#include "common/tile_draw/tile_osd.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

#include "platform/ui/grab.h"
#include "platform/ui/gui_thread.h"
#include "platform/win/win_messages.h"
#include "orvik/ui/tests/fake_tile_sites.h"
#include "testing/client_host/fake_main_window.h"
#include "testing/support/scoped_env.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/screenshot.h"

namespace {

using namespace orvik;
using testutil::FakeSites;

// A solid I420 picture of one colour.
std::vector<uint8_t> SolidPicture(int w, int h, uint8_t y, uint8_t u, uint8_t v) {
    // I420 holds a full-size Y plane, then U and V at a quarter of its size each. For 64 x 48 that
    // is 3072 bytes of Y, U from 3072, V from 3072 * 5 / 4 = 3840, and 4608 bytes in all.
    std::vector<uint8_t> p(size_t(w) * h * 3 / 2);
    std::memset(p.data(), y, size_t(w) * h);
    std::memset(p.data() + size_t(w) * h, u, size_t(w) * h / 4);
    std::memset(p.data() + size_t(w) * h * 5 / 4, v, size_t(w) * h / 4);
    return p;
}

// Packs a mouse position as Windows does, y in the high word and x in the low one. The mask keeps
// x from spilling into y.
win::LPARAM Point(int x, int y) { return win::LPARAM((y << 16) | (x & 0xFFFF)); }

// Counts the Render calls and answers each with `result`, so a test can make the overlay fail from
// a chosen call on.
class RecordingOverlay : public IOverlaySink {
public:
    win::BOOL result = TRUE;
    int renders = 0;
    win::BOOL Render(win::RECT, win::BYTE*, int, int, int, win::RECT*, int) override {
        ++renders;
        return result;
    }
    void ClearOverlay() override {}
    void ClearOverlay(win::RECT) override {}
};

// The window is built from the other members, so it has to stay declared last: members are
// constructed in the order of declaration and destroyed in reverse.
class DisplayWndTest : public ::testing::Test {
protected:
    FakeSites sites;
    std::recursive_mutex lock;
    CTileMap tiles{sites, lock};
    CFrameFlags flags;
    testutil::CFakeMainWindow main;
    OsdSwitches osd;
    CDisplayWnd wnd{tiles, sites, flags, main, osd};

    // Runs the whole chain from view size to visible tiles, because the rectangles depend on both
    // the size and the split. It returns to page 1, so a test that changes the split starts at the
    // first tiles.
    void Layout(int width, int height, int split) {
        tiles.SetViewRect(0, 0, width, height);
        tiles.NormalizeSplit(split);
        tiles.SetPage(1);
        tiles.CalcTileLayout();
        tiles.UpdateVisibleTiles();
    }
    void SetUp() override {
        // Sixteen cameras per site: tile 37 gets camera 5 of site 2. All 64 tiles are filled, so
        // every split up to 64 has pictures to show.
        for (int t = 0; t < 64; ++t) {
            tiles.AssignCameraToTile(t, t % 16, t / 16);
            tiles.SetTileState(t, TILE_STATE_VIDEO);
            tiles.SetKeyFrameSeen(t, 1);
        }
        Layout(800, 600, 16);
        tiles.SetDisplayEnabled(1);
        ASSERT_TRUE(wnd.Create("", ui::WS_POPUP | ui::WS_VISIBLE, win::RECT{0, 0, 800, 600}, nullptr, 0));
        wnd.SetGdiMode(1);
        wnd.Redraw();
    }
    void TearDown() override { wnd.DestroyWindow(); }
    QImage Shown() {
        // The condition never holds, so the wait runs its full length and gives pending paints
        // time to reach the window before the grab.
        ui::GuiWaitFor([] { return false; }, 50);
        return ui::GrabImage(wnd.m_hWnd);
    }
    QPoint Centre(int tile) {
        // Rectangles go by place on the screen, not by tile number, so the tile is translated
        // first. Without that a view that starts at a later tile would be sampled in the wrong
        // place.
        const win::RECT r = tiles.GetTileRect(tiles.TileToScreenIndex(tile));
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
};

// Tiles here are 200 x 150. A 16:9 picture is then about 112 high, which leaves a bar of some 18
// pixels above it, and the sample 4 pixels down falls inside that bar. The 704 x 576 picture is
// stretched over the whole tile instead, so the same spot is bright. Luma 200 with neutral chroma
// comes out as a grey near 214, well over the 150 asked for.
TEST_F(DisplayWndTest, WidePicturesGetBarsOthersFillTheTile) {
    const auto wide = SolidPicture(1920, 1080, 200, 128, 128);
    const auto d1 = SolidPicture(704, 576, 200, 128, 128);
    wnd.PaintGdi(0, wide.data(), 1920, 1080, 0, 0, 0);
    wnd.PaintGdi(1, d1.data(), 704, 576, 0, 0, 0);
    const QImage shown = Shown();
    const win::RECT r0 = tiles.GetTileRect(0), r1 = tiles.GetTileRect(1);
    EXPECT_EQ(shown.pixelColor(Centre(0)).red(), shown.pixelColor(Centre(0)).green());
    EXPECT_GT(shown.pixelColor(Centre(0)).red(), 150);
    EXPECT_EQ(shown.pixelColor(r0.left + 40, r0.top + 4), QColor(0, 0, 0)) << "bar above a 16:9 picture";
    EXPECT_GT(shown.pixelColor(r1.left + 40, r1.top + 4).red(), 150) << "4:3 fills";
}

TEST_F(DisplayWndTest, RecordedTilesAreRepaintedFromThePool) {
    media::CFramePool pool;
    ASSERT_TRUE(pool.Allocate());
    wnd.SetFramePool(&pool);
    flags.m_nScreenMode = SCREEN_PLAYBACK;
    main.engineState = 2;
    // A recorded picture on tile 2 marks it; the pool then holds a newer, bright one.
    const auto dark = SolidPicture(704, 480, 20, 128, 128);
    // The picture time is what sets this call apart from the live ones, which pass 0.
    wnd.PaintGdi(2, dark.data(), 704, 480, 1700000000, 1, 0);
    const auto bright = SolidPicture(704, 480, 235, 128, 128);
    // The picture goes into work buffer 1 first, and Store then files that buffer under channel 2,
    // the tile painted above.
    std::memcpy(pool.GetWorkBuffer(1), bright.data(), bright.size());
    ASSERT_TRUE(pool.Store(1, 2, 704, 480, 0, 1700000001));
    wnd.Redraw();
    const QPoint c2 = Centre(2);
    // Luma 20 shows as about 5 and luma 235 as 255, so a value over 200 can't come from the dark
    // picture painted earlier.
    EXPECT_GT(Shown().pixelColor(c2).red(), 200) << "the pool's picture";
    // Back in live mode the recorded tile shows nothing new and the others keep their placeholder.
    flags.m_nScreenMode = SCREEN_LIVE;
    wnd.ResetAllTiles();
    // Width and height start at 1, so a zero afterwards must have been written by Fetch.
    uint32_t w = 1, h = 1, kind, time;
    const uint8_t* left = pool.Fetch(2, &w, &h, &kind, &time);
    EXPECT_EQ(w, 0u);  // the pool was emptied
    pool.Release(left);
    // The pool is a local and ends before TearDown destroys the window, so the window has to let
    // go of it here.
    wnd.SetFramePool(nullptr);
}

// A recorded picture with the neutral colour adjustment takes the 24-bit
// pixels the adjustment works on; without it the picture is drawn from
// 32-bit pixels. Both show the same, in a tile and in the one-tile view.
TEST_F(DisplayWndTest, PicturesShowTheSameWithAndWithoutTheColourAdjustment) {
    flags.m_nScreenMode = SCREEN_PLAYBACK;
    main.engineState = 2;
    std::vector<uint8_t> picture(size_t(704) * 480 * 3 / 2);
    // Gives bytes from 16 to 235 that change along a row and shift from row to row: index 0 gives
    // 16, index 704 gives 16 + 4933 % 220 = 109. On a flat picture a scaling or row offset error
    // would stay hidden.
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(16 + (i * 7 + i / 704 * 5) % 220);
    for (int split : {16, 1}) {
        Layout(800, 600, split);
        const int channel = split == 1 ? 0 : 2;
        // With one tile the picture covers the window, so the whole client area is compared; in
        // the 16 split only channel 2's tile is.
        const win::RECT r =
            split == 1 ? win::RECT{0, 0, 800, 600} : tiles.GetTileRect(tiles.TileToScreenIndex(channel));
        const QRect tile(r.left, r.top, r.right - r.left, r.bottom - r.top);
        flags.m_bAdjustPicture = 0;
        wnd.PaintGdi(channel, picture.data(), 704, 480, 1700000000, 1, 0);
        const QImage plain = Shown().copy(tile);
        flags.m_bAdjustPicture = 1;
        wnd.PaintGdi(channel, picture.data(), 704, 480, 1700000000, 1, 0);
        const QImage adjusted = Shown().copy(tile);
        EXPECT_TRUE(plain == adjusted) << split << " tiles";
        // Two blank images would be equal as well. Two different pixels in one row show that the
        // pattern was really drawn.
        EXPECT_NE(plain.pixel(tile.width() / 4, tile.height() / 2), plain.pixel(tile.width() / 2, tile.height() / 2))
            << "a picture is shown";
    }
}

// Each call breaks one rule: channel below 0, channel past 63, no width, odd width, too wide, no
// data. 2594 is even, so it fails for its size and not for being odd. The count is compared with
// its value before the calls because SetUp has already made the window draw.
TEST_F(DisplayWndTest, BadPicturesDrawNothing) {
    const auto pic = SolidPicture(64, 48, 200, 128, 128);
    const int before = wnd.ComposedTiles();
    wnd.PaintGdi(-1, pic.data(), 64, 48, 0, 0, 0);
    wnd.PaintGdi(64, pic.data(), 64, 48, 0, 0, 0);
    wnd.PaintGdi(0, pic.data(), 0, 48, 0, 0, 0);
    wnd.PaintGdi(0, pic.data(), 63, 48, 0, 0, 0);
    wnd.PaintGdi(0, pic.data(), 2594, 48, 0, 0, 0);
    wnd.PaintGdi(0, nullptr, 64, 48, 0, 0, 0);
    EXPECT_EQ(wnd.ComposedTiles(), before);
}

// Calls PaintGdi from two threads at once to exercise the locking between them. Each channel has a
// grey of its own, so a picture that lands in another channel's tile shows up as a wrong colour.
TEST_F(DisplayWndTest, AWorkerPaintsEveryChannelWhileTheGuiComposes) {
    std::vector<std::vector<uint8_t>> pictures;
    for (int ch = 0; ch < 64; ++ch) pictures.push_back(SolidPicture(352, 288, uint8_t(40 + ch * 3), 128, 128));
    Layout(800, 600, 64);
    const int before = wnd.ComposedTiles();
    std::thread worker([&] {
        for (int ch = 0; ch < 64; ++ch) wnd.PaintGdi(ch, pictures[size_t(ch)].data(), 352, 288, 0, 0, 0);
    });
    // Channel 63 is painted from both threads, always with the same picture, so its final colour
    // doesn't depend on which thread comes last.
    for (int i = 0; i < 5; ++i) wnd.PaintGdi(63, pictures[63].data(), 352, 288, 0, 0, 0);
    worker.join();
    // 64 calls from the worker and 5 from this thread: each composes exactly one tile, and none is
    // lost or merged.
    EXPECT_EQ(wnd.ComposedTiles() - before, 69);
    const QImage shown = Shown();
    // Samples channels 0, 9, 18 and so on to 63, one in each row and column of the 8 by 8 view.
    // The expected value expands video range luma to full range: channel 9 has luma 67, so (67 -
    // 16) * 255 / 219 = 59, with 3 allowed for rounding.
    for (int ch = 0; ch < 64; ch += 9) {
        const QColor c = shown.pixelColor(Centre(ch));
        EXPECT_NEAR(c.green(), (40 + ch * 3 - 16) * 255 / 219, 3) << "channel " << ch;
    }
    const int one = wnd.ComposedTiles();
    wnd.PaintGdi(5, pictures[5].data(), 352, 288, 0, 0, 0);
    EXPECT_EQ(wnd.ComposedTiles(), one + 1) << "only the changed tile";
}

// A render that succeeds leaves the main window alone; the first one that fails asks it once for
// an overlay reset with argument 1. The render count of 2 shows that the failing picture did reach
// the sink.
TEST_F(DisplayWndTest, AFailedOverlayRenderSwitchesToGdi) {
    RecordingOverlay overlay;
    wnd.SetOverlay(&overlay);
    wnd.SetGdiMode(0);
    const auto pic = SolidPicture(64, 48, 200, 128, 128);
    wnd.PaintOverlay(3, pic.data(), 64, 48, 0, 0, 0);
    EXPECT_TRUE(main.overlayResets.empty());
    overlay.result = FALSE;
    wnd.PaintOverlay(3, pic.data(), 64, 48, 0, 0, 0);
    EXPECT_EQ(main.overlayResets, std::vector<int>{1});
    EXPECT_EQ(overlay.renders, 2);
}

TEST_F(DisplayWndTest, ZoomDragKeepsFourToThree) {
    Layout(800, 600, 1);
    tiles.SelectTile(0);
    const auto pic = SolidPicture(704, 576, 200, 128, 128);
    wnd.PaintGdi(0, pic.data(), 704, 576, 0, 0, 0);
    wnd.SendMessage(win::WM_LBUTTONDOWN, 1, Point(100, 100));
    // The pointer is 300 right of and 150 below the press. The height decides: 150 * 4 / 3 = 200,
    // so the right edge becomes 300 and not 400.
    wnd.SendMessage(win::WM_MOUSEMOVE, 1, Point(400, 250));
    const win::RECT drag = wnd.GetDragRect();
    EXPECT_EQ(drag.left, 100);
    EXPECT_EQ(drag.top, 100);
    EXPECT_EQ(drag.right, 300);
    EXPECT_EQ(drag.bottom, 250);
    wnd.SendMessage(win::WM_LBUTTONUP, 0, Point(400, 250));
    EXPECT_TRUE(wnd.IsZoomed());
    const win::RECT zoom = wnd.GetZoomRect();
    // The zoom rectangle is in picture pixels, the drag in window pixels. Left is 100 * 704 / 800
    // = 88 and bottom is 250 * 576 / 600 = 240.
    EXPECT_EQ(zoom.left, int(100 * 704.0 / 800));
    EXPECT_EQ(zoom.bottom, int(250 * 576.0 / 600));
    wnd.SendMessage(win::WM_RBUTTONDOWN, 0, Point(10, 10));
    EXPECT_FALSE(wnd.IsZoomed());
}

// However the press ends, the single tile lets the mouse go with the button.
TEST_F(DisplayWndTest, TheOneTileLetsTheMouseGoAtRelease) {
    struct Case {
        const char* name;
        std::vector<QPoint> moves;
        QPoint release;
        bool zoomed;
    };
    // The press is at (100, 100) in every case. The last case first drags out a valid rectangle
    // and then lets go above and left of the press, which must drop the zoom but still free the
    // mouse.
    const Case cases[] = {
        {"plain click", {}, {100, 100}, false},
        {"zoom drag", {{400, 250}}, {400, 250}, true},
        {"drag released up and left", {{400, 250}}, {50, 50}, false},
    };
    Layout(800, 600, 1);
    tiles.SelectTile(0);
    const auto pic = SolidPicture(704, 576, 200, 128, 128);
    wnd.PaintGdi(0, pic.data(), 704, 576, 0, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one window, so the zoom left by the second would otherwise still be set
        // in the third.
        wnd.ResetDragZoom();
        wnd.SendMessage(win::WM_LBUTTONDOWN, 1, Point(100, 100));
        EXPECT_EQ(ui::CWnd::GetCapture(), &wnd) << "the press holds the mouse";
        for (const QPoint& m : c.moves) wnd.SendMessage(win::WM_MOUSEMOVE, 1, Point(m.x(), m.y()));
        wnd.SendMessage(win::WM_LBUTTONUP, 0, Point(c.release.x(), c.release.y()));
        EXPECT_EQ(ui::CWnd::GetCapture(), nullptr);
        EXPECT_EQ(bool(wnd.IsZoomed()), c.zoomed);
        // A later move with no button held starts nothing.
        wnd.SendMessage(win::WM_MOUSEMOVE, 0, Point(300, 300));
        EXPECT_EQ(ui::CWnd::GetCapture(), nullptr);
    }
}

// The press at (5, 3) lies in the first cell and snaps to (1, 1), one pixel inside its corner. The
// move to (767, 100) ends in column 767 / 64 = 11 and row 100 / 48 = 2, so rows 0 to 2 are marked
// across all 12 columns.
TEST_F(DisplayWndTest, SmartAreaSnapsToCellsAndMarksTheLastColumn) {
    Layout(768, 384, 1);
    flags.m_nScreenMode = SCREEN_PLAYBACK;
    flags.m_nSearchKind = 3;
    wnd.SetGrid(12, 8);  // 64 x 48 cells
    wnd.SetAreaEditingAllowed(1);
    wnd.SendMessage(win::WM_LBUTTONDOWN, 1, Point(5, 3));
    EXPECT_EQ(wnd.GetAreaRect().left, 1);
    EXPECT_EQ(wnd.GetAreaRect().top, 1);
    wnd.SendMessage(win::WM_MOUSEMOVE, 1, Point(767, 100));
    EXPECT_EQ(wnd.GetAreaRect().right, 767);
    wnd.SendMessage(win::WM_LBUTTONUP, 0, Point(767, 100));
    // One byte per cell, row after row with 12 to a row: 12 + 11 is the last column of the second
    // row, 3 * 12 the first cell of the fourth, just below the drag.
    const uint8_t* mask = wnd.GetAreaMask();
    EXPECT_EQ(mask[0], 1);
    EXPECT_EQ(mask[11], 1) << "last column";
    EXPECT_EQ(mask[12 + 11], 1);
    EXPECT_EQ(mask[3 * 12], 0);
    // The mask is read again through the pointer fetched earlier, so clearing has to change the
    // same buffer in place.
    wnd.SelectWholeSmartArea(0);
    EXPECT_EQ(mask[0], 0);
}

// The main window has to hear of each change through its split command, 2120 for one tile and 2123
// for sixteen. Going back also returns to first tile 0, although tile 7 was the one shown.
TEST_F(DisplayWndTest, DoubleClickTogglesOneTileAndBack) {
    wnd.SendMessage(win::WM_LBUTTONDBLCLK, 1, Point(Centre(7).x(), Centre(7).y()));
    EXPECT_EQ(tiles.GetSplitCount(), 1);
    EXPECT_EQ(tiles.GetFirstTile(), 7);
    EXPECT_EQ(main.splitCommands.back(), 2120);
    EXPECT_EQ(main.liveRequests, 1);
    wnd.SendMessage(win::WM_LBUTTONDBLCLK, 1, Point(10, 10));
    EXPECT_EQ(tiles.GetSplitCount(), 16);
    EXPECT_EQ(tiles.GetFirstTile(), 0);
    EXPECT_EQ(main.splitCommands.back(), 2123);
    EXPECT_TRUE(tiles.IsDisplayEnabled());
    // With input locked, a double click that would otherwise open one tile changes nothing.
    flags.m_bInputLocked = 1;
    wnd.SendMessage(win::WM_LBUTTONDBLCLK, 1, Point(10, 10));
    EXPECT_EQ(tiles.GetSplitCount(), 16);
}

// Tile 6 loses its state before the second click, so the list of selections still holds just tile
// 5.
TEST_F(DisplayWndTest, ClicksSelectTilesButNotEmptyOnes) {
    wnd.SendMessage(win::WM_LBUTTONDOWN, 1, Point(Centre(5).x(), Centre(5).y()));
    tiles.SetTileState(6, 0);
    wnd.SendMessage(win::WM_LBUTTONDOWN, 1, Point(Centre(6).x(), Centre(6).y()));
    EXPECT_EQ(main.selected, std::vector<int>{5});
}

// Counts close requests and swallows them. The base class doesn't see WM_CLOSE, so the frame stays
// until the test destroys it.
class RecordingFrame : public ui::CWnd {
public:
    int closes = 0;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override {
        if (msg == win::WM_CLOSE) {
            ++closes;
            return 0;
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }
};

// 0x41 is the A key and 0x73 is F4. Both system keys are reported as handled, but just F4 is to
// send the main frame a close.
TEST_F(DisplayWndTest, AltF4ClosesTheMainFrame) {
    RecordingFrame frame;
    ASSERT_TRUE(frame.Create("frame", ui::WS_POPUP, win::RECT{0, 0, 10, 10}, nullptr, 0));
    flags.m_hMainFrame = frame.m_hWnd;
    win::MSG other{wnd.m_hWnd, win::WM_SYSKEYDOWN, 0x41, 0, 0, {}};
    EXPECT_TRUE(wnd.PreTranslateMessage(&other));
    win::MSG f4{wnd.m_hWnd, win::WM_SYSKEYDOWN, 0x73, 0, 0, {}};
    EXPECT_TRUE(wnd.PreTranslateMessage(&f4));
    // Waits for the close instead of checking at once, so the test also holds when it arrives
    // through the message queue.
    EXPECT_TRUE(ui::GuiWaitFor([&] { return frame.closes == 1; }, 5000));
    frame.DestroyWindow();
}

// Pixels of one colour inside a rectangle.
int CountColour(const QImage& image, const QRect& r, const QColor& colour) {
    // QRect's right() and bottom() are the last pixels inside, hence the <= in both loops: a width
    // of 19 from x = 2 covers 2 to 20.
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += image.pixelColor(x, y) == colour;
    return n;
}

TEST_F(DisplayWndTest, LiveTextLinesAndIconsFromTheBitmaps) {
    // The icons are loaded relative to the working folder, so it must be the data folder before
    // LoadOsdIcons runs.
    testutil::ScopedWorkingFolder data(std::string(ZR_SOURCE_DIR) + "/data");
    wnd.LoadOsdIcons();
    sites.textLines = {u"first line", u"CARD 1234", u"AMOUNT 20.00", u"THANK YOU"};
    const QColor cyan(51, 225, 230), yellow(255, 220, 0);
    // Text and icons share one size, tile height / 30 + 9: 300 / 30 + 9 = 19.
    const int F = 19, G = 19;  // tile height 300
    // Camera 3 has PTZ and audio, camera 0 PTZ only, camera 4 neither.
    struct Case {
        int camera;
        bool covert;
        bool ptz, audio, box;
    };
    // The last case is camera 3 again, now covert: the same PTZ and audio abilities must show no
    // icon and no coloured box.
    for (const Case c : {Case{3, false, true, true, true}, Case{0, false, true, false, true},
                         Case{4, false, false, false, true}, Case{3, true, false, false, false}}) {
        sites.sites[0][size_t(c.camera)].covert = c.covert;
        tiles.AssignCameraToTile(1, c.camera, 0);
        tiles.SetTileState(1, TILE_STATE_VIDEO);
        QImage tile(400, 300, QImage::Format_RGB32);
        tile.fill(Qt::black);
        {
            QPainter painter(&tile);
            wnd.DrawOsd(1, painter, win::RECT{0, 0, 400, 300}, 0, false);
        }
        // The icons stand left of the status box at the top right. With G = 19 the PTZ icon starts
        // at x = 337, the audio icon at 358 and the box at 379, so the counted areas don't
        // overlap.
        const QRect ptzIcon(400 - 2 * G - 6 - G, 2, G, G), audioIcon(400 - G - 4 - G, 2, G, G);
        EXPECT_EQ(CountColour(tile, ptzIcon, yellow) > 0, c.ptz) << c.camera << c.covert;
        EXPECT_EQ(CountColour(tile, audioIcon, yellow) > 0, c.audio) << c.camera << c.covert;
        int boxed = 0;
        // The test doesn't depend on which status the camera has; a pixel in the colour of any
        // code from 0 to 5 counts as a box.
        for (int code = 0; code <= 5; ++code) {
            tile_draw::StatusLook look{};
            tile_draw::StatusLookOf(code, false, &look);
            boxed += CountColour(tile, QRect(400 - G - 2, 2, G, G), QColor(look.red, look.green, look.blue));
        }
        EXPECT_EQ(boxed > 0, c.box) << c.camera << c.covert;
        // All four lines fit between the title and the site title: each row shows
        // text, a covert camera's too (the lines come before the icons).
        const int lines = (300 - (2 * F + 2) - (F + 2)) / F;
        ASSERT_GE(lines, 4);
        for (int row = 0; row < 4; ++row)
            EXPECT_GT(CountColour(tile, QRect(2, F + 2 + row * F, 200, F), cyan), 0) << row;
        sites.sites[0][size_t(c.camera)].covert = false;
    }
    // A short tile keeps only the newest lines that fit.
    sites.textLines.insert(sites.textLines.begin(), 4, u"older");
    QImage small(200, 120, QImage::Format_RGB32);
    small.fill(Qt::black);
    {
        QPainter painter(&small);
        wnd.DrawOsd(1, painter, win::RECT{0, 0, 200, 120}, 0, false);
    }
    const int f = 13;  // 120 / 30 + 9
    // (120 - 28 - 15) / 13 = 5 rows. The fifth, from y = 67, must have text; the strip below it,
    // from y = 80, must have none.
    const int rows = (120 - (2 * f + 2) - (f + 2)) / f;
    EXPECT_GT(CountColour(small, QRect(2, f + 2 + (rows - 1) * f, 150, f), cyan), 0);
    EXPECT_EQ(CountColour(small, QRect(2, f + 2 + rows * f, 150, f), cyan), 0);
}

TEST_F(DisplayWndTest, BackupPlaybackTitlesTheSource) {
    flags.m_nScreenMode = SCREEN_BACKUP;
    main.backupSource = u"Disc 1";
    // With these switched off the source title is all that remains, so the whole image can be
    // compared with one drawn by the painter directly.
    osd.channelNumber = osd.cameraTitle = osd.dateTime = 0;
    QImage drawn(400, 300, QImage::Format_RGB32), expected(400, 300, QImage::Format_RGB32);
    drawn.fill(Qt::black);
    expected.fill(Qt::black);
    {
        QPainter painter(&drawn);
        wnd.DrawOsd(0, painter, win::RECT{0, 0, 400, 300}, 0, false);
    }
    {
        QPainter painter(&expected);
        tile_draw::TileOsdPainter(painter, win::RECT{0, 0, 400, 300}).SiteTitle(QStringLiteral("[Disc 1]"));
    }
    EXPECT_EQ(drawn, expected);
}

// Checks little more than that a window image exists; the saved picture is meant for looking at.
// Every channel gets its own colour, from luma 60 up to 180, so mixed-up tiles can be seen.
TEST_F(DisplayWndTest, ScreenshotOfSixteenTilesWithEveryOsdItem) {
    testutil::ScopedWorkingFolder data(std::string(ZR_SOURCE_DIR) + "/data");
    wnd.LoadOsdIcons();
    sites.textLines = {u"POS 3  CARD ****1234", u"TOTAL 20.00"};
    flags.m_nScreenMode = SCREEN_LIVE;
    for (int ch = 0; ch < 16; ++ch) {
        const auto pic = SolidPicture(704, 480, uint8_t(60 + ch * 8), uint8_t(90 + ch * 5), uint8_t(160 - ch * 4));
        wnd.PaintGdi(ch, pic.data(), 704, 480, 0, 0, 0);
    }
    tiles.SelectTile(5);
    // Painted again after the selection, so tile 5 is composed as the selected tile. The temporary
    // picture lives until the call has returned.
    wnd.PaintGdi(5, SolidPicture(704, 480, 120, 100, 150).data(), 704, 480, 0, 0, 0);
    const QImage shown = Shown();
    EXPECT_FALSE(shown.isNull());
    testutil::SaveScreenshot(wnd.m_hWnd, "display_wnd_16_tiles");
}

// Pure green pixels in the right half of the bottom text row: the date.
int GreenDatePixels(const QImage& image) {
    int n = 0;
    // In a 400 x 300 tile this is x 200 to 399 and y 276 to 299. Only exact (0, 255, 0) counts, so
    // blended edge pixels are left out.
    for (int y = image.height() - 24; y < image.height(); ++y)
        for (int x = image.width() / 2; x < image.width(); ++x) n += image.pixelColor(x, y) == QColor(0, 255, 0);
    return n;
}

TEST_F(DisplayWndTest, TheRepeatedHourShowsAGreenDate) {
    testutil::ScopedTz tz("Europe/Berlin");
    tzset();
    flags.m_nScreenMode = SCREEN_PLAYBACK;
    osd.siteTitle = 0;
    wnd.SetRepeatedHour(2, 2);
    QImage tile(400, 300, QImage::Format_RGB32);
    // The two times are 3600 seconds apart and read 02:30 on the clock alike, so the colour is
    // what tells them apart.
    const uint32_t standardPass = 1698543000;  // 2023-10-29 02:30 CET, after the clocks went back
    const uint32_t summerPass = 1698539400;    // 02:30 CEST, the first time round
    for (const auto& [time, green] : {std::pair{standardPass, true}, std::pair{summerPass, false}}) {
        tile.fill(Qt::black);
        QPainter painter(&tile);
        wnd.DrawOsd(2, painter, win::RECT{0, 0, 400, 300}, time, false);
        // The painter is still in scope here, so it is ended by hand before the image is read.
        painter.end();
        EXPECT_EQ(GreenDatePixels(tile) > 0, green) << time;
    }
    tile.fill(Qt::black);
    {
        QPainter painter(&tile);
        wnd.DrawOsd(2, painter, win::RECT{0, 0, 400, 300}, 946684800, false);  // 2000-01-01: no date
    }
    int lit = 0;
    // Row 290 runs through the bottom text row, so any date drawn there would light pixels in its
    // right half.
    for (int x = 200; x < 400; ++x) lit += tile.pixelColor(x, 290) != QColor(0, 0, 0);
    EXPECT_EQ(lit, 0);
    tzset();
}

// Camera index 4 is titled CH 05, as the shown numbers start at 1. The window is never created:
// DrawOsd needs just the tile map, the switches and a painter.
TEST(OsdText, CovertCamerasShowTheirNumber) {
    FakeSites sites;
    sites.sites[0][4].covert = 1;
    sites.sites[0][4].recording = 0;
    std::recursive_mutex lock;
    CTileMap tiles(sites, lock);
    tiles.AssignCameraToTile(0, 4, 0);
    tiles.SetTileState(0, TILE_STATE_VIDEO);
    tiles.SetViewRect(0, 0, 400, 300);
    tiles.NormalizeSplit(1);
    tiles.SetPage(1);
    tiles.CalcTileLayout();
    tiles.UpdateVisibleTiles();
    tiles.SetDisplayEnabled(1);
    CFrameFlags flags;
    testutil::CFakeMainWindow main;
    OsdSwitches osd;
    osd.channelNumber = 0;
    CDisplayWnd wnd(tiles, sites, flags, main, osd);
    QImage drawn(400, 300, QImage::Format_RGB32), expected(400, 300, QImage::Format_RGB32);
    drawn.fill(Qt::black);
    expected.fill(Qt::black);
    {
        QPainter painter(&drawn);
        // Switched off after the window was built, and the comparison expects it to count: the
        // switches are read at drawing time, not copied at construction.
        osd.siteTitle = 0;
        osd.audio = 0;
        wnd.DrawOsd(0, painter, win::RECT{0, 0, 400, 300}, 0, false);
    }
    {
        QPainter painter(&expected);
        const win::RECT tile{0, 0, 400, 300};
        // This osd is the painter and hides the switches of the same name inside the block.
        tile_draw::TileOsdPainter osd(painter, tile);
        osd.CameraTitle(tile_draw::CameraTitleRect(tile, false, true, false, true), QStringLiteral("CH 05"));
        osd.StatusBox(0, true);  // covert: an empty box on white
    }
    EXPECT_EQ(drawn, expected);
}

}  // namespace
