#include "platform/ui/tool_bar.h"

#include "platform/ui/cmd_ui.h"
#include "platform/ui/gdi_objects.h"
#include "platform/ui/image_list.h"

#include <QAction>
#include <QToolBar>

namespace ui {

BOOL CToolBar::Create(CWnd* owner, const RECT& rect, UINT id) {
    if (!owner || !owner->GetWidget()) return FALSE;
    auto* bar = new QToolBar(owner->GetWidget());
    bar->setMovable(false);
    bar->setFloatable(false);
    m_pOwner = owner;
    return CreateOn(bar, QString(), WS_CHILD | WS_VISIBLE, rect, owner, id);
}

QToolBar* CToolBar::Bar() const { return qobject_cast<QToolBar*>(m_widget.data()); }

BOOL CToolBar::LoadBitmapStrip(const QImage& strip, int w, int h, COLORREF transparent) {
    std::vector<QImage> images = CutImageStrip(strip, w, h, transparent);
    if (images.empty()) return FALSE;
    m_images = std::move(images);
    if (QToolBar* bar = Bar()) bar->setIconSize(QSize(w, h));
    return TRUE;
}

BOOL CToolBar::SetButtons(const UINT* ids, int count) {
    QToolBar* bar = Bar();
    if (!bar || (count > 0 && !ids) || count < 0) return FALSE;
    bar->clear();
    m_actions.clear();
    size_t image = 0;
    const HWND self = m_hWnd;
    for (int i = 0; i < count; ++i) {
        if (ids[i] == ID_SEPARATOR) {
            m_actions.push_back(Button{0, bar->addSeparator()});
            continue;
        }
        QAction* a = bar->addAction(QString());
        if (image < m_images.size()) a->setIcon(QIcon(QPixmap::fromImage(m_images[image++])));
        const UINT id = ids[i];
        QObject::connect(a, &QAction::triggered, bar, [self, id] {
            auto* tb = dynamic_cast<CToolBar*>(CWnd::FromHandle(self));
            if (tb && tb->m_pOwner)
                tb->m_pOwner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), 0);
        });
        m_actions.push_back(Button{id, a});
    }
    return TRUE;
}

int CToolBar::CommandToIndex(UINT id) const {
    for (size_t i = 0; i < m_actions.size(); ++i)
        if (m_actions[i].id == id && id != ID_SEPARATOR) return static_cast<int>(i);
    return -1;
}

BOOL CToolBar::SetButtonTip(UINT id, const QString& tip) {
    const int i = CommandToIndex(id);
    if (i < 0) return FALSE;
    m_actions[static_cast<size_t>(i)].action->setToolTip(tip);
    m_actions[static_cast<size_t>(i)].action->setStatusTip(tip);
    return TRUE;
}

void CToolBar::UpdateButtons() {
    if (!m_pOwner) return;
    for (Button& b : m_actions) {
        if (b.id == ID_SEPARATOR) continue;
        CCmdUI ui;
        ui.m_nID = b.id;
        ui.m_pToolBar = this;
        ui.m_bEnabled = b.action->isEnabled();
        ui.m_nCheck = b.action->isChecked() ? 1 : 0;
        m_pOwner->OnUpdateCmdUI(&ui);
        b.action->setEnabled(ui.m_bEnabled);
        b.action->setCheckable(ui.m_nCheck != 0 || b.action->isCheckable());
        b.action->setChecked(ui.m_nCheck != 0);
    }
}

BOOL CToolBar::IsButtonEnabled(UINT id) const {
    const int i = CommandToIndex(id);
    return i >= 0 && m_actions[static_cast<size_t>(i)].action->isEnabled();
}

BOOL CToolBar::IsButtonChecked(UINT id) const {
    const int i = CommandToIndex(id);
    return i >= 0 && m_actions[static_cast<size_t>(i)].action->isChecked();
}

BOOL CToolBar::ClickButton(UINT id) {
    const int i = CommandToIndex(id);
    if (i < 0 || !m_actions[static_cast<size_t>(i)].action->isEnabled()) return FALSE;
    m_actions[static_cast<size_t>(i)].action->trigger();
    return TRUE;
}

}  // namespace ui
