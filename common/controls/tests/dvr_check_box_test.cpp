// The strip-painted check box: a glyph per box state, the plain box for
// strip 0.
#include "common/controls/dvr_check_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/grab.h"
#include "testing/support/screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using namespace ui;

TEST(DvrCheckBox, StatesPickTheirGlyphs) {
    struct Case {
        int check;
        bool hot, pressed, enabled;
        int state;
    } cases[] = {
        {BST_UNCHECKED, false, false, true, CHECKBOX_UNCHECKED},
        {BST_UNCHECKED, true, false, true, CHECKBOX_UNCHECKED_HOT},
        {BST_CHECKED, true, true, true, CHECKBOX_CHECKED_PRESSED},
        {BST_CHECKED, true, true, false, CHECKBOX_CHECKED_DISABLED},  // disabled wins
        {BST_INDETERMINATE, false, false, true, CHECKBOX_INDETERMINATE},
        {BST_INDETERMINATE, false, false, false, CHECKBOX_INDETERMINATE_DISABLED},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckBoxStateOf(c.check, c.hot, c.pressed, c.enabled), c.state) << c.state;

    // Every glyph of the strip differs from the others.
    const QImage strip = MakeCheckBoxStrip();
    ASSERT_EQ(strip.size(), QSize(156, 13));
    for (int a = 0; a < CHECKBOX_STATE_COUNT; ++a)
        for (int b = a + 1; b < CHECKBOX_STATE_COUNT; ++b)
            EXPECT_NE(strip.copy(a * 13, 0, 13, 13), strip.copy(b * 13, 0, 13, 13)) << a << " " << b;
}

// The glyph the box paints for a state, against the strip's.
TEST(DvrCheckBox, PaintsTheGlyphOfItsStateAndThePlainBoxForStripZero) {
    CDialog host(317);
    host.SetInitialSize(200, 80);
    ASSERT_TRUE(host.Create(317));
    CDvrCheckBox box;
    ASSERT_TRUE(box.Create("Use", WS_VISIBLE, RECT{10, 10, 150, 30}, &host, 1100));
    const QImage strip = MakeCheckBoxStrip();
    for (int state = 0; state < CHECKBOX_STATE_COUNT; ++state) {
        QImage canvas(13, 13, QImage::Format_RGB32);
        canvas.fill(0xFF00FF00);
        {
            QPainter p(&canvas);
            ASSERT_TRUE(box.OnPaintBox(p, QRect(0, 0, 13, 13), state));
        }
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 13; ++x) {
                const QRgb s = strip.pixel(state * 13 + x, y);
                const QRgb expected = (s | 0xFF000000u) == 0xFFFF00FFu ? 0xFF00FF00 : s;  // magenta shows what is below
                ASSERT_EQ(canvas.pixel(x, y), expected) << state << " at " << x << "," << y;
            }
    }
    // A checked, disabled box on screen shows the checked-and-disabled glyph.
    box.SetCheck(BST_CHECKED);
    box.EnableWindow(FALSE);
    QApplication::processEvents();
    const QImage shot = GrabImage(box.GetSafeHwnd()).convertToFormat(QImage::Format_RGB32);
    const QImage glyph = strip.copy(CHECKBOX_CHECKED_DISABLED * 13, 0, 13, 13);
    // Somewhere in the box's left part the glyph's opaque pixels appear as they are.
    auto matchesAt = [&](int x0, int y0) {
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 13; ++x) {
                const QRgb g = glyph.pixel(x, y);
                if ((g | 0xFF000000u) != 0xFFFF00FFu && shot.pixel(x0 + x, y0 + y) != g) return false;
            }
        return true;
    };
    bool found = false;
    for (int y = 0; y + 13 <= shot.height() && !found; ++y)
        for (int x = 0; x + 13 <= 40 && !found; ++x) found = matchesAt(x, y);
    EXPECT_TRUE(found);
    testutil::SaveScreenshot(host.GetSafeHwnd(), "dvr_check_box");

    box.box_bitmap_id = 0;
    QImage canvas(13, 13, QImage::Format_RGB32);
    QPainter p(&canvas);
    EXPECT_FALSE(box.OnPaintBox(p, QRect(0, 0, 13, 13), CHECKBOX_CHECKED));
    box.box_bitmap_id = 225;  // no strip of that id given
    EXPECT_FALSE(box.OnPaintBox(p, QRect(0, 0, 13, 13), CHECKBOX_CHECKED));
    box.SetBoxStrip(225, strip);
    EXPECT_TRUE(box.OnPaintBox(p, QRect(0, 0, 13, 13), CHECKBOX_CHECKED));
    EXPECT_FALSE(box.OnPaintBox(p, QRect(0, 0, 13, 13), 12));
}

}  // namespace
