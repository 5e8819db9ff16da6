/*
 * Checks the surface layer by drawing with it and comparing result codes, bytes and composed
 * pixels. A test builds a Device, makes surfaces from it, writes them under a lock, blits or
 * overlays them, then reads the outcome back through another lock or through ComposeScreen. The
 * device profile and the still-drawing state are set by free functions and not through a device,
 * so they outlast a test: Device installs the default profile before creating anything, and the
 * tests that change such state put it back at their end.
 */
#include "platform/media/direct_draw.h"

#include "testing/support/test_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace media;

using testutil::TestScreen;

struct Device {
    std::shared_ptr<CDirectDraw> dd;
    // The profile has to be set before DirectDrawCreateEx, because a profile can make the creation
    // itself fail. EXPECT is used because gtest's ASSERT returns from the function, which a
    // constructor does not allow.
    Device() {
        SetDeviceProfile(DefaultDeviceProfile());
        EXPECT_EQ(DirectDrawCreateEx(&dd), DD_OK);
    }
    // The zero default size suits the primary surface, which is made without one; an offscreen
    // surface of zero width is refused. A failed creation is recorded as a test failure but does
    // not stop the caller.
    SurfacePtr Make(SurfaceKind kind, int w = 0, int h = 0, DWORD fourCC = FOURCC_YUY2) {
        DDSURFACEDESC2 d{};
        d.kind = kind;
        d.dwWidth = static_cast<DWORD>(w);
        d.dwHeight = static_cast<DWORD>(h);
        d.dwFourCC = fourCC;
        SurfacePtr s;
        EXPECT_EQ(dd->CreateSurface(d, &s), DD_OK);
        return s;
    }
};

// Fills a YUY2 surface with one (Y, U, V) per pixel column from `column`.
template <class F>
void FillYuy2(CDirectDrawSurface& s, F column) {
    DDSURFACEDESC2 d{};
    ASSERT_EQ(s.Lock(nullptr, &d, DDLOCK_WAIT), DD_OK);
    for (DWORD y = 0; y < d.dwHeight; ++y) {
        BYTE* row = d.lpSurface + y * d.lPitch;
        for (DWORD x = 0; x < d.dwWidth; ++x) {
            const auto [Y, U, V] = column(static_cast<int>(x), static_cast<int>(y));
            row[x * 2] = Y;
            // Two pixels share four bytes, Y0 U Y1 V. Clearing the low bit of x finds the pair:
            // for x = 5 the luma goes to byte 10 and the chroma to bytes 9 and 11. Both pixels of
            // a pair write the chroma, so the odd column's values are the ones that stay.
            row[(x & ~1u) * 2 + 1] = U;
            row[(x & ~1u) * 2 + 3] = V;
        }
    }
    s.Unlock(nullptr);
}

// Returns the first `count` luma values of row y by reading every second byte, which fits YUY2
// only; in UYVY those bytes hold chroma. Nothing checks `count` against the width.
std::vector<BYTE> LumaRow(CDirectDrawSurface& s, int y, int count) {
    DDSURFACEDESC2 d{};
    EXPECT_EQ(s.Lock(nullptr, &d, DDLOCK_WAIT), DD_OK);
    std::vector<BYTE> out;
    for (int x = 0; x < count; ++x) out.push_back(d.lpSurface[y * d.lPitch + x * 2]);
    s.Unlock(nullptr);
    return out;
}

TEST(DirectDraw, LockGivesPaddedPitchAndAnswersStillDrawingWithoutWait) {
    Device dev;
    SurfacePtr s = dev.Make(SurfaceKind::Offscreen, 64, 8);
    DDSURFACEDESC2 d{};
    ASSERT_EQ(s->Lock(nullptr, &d, 0), DD_OK);
    // A row holds 128 bytes of pixels but the pitch is larger, so code that walks rows must step
    // by lPitch and not by width * 2.
    EXPECT_GT(d.lPitch, 64 * 2);
    EXPECT_EQ(d.dwBitsPerPixel, 16u);
    DDSURFACEDESC2 again{};
    // Locks do not nest: a second one is refused while the first is held, and the single Unlock
    // below is enough to free the surface.
    EXPECT_EQ(s->Lock(nullptr, &again, 0), DDERR_SURFACEBUSY);
    EXPECT_EQ(s->Unlock(nullptr), DD_OK);
    EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);

    SetStillDrawing(2);
    EXPECT_EQ(s->Lock(nullptr, &d, 0), DDERR_WASSTILLDRAWING);
    // This lock succeeding also shows that the refused one before it did not leave the surface
    // locked.
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT), DD_OK) << "waiting outlasts the drawing";
    s->Unlock(nullptr);
    SetStillDrawing(0);
}

