// The resizable dialog base: anchors by the edge being dragged, the size
// grip, the size limits and the background erase.
#include "viewer_fixture.h"

#include "tavelo/ui/resize_dlg.h"

#include <QCursor>
#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace tavelo;
using viewertest::Pump;

// The tests resize a 400 x 300 dialog whose six controls each have a different anchor, and compare
// their rectangles afterwards. The dialog tells which edge is dragged from the cursor, so the
// fixture places the cursor first and resizes the window second. Later tests cover repeated
// registration, repeated size messages, the grip and limits, and which controls the background
// erase leaves out.
enum { IDC_MOVES = 2001, IDC_STRETCHES, IDC_STAYS, IDC_CENTRED, IDC_SINKS, IDC_LEFT_MOVES };

class AnchoredDlg : public CResizeDlg {
public:
    // The control rectangles and the expected numbers all start from this size, which is also the
    // smallest the dialog may get.
    AnchoredDlg() : CResizeDlg(102) { SetInitialSize(400, 300); }
    win::BOOL OnInitDialog() override {
        const struct {
            int id;
            win::RECT rect;
        } controls[] = {
            {IDC_MOVES, {300, 10, 380, 30}},  {IDC_STRETCHES, {10, 40, 200, 60}},
            {IDC_STAYS, {10, 70, 100, 90}},   {IDC_CENTRED, {150, 100, 250, 120}},
            {IDC_SINKS, {10, 250, 100, 270}}, {IDC_LEFT_MOVES, {10, 130, 60, 150}},
        };
        // The controls are made before the base's OnInitDialog and the anchors, which name them by
        // id. `statics` must have at least as many elements as the table has rows.
        for (size_t i = 0; i < std::size(controls); ++i)
            statics[i].Create("x", ui::WS_CHILD | ui::WS_VISIBLE, controls[i].rect, this,
                              static_cast<win::UINT>(controls[i].id));
        CResizeDlg::OnInitDialog();
        // The modes belong to the dragged edge: first left, then right, then the two for height.
        // The last number is 1 for a control that the background erase must leave out.
        AddAnchor(IDC_MOVES, ANCHOR_NONE, ANCHOR_MOVE, ANCHOR_NONE, ANCHOR_NONE, 1);
        AddAnchor(IDC_STRETCHES, ANCHOR_NONE, ANCHOR_STRETCH, ANCHOR_NONE, ANCHOR_NONE, 1);
        AddAnchor(IDC_STAYS, ANCHOR_NONE, ANCHOR_NONE, ANCHOR_NONE, ANCHOR_NONE, 1);
        AddAnchor(IDC_CENTRED, ANCHOR_CENTER, ANCHOR_CENTER, ANCHOR_NONE, ANCHOR_NONE, 0);
        AddAnchor(IDC_SINKS, ANCHOR_NONE, ANCHOR_NONE, ANCHOR_MOVE, ANCHOR_MOVE, 1);
        AddAnchor(IDC_LEFT_MOVES, ANCHOR_MOVE, ANCHOR_NONE, ANCHOR_NONE, ANCHOR_NONE, 0);
        return TRUE;
    }
    // In client coordinates, to compare with the rectangles given at creation. An unknown id gives
    // an empty rectangle at 0, 0.
    win::RECT RectOf(int id) {
        win::RECT r{};
        if (ui::CWnd* c = GetDlgItem(id)) {
            c->GetWindowRect(&r);
            ScreenToClient(&r);
        }
        return r;
    }
    ui::CStatic statics[6];
};

struct ResizeFixture {
    AnchoredDlg dlg;
    ResizeFixture() {
        dlg.Create(102);
        Pump();
    }
    ~ResizeFixture() { dlg.DestroyWindow(); }
    // Resizes by the frame with the cursor at (fx, fy) of the client area,
    // as fractions of its size.
    void Resize(int width, int height, double fx, double fy) {
        win::RECT client;
        dlg.GetClientRect(&client);
        // The fractions choose the edge: at width 400, 0.9 puts the cursor at x = 360, near the
        // right edge, and 0.1 at x = 40, near the left. A middle value such as 0.5 favours
        // neither.
        win::POINT p{static_cast<int>(client.right * fx), static_cast<int>(client.bottom * fy)};
        dlg.ClientToScreen(&p);
        // Must come before the resize, since the dialog consults the cursor while it handles the
        // new size.
        QCursor::setPos(p.x, p.y);
        dlg.GetWidget()->resize(width, height);
        Pump();
    }
};

