/*
 * Keeps the paging state of the map view and computes cell and icon positions from plain numbers,
 * without touching a window. A command or double-click changes the state; its grid and first
 * canvas then suit CalculateCanvasCells, and its division and command suit PlaceIconOnCanvas.
 * Placement on a zoomed canvas and the way back to stored coordinates share AxisScale, so they
 * must be changed together.
 */
#include "libs/hollin/hollin_view_layout.h"

#include <cmath>

namespace hollin {

namespace {

void SetDivision(HollinViewState& s, int division, int grid, ui::UINT command) {
    s.division = division;
    s.grid = grid;
    s.command = command;
}

// The scale of a picture axis to a canvas axis; 1 for an empty side.
double AxisScale(int pictureSize, int canvasSize) {
    // A picture 1280 wide on a canvas 640 wide gives 2.0. The fallback of 1 also keeps callers
    // from dividing by zero.
    return canvasSize > 0 && pictureSize > 0 ? static_cast<double>(pictureSize) / canvasSize : 1.0;
}

}  // namespace

bool ApplyDivisionCommand(HollinViewState& s, ui::UINT command) {
    if (command == ID_HOLLIN_DIVISION16 && s.division == 16) return false;
    // The range test relies on the four division ids being consecutive.
    if (command < ID_HOLLIN_DIVISION1 || command > ID_HOLLIN_DIVISION16) return false;
    // The state saved by the zoom is dropped, not restored. A zoomed view has division 1, so the
    // one-division command moves on to the next canvas.
    s.zoomed = false;
    switch (command) {
    case ID_HOLLIN_DIVISION1:
        if (s.division == 1) {
            // Asking for one division again pages by one canvas, from 15 back to 0; coming from
            // another division, it opens the selected canvas.
            s.first = s.first >= kCanvasCount - 1 ? 0 : s.first + 1;
        } else if (s.selected >= 0) {
            s.first = s.selected;
        } else {
            s.first = 0;
            s.selected = 0;
        }
        SetDivision(s, 1, 1, command);
        break;
    case ID_HOLLIN_DIVISION4:
        // Repeated commands step through 0, 4, 8 and 12, then return to 0.
        s.first = s.division == 4 ? (s.first + 4 >= kCanvasCount ? 0 : s.first + 4) : 0;
        SetDivision(s, 4, 2, command);
        break;
    case ID_HOLLIN_DIVISION9:
        // The second page starts at 7 so that 7 + 9 = 16 fills it; canvases 7 and 8 appear on both
        // pages.
        s.first = s.division == 9 ? (s.first == 7 ? 0 : 7) : 0;
        SetDivision(s, 9, 3, command);
        break;
    case ID_HOLLIN_DIVISION16:
        s.first = 0;
        SetDivision(s, 16, 4, command);
        break;
    default: break;
    }
    return true;
}

bool ToggleCanvasZoom(HollinViewState& s, int canvas, bool canvasHasPicture) {
    // While zoomed, a double-click returns whatever canvas it hit, so the arguments are not
    // checked first.
    if (s.zoomed) {
        s.division = s.savedDivision;
        s.grid = s.savedGrid;
        s.first = s.savedFirst;
        s.command = s.savedCommand;
        s.zoomed = false;
        return true;
    }
    if (s.division <= 1 || canvas < 0 || canvas >= kCanvasCount || !canvasHasPicture) return false;
    // Saved before SetDivision overwrites these fields. The selection is not saved, so the zoomed
    // canvas stays selected after the return.
    s.savedDivision = s.division;
    s.savedGrid = s.grid;
    s.savedFirst = s.first;
    s.savedCommand = s.command;
    s.selected = canvas;
    s.first = canvas;
    SetDivision(s, 1, 1, ID_HOLLIN_DIVISION1);
    s.zoomed = true;
    return true;
}

std::array<ui::RECT, kCanvasCount> CalculateCanvasCells(const ui::RECT& area, int grid, int first) {
    std::array<ui::RECT, kCanvasCount> cells{};
    if (grid < 1) return cells;
    const int areaWidth = area.right - area.left;
    const int areaHeight = area.bottom - area.top;
    // Integer division drops the remainder: a width of 800 in a grid of 4 gives (800 - 12 + 3) / 4
    // = 197, so cells start at 0, 200, 400 and 600 and 3 pixels stay free at the right.
    const double cellWidth = (areaWidth - kCanvasGap * grid + kCanvasGap) / grid;
    const double cellHeight = (areaHeight - kCanvasGap * grid + kCanvasGap) / grid;
    double y = area.top;
    int canvas = first;
    for (int row = 0; row < grid; ++row) {
        double x = area.left;
        for (int column = 0; column < grid; ++column, ++canvas) {
            if (canvas >= 0 && canvas < kCanvasCount)
                cells[canvas] = ui::RECT{static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + cellWidth),
                                         static_cast<int>(y + cellHeight)};
            x = static_cast<int>(x + cellWidth + kCanvasGap);
        }
        y = static_cast<int>(y + cellHeight + kCanvasGap);
    }
    return cells;
}