TEST(DirectDraw, StretchBlitOfHalfTheSourceWidth) {
    Device dev;
    SurfacePtr src = dev.Make(SurfaceKind::Offscreen, 8, 2);
    SurfacePtr dst = dev.Make(SurfaceKind::Offscreen, 8, 2);
    FillYuy2(*src, [](int x, int) { return std::tuple<BYTE, BYTE, BYTE>(BYTE(10 * (x + 1)), 128, 128); });
    const RECT half{0, 0, 4, 2};
    ASSERT_EQ(dst->Blt(nullptr, src.get(), &half, DDBLT_WAIT), DD_OK);
    // Destination column x takes source column x * 4 / 8, so columns 0 to 7 read 0, 0, 1, 1, 2, 2,
    // 3, 3.
    EXPECT_EQ(LumaRow(*dst, 1, 8), (std::vector<BYTE>{10, 10, 20, 20, 30, 30, 40, 40}));

    const RECT shrinkTo{0, 0, 2, 1};
    ASSERT_EQ(dst->Blt(&shrinkTo, src.get(), nullptr, DDBLT_WAIT), DD_OK);
    // Eight columns shrink to two, which read source columns 0 and 4, luma 10 and 50. The 20 in
    // column 2 is left over from the first blit.
    EXPECT_EQ(LumaRow(*dst, 0, 3), (std::vector<BYTE>{10, 50, 20})) << "pixel 2 is outside the destination";
}

// Every stretch (whole rows, whole pairs at half the width, column by column)
// follows one rule: the luma of a destination pixel is that of its nearest
// source pixel, the chroma of a destination pair that of the source pair of
// its first pixel (or of the first pixel written).
TEST(DirectDraw, StretchBlitsFollowTheNearestPixelRule) {
    struct Case {
        RECT src, dst;
    };
    // Right and bottom are exclusive, and all rectangles fit the 24 x 8 surfaces made below.
    const Case cases[] = {
        {{0, 0, 16, 4}, {0, 0, 8, 4}},   // half width, pairs aligned
        {{2, 1, 18, 5}, {4, 2, 12, 4}},  // half width and height, from inside
        {{0, 0, 16, 4}, {1, 0, 9, 2}},   // half width onto an odd column
        {{1, 0, 17, 4}, {0, 0, 8, 4}},   // half width from an odd column
        {{0, 0, 15, 3}, {0, 0, 7, 3}},   // an odd destination width
        {{0, 0, 5, 3}, {2, 1, 13, 7}},   // growing
        {{1, 0, 9, 2}, {0, 0, 8, 2}},    // same size, pairs not aligned
        {{2, 0, 10, 2}, {4, 1, 12, 3}},  // same size, whole rows
        {{0, 0, 20, 6}, {3, 0, 10, 5}},  // shrinking by another ratio
    };
    for (const DWORD fourCC : {FOURCC_YUY2, FOURCC_UYVY}) {
        // Byte offsets inside a four-byte pair: YUY2 is Y0 U Y1 V, UYVY is U Y0 V Y1. With them
        // the same checks serve both layouts.
        const int y0 = fourCC == FOURCC_YUY2 ? 0 : 1, y1 = y0 + 2, u = fourCC == FOURCC_YUY2 ? 1 : 0, v = u + 2;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.dst.left) + "," + std::to_string(c.dst.right) + " from " +
                         std::to_string(c.src.left) + "," + std::to_string(c.src.right) + " fourcc " +
                         std::to_string(fourCC));
            Device dev;
            SurfacePtr src = dev.Make(SurfaceKind::Offscreen, 24, 8, fourCC);
            SurfacePtr dst = dev.Make(SurfaceKind::Offscreen, 24, 8, fourCC);
            DDSURFACEDESC2 d{};
            ASSERT_EQ(src->Lock(nullptr, &d, DDLOCK_WAIT), DD_OK);
            const int srcPitch = int(d.lPitch);
            std::vector<BYTE> source(size_t(srcPitch) * 8);
            // i * 37 alone repeats every 256 bytes; adding i / 97 shifts the pattern along the
            // buffer, so that a read from a wrong row or column is likely to show.
            for (size_t i = 0; i < source.size(); ++i) source[i] = BYTE(i * 37 + i / 97);
            std::memcpy(d.lpSurface, source.data(), source.size());
            src->Unlock(nullptr);
            ASSERT_EQ(dst->Blt(&c.dst, src.get(), &c.src, DDBLT_WAIT), DD_OK);
            ASSERT_EQ(dst->Lock(nullptr, &d, DDLOCK_WAIT), DD_OK);
            const int sw = c.src.right - c.src.left, sh = c.src.bottom - c.src.top;
            const int dw = c.dst.right - c.dst.left, dh = c.dst.bottom - c.dst.top;
            for (int y = c.dst.top; y < c.dst.bottom; ++y) {
                // Integer division rounds down to the nearest source row. In the second case, four
                // rows onto two starting at 2, y = 3 reads row 1 + 1 * 4 / 2 = 3.
                const BYTE* srow = source.data() + size_t(c.src.top + (y - c.dst.top) * sh / dh) * srcPitch;
                const BYTE* drow = d.lpSurface + size_t(y) * d.lPitch;
                for (int x = c.dst.left; x < c.dst.right; ++x) {
                    // The same rule for columns: in the last case, 20 columns onto 7 starting at
                    // 3, x = 5 reads column 2 * 20 / 7 = 5.
                    const int sx = c.src.left + (x - c.dst.left) * sw / dw;
                    const BYTE* spair = srow + (sx & ~1) * 2;
                    const BYTE* dpair = drow + (x & ~1) * 2;
                    ASSERT_EQ(dpair[(x & 1) ? y1 : y0], spair[(sx & 1) ? y1 : y0]) << x << "," << y;
                    // Chroma is checked once per pair, at its first written pixel, which is odd
                    // when the rectangle starts on an odd column. For columns 1..9 copied onto
                    // 0..8, x = 0 reads column 1 and takes the chroma of source pair 0; x = 1
                    // takes its luma from column 2 but keeps that chroma.
                    if (!(x & 1) || x == c.dst.left) {
                        ASSERT_EQ(dpair[u], spair[u]) << x << "," << y;
                        ASSERT_EQ(dpair[v], spair[v]) << x << "," << y;
                    }
                }
            }
            dst->Unlock(nullptr);
        }
    }
}

