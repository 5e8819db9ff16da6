// The motion area as a page uses it: drags with the mouse, the page's gates,
// Select All and Clear All, and what a drawing shows over the test picture
// of the host's memory (grid, OR-combined marks, the drag rectangle) or in
// its place.
#include "common/setup_pages/motion_area_wnd.h"

#include "testing/setup_host/preview_memory.h"
#include "testing/setup_host/working_folder.h"
#include "testing/support/screenshot.h"
#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>

namespace {

using setup_host::CPreviewMemory;
using setup_pages::CMotionAreaWnd;
using setup_pages::MotionLayout;
using setup_pages::PreviewShows;
using Drag = CMotionAreaWnd::DragKind;

constexpr MotionLayout kThirtyCellRows{28, 24, 12, 12, 336, 288, 30, 1, 2, true, true};
constexpr MotionLayout kByteCells{44, 18, 7, 15, 308, 270, 44, 0, 1, false, true};
constexpr QRgb kDark = qRgb(1, 1, 1);
constexpr QRgb kGreen = qRgb(0, 255, 0);

class MotionAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(setup_host::PrepareWorkingFolder(work.path()));
        ASSERT_TRUE(parent.Create("page", ui::WS_VISIBLE, win::RECT{0, 0, 400, 320}, nullptr, 0));
    }
    void Open(const MotionLayout& layout = kThirtyCellRows, bool withMemory = true) {
        if (withMemory) {
            ASSERT_TRUE(memory.Create());
            ASSERT_TRUE(memory.WriteBars(704, 480, true));
        }
        ASSERT_TRUE(
            area.Create(&parent, 20, 10, 100, layout, setup_pages::MakeStripedMarker(100, 100, 5, {kDark, kGreen})));
        area.SetMarkingGate([this] { return marking; });
        area.SetOverlayGate([this] { return overlay; });
    }
    static win::LPARAM At(int x, int y) { return ui::MAKELPARAM(static_cast<win::WORD>(x), static_cast<win::WORD>(y)); }
    // A drag with one button from the centre of one cell to that of another.
    void DragCells(bool left, int column0, int row0, int column1, int row1) {
        const MotionLayout& g = area.Cells().Layout();
        const auto centre = [&](int k, int r) {
            return At(k * g.cellWidth + g.cellWidth / 2, r * g.cellHeight + g.cellHeight / 2);
        };
        area.SendMessage(left ? win::WM_LBUTTONDOWN : win::WM_RBUTTONDOWN, 0, centre(column0, row0));
        area.SendMessage(win::WM_MOUSEMOVE, 0, centre(column1, row1));
        area.SendMessage(left ? win::WM_LBUTTONUP : win::WM_RBUTTONUP, 0, centre(column1, row1));
    }
    int MarkedCells(int camera) const {
        const MotionLayout& g = area.Cells().Layout();
        int n = 0;
        for (int r = 0; r < g.rows; ++r)
            for (int k = 0; k < g.columns; ++k) n += area.Cells().Marked(k, r, camera);
        return n;
    }
    QRgb Pixel(int x, int y) const { return area.Image().pixel(x, y) & 0xFFFFFF; }

    testutil::WorkingFolder work;
    CPreviewMemory memory;
    ui::CWnd parent;
    CMotionAreaWnd area;
    bool marking = true;
    bool overlay = true;
};

