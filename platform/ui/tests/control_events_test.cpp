// The events of a watched stock-control widget reach the window that watches
// it (the last one to), and nothing once that window or the widget is gone.
#include "platform/ui/wnd.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace ui;

class WatchingWnd : public CWnd {
public:
    using CWnd::WatchWidgetEvents;
    bool OnWidgetEvent(QWidget* widget, QEvent* event) override {
        if (event->type() == QEvent::User) seen.push_back(widget);
        return CWnd::OnWidgetEvent(widget, event);
    }
    std::vector<QWidget*> seen;
};

TEST(ControlEvents, AWidgetsEventsGoToTheLastWindowWatchingIt) {
    WatchingWnd first, second;
    ASSERT_TRUE(first.Create("first", WS_OVERLAPPEDWINDOW, RECT{0, 0, 120, 80}, nullptr, 0));
    ASSERT_TRUE(second.Create("second", WS_OVERLAPPEDWINDOW, RECT{0, 0, 120, 80}, nullptr, 0));
    QWidget* control = new QWidget(first.GetWidget());
    QWidget* other = new QWidget(first.GetWidget());
    const auto send = [](QWidget* to) {
        QEvent e(QEvent::User);
        QCoreApplication::sendEvent(to, &e);
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<QWidget*> firstSeen, secondSeen;  // all so far
    } steps[] = {
        {"watched by the first", [&] { first.WatchWidgetEvents(control), send(control); }, {control}, {}},
        {"a widget no one watches", [&] { send(other); }, {control}, {}},
        {"watched by the second since",
         [&] { second.WatchWidgetEvents(control), send(control); },
         {control},
         {control}},
        {"watched by it twice, heard once",
         [&] { second.WatchWidgetEvents(control), send(control); },
         {control},
         {control, control}},
        {"another widget of the first",
         [&] { first.WatchWidgetEvents(other), send(other); },
         {control, other},
         {control, control}},
        {"its window gone", [&] { second.DestroyWindow(), send(control); }, {control, other}, {control, control}},
        {"a watched widget gone", [&] { delete control, send(other); }, {control, other, other}, {control, control}},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(first.seen, s.firstSeen) << s.what;
        EXPECT_EQ(second.seen, s.secondSeen) << s.what;
    }
    first.DestroyWindow();
}

}  // namespace
