#pragma once
// What the end-to-end tests of the program do with the mouse: click a
// control, drag over a window, click a page's tab of the left panel, a
// minute on the playback pane's time table, a tool-bar button, and choose a
// command from the menu bar.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>
#include <QToolBar>

#include "libs/playback/control_pane_wnd.h"
#include "orvik/ui/main_frame.h"
#include "platform/ui/tool_bar.h"
#include "platform/ui/wnd.h"
#include "platform/win/pump_wait.h"

namespace programtest {

// A control clicked with the left mouse button at its centre.
inline void MouseClick(ui::CWnd& control) {
    QWidget* w = control.GetWidget();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isEnabled()) << "the control is greyed";
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}
inline void MouseClick(ui::CWnd& parent, int id) {
    ui::CWnd* control = parent.GetDlgItem(id);
    ASSERT_NE(control, nullptr) << "no control " << id;
    MouseClick(*control);
}

// A press at `from`, a move to `to` with the button held, and the release there.
inline void MouseDrag(ui::CWnd& window, QPoint from, QPoint to) {
    QWidget* w = window.GetWidget();
    ASSERT_NE(w, nullptr);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(w, (from + to) / 2);
    QTest::mouseMove(w, to);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
}

// A page's tab of the left panel clicked with the mouse (the container is
// the tab bar).
inline void ClickPageTab(ui::CWnd& container, int index) {
    auto* bar = qobject_cast<QTabBar*>(container.GetWidget());
    ASSERT_NE(bar, nullptr);
    ASSERT_LT(index, bar->count());
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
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

// A tool-bar button of the frame clicked; false when it is missing or greyed.
inline bool ClickToolButton(orvik::CMainFrame& frame, win::UINT id) {
    frame.UpdateFrame();
    auto* bar = qobject_cast<QToolBar*>(frame.GetToolBar().GetWidget());
    const int index = frame.GetToolBar().CommandToIndex(id);
    if (!bar || index < 0 || index >= bar->actions().size()) return false;
    QWidget* button = bar->widgetForAction(bar->actions()[index]);
    if (!button || !button->isEnabled()) return false;
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    return true;
}

// A command chosen from the menu bar of `window`: each drop-down is opened
// with a click until one offers the command, which is then clicked. False
// when no drop-down offers it enabled.
inline bool ChooseMenuCommand(ui::CWnd& window, win::UINT id) {
    QMenuBar* bar = window.GetWidget() ? window.GetWidget()->findChild<QMenuBar*>() : nullptr;
    if (!bar) return false;
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        if (!menu || !top->isEnabled()) continue;
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(top).center());
        if (!win::PumpWaitFor([&] { return menu->isVisible(); }, 2000)) continue;
        for (QAction* a : menu->actions()) {
            if (a->data().toUInt() != id || !a->isEnabled()) continue;
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(a).center());
            return true;
        }
        menu->hide();
    }
    return false;
}

}  // namespace programtest
