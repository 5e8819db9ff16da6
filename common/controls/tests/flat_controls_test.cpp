// Flat combo box and flat edit: keys, colours and frames as seen on screen.
#include "common/controls/flat_edit.h"
#include "platform/ui/dialog.h"
#include "platform/ui/grab.h"
#include "testing/support/screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

using namespace ui;

// The tests put a flat combo box or a flat edit on a plain dialog and check its look in two ways:
// the colours CtlColor sets on a device context, and single pixels of a grabbed image. Column 0 of
// the image is the frame and column 1 of the edit is the strip inside it. Fixture owns the dialog;
// the controls are declared after it in each test, so they are destroyed before its window is.
struct Fixture {
    CDialog host{313};
    Fixture() {
        host.SetInitialSize(300, 140);
        host.Create(313);
        QApplication::processEvents();
    }
    ~Fixture() { host.DestroyWindow(); }
};

// Sends the press straight to the widget and returns once it has been handled, so the caller can
// check the result at once and needs no keyboard focus.
void Key(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

TEST(FlatComboBox, ClosedListIgnoresTheArrowKeys) {
    Fixture f;
    CExtFComboBox combo;
    ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | WS_VISIBLE, RECT{10, 10, 150, 200}, &f.host, 2506));
    for (const char* s : {"Camera 1", "Camera 2", "Camera 3", "Camera 4"}) combo.AddString(s);
    // The second entry has neighbours on both sides, so a step in either direction would show.
    combo.SetCurSel(1);
    for (int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Right}) {
        Key(combo.GetWidget(), key);
        EXPECT_EQ(combo.GetCurSel(), 1) << key;
    }
    // The same key arriving as a window message takes another way in and must be swallowed too.
    EXPECT_EQ(combo.SendMessage(WM_KEYDOWN, VK_DOWN, 1), 0);
    EXPECT_EQ(combo.GetCurSel(), 1);
    // Other keys keep their effect.
    Key(combo.GetWidget(), Qt::Key_End);
    EXPECT_EQ(combo.GetCurSel(), 3);
}

TEST(FlatComboBox, DisabledStaysWhiteWithGreyTextAndAFlatFrame) {
    Fixture f;
    CExtFComboBox combo;
    ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | WS_VISIBLE, RECT{10, 10, 150, 200}, &f.host, 2506));
    combo.AddString("MMMMMMMM");
    combo.SetCurSel(0);
    CDC dc;
    combo.EnableWindow(FALSE);
    ASSERT_NE(combo.CtlColor(&dc, CTLCOLOR_EDIT), nullptr);
    EXPECT_EQ(dc.GetBkColor(), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetTextColor(), GetSysColor(COLOR_GRAYTEXT));
    // Only the edit part gets colours of its own; for the list no brush is returned.
    EXPECT_EQ(combo.CtlColor(&dc, CTLCOLOR_LISTBOX), nullptr);
    const QImage off = GrabImage(combo.m_hWnd);
    ASSERT_FALSE(off.isNull());
    EXPECT_EQ(off.pixel(3, off.height() / 2) & 0xFFFFFF, 0xFFFFFFu);                          // face
    EXPECT_EQ(FromQColor(off.pixelColor(0, off.height() / 2)), GetSysColor(COLOR_3DSHADOW));  // flat frame
    EXPECT_FALSE(combo.IsHot());
    // The strip of a disabled box is the dialog face.
    EXPECT_EQ(FromQColor(off.pixelColor(off.width() - 4, 3)), GetSysColor(COLOR_BTNFACE));

    combo.EnableWindow(TRUE);
    // The colours are set by the call itself, so the context keeps the grey text until it is asked
    // for again.
    combo.CtlColor(&dc, CTLCOLOR_EDIT);
    EXPECT_EQ(dc.GetTextColor(), GetSysColor(COLOR_WINDOWTEXT));
    // Hot under the pointer: the highlight line.
    QEvent enter(QEvent::Enter);
    // The event is sent by hand, so the result does not depend on where the real pointer is.
    QApplication::sendEvent(combo.GetWidget(), &enter);
    EXPECT_TRUE(combo.IsHot());
    const QImage hot = GrabImage(combo.m_hWnd);
    EXPECT_EQ(FromQColor(hot.pixelColor(0, hot.height() / 2)), GetSysColor(COLOR_HIGHLIGHT));
    testutil::SaveScreenshot(f.host.m_hWnd, "flat_combo_hot");
    // An own text colour wins.
    combo.SetTextColor(RGB(0, 128, 0));
    combo.CtlColor(&dc, CTLCOLOR_EDIT);
    EXPECT_EQ(dc.GetTextColor(), RGB(0, 128, 0));
}

TEST(FlatEdit, ReadOnlyLookAndPointer) {
    Fixture f;
    CExtFlatEdit edit;
    ASSERT_TRUE(edit.Create(ES_AUTOHSCROLL | WS_VISIBLE, RECT{10, 10, 150, 34}, &f.host, 3515));
    edit.SetWindowText("Front door");
    QImage shot = GrabImage(edit.m_hWnd);
    ASSERT_FALSE(shot.isNull());
    // Six pixels from the right edge the short text does not reach, so the sample is the bare
    // face.
    EXPECT_EQ(FromQColor(shot.pixelColor(shot.width() - 6, shot.height() / 2)), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(FromQColor(shot.pixelColor(0, shot.height() / 2)), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(FromQColor(shot.pixelColor(1, shot.height() / 2)), GetSysColor(COLOR_WINDOW));  // strip
    EXPECT_EQ(edit.GetWidget()->cursor().shape(), Qt::IBeamCursor);

    edit.SetReadOnly(TRUE);
    shot = GrabImage(edit.m_hWnd);
    EXPECT_EQ(FromQColor(shot.pixelColor(shot.width() - 6, shot.height() / 2)), GetSysColor(COLOR_BTNFACE));
    // Read-only turns the strip grey along with the face, unlike the disabled state further down,
    // where the strip stays window-coloured.
    EXPECT_EQ(FromQColor(shot.pixelColor(1, shot.height() / 2)), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(edit.GetWidget()->cursor().shape(), Qt::ArrowCursor);
    // The Qt widget beneath must refuse typing as well; the grey look alone would not stop it.
    EXPECT_TRUE(qobject_cast<QLineEdit*>(edit.GetWidget())->isReadOnly());
    testutil::SaveScreenshot(f.host.m_hWnd, "flat_edit_read_only");

    // Disabled but editable: a button-face face inside a window-coloured strip.
    edit.SetReadOnly(FALSE);
    // Read-only is taken off first, so the grey face seen next comes from the disabled state
    // alone.
    edit.EnableWindow(FALSE);
    shot = GrabImage(edit.m_hWnd);
    EXPECT_EQ(FromQColor(shot.pixelColor(shot.width() - 6, shot.height() / 2)), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(FromQColor(shot.pixelColor(1, shot.height() / 2)), GetSysColor(COLOR_WINDOW));
    // Own colours win.
    edit.EnableWindow(TRUE);
    edit.SetBkColor(RGB(10, 20, 30));
    CDC dc;
    // The chosen colour is read from a fresh context, which has no colours left over from an
    // earlier call.
    edit.CtlColor(&dc, CTLCOLOR_EDIT);
    EXPECT_EQ(dc.GetBkColor(), RGB(10, 20, 30));
}

}  // namespace
