#pragma once
// The geometry and paging of the map view, kept apart from its windows:
// which of the 16 layout canvases show in 1, 4, 9 or 16 divisions, where
// they go inside the canvas area, the zoom of one canvas by double-click,
// and where an icon stands on a canvas of another size than the editor's.
#include "libs/hollin/hollin_map.h"
#include "platform/ui/ui_defs.h"

#include <array>

namespace hollin {

// Tool-bar commands of the map view.
constexpr ui::UINT ID_HOLLIN_DIVISION1 = 2001;
constexpr ui::UINT ID_HOLLIN_DIVISION4 = 2002;
constexpr ui::UINT ID_HOLLIN_DIVISION9 = 2003;
constexpr ui::UINT ID_HOLLIN_DIVISION16 = 2004;
constexpr ui::UINT ID_HOLLIN_SETTINGS = 2005;
constexpr int kCanvasGap = 3;

struct HollinViewState {
    int division = 1;
    int grid = 1;
    int first = 0;
    int selected = -1;
    ui::UINT command = ID_HOLLIN_DIVISION16;
    bool zoomed = false;
    // What a zoom by double-click saved.
    int savedDivision = 1;
    int savedGrid = 1;
    int savedFirst = 0;
    ui::UINT savedCommand = ID_HOLLIN_DIVISION16;

    // Canvas j is visible.
    bool IsShown(int canvas) const { return canvas >= first && canvas < first + division && canvas < kCanvasCount; }
    // The last visible canvas plus one, never past 16.
    int EndShown() const { return first + division < kCanvasCount ? first + division : kCanvasCount; }
};

// A division button or command (2001 to 2004); ends a zoom. False when the
// view did not change (16 divisions asked again, or another command).
bool ApplyDivisionCommand(HollinViewState& state, ui::UINT command);

// A double-click on `canvas` (-1 none), which shows a picture or not:
// zooms it to one division, or returns from the zoom. False when nothing
// changed.
bool ToggleCanvasZoom(HollinViewState& state, int canvas, bool canvasHasPicture);

// The cells of canvases first .. first + grid^2 - 1 (below 16) inside
// `area`; the others keep an empty rectangle.
std::array<ui::RECT, kCanvasCount> CalculateCanvasCells(const ui::RECT& area, int grid, int first);

// The icon's side on a canvas of the view in that division.
int IconSizeForDivision(int division);

// Where an icon stored at the editor's (x, y) stands on a canvas of
// width x height: scaled from the editor canvas of savedWidth x
// savedHeight (0, 0 when either is 0), sized by division, and shrunk by
// 0.96 when the view is not in the one-division command.
ui::RECT PlaceIconOnCanvas(int x, int y, int width, int height, uint32_t savedWidth, uint32_t savedHeight, int division,
                           ui::UINT command);

// The icon's top-left corner on a zoomed, scrolled canvas. (x0, y0) is its
// place at zoom 1.0; pw, ph the picture size; cw, ch the canvas size.
ui::POINT ZoomedIconOrigin(int x0, int y0, float zoom, int scrollX, int scrollY, int pw, int ph, int cw, int ch);

// The stored coordinate of an icon moved to `left` on a zoomed canvas
// (one axis): the inverse of ZoomedIconOrigin.
int StoredFromZoomed(int left, float zoom, int scroll, int pictureSize, int canvasSize);

// The top-left corner of a 40-pixel icon dropped at (x, y) of an editor
// canvas of width x height: moved 40 back from an edge it would pass.
ui::POINT EditorDropOrigin(int x, int y, int width, int height);

}  // namespace hollin
