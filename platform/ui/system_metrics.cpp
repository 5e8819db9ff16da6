#include "platform/ui/system_metrics.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

#include <map>

namespace ui {

namespace {
std::map<int, int>& Overrides() {
    static std::map<int, int> overrides;
    return overrides;
}
}  // namespace

void SetSystemMetricsOverride(int index, int value) {
    if (value < 0) Overrides().erase(index);
    else Overrides()[index] = value;
}

int GetSystemMetrics(int index) {
    if (const auto it = Overrides().find(index); it != Overrides().end()) return it->second;
    const int scrollBar = qApp ? QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    const QScreen* screen = qApp ? QGuiApplication::primaryScreen() : nullptr;
    switch (index) {
    case SM_CXSCREEN: return screen ? screen->geometry().width() : 0;
    case SM_CYSCREEN: return screen ? screen->geometry().height() : 0;
    case SM_CXFULLSCREEN: return screen ? screen->availableGeometry().width() : 0;
    case SM_CYFULLSCREEN: return screen ? screen->availableGeometry().height() : 0;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CXHTHUMB: return scrollBar;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    default: return 0;
    }
}

}  // namespace ui