TEST(DirectDraw, RectanglesOutsideASurfaceAreRefused) {
    Device dev;
    SurfacePtr src = dev.Make(SurfaceKind::Offscreen, 8, 8);
    SurfacePtr dst = dev.Make(SurfaceKind::Offscreen, 8, 8);
    // One column too wide, a negative left edge, zero width, and right and bottom before left and
    // top. They are refused as destination and as source alike, not clipped.
    const RECT cases[] = {{0, 0, 9, 8}, {-1, 0, 4, 4}, {4, 4, 4, 8}, {5, 5, 2, 2}};
    for (const RECT& r : cases) {
        EXPECT_EQ(dst->Blt(&r, src.get(), nullptr, 0), DDERR_INVALIDRECT);
        EXPECT_EQ(dst->Blt(nullptr, src.get(), &r, 0), DDERR_INVALIDRECT);
    }
    SurfacePtr uyvy = dev.Make(SurfaceKind::Offscreen, 8, 8, FOURCC_UYVY);
    // A blit between offscreen surfaces does not convert one YUV layout to the other.
    EXPECT_EQ(dst->Blt(nullptr, uyvy.get(), nullptr, 0), DDERR_UNSUPPORTED);
    EXPECT_EQ(dst->Blt(nullptr, nullptr, nullptr, 0), DDERR_INVALIDPARAMS);
}

