// List views, tree views, image lists, date pickers and frames, driven as a
// user would and seen through the notifications their parent gets.
#include "platform/ui/date_time_ctrl.h"
#include "platform/ui/dc.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame_wnd.h"
#include "platform/ui/image_list.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/menu.h"
#include "platform/ui/cmd_ui.h"
#include "platform/ui/tests/menu_actions.h"
#include "platform/ui/tree_ctrl.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace ui;

constexpr UINT IDC_LIST = 2001;
constexpr UINT IDC_TREE = 2002;
constexpr UINT IDC_DATE = 2003;

// A page that records what its controls tell it and answers owner-data cells.
class HostDlg : public CDialog {
public:
    // The starting size leaves room for the controls that the tests place at fixed rectangles.
    HostDlg() : CDialog(300) { SetInitialSize(400, 300); }
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == WM_NOTIFY) {
            auto* h = reinterpret_cast<NMHDR*>(l);
            if (h->code == LVN_GETDISPINFO) {
                auto* info = reinterpret_cast<NMLVDISPINFO*>(l);
                ++cellsAsked;
                // Adding the index to '0' gives one readable digit, so this works for rows and
                // columns 0 to 9. Row 3, column 1 becomes "r3c1".
                const std::u16string text = u"r" + std::u16string(1, static_cast<char16_t>(u'0' + info->item.iItem)) +
                                            u"c" + std::u16string(1, static_cast<char16_t>(u'0' + info->item.iSubItem));
                if (info->item.mask & LVIF_TEXT) {
                    // Cut to the buffer the control hands out.
                    const size_t n = std::min(text.size(), static_cast<size_t>(info->item.cchTextMax - 1));
                    std::copy_n(text.data(), n, info->item.pszText);
                    // The control's buffer needs a terminator, which is why the copy stops one
                    // character short of cchTextMax.
                    info->item.pszText[n] = 0;
                }
                // Even rows get image 0 and odd rows image 1, so a test can tell that the row
                // number came through.
                if (info->item.mask & LVIF_IMAGE) info->item.iImage = info->item.iItem % 2;
                // Cell requests are counted but kept out of notices, because painting may send
                // many of them and would upset the exact comparisons.
                return 0;
            }
            // An item of -1 stands for a notice with no row, and also for codes that are not
            // unpacked below.
            Notice n{h->code, -1, 0, 0};
            if (h->code == LVN_ITEMCHANGED || h->code == LVN_COLUMNCLICK) {
                auto* lv = reinterpret_cast<NMLISTVIEW*>(l);
                // Both codes come with NMLISTVIEW, but a column click has iItem -1 and names the
                // column in iSubItem. A click on column 2 is thus stored with item 2.
                n = Notice{h->code, lv->iItem != -1 ? lv->iItem : lv->iSubItem, lv->uOldState, lv->uNewState};
            } else if (h->code == NM_CLICK && h->idFrom == IDC_LIST) {
                // NM_CLICK is shared by several controls and only the list's carries an
                // NMITEMACTIVATE, hence the check of idFrom. A click in the tree keeps -1.
                n.item = reinterpret_cast<NMITEMACTIVATE*>(l)->iItem;
            } else if (h->code == LVN_KEYDOWN) {
                // The virtual key code takes the place of the row.
                n.item = reinterpret_cast<NMLVKEYDOWN*>(l)->wVKey;
            } else if (h->code == TVN_SELCHANGED || h->code == TVN_SELCHANGING || h->code == TVN_ITEMEXPANDING ||
                       h->code == TVN_ITEMEXPANDED || h->code == TVN_DELETEITEM) {
                auto* tv = reinterpret_cast<NMTREEVIEW*>(l);
                // A deletion describes the item in itemOld, the other tree notices in itemNew.
                // Items are recorded by the lParam given at insertion, which is easier to read in
                // an expectation than a handle.
                n.item = static_cast<int>(h->code == TVN_DELETEITEM ? tv->itemOld.lParam : tv->itemNew.lParam);
                // Tree notices use oldState for the action: a TVE_ code when expanding, a TVC_
                // code when selecting.
                n.oldState = tv->action;
                // Stored before the refusals below, so a refused attempt is still seen. This
                // branch returns by itself, otherwise the shared push further down would store the
                // notice twice.
                notices.push_back(n);
                // TRUE in answer to a "changing" or "expanding" notice vetoes it. The matching
                // "changed" or "expanded" notice should then not follow.
                if (h->code == TVN_SELCHANGING && refuseSelection) return TRUE;
                if (h->code == TVN_ITEMEXPANDING && refuseExpand) return TRUE;
                return CDialog::WindowProc(msg, w, l);
            } else if (h->code == DTN_DATETIMECHANGE) {
                // The year alone is enough to tell which date was chosen.
                n.item = reinterpret_cast<NMDATETIMECHANGE*>(l)->st.wYear;
            }
            notices.push_back(n);
        }
        return CDialog::WindowProc(msg, w, l);
    }
    // One flat record for all notices. What item and oldState mean depends on the code, as filled
    // in by WindowProc above.
    struct Notice {
        UINT code;
        int item;
        UINT oldState;
        UINT newState;
        bool operator==(const Notice&) const = default;
    };
    std::vector<Notice> notices;
    int cellsAsked = 0;
    // Switches a test flips between steps to veto the next tree selection or expansion.
    bool refuseSelection = false;
    bool refuseExpand = false;
};

