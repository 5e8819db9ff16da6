/*
 * Drives COverlay against a simulated display device and reads back what the screen would show.
 * Most drawing tests call Ready, which initialises the overlay, places it and moves the clock past
 * the pause after a clear; then they render I420 pictures and compare the green level of single
 * pixels. Time comes from a manual clock, so the update and pause limits are tested to the
 * millisecond. The device profile is shared by the whole process, and the fixture puts the default
 * back around each test.
 */
#include "libs/umbrik/overlay.h"

#include "libs/umbrik/tests/pictures.h"
#include "platform/ui/modal_service.h"
#include "platform/win/clock.h"
#include "testing/support/test_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace umbrik_test;
using media::DD_OK;
using win::RECT;

// Grey levels (green byte) the screen shows for the test lumas.
constexpr int kWhite = 255;
// The two clears leave different green levels, so a test can tell which of them last reached a
// pixel: 0 after a full clear, 4 after a tile clear.
constexpr int kFullClear = 0;  // Y 0
constexpr int kTileClear = 4;  // Y 18, U and V 127

// The clock is declared before the scoped clock that points to it, so it is built first and
// destroyed last. The screen counts its changes, and boxes collects the message boxes so that
// tests can read their texts.
class OverlayTest : public ::testing::Test {
protected:
    OverlayTest() : screen(1920, 1080, 1, RECT{0, 0, 1920, 1080}) {
        media::SetDeviceProfile(media::DefaultDeviceProfile());
    }
    // Some tests install a profile that makes initialisation fail; without this reset it would
    // stay in force after the test.
    ~OverlayTest() override { media::SetDeviceProfile(media::DefaultDeviceProfile()); }

    // Initialised and shown over the screen's top-left corner, past the
    // pause after the first clear.
    void Ready(COverlay& overlay) {
        ASSERT_TRUE(overlay.InitDirectDraw());
        RECT r{0, 0, 1408, 1152};
        overlay.SetOverlayRect(&r);
        clock.Advance(600);
    }

    win::CManualClock clock;
    win::CScopedClock scopedClock{&clock};
    testutil::TestScreen screen;
    ui::CTestModalService boxes;
};

// The band is 704 x 1080 / 1920 = 396 rows high and starts at (576 - 396) / 2 = 90, so it covers
// rows 90 to 485. The pixels checked lie directly on both sides of each edge.
TEST_F(OverlayTest, WidePicturesAreLetterBoxed) {
    COverlay overlay;
    Ready(overlay);
    const RECT tile{0, 0, 704, 576};
    auto wide = I420(1920, 1080, kWhiteY);
    ASSERT_EQ(overlay.Render(tile, wide.data(), 1920, 1080, 0, nullptr, 0), 1);
    const Shown shown(RECT{0, 0, 704, 576}, kKeyed);
    EXPECT_EQ(shown.Level(10, 89), kTileClear) << "bar above";
    EXPECT_EQ(shown.Level(10, 90), kWhite) << "first row of the picture";
    EXPECT_EQ(shown.Level(703, 485), kWhite) << "last row of the picture";
    EXPECT_EQ(shown.Level(10, 486), kTileClear) << "bar below";

    // The second picture uses the same channel and tile and is not letter-boxed, so it has to
    // cover the rows where the bars were.
    auto narrow = I420(1600, 1200, kWhiteY);
    ASSERT_EQ(overlay.Render(tile, narrow.data(), 1600, 1200, 0, nullptr, 0), 1);
    const Shown full(RECT{0, 0, 704, 576}, kKeyed);
    EXPECT_EQ(full.Level(10, 0), kWhite);
    EXPECT_EQ(full.Level(10, 575), kWhite);
}

