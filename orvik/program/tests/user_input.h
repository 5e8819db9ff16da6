#pragma once
// What the user's hands do in the program's windows, as mouse and key
// events on the widgets: a click on a control, a list row, a page's tab, a
// minute of the playback pane's time table or a tool-bar button, a command
// chosen from the menu bar, a text typed into an edit, a drag with the left
// button, and steps run on a modal window once it shows.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "libs/playback/control_pane_wnd.h"
#include "orvik/ui/main_frame.h"
#include "platform/ui/frame_wnd.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/menu.h"
#include "platform/ui/modal_service.h"
#include "platform/ui/tool_bar.h"
#include "platform/ui/tree_ctrl.h"
#include "platform/ui/wnd.h"
#include "platform/win/pump_wait.h"

namespace programtest {

// The widget of a window's control.
inline QWidget* ControlWidget(ui::CWnd& window, int id) {
    ui::CWnd* control = window.GetDlgItem(id);
    return control ? control->GetWidget() : nullptr;
}

// A click on a widget: at `at`, else on a check box's or radio button's
// mark (its click area ends with its text), else in its middle. False when
// the widget is not shown or greyed.
inline bool ClickWidget(QWidget* widget, Qt::MouseButton button = Qt::LeftButton, QPoint at = QPoint()) {
    if (!widget || !widget->isVisible() || !widget->isEnabled()) return false;
    if (at.isNull() && (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)))
        at = QPoint(std::min(8, widget->width() / 2), widget->height() / 2);
    QTest::mouseClick(widget, button, Qt::NoModifier, at.isNull() ? widget->rect().center() : at);
    return true;
}

// A click on a control, given itself or by its number in a window; false
// when it is not shown or greyed.
inline bool ClickControl(ui::CWnd& control) { return ClickWidget(control.GetWidget()); }
inline bool ClickControl(ui::CWnd& window, int id) { return ClickWidget(ControlWidget(window, id)); }

// A text typed into an edit, over what it held.
inline bool TypeInto(ui::CWnd& window, int id, const QString& text) {
    QWidget* edit = ControlWidget(window, id);
    if (!ClickWidget(edit)) return false;
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    return true;
}

// A click on a row of a list.
inline bool ClickListRow(ui::CListCtrl& list, int row) {
    auto* view = qobject_cast<QTreeView*>(list.GetWidget());
    win::RECT r{};
    if (!view || !list.GetItemRect(row, &r)) return false;
    const QPoint at = view->viewport()->mapFrom(view, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    return ClickWidget(view->viewport(), Qt::LeftButton, at);
}

// A page's tab of the left panel clicked (the container is the tab bar).
inline void ClickPageTab(ui::CWnd& container, int index) {
    auto* bar = qobject_cast<QTabBar*>(container.GetWidget());
    ASSERT_NE(bar, nullptr);
    ASSERT_LT(index, bar->count());
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
}

// A click on a tree item with the mouse; a right click answers the item's
// menu with `command`.
inline testing::AssertionResult ClickTreeItem(ui::CTreeCtrl& tree, ui::CTestModalService& modal, ui::HTREEITEM item,
                                              Qt::MouseButton button = Qt::LeftButton, win::UINT command = 0) {
    win::RECT r{};
    if (!item || !tree.GetItemRect(item, &r, TRUE)) return testing::AssertionFailure() << "no such item";
    bool offered = false;
    modal.onMenu = [&](ui::CMenu& menu) -> ui::UINT {
        offered = (menu.GetMenuState(command, ui::MF_BYCOMMAND) & ui::MF_GRAYED) == 0;
        return offered ? command : 0u;
    };
    // Rows take left clicks in the tree's viewport; the tree window takes
    // the right click that opens the item's menu.
    auto* view = qobject_cast<QTreeView*>(tree.GetWidget());
    QWidget* target = button == Qt::LeftButton && view ? view->viewport() : tree.GetWidget();
    QTest::mouseClick(target, button, Qt::NoModifier, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    modal.onMenu = nullptr;
    if (command && !offered) return testing::AssertionFailure() << "the menu did not offer " << command;
    return testing::AssertionSuccess();
}

// The items above `item` opened as the user opens them: a click on the
// expand button left of each closed one, from the top.
inline testing::AssertionResult OpenTreeTo(ui::CTreeCtrl& tree, ui::HTREEITEM item) {
    std::vector<ui::HTREEITEM> above;
    for (ui::HTREEITEM p = item ? tree.GetParentItem(item) : nullptr; p; p = tree.GetParentItem(p))
        above.insert(above.begin(), p);
    auto* view = qobject_cast<QTreeView*>(tree.GetWidget());
    if (!view) return testing::AssertionFailure() << "the tree is no tree view";
    for (ui::HTREEITEM p : above) {
        if (tree.GetItemState(p, ui::TVIS_EXPANDED) & ui::TVIS_EXPANDED) continue;
        win::RECT r{};
        if (!tree.GetItemRect(p, &r, TRUE)) return testing::AssertionFailure() << "a closed item is hidden";
        const QRect row = view->visualRect(view->indexAt(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2)));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(row.left() - view->indentation() / 2, row.center().y()));
        if (!(tree.GetItemState(p, ui::TVIS_EXPANDED) & ui::TVIS_EXPANDED))
            return testing::AssertionFailure() << tree.GetItemText(p).toStdString() << " did not open";
    }
    return testing::AssertionSuccess();
}

