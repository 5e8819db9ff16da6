/*
 * Renders test pictures through CUmbrik onto a simulated screen and reads single pixels back. The
 * fixture sets up a device profile, a manual clock and a screen with one window; a test then
 * initialises, renders and asks LevelAt what a point shows. A Render on an object that is not
 * ready sleeps on the clock, so such calls go through RenderAcrossThePause, which runs them on a
 * second thread and moves the time forward.
 */
#include "libs/umbrik/umbrik.h"

#include "libs/umbrik/color_match.h"
#include "libs/umbrik/tests/pictures.h"
#include "platform/win/clock.h"
#include "testing/support/test_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>

namespace {

using namespace umbrik_test;
using win::RECT;

constexpr win::HWND kWindow = 5;

// The window's client area sits at (100, 50) on a 640 x 480 screen; the
// renderer draws relative to (10, 20) of it.
class UmbrikTest : public ::testing::Test {
protected:
    // The device profile is global state, so it is set to the default before a test and again
    // after it, even when a failed ASSERT ends the test early.
    UmbrikTest() : screen(640, 480, kWindow, RECT{100, 50, 500, 350}) {
        media::SetDeviceProfile(media::DefaultDeviceProfile());
    }
    ~UmbrikTest() override { media::SetDeviceProfile(media::DefaultDeviceProfile()); }

    // What the screen shows at a point, -1 where DirectDraw drew nothing.
    int LevelAt(int x, int y) {
        // The one-pixel picture is prefilled with a colour whose three channels differ, so a grey
        // level that was drawn cannot be mistaken for it.
        const Shown shown(RECT{x, y, x + 1, y + 1}, 0xFF123456u);
        return shown.At(x, y) == 0x123456u ? -1 : shown.Level(x, y);
    }

    win::CManualClock clock;
    win::CScopedClock scopedClock{&clock};
    testutil::TestScreen screen;
};

// A Render that pauses before it initialises again: the pause lasts 500 ms
// of the clock.
void RenderAcrossThePause(win::CManualClock& clock, const std::function<void()>& render) {
    // The call blocks in its sleep until this thread advances the clock, hence the second thread.
    auto running = std::async(std::launch::async, render);
    // Time may move once the sleeper is waiting; advanced earlier, the 500 ms would be counted
    // from a later start and not run out.
    ASSERT_TRUE(clock.WaitForWaiters(1, 10000));
    const int pausing = media::LiveSurfaceCount();
    clock.Advance(499);
    EXPECT_EQ(media::LiveSurfaceCount(), pausing) << "still pausing";
    clock.Advance(1);
    running.get();
}

TEST_F(UmbrikTest, TheFirstRenderOnlyInitialisesTheSecondDraws) {
    CUmbrik umbrik;
    auto picture = Packed(16, 8, kWhiteY);
    const RECT dest{0, 0, 100, 50};
    umbrik.Init(0, kWindow, 10, 20);
    // The arguments of Init survive DestroyDDraw, so the next Render can initialise with them.
    umbrik.DestroyDDraw();
    EXPECT_FALSE(umbrik.IsReady());
    RenderAcrossThePause(clock, [&] { umbrik.Render(dest, picture.data(), 16, 8); });
    EXPECT_TRUE(umbrik.IsReady());
    EXPECT_EQ(LevelAt(110, 70), -1) << "nothing drawn";
    const win::DWORD before = clock.GetTickCount();
    umbrik.Render(dest, picture.data(), 16, 8);
    EXPECT_EQ(clock.GetTickCount(), before) << "no pause";
    EXPECT_EQ(LevelAt(110, 70), 255) << "destination's top-left: window + offset";
    // The exclusive right edge is 100 + 10 + 100 = 210 and the bottom one 50 + 20 + 50 = 120, so
    // (209, 119) is the last pixel drawn.
    EXPECT_EQ(LevelAt(209, 119), 255);
    EXPECT_EQ(LevelAt(210, 119), -1);
    EXPECT_EQ(LevelAt(109, 70), -1);
}

TEST_F(UmbrikTest, ARenderWithoutInitUsesTheStoredValues) {
    CUmbrik umbrik;
    auto picture = Packed(4, 4, kWhiteY);
    RenderAcrossThePause(clock, [&] { umbrik.Render(RECT{0, 0, 4, 4}, picture.data(), 4, 4); });
    EXPECT_FALSE(umbrik.IsReady()) << "window 0 cannot be clipped to";
}

TEST_F(UmbrikTest, HalfTheSourceWidthIsStretchedOverTheDestination) {
    CUmbrik umbrik;
    ASSERT_TRUE(umbrik.Init(1, kWindow, 0, 0));
    // UYVY, left half white, right half black.
    auto picture = Packed(8, 4, kWhiteY, true);
    // In UYVY the luma is the second byte of a pixel: x = 4, y = 1 gives index (8 + 4) * 2 + 1 =
    // 25.
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 8; ++x) picture[(y * 8 + x) * 2 + 1] = kBlackY;
    umbrik.Render(RECT{0, 0, 80, 40}, RECT{0, 0, 4, 4}, picture.data(), 8, 4);
    EXPECT_EQ(LevelAt(100, 50), 255);
    EXPECT_EQ(LevelAt(179, 89), 255);
    umbrik.Render(RECT{0, 0, 80, 40}, picture.data(), 8, 4);
    EXPECT_EQ(LevelAt(179, 89), 0) << "the whole picture: black on the right";
}

