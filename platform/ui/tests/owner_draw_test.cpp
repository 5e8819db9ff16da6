// Owner-drawn buttons, numbered bitmap resources and palette DIBs.
#include "platform/ui/bitmap_resource.h"
#include "platform/ui/button.h"
#include "platform/ui/dc.h"
#include "platform/ui/dialog.h"
#include "platform/ui/grab.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/temp_folder.h"

#include <QApplication>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

using namespace ui;

// Paints one flat colour per state, red while selected and blue otherwise, so a single pixel of a
// grabbed image tells which state DrawItem was given. The states are kept as well, for flags that
// do not change the colour, such as ODS_DISABLED.
class PaintedButton : public CButton {
public:
    void DrawItem(DRAWITEMSTRUCT* item) override {
        states.push_back(item->itemState);
        EXPECT_EQ(item->CtlType, ODT_BUTTON);
        EXPECT_EQ(item->hwndItem, m_hWnd);
        item->hDC->FillSolidRect(item->rcItem, (item->itemState & ODS_SELECTED) ? RGB(200, 0, 0) : RGB(0, 0, 200));
    }
    std::vector<UINT> states;
};

TEST(OwnerDrawButton, PaintedByDrawItemWithItsState) {
    CDialog host(320);
    host.SetInitialSize(200, 100);
    ASSERT_TRUE(host.Create(320));
    PaintedButton button;
    ASSERT_TRUE(button.Create("Text", BS_PUSHBUTTON | WS_VISIBLE, RECT{10, 10, 60, 40}, &host, 7));
    GrabImage(button.m_hWnd);
    EXPECT_TRUE(button.states.empty());  // a plain button draws itself
    // BM_SETSTYLE takes the new style in its first parameter and the wish to redraw in its second.
    // The button changes its type in place and keeps its window handle.
    button.SendMessage(BM_SETSTYLE, BS_OWNERDRAW, TRUE);
    EXPECT_EQ(button.GetButtonStyle(), BS_OWNERDRAW);
    QImage shot = GrabImage(button.m_hWnd);
    // The button is 50 x 30, so (25, 15) is its centre. The mask drops the alpha byte, and 200 is
    // 0xC8: RGB(0, 0, 200) reads back as 0x0000C8 because QImage keeps blue in the lowest byte.
    EXPECT_EQ(shot.pixel(25, 15) & 0xFFFFFF, 0x0000C8u);
    ASSERT_FALSE(button.states.empty());
    EXPECT_EQ(button.states.back() & ODS_SELECTED, 0u);
    // Sets the pressed look on the Qt widget directly, without a mouse event, and the next grab
    // has to hand it to DrawItem as ODS_SELECTED.
    qobject_cast<QPushButton*>(button.GetWidget())->setDown(true);
    shot = GrabImage(button.m_hWnd);
    EXPECT_EQ(shot.pixel(25, 15) & 0xFFFFFF, 0xC80000u);
    qobject_cast<QPushButton*>(button.GetWidget())->setDown(false);
    button.EnableWindow(FALSE);
    GrabImage(button.m_hWnd);
    EXPECT_NE(button.states.back() & ODS_DISABLED, 0u);
    // Only push types and owner drawing exchange; a check box stays one.
    CButton check;
    ASSERT_TRUE(check.Create("Check", BS_AUTOCHECKBOX | WS_VISIBLE, RECT{10, 50, 90, 70}, &host, 8));
    check.SendMessage(BM_SETSTYLE, BS_OWNERDRAW, TRUE);
    EXPECT_EQ(check.GetButtonStyle(), BS_AUTOCHECKBOX);
    host.DestroyWindow();
}

TEST(PushLikeButton, CheckAndRadioStayDownWhileChecked) {
    CDialog host(320);
    host.SetInitialSize(200, 100);
    ASSERT_TRUE(host.Create(320));
    CButton check, plain, radio;
    ASSERT_TRUE(check.Create("C", BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_VISIBLE, RECT{10, 10, 40, 30}, &host, 7));
    // BS_CHECKBOX without AUTO leaves the check state to its owner, unlike the two auto buttons
    // beside it.
    ASSERT_TRUE(plain.Create("P", BS_CHECKBOX | BS_PUSHLIKE | WS_VISIBLE, RECT{50, 10, 80, 30}, &host, 8));
    ASSERT_TRUE(
        radio.Create("R", BS_AUTORADIOBUTTON | BS_PUSHLIKE | WS_GROUP | WS_VISIBLE, RECT{90, 10, 120, 30}, &host, 9));
    for (CButton* b : {&check, &plain, &radio}) {
        auto* push = qobject_cast<QPushButton*>(b->GetWidget());
        ASSERT_NE(push, nullptr);
        EXPECT_TRUE(push->isCheckable());
    }
    auto down = [](CButton& b) { return qobject_cast<QPushButton*>(b.GetWidget())->isChecked(); };
    // A user's click on the widget: the auto button toggles, the plain one
    // stays as its owner set it.
    qobject_cast<QPushButton*>(check.GetWidget())->click();
    // A checkable QPushButton toggles itself on a click, so the checks on this button below show
    // that it was put back to the state its owner set.
    qobject_cast<QPushButton*>(plain.GetWidget())->click();
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    EXPECT_TRUE(down(check));
    EXPECT_EQ(plain.GetCheck(), BST_UNCHECKED);
    EXPECT_FALSE(down(plain));
    // The owner's own change must reach the widget, so the button now stays down without a click.
    plain.SetCheck(BST_CHECKED);
    EXPECT_TRUE(down(plain));
    radio.Click();
    EXPECT_EQ(radio.GetCheck(), BST_CHECKED);
    EXPECT_TRUE(down(radio));
    host.DestroyWindow();
}

