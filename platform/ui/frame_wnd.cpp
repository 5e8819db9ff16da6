#include "platform/ui/frame_wnd.h"

#include "platform/ui/menu.h"
#include "platform/ui/menu_bar.h"
#include "platform/ui/tool_bar.h"
#include "platform/ui/wnd_widget.h"

#include <QMenuBar>

namespace ui {

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::Create(const QString& title, DWORD style, const RECT& rect, CWnd* parent, CMenu* menu) {
    if (m_hWnd || !qApp) return FALSE;
    auto* widget = new WndWidget(this, nullptr, Qt::Window);
    widget->setAutoFillBackground(true);
    m_pBar = new QMenuBar(widget);
    m_pBar->setNativeMenuBar(false);
    m_pMenu = menu;
    if (!CreateOn(widget, title, (style & ~WS_CHILD) | WS_CLIPCHILDREN, rect, parent, 0)) {
        m_pBar = nullptr;
        return FALSE;
    }
    DrawMenuBar();
    RecalcLayout();
    return TRUE;
}

BOOL CFrameWnd::SetMenu(CMenu* menu) {
    if (!m_hWnd) return FALSE;
    m_pMenu = menu;
    DrawMenuBar();
    RecalcLayout();
    return TRUE;
}

void CFrameWnd::DrawMenuBar() {
    if (m_pBar) FillMenuBar(m_pBar, m_pMenu, this);
}

void CFrameWnd::SetActiveView(CWnd* view) {
    m_hView = view && view->GetParent() == this ? view->m_hWnd : 0;
    RecalcLayout();
}

CWnd* CFrameWnd::GetActiveView() const {
    CWnd* v = CWnd::FromHandle(m_hView);
    return v && v->GetParent() == this ? v : nullptr;
}

void CFrameWnd::GetViewRect(RECT* rect) const {
    if (!rect) return;
    QWidget* w = GetWidget();
    if (!w) {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    int top = m_pBar && m_pBar->isVisibleTo(w) ? m_pBar->sizeHint().height() : 0;
    for (CWnd* c : GetChildren())
        if (auto* tb = dynamic_cast<CToolBar*>(c); tb && tb->GetWidget() && tb->GetWidget()->isVisibleTo(w))
            top += tb->GetWidget()->height();
    *rect = RECT{0, top, w->width(), std::max(top, w->height())};
}

void CFrameWnd::RecalcLayout() {
    QWidget* w = GetWidget();
    if (!w) return;
    int top = 0;
    if (m_pBar && m_pBar->isVisibleTo(w)) {
        const int h = m_pBar->sizeHint().height();
        m_pBar->setGeometry(0, 0, w->width(), h);
        top = h;
    }
    for (CWnd* c : GetChildren()) {
        auto* tb = dynamic_cast<CToolBar*>(c);
        if (!tb || !tb->GetWidget() || !tb->GetWidget()->isVisibleTo(w)) continue;
        const int h = tb->GetWidget()->height();
        tb->MoveWindow(0, top, w->width(), h);
        top += h;
    }
    if (CWnd* view = GetActiveView()) view->MoveWindow(0, top, w->width(), std::max(0, w->height() - top));
}

LRESULT CFrameWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SIZE: RecalcLayout(); return 0;
    case WM_COMMAND:
        // Commands the frame does not take go to the view (not a control's
        // own notification coming back from it).
        if (CWnd* view = GetActiveView(); view && static_cast<HWND>(lParam) != view->m_hWnd)
            return view->SendMessage(msg, wParam, lParam);
        return 0;
    default: return CWnd::DefWindowProc(msg, wParam, lParam);
    }
}

void CFrameWnd::OnUpdateCmdUI(CCmdUI* cmdUI) {
    if (CWnd* view = GetActiveView()) view->OnUpdateCmdUI(cmdUI);
}

}  // namespace ui