TEST(ListView, ReportWithCheckBoxesDrivenByTheUser) {
    HostDlg dlg;
    ASSERT_TRUE(dlg.Create(300));
    CListCtrl list;
    ASSERT_TRUE(list.Create(LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_VISIBLE, RECT{10, 10, 390, 200}, &dlg,
                            IDC_LIST));
    list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    EXPECT_EQ(list.InsertColumn(0, "", LVCFMT_LEFT, 25), 0);
    EXPECT_EQ(list.InsertColumn(1, "Site Name", LVCFMT_LEFT, 100), 1);
    EXPECT_EQ(list.InsertColumn(9, "Status", LVCFMT_LEFT, 120), 2);  // past the end appends
    EXPECT_EQ(list.InsertColumn(-1, "x"), -1);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(list.InsertItem(i, ""), i);
        list.SetItemText(i, 1, QString("Site %1").arg(i + 1));
        list.SetItemText(i, 2, "Ready");
        list.SetItemData(i, 100 + i);
    }
    EXPECT_EQ(list.InsertItem(1, "first"), 1);  // inserted rows push the others down
    // The row holding 101 was row 1 before the insertion; its data has moved along with it to row
    // 2.
    EXPECT_EQ(list.GetItemData(2), 101u);
    ASSERT_TRUE(list.DeleteItem(1));
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemText(2, 1), "Site 3");
    EXPECT_EQ(list.GetItemText(7, 1), QString());  // bad cells: empty, no crash
    EXPECT_EQ(list.GetItemText(0, 9), QString());
    EXPECT_FALSE(list.SetItemText(5, 0, "x"));
    EXPECT_EQ(list.GetColumnWidth(1), 100);

    // Filling the list may have sent notices of its own, so the record starts afresh before the
    // part under test.
    dlg.notices.clear();
    // The user ticks row 1's box, then code ticks row 2 (Win32 tells both).
    ASSERT_TRUE(list.ClickCheckBox(1));
    ASSERT_TRUE(list.SetCheck(2, TRUE));
    EXPECT_TRUE(list.SetCheck(2, TRUE));  // no change: no notice
    ASSERT_TRUE(list.ClickCheckBox(1));   // and off again
    using N = HostDlg::Notice;
    // Four calls give three notices, because ticking row 2 a second time changes nothing. The old
    // and new values hold the check state alone, with no selection bits, so ticking a box does not
    // select its row.
    EXPECT_EQ(dlg.notices, (std::vector<N>{{LVN_ITEMCHANGED, 1, LVIS_UNCHECKED, LVIS_CHECKED},
                                           {LVN_ITEMCHANGED, 2, LVIS_UNCHECKED, LVIS_CHECKED},
                                           {LVN_ITEMCHANGED, 1, LVIS_CHECKED, LVIS_UNCHECKED}}));
    EXPECT_FALSE(list.GetCheck(1));
    EXPECT_TRUE(list.GetCheck(2));

    // Clicks select one row at a time; the old row is told first.
    dlg.notices.clear();
    ASSERT_TRUE(list.ClickItem(0));
    ASSERT_TRUE(list.ClickItem(2));
    // Item changes that do not touch the selected bit, such as a move of the focus, are filtered
    // out. All other codes are kept, so the place of NM_CLICK in the order is checked too.
    std::vector<N> selection;
    for (const N& n : dlg.notices)
        if (n.code != LVN_ITEMCHANGED || ((n.oldState | n.newState) & LVIS_SELECTED)) selection.push_back(n);
    // The second click gives three entries: row 0 loses the selection, row 2 gains it, then the
    // click itself is told.
    EXPECT_EQ(selection, (std::vector<N>{{LVN_ITEMCHANGED, 0, 0, LVIS_SELECTED},
                                         {NM_CLICK, 0, 0, 0},
                                         {LVN_ITEMCHANGED, 0, LVIS_SELECTED, 0},
                                         {LVN_ITEMCHANGED, 2, 0, LVIS_SELECTED},
                                         {NM_CLICK, 2, 0, 0}}));
    // The search starts after the given row, so -1 covers the list from row 0, and starting from 2
    // does not find row 2 again.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(list.GetNextItem(2, LVNI_SELECTED), -1);
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    POSITION pos = list.GetFirstSelectedItemPosition();
    // The call returns the row and moves pos on. With a single row selected pos becomes 0, which
    // ends the usual loop.
    EXPECT_EQ(list.GetNextSelectedItem(pos), 2);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(list.GetItemState(2, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_TRUE(list.EnsureVisible(2, FALSE));
    EXPECT_FALSE(list.EnsureVisible(3, FALSE));

    dlg.notices.clear();
    EXPECT_TRUE(list.ClickColumn(2));
    // The columns are 0, 1 and 2, so 3 is refused and must leave no notice in the comparison
    // below.
    EXPECT_FALSE(list.ClickColumn(3));
    list.PressKey(VK_DELETE);
    EXPECT_EQ(dlg.notices,
              (std::vector<N>{{LVN_COLUMNCLICK, 2, 0, 0}, {LVN_KEYDOWN, static_cast<int>(VK_DELETE), 0, 0}}));

    // A real mouse click on an empty area: NM_CLICK with no row.
    dlg.notices.clear();
    QWidget* viewport = static_cast<QAbstractScrollArea*>(list.GetWidget())->viewport();
    ASSERT_NE(viewport, nullptr);
    // Five pixels in from the bottom right corner, well below the three short rows.
    const QPointF empty(viewport->width() - 5, viewport->height() - 5);
    QMouseEvent press(QEvent::MouseButtonPress, empty, viewport->mapToGlobal(empty), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Qt gives the buttons still held after the event, so a release names the left button as the
    // cause but none as held.
    QMouseEvent release(QEvent::MouseButtonRelease, empty, viewport->mapToGlobal(empty), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QApplication::sendEvent(viewport, &release);
    // Searched for rather than compared with the whole record, since a click on empty space may
    // bring other notices as well.
    EXPECT_NE(std::find(dlg.notices.begin(), dlg.notices.end(), N{NM_CLICK, -1, 0, 0}), dlg.notices.end());
    dlg.DestroyWindow();
}

TEST(ListView, OwnerDataAsksTheParentForTexts) {
    HostDlg dlg;
    ASSERT_TRUE(dlg.Create(300));
    CListCtrl list;
    ASSERT_TRUE(
        list.Create(LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | WS_VISIBLE, RECT{10, 10, 390, 200}, &dlg, IDC_LIST));
    list.InsertColumn(0, "Subject", LVCFMT_LEFT, 200);
    list.InsertColumn(1, "From", LVCFMT_LEFT, 100);
    // An owner-data list holds a row count and no rows, so an insertion is refused.
    EXPECT_EQ(list.InsertItem(0, "no rows of its own"), -1);
    ASSERT_TRUE(list.SetItemCountEx(5, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL));
    EXPECT_EQ(list.GetItemCount(), 5);
    // Setting the count may already have asked for cells; the exact count starts here.
    dlg.cellsAsked = 0;
    EXPECT_EQ(list.GetItemText(3, 1), "r3c1");
    EXPECT_EQ(list.GetItemText(4, 0), "r4c0");
    EXPECT_EQ(list.GetItemImage(3), 1);
    // Two texts and one image make three requests. Nothing is cached between them, and image 1 for
    // row 3 is 3 % 2.
    EXPECT_EQ(dlg.cellsAsked, 3);
    EXPECT_EQ(list.GetItemText(5, 0), QString());  // past the rows: the parent is not asked
    EXPECT_EQ(dlg.cellsAsked, 3);
    // Painting asks for what is shown.
    (void)list.GetWidget()->grab();
    // How many cells a paint asks for depends on the layout, so the test demands just that there
    // are more.
    EXPECT_GT(dlg.cellsAsked, 3);
    ASSERT_TRUE(list.ClickItem(1));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
    // Shrinking from 5 rows to 2 keeps row 1 and its selection; shrinking to 1 removes row 1 and
    // the selection with it.
    ASSERT_TRUE(list.SetItemCountEx(2));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);  // rows kept keep their selection
    ASSERT_TRUE(list.SetItemCountEx(1));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
    EXPECT_FALSE(list.SetItemCountEx(-1));
    dlg.DestroyWindow();
}

// A tree whose items are dragged under another parent, as a derived control
// does it: the drag starts from its own TVN_BEGINDRAG, the mouse is captured,
// the drop target follows the cursor and the release moves the item.
class DragTree : public CTreeCtrl {
public:
    BOOL OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result) override {
        // The pointer is read only once msg is known to be WM_NOTIFY, as lParam means something
        // else in other messages.
        auto* h = reinterpret_cast<NMHDR*>(l);
        if (msg == WM_NOTIFY && h->code == TVN_BEGINDRAG) {
            auto* tv = reinterpret_cast<NMTREEVIEW*>(l);
            // A non-null handle also marks a drag in progress, and WindowProc relies on that.
            dragged = tv->itemNew.hItem;
            SelectItem(dragged);
            // The caller owns the returned image list, so it goes into the unique_ptr. A null
            // result is allowed for: the drag then runs without a picture.
            image.reset(CreateDragImage(dragged));
            if (image) {
                // BeginDrag chooses the image and its hot spot, and DragEnter then shows it over
                // this window, so the order matters.
                image->BeginDrag(0, POINT{0, 0});
                CImageList::DragEnter(this, tv->ptDrag);
            }
            // With the mouse captured, moves and the release still arrive here when the cursor
            // leaves the tree, so a drag cannot be left hanging.
            SetCapture();
            *result = 0;
            return TRUE;  // the parent is not told
        }
        return CTreeCtrl::OnChildNotify(msg, w, l, result);
    }
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        if (dragged && msg == WM_MOUSEMOVE) {
            // The GET_ macros keep the sign. During capture the cursor can be left of or above the
            // tree, where the coordinates are negative.
            const POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
            CImageList::DragMove(pt);
            // Off any item HitTest gives null, which clears the highlight, so a release there
            // moves nothing.
            SelectDropTarget(HitTest(pt));
        } else if (dragged && msg == WM_LBUTTONUP) {
            // The picture is taken away and the capture given back before the tree changes, so no
            // drag image lies over items being moved.
            CImageList::DragLeave(this);
            CImageList::EndDrag();
            ReleaseCapture();
            // The highlighted item is the only record of the drop target, so it must be read
            // before the next line clears it.
            const HTREEITEM target = GetDropHilightItem();
            SelectDropTarget(nullptr);
            // MoveItem gives null when it refuses, for instance for a drop onto the item itself,
            // and moved then stays false.
            if (target) moved = MoveItem(dragged, target) != nullptr;
            // Cleared last, because MoveItem still needs the handle. From here on mouse messages
            // are ordinary ones again.
            dragged = nullptr;
        }
        return CTreeCtrl::WindowProc(msg, w, l);
    }
    HTREEITEM dragged = nullptr;
    bool moved = false;
    // Owns the drag picture, which has to outlive the OnChildNotify call that made it, since later
    // moves still draw it.
    std::unique_ptr<CImageList> image;
};