TEST_F(MotionAreaTest, LeftDragsSetAndRightDragsClearTheCamerasBitOverTheCoveredCells) {
    Open();
    win::RECT rc;
    area.GetWindowRect(&rc);
    parent.ScreenToClient(&rc);
    EXPECT_EQ(rc.left, 20);
    EXPECT_EQ(rc.top, 10);
    EXPECT_EQ(ui::RectWidth(rc), 336);
    EXPECT_EQ(ui::RectHeight(rc), 288);

    area.SetCamera(2);
    DragCells(true, 3, 4, 3, 4);  // a move inside the pressed cell covers it
    EXPECT_EQ(MarkedCells(2), 1);
    EXPECT_EQ(area.Cells().Mask(3, 4), 0x0004);
    EXPECT_EQ(area.Drag(), Drag::None);
    EXPECT_FALSE(area.RectVisible());
    EXPECT_EQ(CMotionAreaWnd::GetCapture(), nullptr);

    DragCells(true, 2, 2, 9, 5);
    EXPECT_EQ(MarkedCells(2), 8 * 4);
    DragCells(false, 4, 3, 5, 4);
    EXPECT_EQ(MarkedCells(2), 8 * 4 - 4);
    EXPECT_FALSE(area.Cells().Marked(4, 3, 2));

    // A click, a drag up or left, and a button up of the other button cover nothing.
    area.SendMessage(win::WM_LBUTTONDOWN, 0, At(100, 100));
    area.SendMessage(win::WM_LBUTTONUP, 0, At(100, 100));
    DragCells(true, 20, 20, 15, 15);
    area.SendMessage(win::WM_LBUTTONDOWN, 0, At(5, 5));
    area.SendMessage(win::WM_MOUSEMOVE, 0, At(200, 200));
    area.SendMessage(win::WM_RBUTTONUP, 0, At(200, 200));
    EXPECT_EQ(area.Drag(), Drag::Set);
    EXPECT_EQ(area.DragRect().right, 204);  // the end corner on the cell boundary after the pointer
    area.SendMessage(win::WM_LBUTTONUP, 0, At(200, 200));
    EXPECT_EQ(MarkedCells(2), 17 * 17);  // cells (0, 0) to (16, 16), the earlier ones among them
    // Dragging past the area's edges ends at its right and bottom edges.
    area.SendMessage(win::WM_RBUTTONDOWN, 0, At(5, 5));
    area.SendMessage(win::WM_MOUSEMOVE, 0, At(2000, 2000));
    EXPECT_EQ(area.DragRect().right, 336);
    EXPECT_EQ(area.DragRect().bottom, 288);
    area.SendMessage(win::WM_RBUTTONUP, 0, At(2000, 2000));
    EXPECT_EQ(MarkedCells(2), 0);
}