TEST(DirectDraw, BlitOntoThePrimaryIsClippedToTheWindowAndShown) {
    TestScreen screen(64, 32, 7, RECT{10, 5, 30, 15});
    Device dev;
    SurfacePtr primary = dev.Make(SurfaceKind::Primary);
    ClipperPtr clipper;
    ASSERT_EQ(dev.dd->CreateClipper(0, &clipper), DD_OK);
    EXPECT_EQ(clipper->SetHWnd(0, 99), DDERR_INVALIDPARAMS) << "unknown window";
    ASSERT_EQ(clipper->SetHWnd(0, 7), DD_OK);
    primary->SetClipper(clipper);
    SurfacePtr card = dev.Make(SurfaceKind::Offscreen, 4, 4, FOURCC_UYVY);
    // Y 235, U/V 128: white in studio range.
    DDSURFACEDESC2 d{};
    ASSERT_EQ(card->Lock(nullptr, &d, DDLOCK_WAIT), DD_OK);
    for (int y = 0; y < 4; ++y)
        for (int i = 0; i < 8; i += 2) {
            // In UYVY the even bytes are U and V and the odd ones luma, so this loop over eight
            // bytes covers four pixels.
            d.lpSurface[y * d.lPitch + i] = 128;
            d.lpSurface[y * d.lPitch + i + 1] = 235;
        }
    card->Unlock(nullptr);
    const int before = screen.changes;
    // The rectangle is in screen coordinates. It overlaps the window at columns 10..19 and rows
    // 5..9, and the pixels checked below sit on the corners of that overlap and just outside it.
    const RECT dest{0, 0, 20, 10};  // partly left of and above the window
    ASSERT_EQ(primary->Blt(&dest, card.get(), nullptr, DDBLT_WAIT), DD_OK);
    EXPECT_GT(screen.changes, before);

    // The fill colour marks pixels that composing left alone. Drawn pixels are compared without
    // their top byte, untouched ones in full.
    std::vector<uint32_t> shown(64 * 32, 0xFF123456u);
    ASSERT_TRUE(ComposeScreen(RECT{0, 0, 64, 32}, shown.data(), 64 * 4));
    EXPECT_EQ(shown[5 * 64 + 10] & 0xFFFFFF, 0xFFFFFFu) << "inside window and blit";
    EXPECT_EQ(shown[9 * 64 + 19] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(shown[4 * 64 + 10], 0xFF123456u) << "above the window";
    EXPECT_EQ(shown[5 * 64 + 9], 0xFF123456u) << "left of the window";
    EXPECT_EQ(shown[10 * 64 + 15], 0xFF123456u) << "below the blit";
}

TEST(DirectDraw, OverlayShowsWhereTheKeyColourIs) {
    TestScreen screen(32, 16, 1, RECT{0, 0, 32, 16});
    Device dev;
    SurfacePtr primary = dev.Make(SurfaceKind::Primary);
    SurfacePtr overlay = dev.Make(SurfaceKind::Overlay, 16, 8);
    FillYuy2(*overlay, [](int x, int) { return std::tuple<BYTE, BYTE, BYTE>(x < 8 ? 16 : 235, 128, 128); });
    const RECT src{0, 0, 16, 8};
    const RECT dst{0, 0, 32, 16};  // stretched twice
    // Both ends of the key range are equal, so a single colour counts as keyed.
    DDOVERLAYFX fx{{0x010001, 0x010001}};
    ASSERT_EQ(overlay->UpdateOverlay(&src, primary.get(), &dst, DDOVER_SHOW | DDOVER_KEYDESTOVERRIDE, &fx), DD_OK);

    std::vector<uint32_t> window(32 * 16, 0xFF808080u);
    // The overlay is doubled in width, so column 3 shows source column 1 (luma 16) and column 20
    // shows source column 10 (luma 235).
    window[2 * 32 + 3] = 0xFF010001u;   // keyed, left half: black
    window[2 * 32 + 20] = 0xFF010001u;  // keyed, right half: white
    ASSERT_TRUE(ComposeScreen(RECT{0, 0, 32, 16}, window.data(), 32 * 4));
    EXPECT_EQ(window[2 * 32 + 3] & 0xFFFFFF, 0u);
    EXPECT_EQ(window[2 * 32 + 20] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(window[0], 0xFF808080u) << "not keyed";

    // Hiding needs no rectangles or effects. Afterwards even a window filled with the key colour
    // gets nothing drawn, and ComposeScreen answers false.
    ASSERT_EQ(overlay->UpdateOverlay(nullptr, primary.get(), nullptr, DDOVER_HIDE, nullptr), DD_OK);
    std::vector<uint32_t> hidden(32 * 16, 0xFF010001u);
    EXPECT_FALSE(ComposeScreen(RECT{0, 0, 32, 16}, hidden.data(), 32 * 4));

    // One column wider than the 32-pixel screen; overlay destinations are refused like blit
    // rectangles, not clipped.
    const RECT offScreen{0, 0, 33, 16};
    EXPECT_EQ(overlay->UpdateOverlay(&src, primary.get(), &offScreen, DDOVER_SHOW, nullptr), DDERR_INVALIDRECT);
    SurfacePtr offscreen = dev.Make(SurfaceKind::Offscreen, 16, 8);
    EXPECT_EQ(offscreen->UpdateOverlay(&src, primary.get(), &dst, DDOVER_SHOW, nullptr), DDERR_NOTAOVERLAYSURFACE);
}

TEST(DirectDraw, PrimaryDeviceContextSetsAndReadsOnePixel) {
    Device dev;
    SurfacePtr primary = dev.Make(SurfaceKind::Primary);
    CSurfaceDC* dc = nullptr;
    ASSERT_EQ(primary->GetDC(&dc), DD_OK);
    // Red and blue are equal here, so the value reads the same in the device context's colour
    // order and in the surface's X8R8G8B8 word.
    dc->SetPixel(0, 0, win::RGB(1, 0, 1));
    EXPECT_EQ(dc->GetPixel(0, 0), win::RGB(1, 0, 1));
    // Reading outside the surface answers the invalid colour with all bits set, which no RGB value
    // can equal.
    EXPECT_EQ(dc->GetPixel(-1, 0), 0xFFFFFFFFu);
    primary->ReleaseDC(dc);
    DDSURFACEDESC2 d{};
    ASSERT_EQ(primary->Lock(nullptr, &d, DDLOCK_WAIT), DD_OK);
    uint32_t word;
    std::memcpy(&word, d.lpSurface, 4);
    EXPECT_EQ(word, 0x00010001u) << "X8R8G8B8";
    EXPECT_EQ(d.dwBitsPerPixel, 32u);
    primary->Unlock(nullptr);
    SurfacePtr offscreen = dev.Make(SurfaceKind::Offscreen, 8, 8);
    // YUV surfaces offer no device context.
    EXPECT_EQ(offscreen->GetDC(&dc), DDERR_UNSUPPORTED);
}

TEST(DirectDraw, LostSurfacesAnswerLostUntilRestoredOrMadeAnew) {
    Device dev;
    SurfacePtr s = dev.Make(SurfaceKind::Offscreen, 8, 8);
    SurfacePtr t = dev.Make(SurfaceKind::Offscreen, 8, 8);
    // Loss strikes the surfaces that exist at this moment, not the device: `fresh`, made
    // afterwards from the same device, locks at once, while `s` answers lost, even to a waiting
    // lock, until Restore.
    LoseAllSurfaces();
    DDSURFACEDESC2 d{};
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT), DDERR_SURFACELOST);
    EXPECT_EQ(t->Blt(nullptr, s.get(), nullptr, 0), DDERR_SURFACELOST);
    EXPECT_EQ(s->IsLost(), DDERR_SURFACELOST);
    SurfacePtr fresh = dev.Make(SurfaceKind::Offscreen, 8, 8);
    EXPECT_EQ(fresh->Lock(nullptr, &d, 0), DD_OK);
    fresh->Unlock(nullptr);
    EXPECT_EQ(s->Restore(), DD_OK);
    EXPECT_EQ(s->IsLost(), DD_OK);
}