TEST_F(UmbrikTest, OnlyTheWindowIsDrawnInto) {
    CUmbrik umbrik;
    ASSERT_TRUE(umbrik.Init(0, kWindow, 0, 0));
    auto picture = Packed(4, 4, kWhiteY);
    // On the screen this is (50, 20) to (550, 400), past the client area on all four sides;
    // clipping leaves x 100..499 and y 50..349.
    umbrik.Render(RECT{-50, -30, 450, 350}, picture.data(), 4, 4);
    EXPECT_EQ(LevelAt(100, 50), 255);
    EXPECT_EQ(LevelAt(499, 349), 255);
    EXPECT_EQ(LevelAt(99, 60), -1);
    EXPECT_EQ(LevelAt(500, 60), -1);
}

TEST_F(UmbrikTest, AFailedLockRebuildsAtTheNextRenderButOne) {
    CUmbrik umbrik;
    ASSERT_TRUE(umbrik.Init(0, kWindow, 0, 0));
    auto picture = Packed(4, 4, kWhiteY);
    // The first Render cannot lock and clears the ready flag, the second rebuilds and drops its
    // picture, the third draws.
    media::LoseAllSurfaces();
    umbrik.Render(RECT{0, 0, 4, 4}, picture.data(), 4, 4);
    EXPECT_FALSE(umbrik.IsReady());
    RenderAcrossThePause(clock, [&] { umbrik.Render(RECT{0, 0, 4, 4}, picture.data(), 4, 4); });
    EXPECT_TRUE(umbrik.IsReady());
    EXPECT_EQ(LevelAt(100, 50), -1);
    umbrik.Render(RECT{0, 0, 4, 4}, picture.data(), 4, 4);
    EXPECT_EQ(LevelAt(100, 50), 255);
}

