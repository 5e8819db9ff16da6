#pragma once
// Pictures for the renderer tests, and what the screen shows of them.
#include "platform/media/direct_draw.h"

#include <cstdint>
#include <vector>

namespace umbrik_test {

// Studio-range luma of white and black, and the luma of the two clears.
constexpr uint8_t kWhiteY = 235;
constexpr uint8_t kBlackY = 16;

// An I420 picture whose left `split` columns have luma `left` and the rest
// `right` (grey chroma).
inline std::vector<uint8_t> I420(int width, int height, uint8_t left, uint8_t right = 0, int split = -1) {
    if (split < 0) split = width;
    std::vector<uint8_t> p(static_cast<size_t>(width) * height * 3 / 2, 128);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p[static_cast<size_t>(y) * width + x] = x < split ? left : right;
    return p;
}

// A YUY2 (or UYVY) picture of one luma, grey chroma.
inline std::vector<uint8_t> Packed(int width, int height, uint8_t luma, bool uyvy = false) {
    std::vector<uint8_t> p(static_cast<size_t>(width) * height * 2);
    for (size_t i = 0; i < p.size(); i += 2) {
        p[i + (uyvy ? 1 : 0)] = luma;
        p[i + (uyvy ? 0 : 1)] = 128;
    }
    return p;
}

// The screen over `area` when every pixel of the window is `fill`.
struct Shown {
    win::RECT area;
    std::vector<uint32_t> pixels;
    bool any;
    Shown(win::RECT a, uint32_t fill) : area(a) {
        pixels.assign(static_cast<size_t>(a.right - a.left) * (a.bottom - a.top), fill);
        any = media::ComposeScreen(a, pixels.data(), (a.right - a.left) * 4);
    }
    // Red, green and blue of the screen pixel (x, y), as one 0xRRGGBB.
    uint32_t At(int x, int y) const {
        return pixels[static_cast<size_t>(y - area.top) * (area.right - area.left) + (x - area.left)] & 0xFFFFFFu;
    }
    // The green byte: enough to tell the test lumas apart.
    int Level(int x, int y) const { return static_cast<int>((At(x, y) >> 8) & 0xFF); }
};

// Keyed window pixels: where the overlay shows.
constexpr uint32_t kKeyed = 0xFF010001u;

}  // namespace umbrik_test
