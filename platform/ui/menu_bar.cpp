#include "platform/ui/menu_bar.h"

#include "platform/ui/menu.h"
#include "platform/ui/wnd.h"

#include <QEvent>
#include <QMenuBar>
#include <QWidget>

namespace ui {

namespace {

// Keeps a bar at the top of its window, as wide as the window.
class BarFollower : public QObject {
public:
    explicit BarFollower(QMenuBar* bar) : QObject(bar), m_bar(bar) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) Place();
        return false;
    }
    void Place() {
        if (QWidget* w = m_bar->parentWidget()) m_bar->setGeometry(0, 0, w->width(), m_bar->sizeHint().height());
    }

private:
    QMenuBar* m_bar;
};

}  // namespace

QMenuBar* CreateMenuBar(QWidget* window) {
    auto* bar = new QMenuBar(window);
    bar->setNativeMenuBar(false);
    auto* follower = new BarFollower(bar);
    window->installEventFilter(follower);
    follower->Place();
    return bar;
}

void FillMenuBar(QMenuBar* bar, CMenu* menu, CWnd* owner) {
    if (!bar) return;
    bar->clear();
    if (!menu || !owner) {
        bar->hide();
        return;
    }
    const HWND self = owner->m_hWnd;
    for (int p = 0; p < menu->GetMenuItemCount(); ++p) {
        const UINT pos = static_cast<UINT>(p);
        const QString text = menu->GetMenuString(pos, MF_BYPOSITION);
        const UINT state = menu->GetMenuState(pos, MF_BYPOSITION);
        if (state & MF_SEPARATOR) {
            bar->addSeparator();
            continue;
        }
        if (CMenu* sub = menu->GetSubMenu(p)) {
            QMenu* qmenu = bar->addMenu(text);
            qmenu->setEnabled(!(state & (MF_GRAYED | MF_DISABLED)));
            sub->FillQMenu(qmenu, owner);
            // Each time it drops down: updated, then built from the new states.
            QObject::connect(qmenu, &QMenu::aboutToShow, qmenu, [self, owner, sub, qmenu, pos] {
                if (CWnd::FromHandle(self) != owner) return;
                sub->UpdateForShow(owner, pos);
                if (CWnd::FromHandle(self) == owner) sub->FillQMenu(qmenu, owner);
            });
            continue;
        }
        // A command right on the bar.
        QAction* a = bar->addAction(text);
        a->setEnabled(!(state & (MF_GRAYED | MF_DISABLED)));
        const UINT id = menu->GetMenuItemID(p);
        QObject::connect(a, &QAction::triggered, bar, [self, id] {
            if (CWnd* w = CWnd::FromHandle(self)) w->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
        });
    }
    bar->show();
}

}  // namespace ui