int IconSizeForDivision(int division) {
    switch (division) {
    case 1: return 40;
    case 4: return 30;
    case 9: return 20;
    default: return 15;
    }
}

ui::RECT PlaceIconOnCanvas(int x, int y, int width, int height, uint32_t savedWidth, uint32_t savedHeight, int division,
                           ui::UINT command) {
    int left = 0, top = 0;
    if (savedWidth != 0 && savedHeight != 0) {
        left = static_cast<int>(std::ceil(static_cast<double>(x) * width / savedWidth));
        top = static_cast<int>(std::ceil(static_cast<double>(y) * height / savedHeight));
    }
    const int size = IconSizeForDivision(division);
    ui::RECT r{left, top, left + size, top + size};
    // The factor moves the corner as well as shrinking the icon. With x 320 saved at width 640, a
    // canvas 200 wide gives left 100; in 4 divisions 100 to 130 becomes 96 to 124.
    if (command != ID_HOLLIN_DIVISION1) {
        r.left = static_cast<int>(r.left * 0.96);
        r.top = static_cast<int>(r.top * 0.96);
        r.right = static_cast<int>(r.right * 0.96);
        r.bottom = static_cast<int>(r.bottom * 0.96);
    }
    return r;
}

ui::POINT ZoomedIconOrigin(int x0, int y0, float zoom, int scrollX, int scrollY, int pw, int ph, int cw, int ch) {
    const double z = zoom;
    // With x0 100, zoom 2, scroll 50 and a picture twice the canvas width, this is 200 - 50 = 150.
    const int left = static_cast<int>(std::ceil(x0 * z) - std::ceil(scrollX * z / AxisScale(pw, cw)));
    const int top = static_cast<int>(std::ceil(y0 * z) - std::ceil(scrollY * z / AxisScale(ph, ch)));
    return ui::POINT{left, top};
}

int StoredFromZoomed(int left, float zoom, int scroll, int pictureSize, int canvasSize) {
    if (zoom <= 0) return left;
    // The shift must be computed exactly as in ZoomedIconOrigin. Its example runs back as (50 +
    // 150) / 2 = 100. Without scroll, 101 at zoom 1.5 is placed at 152, and 152 / 1.5 truncates to
    // 101.
    const double shift = std::ceil(scroll * static_cast<double>(zoom) / AxisScale(pictureSize, canvasSize));
    return static_cast<int>(std::ceil(shift + left) / zoom);
}

ui::POINT EditorDropOrigin(int x, int y, int width, int height) {
    constexpr int kIcon = 40;
    // On a canvas 640 wide, x 560 stays and 561 becomes 521.
    if (x + kIcon > width - kIcon) x -= kIcon;
    if (y + kIcon > height - kIcon) y -= kIcon;
    return ui::POINT{x, y};
}

}  // namespace hollin
