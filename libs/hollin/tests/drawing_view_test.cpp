// The canvas: what it paints for each image kind, how a map-view canvas
// passes presses to its window, the right-click "Delete", panning a zoomed
// picture, and selecting and dragging icons in the editor.
#include "libs/hollin/drawing_view.h"
#include "libs/hollin/multi_tracker.h"
#include "libs/hollin/tests/canvas_host.h"

#include "platform/ui/cursor_shape.h"
#include "platform/ui/grab.h"
#include "platform/ui/menu.h"
#include "platform/ui/modal_service.h"

#include <gtest/gtest.h>

namespace {

using namespace hollin;
using hollin_test::At;
using hollin_test::CanvasHost;
using hollin_test::Quarters;

// The mask drops the alpha byte, which qRgb sets to 255, so that only the colour is compared: red
// is 0xFF0000 both here and in PixelOf.
QRgb Rgb(int r, int g, int b) { return qRgb(r, g, b) & 0xFFFFFF; }
QRgb PixelOf(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// QRect's bottom() and right() are the last row and column inside it, hence the <=: QRect(1, 1,
// 12, 14) covers x 1 to 12 and y 1 to 14.
bool AnyPixel(const QImage& image, const QRect& area, QRgb colour) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (PixelOf(image, x, y) == colour) return true;
    return false;
}

// Shows that something was drawn over a plain ground without tying the test to the exact pixels of
// a font.
bool AnyPixelBut(const QImage& image, const QRect& area, QRgb colour) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (PixelOf(image, x, y) != colour) return true;
    return false;
}

// Counts the canvas's calls to its owner, so a test can tell how often it was notified as well as
// that it was.
class CountingOwner : public IDrawingViewOwner {
public:
    void OnCanvasRightButton(CDrawingView&) override { ++rightButtons; }
    void OnCanvasScrolled(CDrawingView&) override { ++scrolls; }
    void OnCanvasSelection(CDrawingView&) override { ++selections; }
    int rightButtons = 0, scrolls = 0, selections = 0;
};

constexpr int kW = 200;
constexpr int kH = 140;

