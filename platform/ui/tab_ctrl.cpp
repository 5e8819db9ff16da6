#include "platform/ui/tab_ctrl.h"

#include <QTabBar>

#include "platform/ui/fitting_tab_bar.h"

namespace ui {

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!parent || !parent->GetWidget()) return FALSE;
    auto* bar = new CFittingTabBar(parent->GetWidget());
    bar->setExpanding(false);
    bar->setDrawBase(true);
    if (!CreateOn(bar, QString(), style | WS_CHILD, rect, parent, id)) return FALSE;
    QObject::connect(bar, &QTabBar::currentChanged, bar, [this](int i) { OnBarChanged(i); });
    WatchWidgetEvents(bar);
    return TRUE;
}

QTabBar* CTabCtrl::Bar() const { return qobject_cast<QTabBar*>(m_widget.data()); }

void CTabCtrl::OnBarChanged(int index) {
    QTabBar* bar = Bar();
    if (m_bSilent || !bar || index == m_nCur) return;
    const HWND self = m_hWnd;
    const int previous = m_nCur;
    const bool allowed = AllowSelChange(previous, index);
    if (CWnd::FromHandle(self) != this) return;
    if (!allowed || NotifyParent(TCN_SELCHANGING) != 0) {
        // Refused: the old page stays.
        if (CWnd::FromHandle(self) == this && Bar()) {
            Silence s(this);
            Bar()->setCurrentIndex(m_nCur);
        }
        return;
    }
    if (CWnd::FromHandle(self) != this) return;
    m_nCur = index;
    NotifyParent(TCN_SELCHANGE);
    if (CWnd::FromHandle(self) == this) OnSelChanged(previous, index);
}

int CTabCtrl::InsertItem(int index, const QString& text) {
    QTabBar* bar = Bar();
    if (!bar || index < 0) return -1;
    Silence s(this);
    const int at = bar->insertTab(std::min(index, bar->count()), text);
    if (m_nCur >= at && bar->count() > 1) ++m_nCur;
    if (m_nCur < 0) m_nCur = bar->currentIndex();
    bar->setCurrentIndex(m_nCur);
    return at;
}

BOOL CTabCtrl::DeleteItem(int index) {
    QTabBar* bar = Bar();
    if (!bar || index < 0 || index >= bar->count()) return FALSE;
    Silence s(this);
    bar->removeTab(index);
    if (index == m_nCur) m_nCur = -1;
    else if (index < m_nCur) --m_nCur;
    if (m_nCur >= 0) bar->setCurrentIndex(m_nCur);
    return TRUE;
}

BOOL CTabCtrl::DeleteAllItems() {
    QTabBar* bar = Bar();
    if (!bar) return FALSE;
    Silence s(this);
    while (bar->count()) bar->removeTab(0);
    m_nCur = -1;
    return TRUE;
}

int CTabCtrl::GetItemCount() const { return Bar() ? Bar()->count() : 0; }

int CTabCtrl::SetCurSel(int index) {
    QTabBar* bar = Bar();
    if (!bar || index < 0 || index >= bar->count()) return -1;
    Silence s(this);
    const int previous = m_nCur;
    m_nCur = index;
    bar->setCurrentIndex(index);
    return previous;
}

QString CTabCtrl::GetItemText(int index) const { return Bar() ? Bar()->tabText(index) : QString(); }

BOOL CTabCtrl::SetItemText(int index, const QString& text) {
    QTabBar* bar = Bar();
    if (!bar || index < 0 || index >= bar->count()) return FALSE;
    bar->setTabText(index, text);
    if (auto* fitting = dynamic_cast<CFittingTabBar*>(bar)) fitting->Refit();
    return TRUE;
}

BOOL CTabCtrl::GetItemRect(int index, RECT* rect) const {
    QTabBar* bar = Bar();
    if (!bar || !rect || index < 0 || index >= bar->count()) return FALSE;
    const QRect r = bar->tabRect(index);
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

void CTabCtrl::ClickTab(int index) {
    QTabBar* bar = Bar();
    if (bar && index >= 0 && index < bar->count() && IsWindowEnabled()) bar->setCurrentIndex(index);
}

}  // namespace ui

namespace ui {

void CTabCtrl::SetTabsOnLeft(BOOL left) {
    QTabBar* bar = Bar();
    if (!bar) return;
    bar->setShape(left ? QTabBar::RoundedWest : QTabBar::RoundedNorth);
    if (auto* fitting = dynamic_cast<CFittingTabBar*>(bar)) fitting->Refit();
}

void CTabCtrl::SetExpandingTabs(BOOL expanding) {
    QTabBar* bar = Bar();
    if (!bar) return;
    bar->setExpanding(expanding != FALSE);
    // Tabs that share the bar all show: none scrolls out of it.
    if (auto* fitting = dynamic_cast<CFittingTabBar*>(bar)) fitting->SetFitCaptions(expanding != FALSE);
}

}  // namespace ui