TEST_F(UmbrikTest, BadInputDrawsNothing) {
    CUmbrik umbrik;
    ASSERT_TRUE(umbrik.Init(0, kWindow, 0, 0));
    auto picture = Packed(8, 8, kWhiteY);
    const RECT dest{0, 0, 8, 8};
    // These calls are turned away by the checks in Render, before Draw touches a surface or reads
    // the picture, so the object stays ready.
    umbrik.Render(dest, nullptr, 8, 8);
    umbrik.Render(dest, picture.data(), 0, 8);
    umbrik.Render(dest, picture.data(), 8, -1);
    umbrik.Render(dest, picture.data(), CUmbrik::kSurfaceWidth + 2, 1);
    umbrik.Render(RECT{8, 0, 0, 8}, picture.data(), 8, 8);
    umbrik.Render(dest, RECT{0, 0, 9, 8}, picture.data(), 8, 8);
    umbrik.Render(dest, RECT{4, 0, 4, 8}, picture.data(), 8, 8);
    umbrik.Render(dest, RECT{-1, 0, 4, 8}, picture.data(), 8, 8);
    EXPECT_EQ(LevelAt(100, 50), -1);
    EXPECT_TRUE(umbrik.IsReady());
}

TEST_F(UmbrikTest, InitRefusesADeviceThatCannotStretch) {
    const int live = media::LiveSurfaceCount();
    // The unary plus turns the lambdas into function pointers of one type, which the list needs.
    // Two changes remove a required capability, the third adds a source alignment demand.
    for (auto change : {+[](media::DEVICE_PROFILE& p) { p.caps.dwFXCaps &= ~media::DDFXCAPS_BLTSHRINKY; },
                        +[](media::DEVICE_PROFILE& p) { p.caps.dwCaps &= ~media::DDCAPS_BLTFOURCC; },
                        +[](media::DEVICE_PROFILE& p) { p.caps.dwCaps |= media::DDCAPS_ALIGNBOUNDARYSRC; }}) {
        media::DEVICE_PROFILE p = media::DefaultDeviceProfile();
        change(p);
        media::SetDeviceProfile(p);
        CUmbrik umbrik;
        EXPECT_FALSE(umbrik.Init(0, kWindow, 0, 0));
    }
    media::SetDeviceProfile(media::DefaultDeviceProfile());
    CUmbrik unknownWindow;
    EXPECT_FALSE(unknownWindow.Init(0, 77, 0, 0));
    // A failed Init keeps what it has made so far, and this object is still alive when the
    // surfaces are counted.
    unknownWindow.DestroyDDraw();
    EXPECT_EQ(media::LiveSurfaceCount(), live);
}

TEST_F(UmbrikTest, ColourMatchReadsTheSurfacesOwnValueAndPutsThePixelBack) {
    std::shared_ptr<media::CDirectDraw> dd;
    ASSERT_EQ(media::DirectDrawCreateEx(&dd), media::DD_OK);
    media::DDSURFACEDESC2 desc{};
    desc.kind = media::SurfaceKind::Primary;
    media::SurfacePtr primary;
    ASSERT_EQ(dd->CreateSurface(desc, &primary), media::DD_OK);
    media::CSurfaceDC* dc = nullptr;
    ASSERT_EQ(primary->GetDC(&dc), media::DD_OK);
    // A COLORREF has red in its low byte, the surface value has it in the high one: RGB(9, 8, 7)
    // is 0x070809 but reads back as 0x090807.
    dc->SetPixel(0, 0, win::RGB(9, 8, 7));
    primary->ReleaseDC(dc);

    media::SetStillDrawing(3);
    EXPECT_EQ(umbrik::ColorMatch(primary.get(), win::RGB(1, 0, 1), 0), 0x00010001u) << "still drawing is waited out";
    EXPECT_EQ(umbrik::ColorMatch(primary.get(), win::RGB(255, 128, 0), 0), 0x00FF8000u);
    EXPECT_EQ(umbrik::ColorMatch(primary.get(), 0xFFFFFFFF, 0), 0x00090807u) << "the pixel was put back";
    media::LoseAllSurfaces();
    EXPECT_EQ(umbrik::ColorMatch(primary.get(), win::RGB(1, 0, 1), 0), 0xFFFFFFFFu);
    EXPECT_EQ(umbrik::ColorMatch(nullptr, 0, 0), 0xFFFFFFFFu);
}

}  // namespace