// Draws each case on a fresh canvas, grabs the window as an image and probes single pixels and
// small areas. The probes sit where the four-quarter picture has no red, so that red found there
// comes from the frame or the number.
TEST(DrawingView, PaintsEachImageKind) {
    CanvasHost host;
    struct Case {
        const char* what;
        int owner, number, kind;
        bool picture, selected;
        float zoom;
        int scroll;
        QRgb middle;  // at (kW / 2, kH - 20), away from the hint text
        bool redFrame;
        bool number_;
    };
    const QRgb empty = Rgb(149, 173, 206);
    const Case cases[] = {
        {"empty map-view canvas", HOLLIN_OWNER_VIEW, 3, HOLLIN_IMAGE_NONE, false, false, 1.0f, 0, empty, false, true},
        {"empty editor canvas", HOLLIN_OWNER_EDITOR, -1, HOLLIN_IMAGE_NONE, false, false, 1.0f, 0, empty, false, false},
        {"bitmap, selected", HOLLIN_OWNER_VIEW, 0, HOLLIN_IMAGE_BITMAP, true, true, 1.0f, 0, Rgb(0, 160, 0), true,
         true},
        // Zoom 2 scrolled to the bottom-right quarter: green everywhere.
        {"zoomed JPEG", HOLLIN_OWNER_VIEW, 5, HOLLIN_IMAGE_JPEG, true, false, 2.0f, 100, Rgb(0, 160, 0), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDrawingView view(c.owner, c.number);
        ASSERT_TRUE(view.Create(ui::WS_VISIBLE, ui::RECT{0, 0, kW, kH}, &host, 1002));
        // SetPicture is left out for the empty canvases, so the kind is also set by itself on the
        // next line for every case.
        if (c.picture) view.SetPicture(Quarters(200, 200), c.kind);
        view.SetImageKind(c.kind);
        view.SetZoom(c.zoom);
        view.SetScroll(c.scroll, c.scroll);
        view.SetSelected(c.selected);
        const QImage shot = ui::GrabImage(view.GetSafeHwnd());
        ASSERT_FALSE(shot.isNull());
        // The probe is 20 pixels right of the centre, at (120, 120), clear of the line between the
        // yellow and green quarters.
        EXPECT_EQ(PixelOf(shot, kW / 2 + 20, kH - 20), c.middle);
        if (c.kind == HOLLIN_IMAGE_NONE) {
            EXPECT_EQ(PixelOf(shot, kW / 2, 1), Rgb(0, 0, 0));                          // the frame 1 pixel in
            EXPECT_TRUE(AnyPixelBut(shot, QRect(20, kH / 3, kW - 40, kH / 3), empty));  // the hint
        }
        // One column through the last four rows, 136 to 139, where only the selection's frame can
        // be red.
        EXPECT_EQ(AnyPixel(shot, QRect(kW / 2, kH - 4, 1, 4), Rgb(255, 0, 0)), c.redFrame);
        EXPECT_EQ(AnyPixel(shot, QRect(1, 1, 12, 14), Rgb(255, 0, 0)), c.number_);
    }
}

TEST(DrawingView, APictureKindWithoutAPictureDrawsOnlyTheNumber) {
    CanvasHost host;
    CDrawingView view(HOLLIN_OWNER_VIEW, 0);
    ASSERT_TRUE(view.Create(ui::WS_VISIBLE, ui::RECT{0, 0, kW, kH}, &host, 1002));
    view.SetImageKind(HOLLIN_IMAGE_BITMAP);
    const QImage shot = ui::GrabImage(view.GetSafeHwnd());
    // The middle must differ from the empty canvas's ground: the kind alone is enough to leave the
    // empty look, even with no picture to show.
    EXPECT_NE(PixelOf(shot, kW / 2, kH / 2), Rgb(149, 173, 206));
    EXPECT_TRUE(AnyPixel(shot, QRect(1, 1, 12, 14), Rgb(255, 0, 0)));
}

// The canvas stands at (30, 40) in its host, so client and screen coordinates differ and a press
// passed on without conversion would fail the comparison.
TEST(DrawingView, AMapViewCanvasPassesPressesToItsWindowInScreenCoordinates) {
    CanvasHost host;
    CDrawingView view(HOLLIN_OWNER_VIEW, 0);
    ASSERT_TRUE(view.Create(ui::WS_VISIBLE, ui::RECT{30, 40, 30 + kW, 40 + kH}, &host, 1002));
    view.SendMessage(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, At(10, 20));
    view.SendMessage(ui::WM_LBUTTONDBLCLK, ui::MK_LBUTTON, At(11, 21));
    // The double-click was sent second, so by the time it has arrived the press before it should
    // be recorded too.
    ASSERT_TRUE(host.WaitFor(ui::WM_LBUTTONDBLCLK));
    ui::POINT screen{10, 20};
    view.ClientToScreen(&screen);
    const auto presses = host.Of(ui::WM_LBUTTONDOWN);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].wParam, HOLLIN_CANVAS_PRESS);
    EXPECT_EQ(ui::GET_X_LPARAM(presses[0].lParam), screen.x);
    EXPECT_EQ(ui::GET_Y_LPARAM(presses[0].lParam), screen.y);
    // The double-click was one pixel further right than the press, which shows that it carries its
    // own point and not the earlier one.
    EXPECT_EQ(ui::GET_X_LPARAM(host.Of(ui::WM_LBUTTONDBLCLK)[0].lParam), screen.x + 1);
    EXPECT_TRUE(view.GetDoubleClick());
}