TEST_F(MotionAreaTest, ADragEndsInsideTheGridWhereverThePointerGoes) {
    // Seven columns of 40 pixels and five rows of 40 over a 330 x 270 area:
    // the grid leaves a strip on the right and at the bottom.
    Open(MotionLayout{7, 5, 40, 40, 330, 270, 7, 0, 2, true, false});
    area.SetCamera(0);
    struct Case {
        int x, y;
        win::LONG right, bottom;
    } cases[] = {
        {300, 250, 280, 200},                      // the strip beyond the grid
        {2000, 2000, 280, 200}, {-5, -5, 40, 40},  // left of and above the area: its first cells
        {-300, 100, 40, 120},   {90, -300, 120, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        area.SendMessage(win::WM_LBUTTONDOWN, 0, At(10, 10));
        area.SendMessage(win::WM_MOUSEMOVE, 0, At(c.x, c.y));
        EXPECT_EQ(area.DragRect().right, c.right);
        EXPECT_EQ(area.DragRect().bottom, c.bottom);
        area.SendMessage(win::WM_LBUTTONUP, 0, At(c.x, c.y));
        EXPECT_EQ(MarkedCells(0), static_cast<int>(c.right / 40 * (c.bottom / 40)));
        area.ClearAll();
    }
}

TEST_F(MotionAreaTest, WithoutMarkingOnlyRightDragsAct) {
    Open();
    area.SetCamera(0);
    area.SelectAll();
    EXPECT_EQ(MarkedCells(0), 28 * 24);
    marking = false;
    DragCells(false, 0, 0, 1, 1);
    EXPECT_EQ(MarkedCells(0), 28 * 24 - 4);
    area.ClearAll();
    DragCells(true, 0, 0, 1, 1);
    EXPECT_EQ(MarkedCells(0), 28 * 24 - 4);
    EXPECT_EQ(area.Drag(), Drag::None);
    marking = true;
    area.ClearAll();
    EXPECT_EQ(MarkedCells(0), 0);
}

TEST_F(MotionAreaTest, DrawsGridMarksAndTheDragRectangleOverThePicture) {
    Open();
    area.SetCamera(1);
    // Column 23 lies over the blue bar (x 252..293), rows 2 and 3 over the upper part.
    DragCells(true, 23, 2, 23, 3);
    area.Redraw();
    ASSERT_EQ(area.LastShown(), PreviewShows::Picture);
    EXPECT_EQ(Pixel(280, 26), 0x0101FFu);  // the marker's dark stripe ORed onto blue
    EXPECT_EQ(Pixel(280, 31), 0x00FFFFu);  // its green stripe
    EXPECT_EQ(Pixel(280, 43), 0x00FFFFu);  // row 3: the marker again from its top (36..40 dark, 41..45 green)
    EXPECT_EQ(Pixel(280, 38), 0x0101FFu);
    EXPECT_EQ(Pixel(280, 62), 0x0000FFu);   // row 5: unmarked
    EXPECT_EQ(Pixel(276, 100), 0x646464u);  // a column line
    EXPECT_EQ(Pixel(100, 24), 0x646464u);   // a row line
    EXPECT_EQ(Pixel(285, 100), 0x0000FFu);

    // A drag in progress is framed in red.
    area.SendMessage(win::WM_LBUTTONDOWN, 0, At(13, 13));
    area.SendMessage(win::WM_MOUSEMOVE, 0, At(40, 40));
    EXPECT_TRUE(area.RectVisible());
    EXPECT_EQ(Pixel(12, 12), 0xFF0000u);
    EXPECT_EQ(Pixel(47, 30), 0xFF0000u);
    EXPECT_EQ(Pixel(30, 47), 0xFF0000u);
    EXPECT_NE(Pixel(30, 30), 0xFF0000u);
    testutil::SaveScreenshot(area.GetSafeHwnd(), "motion-area");
    area.SendMessage(win::WM_LBUTTONUP, 0, At(40, 40));

    // Without marking neither marks nor rectangle; without the grid no lines;
    // without the overlay the bare picture.
    marking = false;
    area.SendMessage(win::WM_RBUTTONDOWN, 0, At(13, 13));
    area.SendMessage(win::WM_MOUSEMOVE, 0, At(40, 40));
    EXPECT_EQ(Pixel(280, 31), 0x0000FFu);
    EXPECT_NE(Pixel(12, 12), 0xFF0000u);
    area.SendMessage(win::WM_RBUTTONUP, 0, At(40, 40));
    marking = true;
    area.SetShowGrid(false);
    area.Redraw();
    EXPECT_EQ(Pixel(285, 100), 0x0000FFu);
    EXPECT_EQ(Pixel(276, 100), 0x0000FFu);
    EXPECT_EQ(Pixel(280, 31), 0x00FFFFu);
    area.SetShowGrid(true);
    overlay = false;
    area.Redraw();
    EXPECT_EQ(Pixel(276, 100), 0x0000FFu);
    EXPECT_EQ(Pixel(280, 31), 0x0000FFu);
}

// The grid and the marks as painter calls would draw them: opaque one-pixel
// lines, and the marker's top-left part ORed into each marked cell, with
// markers larger and smaller than a cell and a grid smaller than the area.
TEST_F(MotionAreaTest, GridAndMarksAreWhatPainterCallsWouldDraw) {
    ASSERT_TRUE(memory.Create());
    ASSERT_TRUE(memory.WriteBars(704, 480, true));
    struct Case {
        const char* what;
        MotionLayout layout;
        int markerSize;
    };
    const Case cases[] = {
        {"marker larger than a cell", kThirtyCellRows, 100},
        {"marker inside a cell", kByteCells, 4},
        {"grid smaller than the area", MotionLayout{20, 16, 12, 12, 336, 288, 20, 0, 2, true, true}, 100},
    };
    for (const Case& c : cases) {
        const QImage marker = setup_pages::MakeStripedMarker(c.markerSize, c.markerSize, 3, {kDark, kGreen});
        CMotionAreaWnd drawn;
        ASSERT_TRUE(drawn.Create(&parent, 0, 0, 101, c.layout, marker)) << c.what;
        drawn.SetShowGrid(false);
        drawn.Redraw();
        ASSERT_EQ(drawn.LastShown(), PreviewShows::Picture) << c.what;
        QImage expected = drawn.Image().copy();
        const MotionLayout& g = c.layout;
        for (int r = 0; r < g.rows; ++r)
            for (int k = 0; k < g.columns; ++k)
                if ((k + 2 * r) % 3 == 0) drawn.Cells().Mark(setup_pages::MotionCellRange{k, k + 1, r, r + 1}, 0, true);
        drawn.SetShowGrid(true);
        drawn.Redraw();
        {
            QPainter painter(&expected);
            const QColor grey(100, 100, 100);
            for (int r = 0; r < g.rows; ++r) painter.fillRect(0, r * g.cellHeight, g.areaWidth, 1, grey);
            for (int k = 0; k < g.columns; ++k) painter.fillRect(k * g.cellWidth, 0, 1, g.areaHeight, grey);
            painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
            const QRect part(0, 0, std::min(g.cellWidth, marker.width()), std::min(g.cellHeight, marker.height()));
            for (int r = 0; r < g.rows; ++r)
                for (int k = 0; k < g.columns; ++k)
                    if (drawn.Cells().Marked(k, r, 0))
                        painter.drawImage(QPoint(k * g.cellWidth, r * g.cellHeight), marker, part);
        }
        EXPECT_TRUE(drawn.Image() == expected) << c.what;
    }
}

TEST_F(MotionAreaTest, TheFrameCanLieUnderTheMarks) {
    Open();
    area.SetFrameUnderMarks(true);
    area.SetCamera(0);
    DragCells(true, 1, 1, 1, 1);
    area.SendMessage(win::WM_LBUTTONDOWN, 0, At(13, 13));
    area.SendMessage(win::WM_MOUSEMOVE, 0, At(13, 13));
    EXPECT_EQ(Pixel(12, 17), 0xFFFF00u);  // red ORed with the green stripe
    EXPECT_EQ(Pixel(12, 13), 0xFF0101u);
}

TEST_F(MotionAreaTest, PicturesOtherThanTheCamerasGetNoOverlay) {
    Open(kByteCells);
    area.SelectAll();
    struct Case {
        const char* what;
        int32_t state;
        bool clearPicture;
        PreviewShows shows;
    } cases[] = {
        {"waiting for the first picture", SETUP_PREVIEW_VIDEO, true, PreviewShows::Waiting},
        {"no picture", SETUP_PREVIEW_NONE, false, PreviewShows::Logo},
        {"picture lost", SETUP_PREVIEW_NO_VIDEO, false, PreviewShows::Loss},
    };
    const QImage logo(QString::fromStdString(work.path() + "/Image/logo.bmp"));
    ASSERT_FALSE(logo.isNull());
    for (const Case& c : cases) {
        if (c.clearPicture) memory.ClearPicture();
        else memory.WriteBars(704, 480, true);
        area.Preview().SetState(c.state);
        area.Redraw();
        EXPECT_EQ(area.LastShown(), c.shows) << c.what;
        // No grid line at the cell boundaries, no green marker stripe.
        if (c.shows == PreviewShows::Logo) {
            EXPECT_EQ(Pixel(0, 0), logo.pixel(0, 0) & 0xFFFFFF) << c.what;
            EXPECT_EQ(Pixel(154, 135), logo.pixel(160, 120) & 0xFFFFFF) << c.what;
        }
    }
    // A hostile head: nothing of it, a black area.
    area.Preview().SetState(SETUP_PREVIEW_VIDEO);
    memory.WriteHostile(setup_host::HostileHead::WidthTooLarge);
    area.Redraw();
    EXPECT_EQ(area.LastShown(), PreviewShows::Nothing);
    EXPECT_EQ(Pixel(7, 15), 0u);
    EXPECT_EQ(Pixel(200, 100), 0u);
}

TEST_F(MotionAreaTest, WithoutTheMemoryNothingIsDrawnButEditingWorks) {
    Open(kThirtyCellRows, false);
    EXPECT_FALSE(area.Preview().HasView());
    area.SendMessage(win::WM_TIMER, CMotionAreaWnd::kRedrawTimer, 0);
    area.Redraw();
    EXPECT_EQ(area.LastShown(), PreviewShows::Nothing);
    DragCells(true, 0, 0, 27, 23);
    EXPECT_EQ(MarkedCells(0), 28 * 24);
}

TEST_F(MotionAreaTest, TimerOneRedrawsAndALayoutChangeResizesInPlace) {
    Open();
    EXPECT_EQ(area.LastShown(), PreviewShows::Nothing);  // not drawn before the first tick
    area.SendMessage(win::WM_TIMER, 7, 0);
    EXPECT_EQ(area.LastShown(), PreviewShows::Nothing);
    area.SendMessage(win::WM_TIMER, CMotionAreaWnd::kRedrawTimer, 0);
    EXPECT_EQ(area.LastShown(), PreviewShows::Picture);

    area.SendMessage(win::WM_LBUTTONDOWN, 0, At(13, 13));
    area.SendMessage(win::WM_MOUSEMOVE, 0, At(40, 40));
    ASSERT_TRUE(area.SetLayout(kByteCells));
    EXPECT_EQ(area.Drag(), Drag::None);  // the drag ended without marking
    area.SendMessage(win::WM_LBUTTONUP, 0, At(40, 40));
    EXPECT_EQ(MarkedCells(0), 0);
    win::RECT rc;
    area.GetWindowRect(&rc);
    parent.ScreenToClient(&rc);
    EXPECT_EQ(rc.left, 20);
    EXPECT_EQ(rc.top, 10);
    EXPECT_EQ(ui::RectWidth(rc), 308);
    EXPECT_EQ(ui::RectHeight(rc), 270);
    area.Redraw();
    EXPECT_EQ(area.Image().size(), QSize(308, 270));
    EXPECT_FALSE(area.SetLayout(MotionLayout{}));
    EXPECT_EQ(area.Cells().Layout().columns, 44);
}

}  // namespace