// The clock stands still after the full clear, so pictures stay held back and the pixel levels
// show the clears alone. A full clear does not make the channel forget its tile: the same tile
// again keeps level 0, while the moved one turns to 4.
TEST_F(OverlayTest, TilesOfAChannelAreClearedOnlyWhenTheyMove) {
    COverlay overlay;
    Ready(overlay);
    auto picture = I420(704, 480, kWhiteY);
    const RECT first{0, 0, 352, 240};
    ASSERT_EQ(overlay.Render(first, picture.data(), 704, 480, 3, nullptr, 0), 1);
    EXPECT_EQ(Shown(RECT{0, 0, 704, 480}, kKeyed).Level(100, 100), kWhite);
    // Within half a second of a full clear nothing is blitted, so only tile clears show.
    overlay.ClearOverlay();
    ASSERT_EQ(overlay.Render(first, picture.data(), 704, 480, 3, nullptr, 0), 1);
    EXPECT_EQ(Shown(RECT{0, 0, 704, 480}, kKeyed).Level(100, 100), kFullClear) << "same tile: not cleared";
    const RECT moved{352, 240, 704, 480};
    ASSERT_EQ(overlay.Render(moved, picture.data(), 704, 480, 3, nullptr, 0), 1);
    EXPECT_EQ(Shown(RECT{0, 0, 704, 480}, kKeyed).Level(400, 300), kTileClear) << "moved: cleared";
    // Clearing a tile directly takes effect even for a tile that has not moved, and also during
    // the pause.
    ASSERT_EQ(overlay.ClearOverlay(first), DD_OK);
    EXPECT_EQ(Shown(RECT{0, 0, 704, 480}, kKeyed).Level(100, 100), kTileClear);
}

// The destination is the given rectangle cut to the 1920 x 1080 screen, and the source is that
// result relative to the given top-left corner. For {1500, 900, 2204, 1380} the destination ends
// at 1920, 1080 and the source is 420 x 180 from 0, 0; a left edge of -100 gives a source that
// starts at column 100.
TEST_F(OverlayTest, OverlayRectangleIsClippedToTheScreen) {
    COverlay overlay;
    ASSERT_TRUE(overlay.InitDirectDraw());
    struct Case {
        RECT given, dest, source;
    };
    const Case cases[] = {
        {{-100, 0, 604, 480}, {0, 0, 604, 480}, {100, 0, 704, 480}},
        {{0, -20, 704, 460}, {0, 0, 704, 460}, {0, 20, 704, 480}},
        {{1500, 900, 2204, 1380}, {1500, 900, 1920, 1080}, {0, 0, 420, 180}},
        {{10, 10, 20, 20}, {10, 10, 20, 20}, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        RECT r = c.given;
        overlay.SetOverlayRect(&r);
        const RECT d = overlay.GetDestRect();
        const RECT s = overlay.GetSourceRect();
        // The outer parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((std::array{d.left, d.top, d.right, d.bottom}),
                  (std::array{c.dest.left, c.dest.top, c.dest.right, c.dest.bottom}));
        EXPECT_EQ((std::array{s.left, s.top, s.right, s.bottom}),
                  (std::array{c.source.left, c.source.top, c.source.right, c.source.bottom}));
    }
    // Right and bottom edges are exclusive, so a rectangle that ends at 0 or starts at 1920 or
    // 1080 has no pixel on the screen. The left edge of 10 is left over from the last case above,
    // so that case has to stay last or this value has to change with it.
    for (RECT off : {RECT{1920, 0, 2000, 100}, RECT{-100, 0, 0, 100}, RECT{0, 1080, 10, 1200}, RECT{0, -50, 10, 0}}) {
        overlay.SetOverlayRect(&off);
        EXPECT_EQ(overlay.GetDestRect().left, 10) << "wholly off the screen: nothing changes";
    }
}

