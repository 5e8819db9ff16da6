#include "platform/ui/list_ctrl.h"

#include "platform/ui/image_list.h"
#include "platform/ui/wnd_widget.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeView>

#include <algorithm>

namespace ui {

namespace {

constexpr int kDefaultColumnWidth = 60;
// The longest text taken from a pointer a handler hands back.
constexpr int kMaxForeignText = 32768;

QString TextOfBuffer(const WCHAR* text, int max) {
    if (!text) return QString();
    int n = 0;
    while (n < max && text[n]) ++n;
    return QString(reinterpret_cast<const QChar*>(text), n);
}

}  // namespace

// The rows as Qt sees them; everything is read from the control by handle,
// so a model that outlives its control shows nothing.
class CListCtrl::Model : public QAbstractTableModel {
public:
    Model(HWND owner, QObject* parent) : QAbstractTableModel(parent), m_owner(owner) {}
    CListCtrl* Ctrl() const { return dynamic_cast<CListCtrl*>(CWnd::FromHandle(m_owner)); }

    int rowCount(const QModelIndex& parent) const override {
        CListCtrl* c = Ctrl();
        return c && !parent.isValid() ? c->GetItemCount() : 0;
    }
    int columnCount(const QModelIndex& parent) const override {
        CListCtrl* c = Ctrl();
        return c && !parent.isValid() ? std::max(1, c->GetColumnCount()) : 0;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        CListCtrl* c = Ctrl();
        if (!c || !index.isValid() || !c->ValidRow(index.row())) return QVariant();
        const int row = index.row();
        const int col = index.column();
        switch (role) {
        case Qt::DisplayRole: return c->GetItemText(row, col);
        case Qt::DecorationRole: {
            if (col != 0 || !c->m_pSmall) return QVariant();
            const QPixmap pm = c->m_pSmall->GetPixmap(c->GetItemImage(row));
            return pm.isNull() ? QVariant() : QVariant(pm);
        }
        case Qt::CheckStateRole:
            if (col != 0 || !(c->m_dwExStyle & LVS_EX_CHECKBOXES) || c->Owner()) return QVariant();
            return c->m_rows[static_cast<size_t>(row)].checked ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole: {
            if (col >= c->GetColumnCount()) return QVariant();
            const int fmt = c->m_columns[static_cast<size_t>(col)].format & 0x3;
            const Qt::Alignment h = fmt == LVCFMT_RIGHT    ? Qt::AlignRight
                                    : fmt == LVCFMT_CENTER ? Qt::AlignHCenter
                                                           : Qt::AlignLeft;
            return QVariant::fromValue(h | Qt::AlignVCenter);
        }
        default: return QVariant();
        }
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        CListCtrl* c = Ctrl();
        if (!c || role != Qt::CheckStateRole || index.column() != 0 || !c->ValidRow(index.row()) || c->Owner())
            return false;
        c->OnUserCheck(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        CListCtrl* c = Ctrl();
        if (!c || !index.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() == 0 && (c->m_dwExStyle & LVS_EX_CHECKBOXES) && !c->Owner()) f |= Qt::ItemIsUserCheckable;
        return f;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        CListCtrl* c = Ctrl();
        if (!c || orientation != Qt::Horizontal || section < 0 || section >= c->GetColumnCount()) return QVariant();
        if (role == Qt::DisplayRole) return c->m_columns[static_cast<size_t>(section)].heading;
        return QVariant();
    }
    // Structural changes, told to the view.
    void BeginInsert(int first, int last) { beginInsertRows(QModelIndex(), first, last); }
    void EndInsert() { endInsertRows(); }
    void BeginRemove(int first, int last) { beginRemoveRows(QModelIndex(), first, last); }
    void EndRemove() { endRemoveRows(); }
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    void RowsChanged(int first, int last) {
        if (first <= last) emit dataChanged(index(first, 0), index(last, std::max(0, columnCount(QModelIndex()) - 1)));
    }
    void HeaderChanged() { emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount(QModelIndex()) - 1)); }

private:
    HWND m_owner;
};

