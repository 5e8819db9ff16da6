// The viewer's skinned slider and buttons: range, thumb arithmetic, drags
// and the messages they post, the busy parent, and the memory context.
#include "viewer_fixture.h"

#include "common/controls/busy_window.h"
#include "common/controls/skin_button.h"
#include "tavelo/ui/memory_dc.h"
#include "platform/ui/grab.h"
#include "tavelo/ui/skin_slider.h"

#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace tavelo;
using viewertest::Pump;

// The tests send mouse messages to a skinned slider and button inside a host dialog that writes
// down what reaches it. The slider posts its position to the parent, so the messages have to be
// pumped before they are checked. The host also reports itself busy on demand, which must silence
// both controls. The last test covers the memory context apart from them: it draws aside and
// copies to its target when it goes out of scope.
constexpr int IDC_SLIDER = 1004;
constexpr int IDC_BUTTON = 1000;

// Parent of the controls under test. It is the window they ask whether it is busy, and it records
// the slider messages and button clicks before the base dialog handles them.
class BusyHost : public ui::CDialog, public IBusyWindow {
public:
    BusyHost() : ui::CDialog(102) { SetInitialSize(400, 120); }
    bool IsBusy() const override { return busy; }
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override {
        // The lParam carries the slider position; the order is kept, so moving before moved can be
        // checked.
        if (msg == WM_SLIDER_MOVING || msg == WM_SLIDER_MOVED) posted.push_back({msg, static_cast<int>(l)});
        // A command holds the notification in its high word and the control's id in the low one.
        if (msg == win::WM_COMMAND && ui::HIWORD(w) == ui::BN_CLICKED) clicks.push_back(ui::LOWORD(w));
        return ui::CDialog::WindowProc(msg, w, l);
    }
    bool busy = false;
    std::vector<std::pair<win::UINT, int>> posted;
    std::vector<int> clicks;
};

// Set up anew for each test, with the range 0 to 100 and a known geometry, so that pixel numbers
// can be written out in the cases.
struct SliderFixture {
    BusyHost host;
    CSkinSlider slider;
    SliderFixture() {
        host.Create(102);
        slider.Create(QString(), ui::WS_CHILD | ui::WS_VISIBLE, win::RECT{10, 10, 310, 26}, &host, IDC_SLIDER);
        // The position slider of the main window: stretched, margins 0 and 6.
        EXPECT_TRUE(slider.SetBitmapChannel(IDB_POSITION_TRACK, IDB_POSITION_ACTIVE, FALSE, 0));
        EXPECT_TRUE(slider.SetBitmapThumb(IDB_POSITION_THUMB, IDB_POSITION_THUMB_ACTIVE, FALSE, 0));
        // Placed again after the bitmaps are set: the pixel numbers in the tests rest on a width
        // of 300.
        slider.MoveWindow(10, 10, 300, 16);
        slider.SetStretchChannel(TRUE);
        slider.SetMargins(0, 0, 6, 0);
        slider.SetRange(0, 100);
        Pump();
    }
    ~SliderFixture() { host.DestroyWindow(); }
    // The wParam holds the buttons that are down, so it is 0 for the release. The y of 8 is the
    // middle of the 16-pixel height.
    void Send(win::UINT msg, int x) {
        slider.SendMessage(msg, msg == win::WM_LBUTTONUP ? 0 : ui::MK_LBUTTON, ui::MAKELPARAM(x, 8));
    }
};

TEST(SkinSlider, KeepsThePositionWithinTheRange) {
    SliderFixture f;
    struct Case {
        int min, max, set, expected;
    };
    const Case cases[] = {{0, 100, 50, 50}, {0, 100, -5, 0}, {0, 100, 101, 100},
                          {0, 6, 9, 6},     {0, 6, -1, 0},   {0, 6, 3, 3}};
    // The same slider goes through all cases, so each new range also meets the position left by
    // the one before.
    for (const Case& c : cases) {
        f.slider.SetRange(c.min, c.max);
        f.slider.SetPos(c.set);
        EXPECT_EQ(f.slider.GetPos(), c.expected) << c.min << ".." << c.max << " set " << c.set;
    }
}