// A forced update also restarts the 20 ms count: the one made at 10 ms is the reference, and the
// next unforced update passes exactly 20 ms after it. The limit for the hide-and-show cycle is
// passed by 1 ms, with 30001.
TEST_F(OverlayTest, UpdatesComeAtMostEveryTwentyMillisecondsUnlessForced) {
    COverlay overlay;
    Ready(overlay);
    ASSERT_EQ(overlay.UpdateOverlay(1), DD_OK);
    int before = screen.changes;
    clock.Advance(10);
    EXPECT_EQ(overlay.UpdateOverlay(0), DD_OK);
    EXPECT_EQ(screen.changes, before) << "10 ms after the last: nothing";
    EXPECT_EQ(overlay.UpdateOverlay(1), DD_OK);
    EXPECT_EQ(screen.changes, before + 1) << "forced";
    clock.Advance(20);
    before = screen.changes;
    EXPECT_EQ(overlay.UpdateOverlay(0), DD_OK);
    EXPECT_EQ(screen.changes, before + 1);
    clock.Advance(30001);
    before = screen.changes;
    EXPECT_EQ(overlay.UpdateOverlay(0), DD_OK);
    EXPECT_EQ(screen.changes, before + 2) << "after 30 s it is hidden, then shown";
    EXPECT_TRUE(Shown(RECT{0, 0, 10, 10}, kKeyed).any);
}

// Both calls pass force 1, so force does not lift the pause. At 499 ms only the clear of the
// channel's new tile shows, and at exactly 500 ms the picture is blitted.
TEST_F(OverlayTest, WithinHalfASecondOfAFullClearPicturesAreConvertedButNotBlitted) {
    COverlay overlay;
    Ready(overlay);
    overlay.ClearOverlay();
    EXPECT_EQ(Shown(RECT{0, 0, 8, 8}, kKeyed).Level(1, 1), kFullClear);
    clock.Advance(499);
    auto picture = I420(704, 480, kWhiteY);
    const RECT tile{0, 0, 704, 480};
    ASSERT_EQ(overlay.Render(tile, picture.data(), 704, 480, 0, nullptr, 1), 1);
    EXPECT_EQ(Shown(RECT{0, 0, 8, 8}, kKeyed).Level(1, 1), kTileClear) << "only the tile clear";
    clock.Advance(1);
    ASSERT_EQ(overlay.Render(tile, picture.data(), 704, 480, 0, nullptr, 1), 1);
    EXPECT_EQ(Shown(RECT{0, 0, 8, 8}, kKeyed).Level(1, 1), kWhite);
}

TEST_F(OverlayTest, ALostSurfaceIsRebuiltAtOnce) {
    COverlay overlay;
    Ready(overlay);
    // Losing the surfaces between two calls makes the next Render find them lost; it must rebuild
    // them and still return 1.
    media::LoseAllSurfaces();
    auto picture = I420(704, 480, kWhiteY);
    EXPECT_EQ(overlay.Render(RECT{0, 0, 352, 240}, picture.data(), 704, 480, 0, nullptr, 0), 1);
    EXPECT_TRUE(overlay.IsInitialised());
    EXPECT_TRUE(overlay.IsOverlayAvailable());

    // Any other failure releases everything and reports it.
    const RECT outsideCanvas{2500, 0, 2700, 100};
    // The tile reaches column 2700, past the default canvas width of 2592, so the drawing itself
    // fails. The tile is neither empty nor inverted, which is why this counts as a failure and not
    // as bad input.
    EXPECT_EQ(overlay.Render(outsideCanvas, picture.data(), 704, 480, 0, nullptr, 0), 0);
    EXPECT_FALSE(overlay.IsInitialised());
    EXPECT_FALSE(overlay.IsOverlayAvailable());
    EXPECT_EQ(overlay.Render(RECT{0, 0, 352, 240}, picture.data(), 704, 480, 0, nullptr, 0), 0) << "released";
}