// Sends one mouse event straight to a widget. The event is handled before the call returns, so a
// test can check the result on the next line. Mind the order: held buttons come first here, then
// the button that changed, the reverse of QMouseEvent.
void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons, Qt::MouseButton button) {
    QMouseEvent e(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

TEST(TreeView, BuiltExpandedSelectedAndDragged) {
    HostDlg dlg;
    ASSERT_TRUE(dlg.Create(300));
    DragTree tree;
    ASSERT_TRUE(tree.Create(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_VISIBLE,
                            RECT{10, 10, 260, 290}, &dlg, IDC_TREE));
    // Three images of 16 by 16 side by side, so index 1, used by Group A, exists.
    QImage strip(16 * 3, 16, QImage::Format_RGB32);
    strip.fill(Qt::black);
    CImageList images;
    ASSERT_TRUE(images.Create(strip, 16, 7, RGB(0, 0, 0)));
    tree.SetImageList(&images, TVSIL_NORMAL);

    // The mask says which of the following arguments count. The number before the parent is the
    // item's lParam, by which the recorded notices name it.
    const HTREEITEM groupA = tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, "Group A", 1, 1,
                                             0, 0, 1, TVI_ROOT, TVI_LAST);
    const HTREEITEM groupB = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "Group B", 0, 0, 0, 0, 2, TVI_ROOT, TVI_LAST);
    const HTREEITEM site1 = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "Site 1", 0, 0, 0, 0, 11, groupA, TVI_LAST);
    const HTREEITEM site2 = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "Site 2", 0, 0, 0, 0, 12, groupA, TVI_LAST);
    // Inserted last but placed first, so the children of Group A stand as Site 0, Site 1, Site 2.
    const HTREEITEM site0 = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "Site 0", 0, 0, 0, 0, 10, groupA, TVI_FIRST);
    ASSERT_TRUE(groupA && groupB && site1 && site2 && site0);
    // A handle the tree never gave out must be turned down, not followed as a pointer.
    EXPECT_EQ(tree.InsertItem("bad parent", reinterpret_cast<HTREEITEM>(uintptr_t{999999})), nullptr);
    EXPECT_EQ(tree.InsertItem("bad after", groupB, site1), nullptr);  // not a child of Group B

    // Walking the tree.
    struct Walk {
        HTREEITEM from;
        UINT code;
        HTREEITEM expect;
    };
    // The expected shape is Group A with Site 0, 1 and 2, then Group B. Null marks the end of a
    // chain or a missing relative, and the code printed on failure tells which relation broke.
    for (const Walk& w :
         {Walk{nullptr, TVGN_ROOT, groupA}, Walk{groupA, TVGN_NEXT, groupB}, Walk{groupB, TVGN_NEXT, nullptr},
          Walk{groupB, TVGN_PREVIOUS, groupA}, Walk{groupA, TVGN_CHILD, site0}, Walk{site0, TVGN_NEXT, site1},
          Walk{site2, TVGN_PARENT, groupA}, Walk{groupA, TVGN_PARENT, nullptr}, Walk{site1, TVGN_CHILD, nullptr}})
        EXPECT_EQ(tree.GetNextItem(w.from, w.code), w.expect) << w.code;
    EXPECT_EQ(tree.GetItemData(site2), 12u);
    // Starting at -1 shows that the call really filled the values in.
    int image = -1, selImage = -1;
    ASSERT_TRUE(tree.GetItemImage(groupA, image, selImage));
    EXPECT_EQ(image, 1);
    EXPECT_EQ(tree.GetCount(), 5u);

    // Expanding by code says nothing; the user's expansion is asked first
    // and can be refused.
    dlg.notices.clear();
    ASSERT_TRUE(tree.Expand(groupA, TVE_EXPAND));
    EXPECT_FALSE(tree.Expand(site1, TVE_EXPAND));  // no children
    EXPECT_TRUE(dlg.notices.empty());
    EXPECT_EQ(tree.GetItemState(groupA, TVIS_EXPANDED), TVIS_EXPANDED);
    dlg.refuseExpand = true;
    // The click counts as done although the parent vetoes it, so the call succeeds and the group
    // stays open.
    ASSERT_TRUE(tree.ClickExpandButton(groupA));
    EXPECT_EQ(tree.GetItemState(groupA, TVIS_EXPANDED), TVIS_EXPANDED);
    dlg.refuseExpand = false;
    ASSERT_TRUE(tree.ClickExpandButton(groupA));
    EXPECT_EQ(tree.GetItemState(groupA, TVIS_EXPANDED), 0u);
    ASSERT_TRUE(tree.ClickExpandButton(groupA));
    using N = HostDlg::Notice;
    // The refused click leaves a lone ITEMEXPANDING. The two accepted ones, closing and then
    // opening, each leave a pair. The 1 is Group A's lParam.
    EXPECT_EQ(dlg.notices, (std::vector<N>{{TVN_ITEMEXPANDING, 1, TVE_COLLAPSE, 0},
                                           {TVN_ITEMEXPANDING, 1, TVE_COLLAPSE, 0},
                                           {TVN_ITEMEXPANDED, 1, TVE_COLLAPSE, 0},
                                           {TVN_ITEMEXPANDING, 1, TVE_EXPAND, 0},
                                           {TVN_ITEMEXPANDED, 1, TVE_EXPAND, 0}}));

    // Selection by code and by the user both notify; a refusal keeps the old one.
    dlg.notices.clear();
    ASSERT_TRUE(tree.SelectItem(site1));
    ASSERT_TRUE(tree.ClickItem(site2));
    dlg.refuseSelection = true;
    EXPECT_FALSE(tree.SelectItem(groupB));
    dlg.refuseSelection = false;
    EXPECT_EQ(tree.GetSelectedItem(), site2);
    // The action tells code (TVC_UNKNOWN) from the mouse (TVC_BYMOUSE). The refused choice of
    // Group B ends after SELCHANGING, and NM_CLICK has -1 because the host unpacks a row for the
    // list alone.
    EXPECT_EQ(dlg.notices, (std::vector<N>{{TVN_SELCHANGING, 11, TVC_UNKNOWN, 0},
                                           {TVN_SELCHANGED, 11, TVC_UNKNOWN, 0},
                                           {TVN_SELCHANGING, 12, TVC_BYMOUSE, 0},
                                           {TVN_SELCHANGED, 12, TVC_BYMOUSE, 0},
                                           {NM_CLICK, -1, 0, 0},
                                           {TVN_SELCHANGING, 2, TVC_UNKNOWN, 0}}));
    // The raw message must reach the same selection as the method does, with the handle in lParam.
    EXPECT_EQ(tree.SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(site0)), TRUE);
    EXPECT_EQ(tree.GetSelectedItem(), site0);

    // Drag "Site 1" onto "Group B" with the mouse.
    QWidget* viewport = static_cast<QTreeWidget*>(tree.GetWidget())->viewport();
    RECT from{}, to{};
    // TRUE asks for the rectangle of the label alone, so a point three pixels inside it hits the
    // item and not the button or the indent.
    ASSERT_TRUE(tree.GetItemRect(site1, &from, TRUE));
    ASSERT_TRUE(tree.GetItemRect(groupB, &to, TRUE));
    UINT flags = 0;
    EXPECT_EQ(tree.HitTest(POINT{from.left + 3, from.top + 3}, &flags), site1);
    EXPECT_TRUE(flags & TVHT_ONITEM);
    // Item rectangles are relative to the tree, mouse events to its viewport, so the points have
    // to be converted.
    const QPoint a = viewport->mapFrom(tree.GetWidget(), QPoint(from.left + 3, (from.top + from.bottom) / 2));
    const QPoint b = viewport->mapFrom(tree.GetWidget(), QPoint(to.left + 3, (to.top + to.bottom) / 2));
    dlg.notices.clear();
    SendMouse(viewport, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    // A drag begins once the cursor has moved at least startDragDistance from the press; two more
    // pixels put it clearly past that. A move has no button of its own, hence NoButton.
    SendMouse(viewport, QEvent::MouseMove, a + QPoint(0, QApplication::startDragDistance() + 2), Qt::LeftButton,
              Qt::NoButton);
    // The steps below make no sense without a running drag, so the test stops here if none began.
    ASSERT_EQ(tree.dragged, site1);
    EXPECT_EQ(tree.GetSelectedItem(), site1);
    POINT shown{};
    // Succeeds while an image is being dragged. The same call after the release must fail, which
    // shows that EndDrag was reached.
    EXPECT_TRUE(CImageList::GetDragPosition(&shown));
    // This move makes DragTree hit-test Group B and highlight it; the release then takes the
    // highlighted item as its target.
    SendMouse(viewport, QEvent::MouseMove, b, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(tree.GetDropHilightItem(), groupB);
    EXPECT_EQ(tree.GetItemState(groupB, TVIS_DROPHILITED), TVIS_DROPHILITED);
    SendMouse(viewport, QEvent::MouseButtonRelease, b, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(tree.moved);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_FALSE(CImageList::GetDragPosition(&shown));
    EXPECT_EQ(tree.GetParentItem(site1), groupB);  // same handle, new parent
    EXPECT_EQ(tree.GetItemData(site1), 11u);
    EXPECT_EQ(tree.GetNextSiblingItem(site0), site2);
    EXPECT_EQ(tree.GetDropHilightItem(), nullptr);
    for (const N& n : dlg.notices) EXPECT_NE(n.code, TVN_BEGINDRAG);  // the control took it
    // Moving an item into its own child is refused.
    EXPECT_EQ(tree.MoveItem(groupA, site0), nullptr);
    EXPECT_EQ(tree.MoveItem(groupA, groupA), nullptr);

    // Deleting tells of every item, children first, and the handles die.
    dlg.notices.clear();
    ASSERT_TRUE(tree.DeleteItem(groupA));
    // The lParams 10, 12 and 1 are Site 0, Site 2 and the group itself. Site 1 is absent because
    // it now belongs to Group B.
    EXPECT_EQ(dlg.notices,
              (std::vector<N>{{TVN_DELETEITEM, 10, 0, 0}, {TVN_DELETEITEM, 12, 0, 0}, {TVN_DELETEITEM, 1, 0, 0}}));
    EXPECT_FALSE(tree.IsItem(site0));
    EXPECT_EQ(tree.GetSelectedItem(), site1);  // it was moved out of the group
    // Handles of deleted items have to fail quietly in each of these calls, since callers may
    // still hold them.
    EXPECT_FALSE(tree.SetItemText(site0, "gone"));
    EXPECT_EQ(tree.GetItemText(groupA), QString());
    EXPECT_FALSE(tree.SelectItem(site2));
    EXPECT_FALSE(tree.DeleteItem(site2));
    // The rest goes with the window, each item told.
    dlg.notices.clear();
    tree.DestroyWindow();
    // Site 1 goes before its parent, Group B. The tree is destroyed while the dialog still exists,
    // so there is somebody to tell.
    EXPECT_EQ(dlg.notices, (std::vector<N>{{TVN_DELETEITEM, 11, 0, 0}, {TVN_DELETEITEM, 2, 0, 0}}));
    dlg.DestroyWindow();
}

TEST(ImageList, StripCutAndDrawnWithTheMaskColour) {
    QImage strip(8 * 3, 8, QImage::Format_RGB32);
    // Magenta fills the strip and is later named as the mask colour, so whatever is not painted
    // over counts as transparent.
    strip.fill(QColor(255, 0, 255));
    for (int x = 2; x < 6; ++x)
        for (int y = 2; y < 6; ++y) {
            strip.setPixelColor(x, y, Qt::red);
            // The offset of 16 is two widths of 8, which puts the blue square in image 2. Image 1
            // stays nothing but mask.
            strip.setPixelColor(16 + x, y, Qt::blue);
        }
    CImageList list;
    ASSERT_TRUE(list.Create(strip, 8, 4, RGB(255, 0, 255)));
    EXPECT_EQ(list.GetImageCount(), 3);
    // Add returns the index of the first image it appended. The strip brings three more, so the
    // valid indices now run from 0 to 5 and removing 6 fails.
    EXPECT_EQ(list.Add(strip, RGB(255, 0, 255)), 3);
    EXPECT_EQ(list.Add(QImage(8, 5, QImage::Format_RGB32), 0), -1);  // not as high as the list
    EXPECT_EQ(list.Add(QImage(), 0), -1);
    EXPECT_FALSE(list.Remove(6));
    ASSERT_TRUE(list.Remove(3));
    CImageList bad;
    // A width of zero cannot cut a strip, and a null image has nothing to cut.
    EXPECT_FALSE(bad.Create(strip, 0, 1, 0));
    EXPECT_FALSE(bad.Create(QImage(), 8, 1, 0));

    CBitmap target;
    ASSERT_TRUE(target.CreateBitmap(20, 10));
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    dc.SelectObject(&target);
    // The green ground appears neither in the strip nor as the mask, so a green pixel proves that
    // nothing was drawn there.
    dc.FillSolidRect(0, 0, 20, 10, RGB(0, 255, 0));
    ASSERT_TRUE(list.Draw(&dc, 0, POINT{0, 0}, ILD_TRANSPARENT));
    ASSERT_TRUE(list.Draw(&dc, 2, POINT{10, 0}, ILD_TRANSPARENT));
    EXPECT_FALSE(list.Draw(&dc, 7, POINT{0, 0}, ILD_TRANSPARENT));
    EXPECT_FALSE(list.Draw(nullptr, 0, POINT{0, 0}, ILD_TRANSPARENT));
    struct Sample {
        int x, y;
        COLORREF colour;
    };
    // Point (3,3) is in the red square and (0,0) is masked. Point (13,3) is (3,3) of the image
    // drawn at x = 10, so blue. Point (19,9) lies beyond that image, which ends at x = 17 and y =
    // 7.
    for (const Sample& s : {Sample{3, 3, RGB(255, 0, 0)}, Sample{0, 0, RGB(0, 255, 0)}, Sample{13, 3, RGB(0, 0, 255)},
                            Sample{19, 9, RGB(0, 255, 0)}})
        EXPECT_EQ(dc.GetPixel(s.x, s.y), s.colour) << s.x << "," << s.y;
    // Takes the bitmap out of the device context before either goes out of scope. The cast gives
    // the null a type, so the call for bitmaps is meant.
    dc.SelectObject(static_cast<CBitmap*>(nullptr));
}

TEST(DateTime, SetReadBackRangeAndUserChange) {
    HostDlg dlg;
    ASSERT_TRUE(dlg.Create(300));
    CDateTimeCtrl date;
    ASSERT_TRUE(date.Create(DTS_SHORTDATECENTURYFORMAT | WS_VISIBLE, RECT{10, 10, 200, 34}, &dlg, IDC_DATE));
    ASSERT_TRUE(date.SetFormat("yyyy'-'MM'-'dd HH':'mm':'ss"));
    dlg.notices.clear();
    // The third field is the day of the week. It is given as 0 and not believed: reading back
    // gives 6, worked out from the date.
    const SYSTEMTIME set{2009, 3, 0, 14, 13, 45, 30, 0};
    ASSERT_TRUE(date.SetTime(&set));
    SYSTEMTIME got{};
    ASSERT_EQ(date.GetTime(&got), static_cast<DWORD>(GDT_VALID));
    EXPECT_EQ(got.wYear, 2009);
    EXPECT_EQ(got.wMonth, 3);
    EXPECT_EQ(got.wDay, 14);
    EXPECT_EQ(got.wDayOfWeek, 6);  // a Saturday
    EXPECT_EQ(got.wHour, 13);
    EXPECT_EQ(got.wMinute, 45);
    EXPECT_EQ(got.wSecond, 30);
    EXPECT_TRUE(dlg.notices.empty());            // code changes notify nothing
    EXPECT_EQ(date.GetWindowText(), QString());  // the picker shows no window text of its own

    // One fault each: month 13, 30 February, hour 24 and year 0. A refused time must not be
    // adjusted to a near one.
    for (const SYSTEMTIME& bad : {SYSTEMTIME{2009, 13, 0, 1, 0, 0, 0, 0}, SYSTEMTIME{2009, 2, 0, 30, 0, 0, 0, 0},
                                  SYSTEMTIME{2009, 1, 0, 1, 24, 0, 0, 0}, SYSTEMTIME{0, 1, 0, 1, 0, 0, 0, 0}})
        EXPECT_FALSE(date.SetTime(&bad)) << bad.wMonth << "/" << bad.wDay;
    EXPECT_FALSE(date.SetTime(nullptr));

    const SYSTEMTIME lo{2008, 1, 0, 1, 0, 0, 0, 0}, hi{2010, 12, 0, 31, 23, 59, 59, 0};
    ASSERT_TRUE(date.SetRange(&lo, &hi));
    SYSTEMTIME range[2]{};
    // Both flags together say that a lower and an upper limit are set.
    EXPECT_EQ(date.GetRange(range), GDTR_MIN | GDTR_MAX);
    EXPECT_EQ(range[0].wYear, 2008);
    EXPECT_EQ(range[1].wYear, 2010);
    // One second after the upper limit, so this tests the edge itself.
    const SYSTEMTIME outside{2011, 1, 0, 1, 0, 0, 0, 0};
    EXPECT_FALSE(date.SetTime(&outside));
    // Limits in the wrong order are refused, not swapped.
    EXPECT_FALSE(date.SetRange(&hi, &lo));

    const SYSTEMTIME chosen{2010, 6, 0, 1, 8, 0, 0, 0};
    date.SetReadOnly(TRUE);  // the user cannot change a read-only picker; code can
    EXPECT_TRUE(date.IsReadOnly());
    // ChooseTime stands for the user's choice, so unlike SetTime it obeys the read-only state and
    // tells the parent when it succeeds.
    EXPECT_FALSE(date.ChooseTime(chosen));
    EXPECT_TRUE(dlg.notices.empty());
    date.SetReadOnly(FALSE);
    ASSERT_TRUE(date.ChooseTime(chosen));
    EXPECT_EQ(dlg.notices, (std::vector<HostDlg::Notice>{{DTN_DATETIMECHANGE, 2010, 0, 0}}));

    // A time picker still holds the whole date and time.
    CDateTimeCtrl time;
    ASSERT_TRUE(time.Create(DTS_TIMEFORMAT | WS_VISIBLE, RECT{10, 40, 200, 64}, &dlg, IDC_DATE + 1));
    ASSERT_TRUE(time.SetTime(&set));
    ASSERT_EQ(time.GetTime(&got), static_cast<DWORD>(GDT_VALID));
    EXPECT_EQ(std::vector<int>({got.wYear, got.wMonth, got.wDay, got.wHour, got.wMinute, got.wSecond}),
              std::vector<int>({2009, 3, 14, 13, 45, 30}));
    dlg.DestroyWindow();
}

TEST(DateTime, Win32PictureFormatsBecomeQtOnes) {
    struct Case {
        const char* win32;
        const char* qt;
    };
    // Quoted text passes through, doubled quotes included. Qt has just yy and yyyy for years, so y
    // and yyy are widened; tt and t become AP and A; and a letter without a meaning, such as Q, is
    // quoted to show as itself.
    for (const Case& c : {Case{"yyyy'-'MM'-'dd", "yyyy'-'MM'-'dd"}, Case{"hh':'mm tt", "hh':'mm AP"},
                          Case{"H:mm:ss", "H:mm:ss"}, Case{"dddd, MMMM d, yyy", "dddd, MMMM d, yyyy"}, Case{"y", "yy"},
                          Case{"'It''s' t", "'It''s' A"}, Case{"Q", "'Q'"}})
        EXPECT_EQ(DateTimeFormatToQt(c.win32), c.qt) << c.win32;
}

constexpr UINT ID_VIEW_OSD_CHANNEL = 2051;
constexpr UINT ID_VIEW_OSD_SITE = 2052;
constexpr UINT ID_FILE_EXIT = 2005;

// The view inside the frame. It notes each command that reaches it and passes it on, so a test can
// see what the frame left over.
class PageView : public CFormView {
public:
    PageView() : CFormView(101) {}
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == WM_COMMAND) commands.push_back(LOWORD(w));
        return CFormView::WindowProc(msg, w, l);
    }
    void OnUpdateCmdUI(CCmdUI* ui) override {
        // Touches this one item and leaves the others as the frame set them.
        if (ui->m_nID == ID_VIEW_OSD_SITE) ui->Enable(FALSE);
    }
    std::vector<WORD> commands;
};