CListCtrl::CListCtrl() = default;
CListCtrl::~CListCtrl() = default;

QTreeView* CListCtrl::View() const { return qobject_cast<QTreeView*>(m_widget.data()); }

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!parent || !parent->GetWidget()) return FALSE;
    auto* view = new QTreeView(parent->GetWidget());
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                   : QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->header()->setStretchLastSection(false);
    view->header()->setSectionsMovable(false);
    view->header()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
    view->header()->setVisible(!(style & LVS_NOCOLUMNHEADER));
    if (!CreateOn(view, QString(), style | WS_CHILD, rect, parent, id)) return FALSE;
    m_model = new Model(m_hWnd, view);
    view->setModel(m_model);
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                     [this](const QItemSelection& sel, const QItemSelection& desel) { OnSelection(sel, desel); });
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                     [this](const QModelIndex& now, const QModelIndex& before) { OnCurrent(now.row(), before.row()); });
    QObject::connect(view->header(), &QHeaderView::sectionClicked, view, [this](int section) {
        if (section < GetColumnCount()) ClickColumn(section);
    });
    WatchWidgetEvents(view);
    WatchWidgetEvents(view->viewport());
    return TRUE;
}

DWORD CListCtrl::SetExtendedStyle(DWORD exStyle) {
    const DWORD previous = m_dwExStyle;
    m_dwExStyle = exStyle;
    ApplyExtendedStyle();
    return previous;
}

void CListCtrl::ApplyExtendedStyle() {
    QTreeView* v = View();
    if (!v) return;
    v->setStyleSheet(
        (m_dwExStyle & LVS_EX_GRIDLINES)
            ? QStringLiteral(
                  "QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }"
                  "QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }")
            : QString());
    if (m_model) m_model->RowsChanged(0, GetItemCount() - 1);
}

int CListCtrl::InsertColumn(int column, const QString& heading, int format, int width) {
    QTreeView* v = View();
    if (!v || column < 0) return -1;
    const int at = std::min(column, GetColumnCount());
    // The view keeps one column even without any: the first real one takes it.
    const bool firstReal = m_columns.empty();
    Silence s(this);
    if (!firstReal) m_model->BeginReset();
    m_columns.insert(m_columns.begin() + at, Column{heading, format, width < 0 ? kDefaultColumnWidth : width});
    for (Row& r : m_rows)
        if (static_cast<int>(r.texts.size()) > at) r.texts.insert(r.texts.begin() + at, QString());
    if (!firstReal) m_model->EndReset();
    m_model->HeaderChanged();
    for (int i = 0; i < GetColumnCount(); ++i) v->header()->resizeSection(i, m_columns[static_cast<size_t>(i)].width);
    return at;
}

BOOL CListCtrl::DeleteColumn(int column) {
    QTreeView* v = View();
    if (!v || column < 0 || column >= GetColumnCount()) return FALSE;
    Silence s(this);
    for (int i = 0; i < GetColumnCount(); ++i) m_columns[static_cast<size_t>(i)].width = v->header()->sectionSize(i);
    m_model->BeginReset();
    m_columns.erase(m_columns.begin() + column);
    for (Row& r : m_rows)
        if (static_cast<int>(r.texts.size()) > column) r.texts.erase(r.texts.begin() + column);
    m_model->EndReset();
    for (int i = 0; i < GetColumnCount(); ++i) v->header()->resizeSection(i, m_columns[static_cast<size_t>(i)].width);
    return TRUE;
}

BOOL CListCtrl::SetColumnWidth(int column, int width) {
    QTreeView* v = View();
    if (!v || column < 0 || column >= GetColumnCount() || width < 0) return FALSE;
    m_columns[static_cast<size_t>(column)].width = width;
    v->header()->resizeSection(column, width);
    return TRUE;
}

int CListCtrl::GetColumnWidth(int column) const {
    QTreeView* v = View();
    if (!v || column < 0 || column >= GetColumnCount()) return 0;
    return v->header()->sectionSize(column);
}