// Each refused case changes the default profile in one respect, so a failure points to one check.
// The profile has to be installed before InitDirectDraw, which reads it.
TEST_F(OverlayTest, InitialisationChecksTheDevice) {
    const int live = media::LiveSurfaceCount();
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(media::DEVICE_PROFILE&);
    };
    const Case refused[] = {
        {"no destination colour key", [](media::DEVICE_PROFILE& p) { p.caps.dwCKeyCaps = 0; }},
        {"no overlay stretch", [](media::DEVICE_PROFILE& p) { p.caps.dwCaps &= ~media::DDCAPS_OVERLAYSTRETCH; }},
        {"source alignment", [](media::DEVICE_PROFILE& p) { p.caps.dwCaps |= media::DDCAPS_ALIGNSIZESRC; }},
        {"both destination alignments",
         [](media::DEVICE_PROFILE& p) {
             p.caps.dwCaps |= media::DDCAPS_ALIGNBOUNDARYDEST | media::DDCAPS_ALIGNSIZEDEST;
         }},
        {"no YUY2", [](media::DEVICE_PROFILE& p) { p.fourCCs = {media::FOURCC_UYVY}; }},
        {"minimum stretch 1000", [](media::DEVICE_PROFILE& p) { p.caps.dwMinOverlayStretch = 1000; }},
        {"maximum stretch 1000", [](media::DEVICE_PROFILE& p) { p.caps.dwMaxOverlayStretch = 1000; }},
        {"no device", [](media::DEVICE_PROFILE& p) { p.bCreateFails = true; }},
    };
    for (const Case& c : refused) {
        media::DEVICE_PROFILE p = media::DefaultDeviceProfile();
        c.change(p);
        media::SetDeviceProfile(p);
        COverlay overlay;
        EXPECT_FALSE(overlay.InitDirectDraw()) << c.what;
        EXPECT_FALSE(overlay.IsOverlayAvailable()) << c.what;
        // The overlay is still alive here, so the count proves that the failed InitDirectDraw
        // released its surfaces itself and did not leave them to the destructor.
        EXPECT_EQ(media::LiveSurfaceCount(), live) << c.what << ": everything made is released";
    }
    media::DEVICE_PROFILE one = media::DefaultDeviceProfile();
    // One alignment flag alone is accepted although both together are refused above. Stretch
    // limits are in thousandths, so 1000 means 1:1 and 20000 means twenty times.
    one.caps.dwCaps |= media::DDCAPS_ALIGNSIZEDEST;
    one.caps.dwMaxOverlayStretch = 20000;
    media::SetDeviceProfile(one);
    COverlay overlay;
    EXPECT_TRUE(overlay.InitDirectDraw()) << "one destination alignment and a stretch limit above 1000 are fine";
    EXPECT_EQ(overlay.GetColorKey(), 0x00010001u) << "RGB(1, 0, 1) on the 32-bit primary";
    // The boxes have collected since the start of the test, so this also shows that the refused
    // devices caused no message.
    EXPECT_TRUE(boxes.boxes.empty());
}

// A failed colour key is not fatal: the user gets one message and InitDirectDraw still succeeds.
TEST_F(OverlayTest, AColourKeyThePrimaryRefusesIsReportedAndInitialisationGoesOn) {
    media::DEVICE_PROFILE p = media::DefaultDeviceProfile();
    p.bColorKeyFails = true;
    media::SetDeviceProfile(p);
    COverlay overlay;
    EXPECT_TRUE(overlay.InitDirectDraw());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Failed to set color key on primary surface");
}

// MapDDError needs no initialised overlay. The texts are compared letter for letter, so a change
// to one has to be made here too. Two codes share the Xalign text, and DDERR_WASSTILLDRAWING
// stands for the codes that have no text of their own.
TEST_F(OverlayTest, ErrorTextsInAMessageBox) {
    COverlay overlay;
    const std::pair<media::HRESULT, const char*> cases[] = {
        {media::DDERR_OUTOFMEMORY, "DirectDraw Error: Out of Memory"},
        {media::DDERR_INVALIDOBJECT, "DirectDraw Error: InvaildObject"},
        {media::DDERR_INVALIDRECT, "DirectDraw Error: Xalign"},
        {media::DDERR_XALIGN, "DirectDraw Error: Xalign"},
        {media::DDERR_NODIRECTDRAWHW, "DirectDraw Error: Not Support Overlay"},
        {media::DDERR_SURFACELOST, "DirectDraw Error: Surface Lost"},
        {media::DDERR_EXCLUSIVEMODEALREADYSET, "DirectDraw Error: Exclusice Aleady Set"},
        {media::DDERR_WASSTILLDRAWING, "DirectDraw Error: Unkown Errorr"},
    };
    for (const auto& [hr, text] : cases) EXPECT_EQ(overlay.MapDDError(hr), 0u);
    // This has to be fatal, since the loop below indexes the boxes by the size of the table.
    ASSERT_EQ(boxes.boxes.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(boxes.boxes[i].text, cases[i].second);
        EXPECT_EQ(boxes.boxes[i].type, ui::MB_OK);
    }
    EXPECT_EQ(overlay.GetDC(), nullptr);
}

