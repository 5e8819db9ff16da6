#include "platform/ui/static_ctrl.h"

#include "platform/ui/gdi_objects.h"

#include <QLabel>
#include <QMouseEvent>

namespace ui {

BOOL CStatic::Create(const QString& text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!parent || !parent->GetWidget()) return FALSE;
    auto* label = new QLabel(parent->GetWidget());
    Qt::Alignment align = Qt::AlignTop;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER: align |= Qt::AlignHCenter; break;
    case SS_RIGHT: align |= Qt::AlignRight; break;
    default: align |= Qt::AlignLeft; break;
    }
    if (style & SS_CENTERIMAGE) align = Qt::AlignCenter;
    label->setAlignment(align);
    label->setWordWrap((style & SS_TYPEMASK) != SS_BITMAP);
    if (style & SS_SUNKEN) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (!CreateOn(label, text, style | WS_CHILD, rect, parent, id)) return FALSE;
    WatchWidgetEvents(label);
    return TRUE;
}

QLabel* CStatic::Label() const { return qobject_cast<QLabel*>(m_widget.data()); }

void CStatic::SetBitmap(const CBitmap* bitmap) {
    if (QLabel* l = Label()) {
        if (bitmap && !bitmap->GetImage().isNull()) l->setPixmap(QPixmap::fromImage(bitmap->GetImage()));
        else l->clear();
    }
}

void CStatic::SetWindowText(const QString& text) {
    m_strText = text;
    if (QLabel* l = Label(); l && (m_dwStyle & SS_TYPEMASK) != SS_BITMAP) l->setText(text);
}

QString CStatic::GetWindowText() const { return m_strText; }

bool CStatic::OnWidgetEvent(QWidget* widget, QEvent* event) {
    const bool notify = (m_dwStyle & SS_NOTIFY) != 0;
    if (notify && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        NotifyParentCommand(STN_CLICKED);
    if (notify && event->type() == QEvent::MouseButtonDblClick) NotifyParentCommand(STN_DBLCLK);
    return CWnd::OnWidgetEvent(widget, event);
}

}  // namespace ui