int CListCtrl::GetItemCount() const {
    if (!m_widget) return 0;
    return Owner() ? m_nVirtualCount : static_cast<int>(m_rows.size());
}

int CListCtrl::InsertItem(int item, const QString& text, int image) {
    LVITEM it{};
    it.mask = LVIF_TEXT | LVIF_IMAGE;
    it.iItem = item;
    it.iImage = image;
    const QString copy = text;
    it.pszText = const_cast<WCHAR*>(reinterpret_cast<const WCHAR*>(copy.utf16()));
    it.cchTextMax = static_cast<int>(copy.size());
    return InsertItem(&it);
}

int CListCtrl::InsertItem(const LVITEM* item) {
    if (!View() || !item || Owner() || item->iItem < 0 || item->iSubItem != 0) return -1;
    const int at = std::min(item->iItem, GetItemCount());
    Row row;
    row.texts.push_back((item->mask & LVIF_TEXT)
                            ? TextOfBuffer(item->pszText, item->cchTextMax > 0 ? item->cchTextMax : kMaxForeignText)
                            : QString());
    if (item->mask & LVIF_IMAGE) row.image = item->iImage;
    if (item->mask & LVIF_PARAM) row.data = static_cast<DWORD_PTR>(item->lParam);
    if ((item->mask & LVIF_STATE) && (item->stateMask & LVIS_STATEIMAGEMASK))
        row.checked = (item->state & LVIS_STATEIMAGEMASK) == LVIS_CHECKED;
    {
        Silence s(this);
        m_model->BeginInsert(at, at);
        m_rows.insert(m_rows.begin() + at, std::move(row));
        m_model->EndInsert();
    }
    if ((item->mask & LVIF_STATE) && (item->stateMask & (LVIS_SELECTED | LVIS_FOCUSED)))
        SetItemState(at, item->state, item->stateMask & (LVIS_SELECTED | LVIS_FOCUSED));
    return at;
}