// The pane's time table, showing the whole day, clicked at a minute of the
// day: the pane gives that time to the view as the play position.
inline void ClickTimeTable(ui::CWnd& pane, int minute) {
    using P = playback::CControlPaneWnd;
    constexpr int kTableWidth = 480, kDayMinutes = 1440, kDataRowY = 30;
    ui::CWnd* table = nullptr;
    for (ui::CWnd* child : pane.GetChildren())
        if (child->GetWindowText() == "Time Table Control") table = child;
    ASSERT_NE(table, nullptr);
    const int x = (minute * kTableWidth + kDayMinutes - 1) / kDayMinutes;
    QTest::mouseClick(table->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(x, kDataRowY));
    // The pane shows the minute once it took the click, and has then told the view.
    const int shown = x * kDayMinutes / kTableWidth;
    const QString hour = QString::asprintf("%02d", shown / 60), minutes = QString::asprintf("%02d", shown % 60);
    ASSERT_TRUE(win::PumpWaitFor(
        [&] { return pane.GetDlgItemText(P::IDC_HOUR) == hour && pane.GetDlgItemText(P::IDC_MINUTE) == minutes; },
        10000))
        << "the pane did not take the time table's minute";
}

// A drag with the left button from a point of one widget to a point of
// another (or the same): pressed there, moved in steps as a hand moves the
// pointer (the pointer itself goes along), released at the end. As on the
// screen, the events go to the widget that holds the mouse (a window's
// capture), else to the one it was pressed on.
inline void DragWithMouse(QWidget* from, QPoint start, QWidget* to, QPoint end,
                          const std::function<void()>& beforeRelease = {}) {
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    const QPoint startGlobal = from->mapToGlobal(start), endGlobal = to->mapToGlobal(end);
    auto holder = [from] {
        QWidget* grabber = QWidget::mouseGrabber();
        return grabber ? grabber : from;
    };
    QCursor::setPos(startGlobal);
    QTest::mousePress(from, Qt::LeftButton, Qt::NoModifier, start);
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i) {
        const QPoint global = startGlobal + (endGlobal - startGlobal) * i / kSteps;
        QCursor::setPos(global);
        QWidget* receiver = holder();
        QTest::mouseMove(receiver, receiver->mapFromGlobal(global));
    }
    if (beforeRelease) beforeRelease();
    QWidget* receiver = holder();
    QTest::mouseRelease(receiver, Qt::LeftButton, Qt::NoModifier, receiver->mapFromGlobal(endGlobal));
}

// The entry of a command chosen from an open menu, or from a sub-menu that a
// click on its entry opens; false when none offers it enabled.
inline bool ChooseFromOpenMenu(QMenu* menu, win::UINT command) {
    for (QAction* entry : menu->actions()) {
        if (!entry->isEnabled()) continue;
        if (QMenu* sub = entry->menu()) {
            // The pointer goes onto the entry first, as a hand moves it: the
            // menu opens a sub-menu only towards where the pointer is.
            const QPoint at = menu->actionGeometry(entry).center();
            QCursor::setPos(menu->mapToGlobal(at));
            QTest::mouseMove(menu, at);
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
            if (!win::PumpWaitFor([&] { return sub->isVisible(); }, 2000)) continue;
            if (ChooseFromOpenMenu(sub, command)) return true;
            sub->hide();
            continue;
        }
        if (entry->data().toUInt() != command) continue;
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
        win::PumpWaitFor([&] { return !menu->isVisible(); }, 2000);
        return true;
    }
    return false;
}

// The menu entry of a command chosen from the frame's menu bar: each
// drop-down is opened with a click until one shows the command (in it or in
// one of its sub-menus), which is then clicked. False when no drop-down
// offers it enabled.
inline bool ChooseMenuCommand(ui::CFrameWnd& frame, win::UINT command) {
    QMenuBar* bar = frame.GetMenuBarWidget();
    if (!bar) return false;
    for (QAction* title : bar->actions()) {
        QMenu* menu = title->menu();
        if (!menu || !title->isEnabled()) continue;
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(title).center());
        if (!win::PumpWaitFor([&] { return menu->isVisible(); }, 2000)) continue;
        if (ChooseFromOpenMenu(menu, command)) return true;
        menu->hide();
    }
    return false;
}

// The tool-bar button of a command clicked, once the frame has brought its
// buttons up to date; false when it is missing or greyed.
inline bool ClickToolBarButton(orvik::CMainFrame& frame, win::UINT command) {
    frame.UpdateFrame();
    ui::CToolBar& toolBar = frame.GetToolBar();
    auto* bar = qobject_cast<QToolBar*>(toolBar.GetWidget());
    const int index = toolBar.CommandToIndex(command);
    if (!bar || index < 0 || index >= int(bar->actions().size())) return false;
    return ClickWidget(bar->widgetForAction(bar->actions()[index]));
}

// `steps` run on the modal window of type T once it shows (looked for
// every 10 ms, for at most 10 s); a window they leave open is closed.
template <typename T>
void WhenModalShows(std::function<void(T&)> steps) {
    auto tries = std::make_shared<int>(1000);
    auto look = std::make_shared<std::function<void()>>();
    *look = [steps, tries, look] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible()) {
            if (--*tries > 0) QTimer::singleShot(10, *look);
            else *look = nullptr;
            return;
        }
        steps(*window);
        if (window->isVisible()) window->close();
        *look = nullptr;
    };
    QTimer::singleShot(0, *look);
}

}  // namespace programtest