TEST(SkinSlider, ThumbCentreFollowsThePosition) {
    SliderFixture f;
    // Drawn 300 wide; thumb 12: centres run from 6 to 300 - 6 - 6 = 288.
    struct Case {
        int position, pixel;
    };
    // The centre travels 288 - 6 = 282 pixels for 100 steps, so position 50 lies at 6 + 141 = 147.
    // Each pair is checked in both directions.
    const Case cases[] = {{0, 6}, {50, 147}, {100, 288}};
    for (const Case& c : cases) {
        EXPECT_EQ(f.slider.PixelOfPosition(c.position), c.pixel) << c.position;
        EXPECT_EQ(f.slider.PositionOfPixel(c.pixel), c.position) << c.pixel;
    }
}

TEST(SkinSlider, ClickFarFromTheThumbJumpsThereAndPostsMovingThenMoved) {
    SliderFixture f;
    f.slider.SetPos(0);
    f.Send(win::WM_LBUTTONDOWN, 147);
    EXPECT_TRUE(f.slider.IsDragging());
    f.Send(win::WM_LBUTTONUP, 147);
    Pump();
    // The press alone already tells the new position as moving; the release adds moved with the
    // same value.
    ASSERT_EQ(f.host.posted.size(), 2u);
    EXPECT_EQ(f.host.posted[0], std::make_pair(WM_SLIDER_MOVING, 50));
    EXPECT_EQ(f.host.posted[1], std::make_pair(WM_SLIDER_MOVED, 50));
    EXPECT_EQ(f.slider.GetPos(), 50);

    // A drag from the thumb keeps the grip offset and stops at the end.
    f.host.posted.clear();
    f.Send(win::WM_LBUTTONDOWN, 150);  // 3 right of the centre: no jump
    EXPECT_EQ(f.slider.GetPos(), 50);
    // With the grip 3 right of the centre, x = 500 would put the centre at 497; it stops at 288,
    // which is position 100.
    f.Send(win::WM_MOUSEMOVE, 500);
    f.Send(win::WM_LBUTTONUP, 500);
    Pump();
    // The release at the same place adds only moved, not a second moving.
    ASSERT_EQ(f.host.posted.size(), 2u);
    EXPECT_EQ(f.host.posted[0], std::make_pair(WM_SLIDER_MOVING, 100));
    EXPECT_EQ(f.host.posted[1], std::make_pair(WM_SLIDER_MOVED, 100));
}

// A move or release with no press before it belongs to no drag, even with the button reported as
// down.
TEST(SkinSlider, ReleaseWithoutAPressPostsNothing) {
    SliderFixture f;
    f.Send(win::WM_MOUSEMOVE, 100);
    f.Send(win::WM_LBUTTONUP, 100);
    Pump();
    EXPECT_TRUE(f.host.posted.empty());
}

// A press and a release in the middle of the widget, both needed for a click. They are handled
// before this returns, but the host's list is read after Pump.
void Click(QWidget* widget) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

TEST(SkinControls, BusyParentBlocksSliderAndButton) {
    SliderFixture f;
    CSkinButton button;
    ASSERT_TRUE(
        button.Create("", ui::BS_PUSHBUTTON | ui::WS_VISIBLE, win::RECT{320, 10, 352, 42}, &f.host, IDC_BUTTON));
    // The button only heeds the parent's state once this is switched on.
    button.SetIgnoreWhileParentBusy(TRUE);
    Pump();

    // Busy before the press: a whole drag and a click must leave no message, no command and an
    // unchanged position.
    f.host.busy = true;
    f.Send(win::WM_LBUTTONDOWN, 200);
    f.Send(win::WM_MOUSEMOVE, 250);
    f.Send(win::WM_LBUTTONUP, 250);
    Click(button.GetWidget());
    Pump();
    EXPECT_TRUE(f.host.posted.empty());
    EXPECT_TRUE(f.host.clicks.empty());
    EXPECT_EQ(f.slider.GetPos(), 0);

    // The same controls work again at once, so the silence came from the busy state, and the
    // blocked press left no half-started drag.
    f.host.busy = false;
    Click(button.GetWidget());
    f.Send(win::WM_LBUTTONDOWN, 200);
    f.Send(win::WM_LBUTTONUP, 200);
    Pump();
    EXPECT_EQ(f.host.clicks, std::vector<int>{IDC_BUTTON});
    EXPECT_EQ(f.host.posted.size(), 2u);
}