void CListCtrl::ForgetRows(int first, int last) {
    // Rows going lose selection and focus first, so that the view moves
    // neither to a neighbour (Win32 leaves nothing selected then).
    QItemSelectionModel* sm = View()->selectionModel();
    sm->select(QItemSelection(m_model->index(first, 0), m_model->index(last, std::max(0, GetColumnCount() - 1))),
               QItemSelectionModel::Deselect);
    const int current = sm->currentIndex().row();
    if (current >= first && current <= last) sm->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

BOOL CListCtrl::DeleteItem(int item) {
    if (!View() || !ValidRow(item)) return FALSE;
    Silence s(this);
    ForgetRows(item, item);
    m_model->BeginRemove(item, item);
    if (Owner()) --m_nVirtualCount;
    else m_rows.erase(m_rows.begin() + item);
    m_model->EndRemove();
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    if (!View()) return FALSE;
    Silence s(this);
    m_model->BeginReset();
    m_rows.clear();
    m_nVirtualCount = 0;
    m_model->EndReset();
    return TRUE;
}

BOOL CListCtrl::SetItemCountEx(int count, DWORD) {
    if (!View() || count < 0) return FALSE;
    if (!Owner()) {
        // Ordinary lists only reserve room.
        m_rows.reserve(static_cast<size_t>(std::min(count, 1 << 20)));
        return TRUE;
    }
    Silence s(this);
    const int old = m_nVirtualCount;
    if (count > old) {
        m_model->BeginInsert(old, count - 1);
        m_nVirtualCount = count;
        m_model->EndInsert();
    } else if (count < old) {
        ForgetRows(count, old - 1);
        m_model->BeginRemove(count, old - 1);
        m_nVirtualCount = count;
        m_model->EndRemove();
    }
    m_model->RowsChanged(0, count - 1);
    return TRUE;
}

BOOL CListCtrl::SetItemText(int item, int subItem, const QString& text) {
    if (!ValidRow(item) || Owner() || subItem < 0 || subItem >= std::max(1, GetColumnCount())) return FALSE;
    Row& r = m_rows[static_cast<size_t>(item)];
    if (static_cast<int>(r.texts.size()) <= subItem) r.texts.resize(static_cast<size_t>(subItem) + 1);
    r.texts[static_cast<size_t>(subItem)] = text;
    m_model->RowsChanged(item, item);
    return TRUE;
}

bool CListCtrl::AskCell(int item, int subItem, UINT mask, QString* text, int* image) const {
    WCHAR buffer[kListTextMax] = {};
    NMLVDISPINFO info{};
    info.hdr.code = LVN_GETDISPINFO;
    info.item.mask = mask;
    info.item.iItem = item;
    info.item.iSubItem = subItem;
    info.item.pszText = buffer;
    info.item.cchTextMax = kListTextMax;
    info.item.iImage = -1;
    auto* self = const_cast<CListCtrl*>(this);
    InEvent guard(self);
    self->NotifyParent(info.hdr);
    if (text) {
        // The handler fills the buffer, or points at a text of its own.
        if (info.item.pszText == buffer) *text = TextOfBuffer(buffer, kListTextMax);
        else *text = TextOfBuffer(info.item.pszText, kMaxForeignText);
    }
    if (image) *image = info.item.iImage;
    return true;
}

QString CListCtrl::GetItemText(int item, int subItem) const {
    if (!ValidRow(item) || subItem < 0 || subItem >= std::max(1, GetColumnCount())) return QString();
    if (Owner()) {
        QString t;
        AskCell(item, subItem, LVIF_TEXT, &t, nullptr);
        return t;
    }
    const Row& r = m_rows[static_cast<size_t>(item)];
    return subItem < static_cast<int>(r.texts.size()) ? r.texts[static_cast<size_t>(subItem)] : QString();
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
    if (!ValidRow(item) || Owner()) return FALSE;
    m_rows[static_cast<size_t>(item)].data = data;
    return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
    if (!ValidRow(item) || Owner()) return 0;
    return m_rows[static_cast<size_t>(item)].data;
}

BOOL CListCtrl::SetItem(const LVITEM* item) {
    if (!item || !ValidRow(item->iItem)) return FALSE;
    if (item->mask & LVIF_TEXT) {
        const QString t = TextOfBuffer(item->pszText, item->cchTextMax > 0 ? item->cchTextMax : kMaxForeignText);
        if (!SetItemText(item->iItem, item->iSubItem, t)) return FALSE;
    }
    if ((item->mask & LVIF_IMAGE) && !SetItemImage(item->iItem, item->iImage)) return FALSE;
    if ((item->mask & LVIF_PARAM) && !SetItemData(item->iItem, static_cast<DWORD_PTR>(item->lParam))) return FALSE;
    if (item->mask & LVIF_STATE) return SetItemState(item->iItem, item->state, item->stateMask);
    return TRUE;
}

BOOL CListCtrl::SetItemImage(int item, int image) {
    if (!ValidRow(item) || Owner()) return FALSE;
    m_rows[static_cast<size_t>(item)].image = image;
    m_model->RowsChanged(item, item);
    return TRUE;
}

int CListCtrl::GetItemImage(int item) const {
    if (!ValidRow(item)) return -1;
    if (Owner()) {
        int image = -1;
        AskCell(item, 0, LVIF_IMAGE, nullptr, &image);
        return image;
    }
    return m_rows[static_cast<size_t>(item)].image;
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
    QTreeView* v = View();
    if (!v) return FALSE;
    if (item == -1) {
        BOOL ok = TRUE;
        for (int i = 0; i < GetItemCount(); ++i) ok = SetItemState(i, state, mask & ~LVIS_FOCUSED) && ok;
        return ok;
    }
    if (!ValidRow(item)) return FALSE;
    const HWND self = m_hWnd;
    QItemSelectionModel* sm = v->selectionModel();
    const QModelIndex idx = m_model->index(item, 0);
    if (mask & LVIS_STATEIMAGEMASK) {
        if (Owner()) return FALSE;
        const bool check = (state & LVIS_STATEIMAGEMASK) == LVIS_CHECKED;
        Row& r = m_rows[static_cast<size_t>(item)];
        if (r.checked != check) {
            r.checked = check;
            m_model->RowsChanged(item, item);
            SendItemChanged(item, check ? LVIS_UNCHECKED : LVIS_CHECKED, check ? LVIS_CHECKED : LVIS_UNCHECKED);
            if (FromHandle(self) != this) return FALSE;
        }
    }
    if (mask & LVIS_FOCUSED) {
        if (state & LVIS_FOCUSED) sm->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
        else if (sm->currentIndex().row() == item) sm->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        if (FromHandle(self) != this) return FALSE;
    }
    if (mask & LVIS_SELECTED) {
        const bool select = (state & LVIS_SELECTED) != 0;
        if (select && v->selectionMode() == QAbstractItemView::SingleSelection)
            sm->select(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else
            sm->select(idx, (select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                QItemSelectionModel::Rows);
    }
    return TRUE;
}

UINT CListCtrl::GetItemState(int item, UINT mask) const {
    QTreeView* v = View();
    if (!v || !ValidRow(item)) return 0;
    UINT state = 0;
    if (v->selectionModel()->isRowSelected(item, QModelIndex())) state |= LVIS_SELECTED;
    if (v->selectionModel()->currentIndex().row() == item) state |= LVIS_FOCUSED;
    if ((m_dwExStyle & LVS_EX_CHECKBOXES) && !Owner())
        state |= m_rows[static_cast<size_t>(item)].checked ? LVIS_CHECKED : LVIS_UNCHECKED;
    return state & mask;
}

BOOL CListCtrl::SetCheck(int item, BOOL check) {
    return SetItemState(item, check ? LVIS_CHECKED : LVIS_UNCHECKED, LVIS_STATEIMAGEMASK);
}

BOOL CListCtrl::GetCheck(int item) const { return GetItemState(item, LVIS_STATEIMAGEMASK) == LVIS_CHECKED; }

int CListCtrl::GetNextItem(int start, UINT flags) const {
    const int count = GetItemCount();
    const UINT want = flags & (LVNI_SELECTED | LVNI_FOCUSED);
    for (int i = std::max(-1, start) + 1; i < count; ++i) {
        if (!want || (GetItemState(i, want) & want) == want) return i;
    }
    return -1;
}

UINT CListCtrl::GetSelectedCount() const {
    QTreeView* v = View();
    return v ? static_cast<UINT>(v->selectionModel()->selectedRows().size()) : 0;
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const { return GetNextItem(-1, LVNI_SELECTED) + 1; }

int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
    const int item = static_cast<int>(pos) - 1;
    pos = item >= 0 ? GetNextItem(item, LVNI_SELECTED) + 1 : 0;
    return item;
}

BOOL CListCtrl::EnsureVisible(int item, BOOL) {
    QTreeView* v = View();
    if (!v || !ValidRow(item)) return FALSE;
    v->scrollTo(m_model->index(item, 0), QAbstractItemView::EnsureVisible);
    return TRUE;
}

int CListCtrl::GetTopIndex() const {
    QTreeView* v = View();
    if (!v) return 0;
    const QModelIndex top = v->indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

int CListCtrl::GetCountPerPage() const {
    QTreeView* v = View();
    if (!v) return 0;
    const int rowHeight = std::max(1, v->sizeHintForRow(0) > 0 ? v->sizeHintForRow(0) : v->fontMetrics().height() + 4);
    return v->viewport()->height() / rowHeight;
}

BOOL CListCtrl::GetItemRect(int item, RECT* rect) const {
    QTreeView* v = View();
    if (!v || !rect || !ValidRow(item)) return FALSE;
    QRect r = v->visualRect(m_model->index(item, 0));
    for (int c = 1; c < GetColumnCount(); ++c) r = r.united(v->visualRect(m_model->index(item, c)));
    const QPoint tl = v->viewport()->mapTo(v, r.topLeft());
    *rect = RECT{tl.x(), tl.y(), tl.x() + r.width(), tl.y() + r.height()};
    return TRUE;
}

int CListCtrl::HitTest(POINT pt, UINT* flags) const {
    QTreeView* v = View();
    if (flags) *flags = LVHT_NOWHERE;
    if (!v) return -1;
    const QPoint p = v->viewport()->mapFrom(v, QPoint(pt.x, pt.y));
    if (!v->viewport()->rect().contains(p)) return -1;
    const QModelIndex idx = v->indexAt(p);
    if (!idx.isValid()) return -1;
    if (flags) *flags = LVHT_ONITEMLABEL;
    return idx.row();
}

CImageList* CListCtrl::SetImageList(CImageList* images, int which) {
    CImageList*& slot = which == LVSIL_SMALL ? m_pSmall : m_pNormal;
    CImageList* previous = slot;
    slot = images;
    if (m_model) m_model->RowsChanged(0, GetItemCount() - 1);
    if (QTreeView* v = View(); v && images && which == LVSIL_SMALL) {
        const SIZE s = images->GetImageSize();
        v->setIconSize(QSize(s.cx, s.cy));
    }
    return previous;
}

CImageList* CListCtrl::GetImageList(int which) const { return which == LVSIL_SMALL ? m_pSmall : m_pNormal; }

void CListCtrl::RedrawItems(int first, int last) {
    if (!m_model) return;
    m_model->RowsChanged(std::max(0, first), std::min(last, GetItemCount() - 1));
}

void CListCtrl::SendItemChanged(int item, UINT oldState, UINT newState) {
    NMLISTVIEW nm{};
    nm.hdr.code = LVN_ITEMCHANGED;
    nm.iItem = item;
    nm.uOldState = oldState;
    nm.uNewState = newState;
    nm.uChanged = LVIF_STATE;
    nm.lParam = static_cast<LPARAM>(GetItemData(item));
    InEvent guard(this);
    NotifyParent(nm.hdr);
}

void CListCtrl::SendActivate(UINT code, int item, int subItem, UINT keyFlags) {
    NMITEMACTIVATE nm{};
    nm.hdr.code = code;
    nm.iItem = item;
    nm.iSubItem = subItem;
    nm.uKeyFlags = keyFlags;
    RECT r{};
    if (GetItemRect(item, &r)) nm.ptAction = POINT{r.left + 2, r.top + 2};
    nm.lParam = static_cast<LPARAM>(GetItemData(item));
    InEvent guard(this);
    NotifyParent(nm.hdr);
}

void CListCtrl::OnSelection(const QItemSelection& selected, const QItemSelection& deselected) {
    if (m_bSilent) return;
    const HWND self = m_hWnd;
    std::vector<int> off, on;
    for (const QModelIndex& i : deselected.indexes())
        if (i.column() == 0) off.push_back(i.row());
    for (const QModelIndex& i : selected.indexes())
        if (i.column() == 0) on.push_back(i.row());
    std::sort(off.begin(), off.end());
    std::sort(on.begin(), on.end());
    // Rows losing the selection are told first, as Win32 does.
    for (int r : off) {
        if (FromHandle(self) != this) return;
        SendItemChanged(r, LVIS_SELECTED, 0);
    }
    for (int r : on) {
        if (FromHandle(self) != this) return;
        SendItemChanged(r, 0, LVIS_SELECTED);
    }
}

void CListCtrl::OnCurrent(int row, int previous) {
    if (m_bSilent) return;
    const HWND self = m_hWnd;
    if (previous >= 0 && ValidRow(previous)) SendItemChanged(previous, LVIS_FOCUSED, 0);
    if (FromHandle(self) == this && row >= 0 && ValidRow(row)) SendItemChanged(row, 0, LVIS_FOCUSED);
}

void CListCtrl::OnUserCheck(int row, bool checked) { SetCheck(row, checked ? TRUE : FALSE); }

bool CListCtrl::OnWidgetEvent(QWidget* widget, QEvent* e) {
    QTreeView* v = View();
    if (!v) return false;
    InEvent guard(this);
    const HWND self = m_hWnd;
    if (e->type() == QEvent::KeyPress && widget == v) {
        auto* k = static_cast<QKeyEvent*>(e);
        const UINT vk = VirtualKeyOf(*k);
        if (vk) {
            NMLVKEYDOWN nm{};
            nm.hdr.code = LVN_KEYDOWN;
            nm.wVKey = static_cast<WORD>(vk);
            NotifyParent(nm.hdr);
        }
        return FromHandle(self) != this;
    }
    const bool swallow = CWnd::OnWidgetEvent(widget, e);
    if (FromHandle(self) != this) return true;
    if (widget != v->viewport()) return swallow;
    if (e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::MouseButtonDblClick) {
        auto* m = static_cast<QMouseEvent*>(e);
        const QModelIndex idx = v->indexAt(m->position().toPoint());
        const int row = idx.isValid() ? idx.row() : -1;
        const int col = idx.isValid() ? idx.column() : 0;
        UINT code = 0;
        if (m->button() == Qt::LeftButton) code = e->type() == QEvent::MouseButtonDblClick ? NM_DBLCLK : NM_CLICK;
        else if (m->button() == Qt::RightButton && e->type() == QEvent::MouseButtonRelease) code = NM_RCLICK;
        if (code) SendActivate(code, row, col, 0);
        if (FromHandle(self) != this) return true;
    }
    return swallow;
}

BOOL CListCtrl::ClickItem(int item, int subItem, UINT keyFlags) {
    QTreeView* v = View();
    if (!v || !ValidRow(item) || !IsWindowEnabled()) return FALSE;
    const HWND self = m_hWnd;
    v->selectionModel()->setCurrentIndex(m_model->index(item, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (FromHandle(self) != this) return FALSE;
    SendActivate(NM_CLICK, item, subItem, keyFlags);
    return TRUE;
}

BOOL CListCtrl::DoubleClickItem(int item, int subItem) {
    if (!ClickItem(item, subItem)) return FALSE;
    SendActivate(NM_DBLCLK, item, subItem, 0);
    return TRUE;
}

BOOL CListCtrl::RightClickItem(int item, int subItem) {
    QTreeView* v = View();
    if (!v || !ValidRow(item) || !IsWindowEnabled()) return FALSE;
    const HWND self = m_hWnd;
    v->selectionModel()->setCurrentIndex(m_model->index(item, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (FromHandle(self) != this) return FALSE;
    SendActivate(NM_RCLICK, item, subItem, 0);
    return TRUE;
}

BOOL CListCtrl::ClickCheckBox(int item) {
    if (!ValidRow(item) || !(m_dwExStyle & LVS_EX_CHECKBOXES) || Owner() || !IsWindowEnabled()) return FALSE;
    // Through the model, as the view's own check-box click goes.
    return m_model->setData(m_model->index(item, 0), GetCheck(item) ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

BOOL CListCtrl::ClickColumn(int column) {
    if (column < 0 || column >= GetColumnCount() || (m_dwStyle & LVS_NOSORTHEADER)) return FALSE;
    NMLISTVIEW nm{};
    nm.hdr.code = LVN_COLUMNCLICK;
    nm.iItem = -1;
    nm.iSubItem = column;
    InEvent guard(this);
    NotifyParent(nm.hdr);
    return TRUE;
}

void CListCtrl::PressKey(UINT vk) {
    if (!View() || !IsWindowEnabled()) return;
    NMLVKEYDOWN nm{};
    nm.hdr.code = LVN_KEYDOWN;
    nm.wVKey = static_cast<WORD>(vk);
    InEvent guard(this);
    NotifyParent(nm.hdr);
}

}  // namespace ui
