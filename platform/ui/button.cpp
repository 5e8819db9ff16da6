#include "platform/ui/button.h"

#include "platform/ui/dc.h"
#include "platform/ui/gdi_objects.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QIcon>
#include <QPushButton>
#include <QRadioButton>

namespace ui {

namespace {

bool IsCheckType(UINT t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }
bool IsRadioType(UINT t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

}  // namespace

// A push button that its window paints while it has BS_OWNERDRAW.
class OwnerDrawPushButton : public QPushButton {
public:
    OwnerDrawPushButton(CButton* owner, QWidget* parent) : QPushButton(parent), m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!m_owner || m_owner->GetButtonStyle() != BS_OWNERDRAW) return QPushButton::paintEvent(event);
        QPainter painter(this);
        CDC dc;
        dc.AttachPainter(&painter);
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.CtlID = static_cast<UINT>(m_owner->GetDlgCtrlID());
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState =
            (isDown() ? ODS_SELECTED : 0) | (hasFocus() ? ODS_FOCUS : 0) | (isEnabled() ? 0 : ODS_DISABLED);
        item.hwndItem = m_owner->m_hWnd;
        item.hDC = &dc;
        item.rcItem = RECT{0, 0, width(), height()};
        ++m_owner->m_nEventDepth;
        m_owner->DrawItem(&item);
        --m_owner->m_nEventDepth;
    }

private:
    CButton* m_owner;
};

BOOL CButton::Create(const QString& text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!parent || !parent->GetWidget()) return FALSE;
    const UINT type = style & BS_TYPEMASK;
    QWidget* w;
    if (type == BS_GROUPBOX) {
        w = new QGroupBox(parent->GetWidget());
    } else if ((style & BS_PUSHLIKE) && (IsCheckType(type) || IsRadioType(type))) {
        auto* p = new OwnerDrawPushButton(this, parent->GetWidget());
        p->setCheckable(true);
        p->setAutoDefault(false);
        w = p;
    } else if (IsCheckType(type)) {
        auto* c = new QCheckBox(parent->GetWidget());
        c->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        w = c;
    } else if (IsRadioType(type)) {
        auto* r = new QRadioButton(parent->GetWidget());
        r->setAutoExclusive(false);  // groups follow WS_GROUP, not the parent
        w = r;
    } else {
        auto* p = new OwnerDrawPushButton(this, parent->GetWidget());
        p->setDefault(type == BS_DEFPUSHBUTTON);
        p->setAutoDefault(false);
        w = p;
    }
    if (!CreateOn(w, text, style | WS_CHILD, rect, parent, id)) return FALSE;
    if (auto* b = Button()) QObject::connect(b, &QAbstractButton::clicked, b, [this] { OnClicked(); });
    WatchWidgetEvents(w);
    return TRUE;
}

QAbstractButton* CButton::Button() const { return qobject_cast<QAbstractButton*>(m_widget.data()); }

void CButton::SetWindowText(const QString& text) {
    m_strText = text;
    if (auto* b = Button()) b->setText(m_dwStyle & BS_BITMAP ? QString() : text);
    else if (auto* g = qobject_cast<QGroupBox*>(m_widget.data())) g->setTitle(text);
}

QString CButton::GetWindowText() const { return m_strText; }

void CButton::SetCheck(int check) {
    const UINT type = GetButtonStyle();
    if (!IsCheckType(type) && !IsRadioType(type)) return;
    if (check != BST_CHECKED && check != BST_INDETERMINATE) check = BST_UNCHECKED;
    if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) check = BST_CHECKED;
    m_nCheck = check;
    if (auto* c = qobject_cast<QCheckBox*>(m_widget.data()))
        c->setCheckState(check == BST_CHECKED         ? Qt::Checked
                         : check == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                      : Qt::Unchecked);
    else if (auto* b = Button()) b->setChecked(check == BST_CHECKED);
}

int CButton::GetCheck() const { return m_nCheck; }

void CButton::SetBitmap(const CBitmap* bitmap) {
    m_bitmap = bitmap ? bitmap->GetImage() : QImage();
    auto* b = Button();
    if (!b || !(m_dwStyle & BS_BITMAP)) return;
    b->setIcon(m_bitmap.isNull() ? QIcon() : QIcon(QPixmap::fromImage(m_bitmap)));
    if (!m_bitmap.isNull()) b->setIconSize(m_bitmap.size());
}

void CButton::SetButtonStyle(UINT style, BOOL redraw) {
    const UINT type = style & BS_TYPEMASK;
    const auto pushLike = [](UINT t) { return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_OWNERDRAW; };
    if (!pushLike(type) || !pushLike(GetButtonStyle())) return;
    m_dwStyle = (m_dwStyle & ~BS_TYPEMASK) | type;
    if (auto* p = qobject_cast<QPushButton*>(m_widget.data())) {
        p->setDefault(type == BS_DEFPUSHBUTTON);
        if (redraw) p->update();
    }
}

void CButton::DrawItem(DRAWITEMSTRUCT*) {}

void CButton::UncheckGroupSiblings() {
    if (!m_pParent) return;
    const auto& sib = m_pParent->GetChildren();
    auto self = std::find(sib.begin(), sib.end(), this);
    if (self == sib.end()) return;
    auto first = self;
    while (first != sib.begin() && !((*first)->GetStyle() & WS_GROUP)) --first;
    for (auto it = first; it != sib.end(); ++it) {
        if (it != first && ((*it)->GetStyle() & WS_GROUP)) break;
        auto* b = dynamic_cast<CButton*>(*it);
        if (b && b != this && IsRadioType(b->GetButtonStyle())) b->SetCheck(BST_UNCHECKED);
    }
}

void CButton::OnClicked() {
    const UINT type = GetButtonStyle();
    switch (type) {
    case BS_AUTOCHECKBOX: SetCheck(m_nCheck == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED); break;
    case BS_AUTO3STATE:
        SetCheck(m_nCheck == BST_UNCHECKED ? BST_CHECKED : m_nCheck == BST_CHECKED ? BST_INDETERMINATE : BST_UNCHECKED);
        break;
    case BS_AUTORADIOBUTTON:
        UncheckGroupSiblings();
        SetCheck(BST_CHECKED);
        break;
    default:
        SetCheck(m_nCheck);  // plain check and radio buttons keep their state: the owner decides
        break;
    }
    NotifyParentCommand(BN_CLICKED);
}

void CButton::Click() {
    if (IsWindowEnabled()) OnClicked();
}

LRESULT CButton::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case BM_SETCHECK: SetCheck(static_cast<int>(wParam)); return 0;
    case BM_GETCHECK: return GetCheck();
    case BM_CLICK: Click(); return 0;
    case BM_SETSTYLE: SetButtonStyle(static_cast<UINT>(wParam), static_cast<BOOL>(lParam)); return 0;
    default: return CWnd::DefWindowProc(msg, wParam, lParam);
    }
}

}  // namespace ui