bool Same(const win::RECT& a, const win::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(ResizeDlg, RightEdgeMovesStretchesOrKeepsByMode) {
    ResizeFixture f;
    // The width grows by 100: the moving control goes from 300..380 to 400..480, and the stretched
    // one keeps its left side while its right goes from 200 to 300.
    f.Resize(500, 300, 0.9, 0.5);
    EXPECT_TRUE(Same(f.dlg.RectOf(IDC_MOVES), win::RECT{400, 10, 480, 30}));
    EXPECT_TRUE(Same(f.dlg.RectOf(IDC_STRETCHES), win::RECT{10, 40, 300, 60}));
    EXPECT_TRUE(Same(f.dlg.RectOf(IDC_STAYS), win::RECT{10, 70, 100, 90}));
    EXPECT_TRUE(Same(f.dlg.RectOf(IDC_LEFT_MOVES), win::RECT{10, 130, 60, 150})) << "left mode only on the left edge";
    EXPECT_TRUE(Same(f.dlg.RectOf(IDC_SINKS), win::RECT{10, 250, 100, 270})) << "no height change";
}

TEST(ResizeDlg, LeftAndBottomEdgesUseTheirOwnModes) {
    ResizeFixture f;
    // Now 50 wider from the left and 40 taller from the bottom: the left-mode control goes from x
    // = 10 to 60, the sinking one from y = 250 to 290.
    f.Resize(450, 340, 0.1, 0.9);
    EXPECT_TRUE(Same(f.dlg.RectOf(IDC_LEFT_MOVES), win::RECT{60, 130, 110, 150}));
    EXPECT_TRUE(Same(f.dlg.RectOf(IDC_MOVES), win::RECT{300, 10, 380, 30}))
        << "its right mode waits for the right edge";
    EXPECT_TRUE(Same(f.dlg.RectOf(IDC_SINKS), win::RECT{10, 290, 100, 310}));
}

TEST(ResizeDlg, CentredControlStaysCentred) {
    ResizeFixture f;
    // Odd widths check the rounding: 401 gives 200.5 - 50 = 150.5, cut to 150. The place must come
    // from the whole width each time; adding up halved differences would drift over these four
    // steps.
    for (int width : {401, 523, 777, 640}) {
        f.Resize(width, 300, 0.9, 0.5);
        const win::RECT r = f.dlg.RectOf(IDC_CENTRED);
        EXPECT_EQ(r.right - r.left, 100);
        EXPECT_EQ(r.left, static_cast<int>(width * 0.5 - 50.0)) << width;
    }
}

TEST(ResizeDlg, ASecondRegistrationReplacesTheFirst) {
    ResizeFixture f;
    const size_t before = f.dlg.Anchors().size();
    // The control had no mode for the right edge. The new entry must take the old one's place and
    // not join it, so 60 more pixels of width move it from x = 10 to 70 once.
    f.dlg.AddAnchor(IDC_STAYS, ANCHOR_NONE, ANCHOR_MOVE, ANCHOR_NONE, ANCHOR_NONE, 0);
    ASSERT_EQ(f.dlg.Anchors().size(), before);
    f.Resize(460, 300, 0.9, 0.5);
    EXPECT_TRUE(Same(f.dlg.RectOf(IDC_STAYS), win::RECT{70, 70, 160, 90}));
}

TEST(ResizeDlg, ASizeMessageWithoutChangeMovesNothing) {
    ResizeFixture f;
    f.Resize(480, 300, 0.9, 0.5);
    // Placed elsewhere by hand: a repeated WM_SIZE leaves it there.
    f.dlg.GetDlgItem(IDC_MOVES)->MoveWindow(5, 5, 20, 20);
    // The size is the one already in force, so the difference is zero and the hand-placed control
    // must stay.
    f.dlg.SendMessage(win::WM_SIZE, ui::SIZE_RESTORED, ui::MAKELPARAM(480, 300));
    EXPECT_TRUE(Same(f.dlg.RectOf(IDC_MOVES), win::RECT{5, 5, 25, 25}));
}

TEST(ResizeDlg, SizeGripAndLimits) {
    ResizeFixture f;
    EXPECT_EQ(f.dlg.MinTrackWidth(), 400);
    EXPECT_EQ(f.dlg.MinTrackHeight(), 300);
    QWidget* w = f.dlg.GetWidget();
    EXPECT_EQ(w->minimumSize(), QSize(400, 300));
    // Stands for no practical limit, without tying the test to the exact maximum.
    EXPECT_GE(w->maximumWidth(), 10000);

    // Asks for less than the minimum in both directions; the window stops at 400 x 300.
    f.Resize(300, 200, 0.9, 0.9);
    EXPECT_EQ(w->size(), QSize(400, 300)) << "never below the first size";
    f.Resize(520, 410, 0.9, 0.9);
    // The grip must sit in the new bottom right corner, so its far sides equal the client size.
    win::RECT grip = f.dlg.RectOf(IDC_SIZE_GRIP);
    EXPECT_EQ(grip.right, 520);
    EXPECT_EQ(grip.bottom, 410);

    // Width locked, height free: the largest width falls to the first 400, although the window is
    // 520 wide at this moment.
    f.dlg.SetGrowth(FALSE, TRUE);
    EXPECT_EQ(w->maximumWidth(), 400);
    EXPECT_GE(w->maximumHeight(), 10000);
}

TEST(ResizeDlg, EraseLeavesTheFlaggedControlsOut) {
    ResizeFixture f;
    // Filled with red, so a pixel that is still red was not erased.
    viewertest::MemoryCanvas canvas(400, 300, win::RGB(255, 0, 0));
    ui::CDC& dc = canvas.dc;
    EXPECT_EQ(f.dlg.SendMessage(win::WM_ERASEBKGND, reinterpret_cast<win::WPARAM>(&dc)), 0);
    // This point lies in the right-moving control (300..380, 10..30), registered with 1. The next,
    // at 200, 110, lies in the centred one, registered with 0, and the last is covered by no
    // control.
    EXPECT_EQ(dc.GetPixel(350, 20), win::RGB(255, 0, 0)) << "flagged: left out";
    EXPECT_NE(dc.GetPixel(200, 110), win::RGB(255, 0, 0)) << "not flagged: erased";
    EXPECT_NE(dc.GetPixel(200, 200), win::RGB(255, 0, 0)) << "the background";
}

}  // namespace
