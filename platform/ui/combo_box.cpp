#include "platform/ui/combo_box.h"

#include "platform/ui/item_search.h"

#include <QComboBox>
#include <QLineEdit>

namespace ui {

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!parent || !parent->GetWidget()) return FALSE;
    auto* c = new QComboBox(parent->GetWidget());
    c->setEditable((style & 0x3) == CBS_DROPDOWN || (style & 0x3) == CBS_SIMPLE);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMaxVisibleItems(20);
    // Win32 gives the drop-down height in the rectangle; the closed box is one line.
    RECT r = rect;
    r.bottom = r.top + std::min(RectHeight(rect), 24);
    if (!CreateOn(c, QString(), style | WS_CHILD, r, parent, id)) return FALSE;
    QObject::connect(c, QOverload<int>::of(&QComboBox::activated), c,
                     [this](int) { NotifyParentCommand(CBN_SELCHANGE); });
    if (c->lineEdit())
        QObject::connect(c->lineEdit(), &QLineEdit::textEdited, c, [this] { NotifyParentCommand(CBN_EDITCHANGE); });
    WatchWidgetEvents(c);
    return TRUE;
}

QComboBox* CComboBox::Combo() const { return qobject_cast<QComboBox*>(m_widget.data()); }
bool CComboBox::Valid(int index) const { return Combo() && index >= 0 && index < Combo()->count(); }

int CComboBox::AddString(const QString& text) {
    QComboBox* c = Combo();
    if (!c) return CB_ERR;
    Silence s(this);
    int at = c->count();
    if (m_dwStyle & CBS_SORT) {
        at = 0;
        while (at < c->count() && QString::compare(c->itemText(at), text, Qt::CaseInsensitive) <= 0) ++at;
    }
    c->insertItem(at, text, QVariant::fromValue<qulonglong>(0));
    if (c->count() == 1 && !c->isEditable()) c->setCurrentIndex(-1);  // nothing chosen yet
    return at;
}

int CComboBox::InsertString(int index, const QString& text) {
    QComboBox* c = Combo();
    if (!c || index < -1 || index > c->count()) return CB_ERR;
    Silence s(this);
    const int at = index == -1 ? c->count() : index;
    const int sel = c->currentIndex();
    c->insertItem(at, text, QVariant::fromValue<qulonglong>(0));
    if (sel < 0) c->setCurrentIndex(-1);
    return at;
}

int CComboBox::DeleteString(int index) {
    if (!Valid(index)) return CB_ERR;
    Silence s(this);
    Combo()->removeItem(index);
    return Combo()->count();
}

void CComboBox::ResetContent() {
    if (QComboBox* c = Combo()) {
        Silence s(this);
        c->clear();
    }
}

int CComboBox::GetCount() const { return Combo() ? Combo()->count() : CB_ERR; }
int CComboBox::GetCurSel() const { return Combo() && Combo()->currentIndex() >= 0 ? Combo()->currentIndex() : CB_ERR; }

int CComboBox::SetCurSel(int index) {
    QComboBox* c = Combo();
    if (!c) return CB_ERR;
    Silence s(this);
    if (!Valid(index)) {
        c->setCurrentIndex(-1);
        return CB_ERR;
    }
    c->setCurrentIndex(index);
    return index;
}

int CComboBox::SetItemData(int index, DWORD_PTR data) {
    if (!Valid(index)) return CB_ERR;
    Combo()->setItemData(index, QVariant::fromValue<qulonglong>(data));
    return 0;
}

DWORD_PTR CComboBox::GetItemData(int index) const {
    if (!Valid(index)) return static_cast<DWORD_PTR>(CB_ERR);
    return static_cast<DWORD_PTR>(Combo()->itemData(index).toULongLong());
}

int CComboBox::GetLBText(int index, QString& text) const {
    if (!Valid(index)) {
        text.clear();
        return CB_ERR;
    }
    text = Combo()->itemText(index);
    return static_cast<int>(text.size());
}

QString CComboBox::GetLBText(int index) const {
    QString t;
    GetLBText(index, t);
    return t;
}

int CComboBox::FindStringExact(int startAfter, const QString& text) const {
    QComboBox* c = Combo();
    if (!c) return CB_ERR;
    const int i = FindItemAfter(c->count(), startAfter, [&](int k) {
        return QString::compare(c->itemText(k), text, Qt::CaseInsensitive) == 0;
    });
    return i < 0 ? CB_ERR : i;
}

int CComboBox::SelectString(int startAfter, const QString& prefix) {
    QComboBox* c = Combo();
    if (!c) return CB_ERR;
    const int i = FindItemAfter(c->count(), startAfter,
                                [&](int k) { return c->itemText(k).startsWith(prefix, Qt::CaseInsensitive); });
    return i < 0 ? CB_ERR : SetCurSel(i);
}

BOOL CComboBox::LimitText(int max) {
    QComboBox* c = Combo();
    if (!c || !c->lineEdit()) return FALSE;
    c->lineEdit()->setMaxLength(max <= 0 ? 32767 : max);
    return TRUE;
}

void CComboBox::ChooseItem(int index) {
    if (!Valid(index) || !IsWindowEnabled()) return;
    SetCurSel(index);
    NotifyParentCommand(CBN_SELCHANGE);
}

void CComboBox::SetWindowText(const QString& text) {
    QComboBox* c = Combo();
    if (!c) return;
    Silence s(this);
    if (c->isEditable()) c->setEditText(text);
    else c->setCurrentIndex(FindStringExact(-1, text));
}

QString CComboBox::GetWindowText() const { return Combo() ? Combo()->currentText() : QString(); }

}  // namespace ui
