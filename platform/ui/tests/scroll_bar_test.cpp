// Scroll bars report the user's actions and leave moving to their owner;
// a window's own bar; wrapping spin buttons and their step notices.
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/range_ctrls.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/system_metrics.h"

#include <QScrollBar>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

using namespace ui;

// One scroll message as a test window received it. The code and position are the two 16-bit halves
// of wParam, and the defaulted comparison lets a test check a whole sequence, order included, in
// one expectation.
struct Scroll {
    UINT msg;
    WORD code;
    WORD pos;
    bool operator==(const Scroll&) const = default;
};

class Host : public CDialog {
public:
    Host() : CDialog(1) {}
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        // Recording does not consume the message; it still goes on to the dialog below.
        if (msg == WM_HSCROLL || msg == WM_VSCROLL) scrolls.push_back({msg, LOWORD(w), HIWORD(w)});
        // The code must be checked before the wider cast below, since other WM_NOTIFY messages
        // carry different structures behind the same NMHDR.
        if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == UDN_DELTAPOS) {
            const auto* n = reinterpret_cast<NMUPDOWN*>(l);
            steps.push_back({n->hdr.idFrom, n->iPos, n->iDelta});
            // A nonzero answer to UDN_DELTAPOS refuses the step. The step is recorded first, so
            // refused ones show up in steps too.
            return refuseSteps ? 1 : 0;
        }
        return CDialog::WindowProc(msg, w, l);
    }
    struct Step {
        UINT_PTR id;
        int pos, delta;
        bool operator==(const Step&) const = default;
    };
    std::vector<Scroll> scrolls;
    std::vector<Step> steps;
    bool refuseSteps = false;
};

// A bar that takes its own notifications and moves itself by one.
class SelfMovingBar : public CScrollBar {
public:
    BOOL OnChildNotify(UINT, WPARAM w, LPARAM, LRESULT*) override {
        // Other scroll codes leave the position alone, yet TRUE is still returned for them, so the
        // owner hears of none.
        if (LOWORD(w) == SB_LINEDOWN) SetScrollPos(GetScrollPos() + 1);
        return TRUE;
    }
};

TEST(ScrollBar, ReportsActionsAndTheOwnerMovesIt) {
    Host host;
    ASSERT_TRUE(host.Create(1));
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(SBS_HORZ, RECT{0, 0, 200, 15}, &host, 5));
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // With positions 0 to 23 and a page of 4, the last page covers 20 to 23, so the furthest
    // position is 23 - 4 + 1 = 20.
    info.nMax = 23;
    info.nPage = 4;
    info.nPos = 10;
    ASSERT_TRUE(bar.SetScrollInfo(info));
    auto* q = qobject_cast<QScrollBar*>(bar.GetWidget());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->maximum(), 20);  // the last page starts at 20
    EXPECT_TRUE(host.scrolls.empty());

    // The actions are triggered on the Qt widget itself, so the path from Qt's signal to the
    // owner's message is tested as well. Both messages carry 10, because the first action left the
    // bar where it was.
    q->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    q->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(host.scrolls, (std::vector<Scroll>{{WM_HSCROLL, SB_LINEDOWN, 10}, {WM_HSCROLL, SB_PAGEUP, 10}}));
    EXPECT_EQ(bar.GetScrollPos(), 10);  // unmoved until the owner says
    // The return value is the position before the call. The 30 is cut to 20, the start of the last
    // page.
    EXPECT_EQ(bar.SetScrollPos(30), 10);
    EXPECT_EQ(bar.GetScrollPos(), 20);
    // Reading back must give the Win32 range of 23, not the 20 that Qt holds as its maximum.
    SCROLLINFO back;
    ASSERT_TRUE(bar.GetScrollInfo(&back));
    EXPECT_EQ(back.nMax, 23);
    EXPECT_EQ(back.nPage, 4u);

    SelfMovingBar own;
    ASSERT_TRUE(own.Create(SBS_VERT, RECT{0, 20, 15, 80}, &host, 6));
    own.SetScrollRange(0, 15);
    // Drops the two messages of the horizontal bar, so that an empty list below speaks for the new
    // bar alone.
    host.scrolls.clear();
    own.UserScroll(SB_LINEDOWN);
    EXPECT_EQ(own.GetScrollPos(), 1);
    EXPECT_TRUE(host.scrolls.empty());  // taken by the bar itself
}

TEST(ScrollBar, WrappingSpinGoesRoundItsRange) {
    Host host;
    ASSERT_TRUE(host.Create(1));
    CSpinButtonCtrl wraps, stops;
    ASSERT_TRUE(wraps.Create(UDS_WRAP, RECT{0, 0, 20, 20}, &host, 7));
    ASSERT_TRUE(stops.Create(0, RECT{0, 30, 20, 50}, &host, 8));
    wraps.SetRange32(0, 23);
    stops.SetRange32(0, 23);
    // Both spins stand at 0, the low end. One step down takes the wrapping one round to 23 and
    // leaves the other at 0.
    qobject_cast<QSpinBox*>(wraps.GetWidget())->stepBy(-1);
    qobject_cast<QSpinBox*>(stops.GetWidget())->stepBy(-1);
    EXPECT_EQ(wraps.GetPos32(), 23);
    EXPECT_EQ(stops.GetPos32(), 0);
    // Just one message arrives: the spin that stayed at 0 has no change to report. The position
    // sent is the new one, 23.
    EXPECT_EQ(host.scrolls, (std::vector<Scroll>{{WM_VSCROLL, SB_THUMBPOSITION, 23}}));
}

