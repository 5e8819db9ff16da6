// Owner-drawn list boxes: item heights from MeasureItem, items painted by
// DrawItem with their selection state over the background, and the
// notices offered to the list itself before its parent.
#include "platform/ui/owner_draw_list_box.h"

#include "platform/ui/dc.h"
#include "platform/ui/dialog.h"
#include "platform/ui/grab.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace ui;

// Items of 20 + 10 x index pixels, red when selected, blue otherwise, on
// a green background; notices kept, and taken when `reflect` is set.
class PaintedList : public COwnerDrawListBox {
public:
    bool reflect = false;
    std::vector<WORD> notices;
    void MeasureItem(MEASUREITEMSTRUCT* item) override {
        EXPECT_EQ(item->CtlType, ODT_LISTBOX);
        item->itemHeight = 20 + 10 * item->itemID;
    }
    void DrawItem(DRAWITEMSTRUCT* item) override {
        item->hDC->FillSolidRect(item->rcItem, (item->itemState & ODS_SELECTED) ? RGB(200, 0, 0) : RGB(0, 0, 200));
    }
    void DrawBackground(CDC* dc, const RECT& client) override { dc->FillSolidRect(client, RGB(0, 200, 0)); }
    BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (msg == WM_COMMAND) notices.push_back(HIWORD(wParam));
        return reflect ? TRUE : COwnerDrawListBox::OnChildNotify(msg, wParam, lParam, result);
    }
};

class ListHost : public CDialog {
public:
    ListHost() : CDialog(330) { SetInitialSize(200, 200); }
    std::vector<WORD> commands;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_COMMAND && LOWORD(wParam) == 9) commands.push_back(HIWORD(wParam));
        return CDialog::WindowProc(msg, wParam, lParam);
    }
};

TEST(OwnerDrawListBox, MeasuredAndDrawnByTheDerivedClass) {
    ListHost host;
    ASSERT_TRUE(host.Create(330));
    PaintedList list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_NOTIFY | LBS_OWNERDRAWVARIABLE, RECT{0, 0, 150, 150}, &host, 9));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list.AddString(QString()), i);
    list.SetCurSel(1);
    RECT rc{};
    ASSERT_EQ(list.GetItemRect(2, &rc), 0);
    EXPECT_EQ(rc.bottom - rc.top, 40);
    ASSERT_EQ(list.GetItemRect(1, &rc), 0);
    EXPECT_EQ(rc.top, 20);
    const QImage shot = GrabImage(list.m_hWnd);
    EXPECT_EQ(shot.pixel(10, 5) & 0xFFFFFF, 0x0000C8u);    // item 0
    EXPECT_EQ(shot.pixel(10, 30) & 0xFFFFFF, 0xC80000u);   // item 1, selected
    EXPECT_EQ(shot.pixel(10, 140) & 0xFFFFFF, 0x00C800u);  // below the items
    EXPECT_EQ(list.GetItemRect(3, &rc), LB_ERR);
    host.DestroyWindow();
}

TEST(OwnerDrawListBox, NoticesReachTheListFirst) {
    ListHost host;
    ASSERT_TRUE(host.Create(330));
    PaintedList list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_NOTIFY | LBS_OWNERDRAWVARIABLE, RECT{0, 0, 150, 150}, &host, 9));
    list.AddString(QString());
    list.AddString(QString());
    auto* widget = qobject_cast<QListWidget*>(list.GetWidget());
    widget->setCurrentRow(1);  // as the user's choice
    EXPECT_EQ(list.notices, std::vector<WORD>{LBN_SELCHANGE});
    EXPECT_EQ(host.commands, std::vector<WORD>{LBN_SELCHANGE});
    // Taken by the list: the parent hears nothing.
    list.reflect = true;
    widget->setCurrentRow(0);
    EXPECT_EQ(list.notices.size(), 2u);
    EXPECT_EQ(host.commands.size(), 1u);
    // Changes made by code send nothing.
    list.SetCurSel(1);
    list.ResetContent();
    EXPECT_EQ(list.notices.size(), 2u);
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    host.DestroyWindow();
}

TEST(OwnerDrawListBox, ItemsGoInAndOutAtAPositionWithTheirData) {
    ListHost host;
    ASSERT_TRUE(host.Create(330));
    PaintedList list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, RECT{0, 0, 150, 150}, &host, 9));
    for (const char* text : {"a", "c"}) list.SetItemData(list.AddString(text), static_cast<DWORD_PTR>(text[0]));
    EXPECT_EQ(list.InsertString(1, "b"), 1);
    list.SetItemData(1, 'b');
    EXPECT_EQ(list.InsertString(-1, "d"), 3);
    EXPECT_EQ(list.InsertString(5, "x"), LB_ERR);
    EXPECT_EQ(list.DeleteString(0), 3);
    EXPECT_EQ(list.DeleteString(3), LB_ERR);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetText(0), "b");
    EXPECT_EQ(list.GetItemData(0), static_cast<DWORD_PTR>('b'));
    EXPECT_EQ(list.GetItemData(1), static_cast<DWORD_PTR>('c'));
    EXPECT_EQ(list.GetText(2), "d");
    host.DestroyWindow();
}

// A drag that starts on the selected item and ends beside the items (a
// map dragged out of the list onto a canvas) leaves the selection alone; a
// click on another item selects it.
TEST(OwnerDrawListBox, ADragOutOfTheListKeepsTheSelection) {
    ListHost host;
    ASSERT_TRUE(host.Create(330));
    PaintedList list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_NOTIFY | LBS_OWNERDRAWVARIABLE, RECT{0, 0, 150, 150}, &host, 9));
    for (int i = 0; i < 3; ++i) list.AddString(QString());
    host.ShowWindow(SW_SHOW);
    QWidget* viewport = static_cast<QListWidget*>(list.GetWidget())->viewport();
    RECT first{}, second{};
    list.GetItemRect(0, &first);
    list.GetItemRect(1, &second);
    struct Case {
        int selectedBefore;
        QPoint press, release;
        int selectedAfter;
    };
    const QPoint outside(140, 145);  // below the last item
    const Case cases[] = {{0, QPoint(10, first.top + 5), outside, 0},
                          {-1, QPoint(10, second.top + 5), outside, 1},
                          {0, QPoint(10, second.top + 5), QPoint(10, second.top + 5), 1}};
    auto send = [viewport](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    };
    for (const Case& c : cases) {
        list.SetCurSel(c.selectedBefore);
        send(QEvent::MouseButtonPress, c.press, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, c.release, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, c.release, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(list.GetCurSel(), c.selectedAfter) << c.press.y() << " to " << c.release.y();
    }
    host.DestroyWindow();
}

}  // namespace