TEST(DrawingView, ARightClickOnASelectedCanvasOffersDelete) {
    CanvasHost host;
    CountingOwner owner;
    CDrawingView view(HOLLIN_OWNER_VIEW, 0, &owner);
    ASSERT_TRUE(view.Create(ui::WS_VISIBLE, ui::RECT{0, 0, kW, kH}, &host, 1002));
    view.SetPicture(Quarters(200, 200), HOLLIN_IMAGE_BITMAP);
    ui::CTestModalService modal;
    std::vector<QString> offered;
    // Takes the place of the user: it notes the text of the first item and answers with that
    // item's command, as if it had been chosen.
    modal.onMenu = [&](ui::CMenu& menu) {
        offered.push_back(menu.GetMenuString(0, ui::MF_BYPOSITION));
        return menu.GetMenuItemID(0);
    };
    struct Case {
        bool selected;
        ui::POINT release;
        bool menu;
    };
    // The menu needs both a selected canvas and a release at the very point of the press; in the
    // second case one pixel of movement is enough to suppress it.
    const Case cases[] = {{false, {50, 50}, false}, {true, {51, 50}, false}, {true, {50, 50}, true}};
    for (const Case& c : cases) {
        view.SetSelected(c.selected);
        // The host keeps everything it has recorded, so without this a command from one case would
        // count in the next.
        host.messages.clear();
        view.SendMessage(ui::WM_RBUTTONDOWN, ui::MK_RBUTTON, At(50, 50));
        EXPECT_TRUE(view.IsPressed());
        view.SendMessage(ui::WM_RBUTTONUP, 0, At(c.release.x, c.release.y));
        EXPECT_FALSE(view.IsPressed());
        const auto commands = host.Of(ui::WM_COMMAND);
        EXPECT_EQ(commands.size(), c.menu ? 1u : 0u);
        if (c.menu && !commands.empty()) {
            EXPECT_EQ(ui::LOWORD(commands[0].wParam), ID_HOLLIN_DELETE_LAYOUT);
        }
    }
    // One entry after three clicks: the menu opened in the last case only.
    EXPECT_EQ(offered, std::vector<QString>{"Delete"});
    // The owner hears of each of the three clicks once, whether or not a menu follows.
    EXPECT_EQ(owner.rightButtons, 3);
}

// At zoom 2 the 300-pixel picture shows 150 of its pixels at a time, which leaves 150 as the
// largest scroll. The start (4, 148) lies close to both limits, so short moves reach them.
TEST(DrawingView, TheRightButtonPansAZoomedPictureWithinItsEdges) {
    CanvasHost host;
    CountingOwner owner;
    CDrawingView view(HOLLIN_OWNER_VIEW, 0, &owner);
    ASSERT_TRUE(view.Create(ui::WS_VISIBLE, ui::RECT{0, 0, kW, kH}, &host, 1002));
    view.SetPicture(Quarters(300, 300), HOLLIN_IMAGE_BITMAP);
    view.SetSelected(true);
    view.SetZoom(2.0f);
    view.SetScroll(4, 148);
    view.SendMessage(ui::WM_RBUTTONDOWN, ui::MK_RBUTTON, At(100, 70));
    // Right and up of the press: x goes down (not below 0), y up (not past 150).
    view.SendMessage(ui::WM_MOUSEMOVE, ui::MK_RBUTTON, At(120, 60));
    // 20 pixels of mouse travel lower x by 3, from 4 to 1, so the picture does not scroll pixel
    // for pixel; the next move stops at 0.
    EXPECT_EQ(view.GetScrollX(), 1);
    EXPECT_EQ(view.GetScrollY(), 150);
    view.SendMessage(ui::WM_MOUSEMOVE, ui::MK_RBUTTON, At(130, 50));
    EXPECT_EQ(view.GetScrollX(), 0);
    EXPECT_EQ(view.GetScrollY(), 150);
    EXPECT_EQ(ui::GetWindowCursor(&view), ui::IDC_HAND);
    // The second move still counts as a scroll although y was already at its limit, because x
    // changed from 1 to 0.
    EXPECT_EQ(owner.scrolls, 2);
    view.SendMessage(ui::WM_RBUTTONUP, 0, At(130, 50));
    EXPECT_EQ(ui::GetWindowCursor(&view), ui::IDC_ARROW);
    // Not pressed, or at zoom 1.0: no scrolling left.
    view.SendMessage(ui::WM_MOUSEMOVE, 0, At(10, 10));
    EXPECT_EQ(owner.scrolls, 2);
    view.SetZoom(1.0f);
    view.SendMessage(ui::WM_RBUTTONDOWN, ui::MK_RBUTTON, At(100, 70));
    view.SendMessage(ui::WM_MOUSEMOVE, ui::MK_RBUTTON, At(10, 10));
    // y stood at 150 before the zoom changed; at 1.0 the whole picture fits, so 0 is the only
    // scroll left.
    EXPECT_EQ(view.GetScrollY(), 0);
    view.SendMessage(ui::WM_RBUTTONUP, 0, At(10, 10));
}

