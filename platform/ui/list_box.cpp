#include "platform/ui/list_box.h"

#include "platform/ui/item_search.h"
#include "platform/ui/list_widget_items.h"

#include <QListWidget>

namespace ui {

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!parent || !parent->GetWidget()) return FALSE;
    auto* l = new QListWidget(parent->GetWidget());
    l->setSelectionMode((style & LBS_EXTENDEDSEL)   ? QAbstractItemView::ExtendedSelection
                        : (style & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                    : QAbstractItemView::SingleSelection);
    if (!CreateOn(l, QString(), style | WS_CHILD, rect, parent, id)) return FALSE;
    QObject::connect(l, &QListWidget::itemSelectionChanged, l, [this] {
        if (!m_bSilent && (m_dwStyle & LBS_NOTIFY)) NotifyParentCommand(LBN_SELCHANGE);
    });
    QObject::connect(l, &QListWidget::itemDoubleClicked, l, [this] {
        if (m_dwStyle & LBS_NOTIFY) NotifyParentCommand(LBN_DBLCLK);
    });
    WatchWidgetEvents(l->viewport());
    return TRUE;
}

QListWidget* CListBox::List() const { return qobject_cast<QListWidget*>(m_widget.data()); }
bool CListBox::Valid(int index) const { return List() && index >= 0 && index < List()->count(); }

int CListBox::AddString(const QString& text) {
    QListWidget* l = List();
    if (!l) return LB_ERR;
    int at = l->count();
    if (m_dwStyle & LBS_SORT) {
        at = 0;
        while (at < l->count() && QString::compare(l->item(at)->text(), text, Qt::CaseInsensitive) <= 0) ++at;
    }
    return InsertString(at, text);
}

int CListBox::InsertString(int index, const QString& text) {
    Silence s(this);
    return InsertListItem(List(), index, text);
}

int CListBox::DeleteString(int index) {
    Silence s(this);
    return DeleteListItem(List(), index);
}

void CListBox::ResetContent() {
    if (QListWidget* l = List()) {
        Silence s(this);
        l->clear();
    }
}

int CListBox::GetCount() const { return List() ? List()->count() : LB_ERR; }

int CListBox::GetCurSel() const {
    QListWidget* l = List();
    if (!l || Multi()) return LB_ERR;
    const auto sel = l->selectedItems();
    return sel.isEmpty() ? LB_ERR : l->row(sel.front());
}

int CListBox::SetCurSel(int index) {
    QListWidget* l = List();
    if (!l || Multi()) return LB_ERR;
    Silence s(this);
    l->clearSelection();
    if (!Valid(index)) return index == -1 ? LB_ERR : LB_ERR;
    l->setCurrentRow(index);
    l->item(index)->setSelected(true);
    return index;
}

int CListBox::GetSel(int index) const { return Valid(index) ? (List()->item(index)->isSelected() ? 1 : 0) : LB_ERR; }

int CListBox::SetSel(int index, BOOL select) {
    QListWidget* l = List();
    if (!l || !Multi()) return LB_ERR;
    Silence s(this);
    if (index == -1) {
        for (int i = 0; i < l->count(); ++i) l->item(i)->setSelected(select);
        return 0;
    }
    if (!Valid(index)) return LB_ERR;
    l->item(index)->setSelected(select);
    return 0;
}

int CListBox::GetSelCount() const {
    return List() && Multi() ? static_cast<int>(List()->selectedItems().size()) : LB_ERR;
}

std::vector<int> CListBox::GetSelItems() const {
    std::vector<int> out;
    if (QListWidget* l = List())
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->isSelected()) out.push_back(i);
    return out;
}

int CListBox::GetText(int index, QString& text) const {
    if (!Valid(index)) {
        text.clear();
        return LB_ERR;
    }
    text = List()->item(index)->text();
    return static_cast<int>(text.size());
}

QString CListBox::GetText(int index) const {
    QString t;
    GetText(index, t);
    return t;
}

int CListBox::SetItemData(int index, DWORD_PTR data) {
    if (!Valid(index)) return LB_ERR;
    List()->item(index)->setData(kItemDataRole, QVariant::fromValue<qulonglong>(data));
    return 0;
}

DWORD_PTR CListBox::GetItemData(int index) const {
    if (!Valid(index)) return static_cast<DWORD_PTR>(LB_ERR);
    return static_cast<DWORD_PTR>(List()->item(index)->data(kItemDataRole).toULongLong());
}

int CListBox::FindStringExact(int startAfter, const QString& text) const {
    QListWidget* l = List();
    if (!l) return LB_ERR;
    const int i = FindItemAfter(l->count(), startAfter, [&](int k) {
        return QString::compare(l->item(k)->text(), text, Qt::CaseInsensitive) == 0;
    });
    return i < 0 ? LB_ERR : i;
}

int CListBox::GetTopIndex() const {
    QListWidget* l = List();
    if (!l || l->count() == 0) return 0;
    QListWidgetItem* top = l->itemAt(0, 0);
    return top ? l->row(top) : 0;
}

int CListBox::SetTopIndex(int index) {
    if (!Valid(index)) return LB_ERR;
    List()->scrollToItem(List()->item(index), QAbstractItemView::PositionAtTop);
    return 0;
}

}  // namespace ui