TEST(ScrollBar, SpinStepsAreOfferedToTheParentFirst) {
    Host host;
    ASSERT_TRUE(host.Create(1));
    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(UDS_WRAP, RECT{0, 0, 20, 20}, &host, 7));
    spin.SetRange32(0, 59);
    spin.SetPos32(5);
    spin.StepBy(1);
    EXPECT_EQ(spin.GetPos32(), 6);
    host.refuseSteps = true;
    spin.StepBy(-1);
    EXPECT_EQ(spin.GetPos32(), 6);  // refused: the position stays
    // The notice comes before the change, so it holds the old position and the wanted delta: 5 and
    // +1 for the accepted step, 6 and -1 for the refused one.
    EXPECT_EQ(host.steps, (std::vector<Host::Step>{{7, 5, 1}, {7, 6, -1}}));
    host.steps.clear();
    spin.EnableWindow(FALSE);
    spin.StepBy(1);
    EXPECT_TRUE(host.steps.empty());  // a disabled spin takes no clicks
}

// A window of its own with WS_VSCROLL: the bar sits right of the client
// area and reports to the window itself, with lParam 0.
class ScrolledWindow : public CWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == WM_VSCROLL) {
            scrolls.push_back({msg, LOWORD(w), HIWORD(w)});
            // Kept apart from Scroll, which has no lParam. A bar that is a control of its own
            // passes its handle there; a window's own bar passes 0.
            lParams.push_back(l);
        }
        return CWnd::WindowProc(msg, w, l);
    }
    std::vector<Scroll> scrolls;
    std::vector<LPARAM> lParams;
};

TEST(WindowScrollBar, SitsOutsideTheClientAreaAndReportsToItsWindow) {
    Host host;
    ASSERT_TRUE(host.Create(1));
    host.scrolls.clear();
    const int width = GetSystemMetrics(SM_CXVSCROLL);
    // The two windows differ in WS_VSCROLL alone, so any difference in their client areas comes
    // from the bar.
    ScrolledWindow plain, scrolled;
    ASSERT_TRUE(plain.Create("plain", WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 200}, &host, 10));
    ASSERT_TRUE(scrolled.Create("scrolled", WS_CHILD | WS_VISIBLE | WS_VSCROLL, RECT{0, 0, 300, 200}, &host, 11));
    // A combo box's WS_VSCROLL is its list's.
    CComboBox combo;
    ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | WS_VISIBLE | WS_VSCROLL, RECT{0, 0, 100, 22}, &host, 12));
    EXPECT_EQ(combo.GetWindowScrollBar(SB_VERT), nullptr);
    EXPECT_TRUE(combo.GetChildren().empty());
    RECT rc{};
    plain.GetClientRect(&rc);
    EXPECT_EQ(rc.right, 300);
    EXPECT_EQ(plain.GetWindowScrollBar(SB_VERT), nullptr);
    // Without a bar the call does nothing and gives 0 as the old position.
    EXPECT_EQ(plain.SetScrollPos(SB_VERT, 1), 0);
    scrolled.GetClientRect(&rc);
    EXPECT_EQ(rc.right, 300 - width);
    EXPECT_EQ(rc.bottom, 200);

    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // Range 0 to 1 with a page of 1 leaves 1 - 1 + 1 = 1 as the last position, which is where the
    // 5 set further down ends up.
    info.nMin = 0;
    info.nMax = 1;
    info.nPage = 1;
    ASSERT_TRUE(scrolled.SetScrollInfo(SB_VERT, info));
    // The window was created without WS_HSCROLL, so there is no horizontal bar to set.
    EXPECT_FALSE(scrolled.SetScrollInfo(SB_HORZ, info));
    CScrollBar* bar = scrolled.GetWindowScrollBar(SB_VERT);
    ASSERT_NE(bar, nullptr);
    bar->UserScroll(SB_LINEDOWN);
    // A thumb code carries the position given here, while the line step before it carries the
    // current one, still 0.
    bar->UserScroll(SB_THUMBTRACK, 1);
    EXPECT_EQ(scrolled.scrolls, (std::vector<Scroll>{{WM_VSCROLL, SB_LINEDOWN, 0}, {WM_VSCROLL, SB_THUMBTRACK, 1}}));
    EXPECT_EQ(scrolled.lParams, (std::vector<LPARAM>{0, 0}));
    EXPECT_TRUE(host.scrolls.empty());
    EXPECT_EQ(scrolled.GetScrollPos(SB_VERT), 0);  // the window moves it
    EXPECT_EQ(scrolled.SetScrollPos(SB_VERT, 5), 0);
    EXPECT_EQ(scrolled.GetScrollPos(SB_VERT), 1);  // clamped to the range

    // The bar follows the window's size.
    scrolled.MoveWindow(0, 0, 400, 120);
    // GetWindowRect answers in screen coordinates. Once converted, the bar's left edge must equal
    // the client width, since the bar starts where the client area ends.
    RECT barRect{};
    bar->GetWindowRect(&barRect);
    scrolled.ScreenToClient(&barRect);
    EXPECT_EQ(barRect.left, 400 - width);
    EXPECT_EQ(barRect.bottom, 120);
    scrolled.GetClientRect(&rc);
    EXPECT_EQ(rc.right, 400 - width);
}

}  // namespace