TEST_F(OverlayTest, BadInputDrawsNothing) {
    COverlay overlay;
    Ready(overlay);
    auto picture = I420(704, 480, kWhiteY);
    // The width of 2594 is even and one step over the canvas width of 2592, so the size limit
    // alone can refuse it. The zoom called outside likewise passes the picture's right edge by one
    // column.
    auto big = I420(2594, 4, kWhiteY);
    const RECT tile{0, 0, 352, 240};
    RECT outside{0, 0, 705, 480};
    RECT inverted{100, 100, 50, 200};
    EXPECT_EQ(overlay.Render(tile, nullptr, 704, 480, 0, nullptr, 0), 1);
    EXPECT_EQ(overlay.Render(tile, picture.data(), 0, 480, 0, nullptr, 0), 1);
    EXPECT_EQ(overlay.Render(tile, picture.data(), 703, 480, 0, nullptr, 0), 1);
    EXPECT_EQ(overlay.Render(tile, big.data(), 2594, 4, 0, nullptr, 0), 1);
    EXPECT_EQ(overlay.Render(RECT{10, 10, 10, 50}, picture.data(), 704, 480, 0, nullptr, 0), 1);
    EXPECT_EQ(overlay.Render(RECT{10, 50, 100, 10}, picture.data(), 704, 480, 0, nullptr, 0), 1);
    EXPECT_EQ(overlay.Render(tile, picture.data(), 704, 480, 0, &outside, 0), 1);
    EXPECT_EQ(overlay.Render(tile, picture.data(), 704, 480, 0, &inverted, 0), 1);
    // Level 0 and not 4 shows that bad input is refused before the tile is cleared, not merely
    // before the picture is drawn.
    EXPECT_EQ(Shown(RECT{0, 0, 8, 8}, kKeyed).Level(1, 1), kFullClear) << "nothing drawn";
    EXPECT_EQ(overlay.Render(tile, picture.data(), 704, 480, 64, nullptr, 0), 1)
        << "a channel without a remembered tile";
    EXPECT_EQ(overlay.Render(tile, picture.data(), 704, 480, -1, nullptr, 0), 1);
    EXPECT_EQ(Shown(RECT{0, 0, 8, 8}, kKeyed).Level(1, 1), kWhite);
    EXPECT_TRUE(overlay.IsOverlayAvailable());
}

// Columns from 352 on are black, so with the zoom the whole tile must be black; without it, column
// 10 would be white. Black gives level 0 while a tile clear gives 4, so a cleared but undrawn tile
// would fail.
TEST_F(OverlayTest, AZoomStretchesPartOfThePicture) {
    COverlay overlay;
    Ready(overlay);
    auto picture = I420(704, 480, kWhiteY, kBlackY, 352);
    RECT rightHalf{352, 0, 704, 480};
    ASSERT_EQ(overlay.Render(RECT{0, 0, 704, 480}, picture.data(), 704, 480, 0, &rightHalf, 0), 1);
    const Shown shown(RECT{0, 0, 704, 480}, kKeyed);
    EXPECT_EQ(shown.Level(10, 10), 0) << "the black half over the whole tile";
    EXPECT_EQ(shown.Level(690, 470), 0);
}