TEST(BitmapButton, ShowsItsPictureInPlaceOfItsText) {
    CDialog host(321);
    host.SetInitialSize(200, 100);
    ASSERT_TRUE(host.Create(321));
    // Smaller than the 50 x 40 button made below, so the picture fits unscaled and covers the
    // button's centre at (25, 20).
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(QColor(0, 200, 0));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.FromImage(picture));
    CButton button;
    ASSERT_TRUE(button.Create("Port", BS_PUSHBUTTON | BS_BITMAP | WS_VISIBLE, RECT{10, 10, 60, 50}, &host, 7));
    button.SetBitmap(&bitmap);
    auto* push = qobject_cast<QPushButton*>(button.GetWidget());
    ASSERT_NE(push, nullptr);
    EXPECT_TRUE(push->text().isEmpty());
    EXPECT_EQ(button.GetWindowText(), QStringLiteral("Port"));  // kept, not shown
    EXPECT_EQ(push->iconSize(), QSize(30, 20));
    const QImage shot = GrabImage(button.m_hWnd);
    EXPECT_EQ(shot.pixel(25, 20) & 0xFFFFFF, 0x00C800u);  // the centre shows the picture
    // Without BS_BITMAP the text shows and a bitmap is only kept.
    CButton plain;
    ASSERT_TRUE(plain.Create("Text", BS_PUSHBUTTON | WS_VISIBLE, RECT{70, 10, 120, 50}, &host, 8));
    // The same bitmap as above, so the missing style is the only reason for the icon to stay
    // empty.
    plain.SetBitmap(&bitmap);
    EXPECT_EQ(qobject_cast<QPushButton*>(plain.GetWidget())->text(), QStringLiteral("Text"));
    EXPECT_TRUE(qobject_cast<QPushButton*>(plain.GetWidget())->icon().isNull());
    host.DestroyWindow();
}

TEST(BitmapResource, WorkingFolderWithoutRegardToCaseOrAPrefix) {
    testutil::TempFolder dir("bitmap-res");
    std::filesystem::create_directories(dir.path() + "/RES");
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(picture.save(QString::fromStdString(dir.path() + "/RES/157.BMP"), "BMP"));
    // Declared after the temporary folder and therefore destroyed before it, so the working folder
    // is given up before the folder under it goes away.
    testutil::ScopedWorkingFolder here(dir.path());
    const QImage found = LoadBitmapResource(157);
    ASSERT_FALSE(found.isNull());
    EXPECT_EQ(found.size(), QSize(3, 2));
    // BMP stores the colour without loss, so 10, 200, 30 comes back exactly as 0x0AC81E.
    EXPECT_EQ(found.pixel(1, 1) & 0xFFFFFF, 0x0AC81Eu);
    EXPECT_TRUE(LoadBitmapResource(158).isNull());
    // A library's own prefix never reads the working folder.
    EXPECT_TRUE(LoadBitmapResource(157, ":/nowhere/res").isNull());
}

// The leftmost pixel sits in the highest bits of a byte. At 1 bit, 0x40 is 01000000, which gives
// index 0 and then 1; at 4 bits, 0x01 splits into the halves 0 and 1. Both cases therefore show
// palette entry 0 followed by entry 1.
TEST(Dib, OneAndFourBitPalettesRead) {
    struct {
        uint16_t bits;
        uint8_t row;  // the first row's first byte
        QRgb second;  // colour of pixel 1
    } cases[] = {{1, 0x40, 0x00FF00}, {4, 0x01, 0x00FF00}};
    for (const auto& c : cases) {
        // Holds the header and 16 palette entries, the full table of a 4-bit DIB, with the unused
        // ones left at zero.
        std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 16 * 4, 0);
        // A 2 x 1 picture. The 2 near the end is the number of palette entries in use, so even the
        // 4-bit case has only two colours instead of 16.
        BITMAPINFOHEADER h{40, 2, 1, 1, c.bits, BI_RGB, 0, 0, 0, 2, 0};
        std::memcpy(info.data(), &h, sizeof(h));
        // RGBQUAD starts with blue, so these are red and then green.
        const RGBQUAD colours[2] = {{0, 0, 255, 0}, {0, 255, 0, 0}};
        std::memcpy(info.data() + sizeof(h), colours, sizeof(colours));
        // DIB rows are padded to four bytes, so one row of two pixels takes all four at either
        // depth.
        const uint8_t pixels[4] = {c.row, 0, 0, 0};
        QImage img;
        ASSERT_TRUE(DibToImage(reinterpret_cast<const BITMAPINFO*>(info.data()), pixels, sizeof(pixels), &img))
            << c.bits;
        EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0xFF0000u) << c.bits;
        EXPECT_EQ(img.pixel(1, 0) & 0xFFFFFF, c.second) << c.bits;
    }
}

}  // namespace
