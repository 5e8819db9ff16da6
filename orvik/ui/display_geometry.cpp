#include "orvik/ui/display_geometry.h"

#include <algorithm>

namespace orvik {

bool IsWidePicture(int width, int height) {
    return (width == 1280 && height == 720) || (width == 1920 && (height == 1080 || height == 1072));
}

win::RECT CalcPictureRect(int x, int y, int w, int h, int picWidth, int picHeight, win::RECT* zoom) {
    win::RECT out{x, y, x + w, y + h};
    if (!IsWidePicture(picWidth, picHeight) || h <= 0) return out;
    const int d = std::min(h, w * picHeight / picWidth);
    const int o = (h - d) / 2;
    const int bandTop = y + o, bandBottom = y + o + d;
    if (!zoom) return win::RECT{x, bandTop, x + w, bandBottom};
    if (d <= 0) {
        zoom->bottom = zoom->top;
        return out;
    }
    const double q = double(picHeight) / h, s = double(h) / d;
    const int t = int(zoom->top / q), u = int(zoom->bottom / q);
    if (t <= bandBottom && u >= bandTop && u > t) {
        if (t >= bandTop) {
            zoom->top = int(((y + h) - (bandBottom - t) * s) * q);
        } else {
            out.top = int(double(bandTop - t) / (u - t) * h + y);
            zoom->top = int(y * q);
        }
        if (u <= bandBottom) {
            zoom->bottom = int(((u - bandTop) * s + y) * q);
        } else {
            out.bottom = int((y + h) - double(u - bandBottom) / (u - t) * h);
            zoom->bottom = int((y + h) * q);
        }
    } else {
        zoom->bottom = zoom->top;
    }
    return out;
}

int OsdTextHeight(int tileHeight) { return std::clamp(tileHeight / 30 + 9, 9, 20); }
int OsdIconSize(int tileHeight) { return std::clamp(tileHeight / 30 + 9, 9, 24); }

unsigned ResolutionCode(int width, int height) {
    struct Size { int w, h; unsigned code; };
    static const Size kSizes[] = {
        {704, 576, 18}, {704, 480, 17}, {704, 288, 10}, {704, 240, 9}, {352, 288, 6}, {320, 288, 6},
        {352, 240, 5}, {320, 240, 5}, {640, 576, 66}, {640, 480, 65}, {640, 288, 34}, {640, 240, 33},
        {720, 576, 514}, {720, 480, 513}, {720, 288, 258}, {720, 240, 257}, {360, 288, 130}, {360, 240, 129},
        {800, 600, 1025}, {800, 608, 1025}, {1024, 768, 2049}, {1280, 720, 4097}, {1280, 1024, 8193},
        {1600, 1200, 16385}, {1920, 1080, 32769}, {1920, 1072, 32769}, {2040, 1536, 65537},
        {2048, 1536, 65537}, {2592, 1952, 131073}};
    for (const Size& s : kSizes)
        if (s.w == width && s.h == height) return s.code;
    if (width >= 1 && width <= 2592 && height >= 1 && height <= 1952) return 262145;
    return 0;
}

void SmartGridSize(uint32_t modelIndex, uint32_t deviceFlags, int* columns, int* rows) {
    *columns = modelIndex == 3 ? 12 : 11;
    *rows = modelIndex != 3 && (deviceFlags & 2) ? 9 : 8;
}

}  // namespace orvik