// The parent becomes busy in the middle of a drag. The release must still end the drag and free
// the capture, or the slider would go on receiving the mouse; only the moved message is held back.
TEST(SkinSlider, BusyAtReleaseLetsGoOfTheMouseButTellsNothing) {
    SliderFixture f;
    f.Send(win::WM_LBUTTONDOWN, 200);
    f.host.busy = true;
    f.Send(win::WM_LBUTTONUP, 200);
    Pump();
    EXPECT_FALSE(f.slider.IsDragging());
    EXPECT_EQ(ui::CWnd::GetCapture(), nullptr);
    // The one message is from the press, made before the parent was busy.
    ASSERT_EQ(f.host.posted.size(), 1u);
    EXPECT_EQ(f.host.posted[0].first, WM_SLIDER_MOVING);
}

TEST(SkinSlider, TransparentColourOfAPixelShowsTheGroundThrough) {
    SliderFixture f;
    f.slider.SetBitmapChannel(0, 0, FALSE, 0);  // no channel: the context's white ground
    f.slider.MoveWindow(10, 10, 300, 16);
    f.slider.SetPos(0);
    // The thumb's corner pixel (0, 0) is the dialog's grey.
    ASSERT_TRUE(f.slider.SetBitmapThumb(IDB_POSITION_THUMB, 0, FALSE, 0));
    // Grabbed at position 0, where the 12-pixel thumb begins at the left edge, so pixel 0, 0 is
    // the thumb's corner. The mask leaves the alpha byte out of the comparison.
    QImage shot = ui::GrabImage(f.slider.m_hWnd);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.pixel(0, 0) & 0xFFFFFF, 0x535353u) << "opaque thumb";
    // With that colour transparent, the corners show what lies below.
    ASSERT_TRUE(f.slider.SetBitmapThumb(IDB_POSITION_THUMB, 0, TRUE, kColourOfPixel, 0, 0));
    shot = ui::GrabImage(f.slider.m_hWnd);
    EXPECT_EQ(shot.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu) << "corner left out";
    // The middle of the thumb (6 of 12, 8 of 16) must still be drawn; otherwise a thumb missing
    // altogether would pass as well.
    EXPECT_NE(shot.pixel(6, 8) & 0xFFFFFF, 0xFFFFFFu) << "the thumb itself";
}

TEST(MemoryDC, DrawsInTheTargetsCoordinatesAndCopiesBack) {
    viewertest::MemoryCanvas canvas(40, 30, win::RGB(0, 0, 255));
    ui::CDC& dc = canvas.dc;
    // Away from the origin on purpose: a context that forgot to shift its coordinates would put
    // the square elsewhere.
    const win::RECT area{10, 10, 30, 20};
    {
        // TRUE copies the target's pixels in first, so parts of the area that are not drawn keep
        // their colour when it is copied back.
        CMemoryDC memory(&dc, &area, TRUE);
        ASSERT_TRUE(memory.IsMemory());
        EXPECT_EQ(dc.GetPixel(15, 15), win::RGB(0, 0, 255)) << "nothing on the target yet";
        // Given in the target's coordinates. The target must stay blue until the inner block ends,
        // as the destructor does the copying.
        memory.FillSolidRect(12, 12, 4, 4, win::RGB(255, 0, 0));
        EXPECT_EQ(dc.GetPixel(13, 13), win::RGB(0, 0, 255));
    }
    EXPECT_EQ(dc.GetPixel(13, 13), win::RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(20, 15), win::RGB(0, 0, 255)) << "copied background";
    EXPECT_EQ(dc.GetPixel(5, 5), win::RGB(0, 0, 255)) << "outside the area";
}

}  // namespace
