#pragma once
// What the user's hands do in the program's windows, as mouse and key
// events on the widgets: a command chosen from the menu bar, a click on a
// control or a list row, a text typed into an edit, and a drag with the
// left button.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>

#include "platform/ui/frame_wnd.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/tool_bar.h"
#include "platform/ui/wnd.h"
#include "platform/win/pump_wait.h"

namespace programtest {

// The widget of a window's control.
inline QWidget* ControlWidget(ui::CWnd& window, int id) {
    ui::CWnd* control = window.GetDlgItem(id);
    return control ? control->GetWidget() : nullptr;
}

// A click on a widget: at `at`, else on a check box's or radio button's
// mark (its click area ends with its text), else in its middle.
inline bool ClickWidget(QWidget* widget, Qt::MouseButton button = Qt::LeftButton, QPoint at = QPoint()) {
    if (!widget || !widget->isVisible() || !widget->isEnabled()) return false;
    if (at.isNull() && (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)))
        at = QPoint(std::min(8, widget->width() / 2), widget->height() / 2);
    QTest::mouseClick(widget, button, Qt::NoModifier, at.isNull() ? widget->rect().center() : at);
    return true;
}

// A click on a control of a window; false when it is not shown or greyed.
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

// A drag with the left button from a point of one widget to a point of
// another: pressed there, moved in steps as a hand moves the pointer (the
// pointer itself goes along), released at the end. As on the screen, the
// events go to the widget that holds the mouse (a window's capture), else
// to the one it was pressed on.
inline void DragWithMouse(QWidget* from, QPoint start, QWidget* to, QPoint end,
                          const std::function<void()>& beforeRelease = {}) {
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

// The menu entry of a command chosen from the frame's menu bar: each
// drop-down is opened with a click until one shows the command, which is
// then clicked. False when no drop-down offers it enabled.
inline bool ChooseMenuCommand(ui::CFrameWnd& frame, win::UINT command) {
    QMenuBar* bar = frame.GetMenuBarWidget();
    if (!bar) return false;
    for (QAction* title : bar->actions()) {
        QMenu* menu = title->menu();
        if (!menu || !title->isEnabled()) continue;
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(title).center());
        win::PumpWaitFor([&] { return menu->isVisible(); }, 2000);
        for (QAction* entry : menu->actions()) {
            if (entry->menu() || entry->data().toUInt() != command || !entry->isEnabled()) continue;
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
            win::PumpWaitFor([&] { return !menu->isVisible(); }, 2000);
            return true;
        }
        menu->hide();
    }
    return false;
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

// A click on the tool-bar button of a command; false when it is greyed.
inline bool ClickToolBarButton(ui::CToolBar& toolBar, win::UINT command) {
    auto* bar = qobject_cast<QToolBar*>(toolBar.GetWidget());
    const int index = toolBar.CommandToIndex(command);
    if (!bar || index < 0 || index >= int(bar->actions().size())) return false;
    return ClickWidget(bar->widgetForAction(bar->actions()[index]));
}

}  // namespace programtest