TEST_F(OverlayTest, APictureConvertedIntoItsTileShowsAsWhenBlittedFromTheOffScreenSurface) {
    COverlay overlay;
    Ready(overlay);
    constexpr int w = 704, h = 480;
    // The bytes run from 16 to 235 and neighbours differ, so a picture shifted by a column or a
    // row does not compare equal.
    std::vector<uint8_t> picture(size_t(w) * h * 3 / 2);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(16 + (i * 7 + i / w * 3) % 220);
    // A zoom of the whole picture takes the blit from the off-screen surface;
    // without one, the picture is converted (and stretched) in place.
    RECT whole{0, 0, w, h};
    // The tiles cover the picture's own size at even and odd positions, reductions to a half and a
    // quarter, an uneven reduction to 501 x 301 and an enlargement to 1000 x 700.
    const RECT tiles[] = {{0, 0, w, h},           {10, 7, 10 + w, 7 + h}, {700, 600, 700 + w, 600 + h},
                          {33, 2, 33 + w, 2 + h}, {0, 0, 352, 240},       {352, 240, 704, 480},
                          {2, 3, 178, 123},       {100, 50, 601, 351},    {0, 0, 1000, 700},
                          {51, 9, 403, 249}};
    for (const RECT& tile : tiles) {
        // The margin of 4 pixels brings writes beyond the tile into the comparison; it is cut at 0
        // because the canvas starts there.
        const RECT around{std::max(0, int(tile.left) - 4), std::max(0, int(tile.top) - 4), tile.right + 4,
                          tile.bottom + 4};
        overlay.ClearOverlay();
        clock.Advance(500);
        ASSERT_EQ(overlay.Render(tile, picture.data(), w, h, 1, &whole, 1), 1);
        const Shown blitted(around, kKeyed);
        // Without this clear, pixels left by the first drawing could hide ones that the second
        // failed to write. Advancing by 500 ms ends the pause it starts.
        overlay.ClearOverlay();
        clock.Advance(500);
        ASSERT_EQ(overlay.Render(tile, picture.data(), w, h, 1, nullptr, 1), 1);
        const Shown converted(around, kKeyed);
        EXPECT_TRUE(blitted.pixels == converted.pixels)
            << "tile " << tile.left << ", " << tile.top << ", " << tile.right << ", " << tile.bottom;
        EXPECT_EQ(converted.Level(around.right - 1, around.bottom - 1), kFullClear) << "nothing outside the tile";
    }
}

// The inner block ends the overlay's life before the last count, so that count checks the
// destructor. The count above the baseline just before it shows that there was something to
// release.
TEST_F(OverlayTest, HidingAndReleasing) {
    const int live = media::LiveSurfaceCount();
    {
        COverlay overlay;
        Ready(overlay);
        EXPECT_TRUE(Shown(RECT{0, 0, 8, 8}, kKeyed).any);
        overlay.HideOverlay();
        EXPECT_FALSE(Shown(RECT{0, 0, 8, 8}, kKeyed).any);
        // A hidden overlay comes back with its old rectangle; SetOverlayRect need not be called
        // again.
        EXPECT_EQ(overlay.UpdateOverlay(1), DD_OK);
        EXPECT_TRUE(Shown(RECT{0, 0, 8, 8}, kKeyed).any);
        EXPECT_FALSE(Shown(RECT{0, 0, 8, 8}, 0xFF000000u).any) << "only where the key colour is";
        // The new size takes effect at the InitDirectDraw that follows, here on an object that is
        // already initialised.
        overlay.SetOverlaySize(4000, 100);
        ASSERT_TRUE(overlay.InitDirectDraw());
        RECT wide{0, 0, 1920, 1080};
        overlay.SetOverlayRect(&wide);
        EXPECT_GT(media::LiveSurfaceCount(), live);
    }
    EXPECT_EQ(media::LiveSurfaceCount(), live);
}

}  // namespace