TEST(DirectDraw, DeviceProfileDecidesWhatExists) {
    // Taken as a baseline so the refused creations below can be shown to leave no surface behind,
    // whatever was alive before.
    const int live = LiveSurfaceCount();
    DEVICE_PROFILE p = DefaultDeviceProfile();
    p.fourCCs = {FOURCC_UYVY};
    p.caps.dwCaps &= ~DDCAPS_OVERLAY;
    SetDeviceProfile(p);
    std::shared_ptr<CDirectDraw> dd;
    ASSERT_EQ(DirectDrawCreateEx(&dd), DD_OK);
    DWORD count = 0;
    // With a null array the call reports just the number of codes.
    dd->GetFourCCCodes(&count, nullptr);
    EXPECT_EQ(count, 1u);
    SurfacePtr s;
    DDSURFACEDESC2 d{};
    d.kind = SurfaceKind::Offscreen;
    d.dwWidth = d.dwHeight = 8;
    d.dwFourCC = FOURCC_YUY2;
    EXPECT_EQ(dd->CreateSurface(d, &s), DDERR_UNSUPPORTED);
    d.kind = SurfaceKind::Overlay;
    // Each request is wrong in one way only. The format is now a supported one, so the refusal can
    // come only from the missing overlay capability.
    d.dwFourCC = FOURCC_UYVY;
    EXPECT_EQ(dd->CreateSurface(d, &s), DDERR_NOOVERLAYHW);
    d.kind = SurfaceKind::Offscreen;
    d.dwWidth = 0;
    EXPECT_EQ(dd->CreateSurface(d, &s), DDERR_INVALIDPARAMS);
    EXPECT_EQ(LiveSurfaceCount(), live);
    p.bCreateFails = true;
    SetDeviceProfile(p);
    EXPECT_NE(DirectDrawCreateEx(&dd), DD_OK);
    // `dd` still held the working device, so this shows that a failed creation clears the caller's
    // pointer.
    EXPECT_EQ(dd, nullptr);
    SetDeviceProfile(DefaultDeviceProfile());
}

}  // namespace