// The editor's canvas with two camera icons whose windows pass presses on.
struct EditorCanvas {
    // The view is handed pointers to the owner and the tracker. It is declared last, so it is
    // built after them and destroyed before them.
    EditorCanvas() : view(HOLLIN_OWNER_EDITOR, -1, &owner) {
        view.Create(ui::WS_VISIBLE, ui::RECT{20, 20, 20 + 400, 20 + 300}, &host, 1056);
        view.SetPicture(Quarters(400, 300), HOLLIN_IMAGE_BITMAP);
        view.SetTracker(&tracker);
        for (int x : {50, 150}) {
            auto window = std::make_unique<CCameraStatic>(0, "Door");
            window->Create(ui::WS_VISIBLE, ui::RECT{x, 50, x + 40, 90}, &view, 3001);
            // The tracker gets the same rectangle as the window, in canvas coordinates; hits are
            // tested against the tracker's, so the two must agree from the start.
            tracker.Add(std::make_unique<CIconTracker>(std::move(window), ui::RECT{x, 50, x + 40, 90}));
        }
    }
    CIconTracker* Icon(int i) const { return tracker.GetTrackers()[static_cast<size_t>(i)].get(); }
    CanvasHost host{500, 400};
    CountingOwner owner;
    CMultiTracker tracker;
    CDrawingView view;
};

// The icon starts at (50, 50), so the press at (10, 10) in its window is (60, 60) on the canvas.
// Moving to (90, 75) is 30 right and 15 down, which puts the icon at (80, 65).
TEST(DrawingView, InTheEditorAPressOnAnIconDragsIt) {
    EditorCanvas e;
    // The press lands on the icon's window, which hands it to the canvas.
    e.Icon(0)->GetWindow()->SendMessage(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, At(10, 10));
    EXPECT_TRUE(e.tracker.IsSelected(e.Icon(0)));
    EXPECT_TRUE(e.tracker.IsTracking());
    EXPECT_EQ(e.owner.selections, 1);
    e.view.SendMessage(ui::WM_MOUSEMOVE, ui::MK_LBUTTON, At(90, 75));
    e.view.SendMessage(ui::WM_LBUTTONUP, 0, At(90, 75));
    EXPECT_FALSE(e.tracker.IsTracking());
    EXPECT_EQ(e.Icon(0)->GetRect().left, 80);
    EXPECT_EQ(e.Icon(0)->GetRect().top, 65);
    // GetWindowRect answers in screen coordinates; converted back to the canvas's, it proves that
    // the window moved along with the tracker's rectangle.
    ui::RECT window{};
    e.Icon(0)->GetWindow()->GetWindowRect(&window);
    e.view.ScreenToClient(&window);
    EXPECT_EQ(window.left, 80);
    EXPECT_TRUE(e.Icon(0)->m_bMoved);
    EXPECT_FALSE(e.Icon(1)->m_bMoved);
}

// The other icon is selected first, so the test also shows that the right click replaces the
// selection and does not add to it.
TEST(DrawingView, InTheEditorARightClickOnAnIconSelectsItAloneAndOffersDelete) {
    EditorCanvas e;
    e.tracker.Select(e.Icon(1));
    ui::CTestModalService modal;
    modal.onMenu = [](ui::CMenu& menu) { return menu.GetMenuItemID(0); };
    e.view.SendMessage(ui::WM_RBUTTONDOWN, ui::MK_RBUTTON, At(60, 60));
    e.view.SendMessage(ui::WM_RBUTTONUP, 0, At(60, 60));
    EXPECT_TRUE(e.tracker.IsSelected(e.Icon(0)));
    EXPECT_FALSE(e.tracker.IsSelected(e.Icon(1)));
    const auto commands = e.host.Of(ui::WM_COMMAND);
    // Asserted and not just expected, because the next line reads the first element.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(ui::LOWORD(commands[0].wParam), ID_HOLLIN_DELETE_ICON);
    // Beside the icons: no menu.
    e.view.SendMessage(ui::WM_RBUTTONDOWN, ui::MK_RBUTTON, At(300, 200));
    e.view.SendMessage(ui::WM_RBUTTONUP, 0, At(300, 200));
    // The host was not cleared, so the count stays at the one command from the first click.
    EXPECT_EQ(e.host.Of(ui::WM_COMMAND).size(), 1u);
}

}  // namespace
