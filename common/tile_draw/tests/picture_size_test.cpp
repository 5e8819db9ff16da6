/*
 * Checks where LetterboxRect places a picture in its tile and which picture rows a zoom ends up
 * showing. One test runs a table of band and zoom cases on a single picture, the other takes a
 * picture shape that leaves no bars.
 */
#include "common/tile_draw/picture_size.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// A 704 x 480 picture in a 400 x 300 tile: a band of 272 rows from row 14.
// Zoom rows count picture pixels as if the picture filled the tile's height
// (1.6 picture rows a tile row).
struct Case {
    const char* what;
    int y;
    std::optional<win::RECT> zoom;
    win::RECT expectedOut;
    win::RECT expectedZoom;
};

TEST(LetterboxRect, BandAndZoomOfAPictureWiderThanItsTile) {
    // Zoom rows 160 to 320 are tile rows 100 to 200; less the 14 of the top bar and times 480 /
    // 272 they become picture rows 151 and 328. A zoom of tile rows 0 to 100 has 14 rows of bar in
    // it, so the output starts 14 * 300 / 100 = 42 rows down.
    const Case cases[] = {
        {"band, tile at the top", 0, std::nullopt, {0, 14, 400, 286}, {}},
        {"band, tile lower down", 50, std::nullopt, {0, 64, 400, 336}, {}},
        {"zoom inside the band", 0, win::RECT{0, 160, 200, 320}, {0, 0, 400, 300}, {0, 151, 200, 328}},
        {"the same, tile lower down", 50, win::RECT{0, 160, 200, 320}, {0, 50, 400, 350}, {0, 151, 200, 328}},
        {"zoom partly above the band", 0, win::RECT{0, 0, 200, 160}, {0, 42, 400, 300}, {0, 0, 200, 151}},
        {"the same, tile lower down", 50, win::RECT{0, 0, 200, 160}, {0, 92, 400, 350}, {0, 0, 200, 151}},
        {"zoom in the top bar", 0, win::RECT{0, 0, 200, 16}, {0, 0, 400, 300}, {0, 0, 200, 0}},
    };
    for (const Case& c : cases) {
        // The zoom is rewritten through the pointer, so each case passes a copy.
        win::RECT zoom = c.zoom.value_or(win::RECT{});
        const win::RECT out = tile_draw::LetterboxRect(0, c.y, 400, 300, 704, 480, c.zoom ? &zoom : nullptr);
        EXPECT_EQ(out.left, c.expectedOut.left) << c.what;
        EXPECT_EQ(out.top, c.expectedOut.top) << c.what;
        EXPECT_EQ(out.right, c.expectedOut.right) << c.what;
        EXPECT_EQ(out.bottom, c.expectedOut.bottom) << c.what;
        if (!c.zoom) continue;
        EXPECT_EQ(zoom.top, c.expectedZoom.top) << c.what;
        EXPECT_EQ(zoom.bottom, c.expectedZoom.bottom) << c.what;
        EXPECT_EQ(zoom.left, c.expectedZoom.left) << c.what << ": columns untouched";
        EXPECT_EQ(zoom.right, c.expectedZoom.right) << c.what;
    }
}

// At 400 wide the picture would need 400 * 288 / 352 = 327 rows, more than the tile's 200.
TEST(LetterboxRect, APictureTallerThanItsTileFillsIt) {
    const win::RECT out = tile_draw::LetterboxRect(10, 20, 400, 200, 352, 288, nullptr);
    EXPECT_EQ(out.top, 20);
    EXPECT_EQ(out.bottom, 220);
    EXPECT_EQ(out.left, 10);
    EXPECT_EQ(out.right, 410);
}

}  // namespace