class MainFrame : public CFrameWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        // Returning here keeps the command from the view. Other commands go on to CFrameWnd, which
        // offers them to the active view.
        if (msg == WM_COMMAND && LOWORD(w) == ID_VIEW_OSD_CHANNEL) {
            // The menu is not changed here; the check mark follows when OnUpdateCmdUI next runs.
            osdChannel = !osdChannel;
            commands.push_back(LOWORD(w));
            return 0;
        }
        return CFrameWnd::WindowProc(msg, w, l);
    }
    void OnUpdateCmdUI(CCmdUI* ui) override {
        // Counts calls, one for each item being updated, not one for each menu shown.
        ++updates;
        if (ui->m_nID == ID_VIEW_OSD_CHANNEL) ui->SetCheck(osdChannel ? 1 : 0);
        CFrameWnd::OnUpdateCmdUI(ui);  // the view has its say
    }
    bool osdChannel = false;
    int updates = 0;
    std::vector<WORD> commands;
};

TEST(Frame, MenuCommandReachesTheFrameWithStatesUpdatedBeforeShowing) {
    CMenu menu;
    ASSERT_TRUE(menu.CreateMenu());
    CMenu* file = menu.AppendPopup("&File");
    file->AppendMenu(MF_STRING, ID_FILE_EXIT, "E&xit");
    CMenu* view = menu.AppendPopup("&View");
    view->AppendMenu(MF_STRING, ID_VIEW_OSD_CHANNEL, "Channel");
    view->AppendMenu(MF_STRING, ID_VIEW_OSD_SITE, "Site");

    MainFrame frame;
    ASSERT_TRUE(frame.Create("Client", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 640, 480}, nullptr, &menu));
    PageView page;
    // The small rectangle is just a start. As the checks below show, the page ends up filling the
    // frame's view area.
    ASSERT_TRUE(page.CreateChild(&frame, RECT{0, 0, 10, 10}, AFX_IDW_PANE_FIRST));
    frame.SetActiveView(&page);
    EXPECT_EQ(frame.GetActiveView(), &page);
    RECT pane{};
    page.GetWindowRect(&pane);
    RECT area{};
    frame.GetViewRect(&area);
    EXPECT_GT(area.top, 0);  // under the menu bar
    EXPECT_EQ(RectWidth(pane), 640);
    // The frame is 480 high and the menu bar takes area.top of it, so the page gets the rest.
    EXPECT_EQ(RectHeight(pane), 480 - area.top);

    QMenuBar* bar = frame.GetMenuBarWidget();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 2);
    QMenu* viewMenu = bar->actions()[1]->menu();
    ASSERT_NE(viewMenu, nullptr);
    // The first round finds the item unchecked and triggers it, which flips osdChannel. The second
    // finds it checked, which holds only if the update runs again at each showing.
    for (bool expectChecked : {false, true}) {
        viewMenu->popup(QPoint(10, 10));  // about to show: the update runs first
        // Looked up anew after each popup, so the test does not depend on an action living from
        // one showing to the next.
        QAction* channel = ActionOf(viewMenu, ID_VIEW_OSD_CHANNEL);
        QAction* site = ActionOf(viewMenu, ID_VIEW_OSD_SITE);
        ASSERT_TRUE(channel && site);
        EXPECT_EQ(channel->isChecked(), expectChecked);
        EXPECT_FALSE(site->isEnabled());  // greyed by the view
        channel->trigger();
        viewMenu->hide();
    }
    EXPECT_EQ(frame.commands, (std::vector<WORD>{ID_VIEW_OSD_CHANNEL, ID_VIEW_OSD_CHANNEL}));
    // Two items in two showings make four updates; more are allowed, as other events may ask for
    // states too.
    EXPECT_GE(frame.updates, 4);
    // What the frame does not take goes to the view.
    QMenu* fileMenu = bar->actions()[0]->menu();
    fileMenu->popup(QPoint(10, 10));
    ASSERT_NE(ActionOf(fileMenu, ID_FILE_EXIT), nullptr);
    ActionOf(fileMenu, ID_FILE_EXIT)->trigger();
    fileMenu->hide();
    // An exact match: the exit command arrived once, and neither of the two channel commands got
    // past the frame.
    EXPECT_EQ(page.commands, std::vector<WORD>{ID_FILE_EXIT});
    // Escape in the page does not end it.
    MSG esc{page.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    // FALSE means the key was not used up here. A plain dialog would treat Escape as cancel and
    // close.
    EXPECT_FALSE(page.PreTranslateMessage(&esc));
    EXPECT_TRUE(page.IsWindowVisible());
    frame.DestroyWindow();
    // Destroying the frame takes its child windows along. The page object itself lives on the
    // stack and can still be asked.
    EXPECT_FALSE(page.IsWindow());
}

}  // namespace
