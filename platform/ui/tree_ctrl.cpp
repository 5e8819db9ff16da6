#include "platform/ui/tree_ctrl.h"

#include "platform/ui/image_list.h"
#include "platform/ui/wnd_widget.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

namespace ui {

namespace {

constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kDataRole = Qt::UserRole + 2;
constexpr int kImageRole = Qt::UserRole + 3;
constexpr int kSelImageRole = Qt::UserRole + 4;

bool IsSpecial(HTREEITEM h) { return h == TVI_ROOT || h == TVI_FIRST || h == TVI_LAST || h == TVI_SORT; }

// Children first, then the item itself.
void PostOrder(QTreeWidgetItem* item, const std::function<void(QTreeWidgetItem*)>& fn) {
    for (int i = 0; i < item->childCount(); ++i) PostOrder(item->child(i), fn);
    fn(item);
}

}  // namespace

CTreeCtrl::CTreeCtrl() = default;
CTreeCtrl::~CTreeCtrl() = default;

QTreeWidget* CTreeCtrl::Tree() const { return qobject_cast<QTreeWidget*>(m_widget.data()); }

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!parent || !parent->GetWidget()) return FALSE;
    auto* tree = new QTreeWidget(parent->GetWidget());
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setRootIsDecorated((style & TVS_LINESATROOT) != 0);
    tree->setItemsExpandable((style & TVS_HASBUTTONS) != 0 || (style & TVS_LINESATROOT) != 0);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setExpandsOnDoubleClick(true);
    tree->setDragEnabled(false);
    tree->setAutoScroll(false);
    if (!CreateOn(tree, QString(), style | WS_CHILD, rect, parent, id)) return FALSE;
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree,
                     [this](QTreeWidgetItem* now, QTreeWidgetItem* before) { OnCurrentChanged(now, before); });
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree, [this](QTreeWidgetItem* i) { OnUserExpand(i, true); });
    QObject::connect(tree, &QTreeWidget::itemCollapsed, tree, [this](QTreeWidgetItem* i) { OnUserExpand(i, false); });
    WatchWidgetEvents(tree);
    WatchWidgetEvents(tree->viewport());
    return TRUE;
}

QTreeWidgetItem* CTreeCtrl::Item(HTREEITEM h) const {
    if (!h || IsSpecial(h)) return nullptr;
    auto it = m_items.find(reinterpret_cast<uintptr_t>(h));
    return it == m_items.end() ? nullptr : it->second;
}

HTREEITEM CTreeCtrl::Handle(const QTreeWidgetItem* item) const {
    if (!item) return nullptr;
    return reinterpret_cast<HTREEITEM>(static_cast<uintptr_t>(item->data(0, kIdRole).toULongLong()));
}

bool CTreeCtrl::Place(QTreeWidgetItem* child, QTreeWidgetItem* parent, HTREEITEM after) {
    QTreeWidget* tree = Tree();
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    auto at = [&](int i) { return parent ? parent->child(i) : tree->topLevelItem(i); };
    int index = count;
    if (after == TVI_FIRST) {
        index = 0;
    } else if (after == TVI_SORT) {
        index = 0;
        while (index < count && QString::compare(at(index)->text(0), child->text(0), Qt::CaseInsensitive) <= 0) ++index;
    } else if (after != TVI_LAST && after != nullptr) {
        QTreeWidgetItem* a = Item(after);
        if (!a || a->parent() != parent) return false;
        index = (parent ? parent->indexOfChild(a) : tree->indexOfTopLevelItem(a)) + 1;
    }
    if (parent) parent->insertChild(index, child);
    else tree->insertTopLevelItem(index, child);
    return true;
}

HTREEITEM CTreeCtrl::InsertItem(UINT mask, const QString& text, int image, int selectedImage, UINT state,
                                UINT stateMask, LPARAM data, HTREEITEM parent, HTREEITEM after) {
    QTreeWidget* tree = Tree();
    if (!tree) return nullptr;
    QTreeWidgetItem* p = nullptr;
    if (parent && parent != TVI_ROOT) {
        p = Item(parent);
        if (!p) return nullptr;
    }
    auto* item = new QTreeWidgetItem;
    const uintptr_t id = m_nNextId++;
    item->setData(0, kIdRole, QVariant::fromValue<qulonglong>(id));
    item->setText(0, (mask & TVIF_TEXT) ? text : QString());
    item->setData(0, kDataRole,
                  QVariant::fromValue<qulonglong>((mask & TVIF_PARAM) ? static_cast<DWORD_PTR>(data) : 0));
    item->setData(0, kImageRole, (mask & TVIF_IMAGE) ? image : 0);
    item->setData(0, kSelImageRole, (mask & TVIF_SELECTEDIMAGE) ? selectedImage : 0);
    {
        Silence s(this);
        if (!Place(item, p, after)) {
            delete item;
            return nullptr;
        }
    }
    m_items[id] = item;
    RefreshIcon(item);
    const HTREEITEM h = Handle(item);
    if ((mask & TVIF_STATE) && stateMask) SetItemState(h, state, stateMask);
    return h;
}

HTREEITEM CTreeCtrl::InsertItem(const QString& text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after) {
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0, parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(const QString& text, HTREEITEM parent, HTREEITEM after) {
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}

void CTreeCtrl::Forget(QTreeWidgetItem* item) {
    PostOrder(item, [this](QTreeWidgetItem* i) {
        const HTREEITEM h = Handle(i);
        if (h == m_hSelected) m_hSelected = nullptr;
        if (h == m_hDrop) m_hDrop = nullptr;
        if (h == m_hPressed) m_hPressed = nullptr;
        m_items.erase(reinterpret_cast<uintptr_t>(h));
    });
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM h) {
    if (h == TVI_ROOT) return DeleteAllItems();
    QTreeWidgetItem* item = Item(h);
    if (!item) return FALSE;
    const HWND self = m_hWnd;
    // Tell the owner of every item going, children first.
    std::vector<HTREEITEM> going;
    PostOrder(item, [&](QTreeWidgetItem* i) { going.push_back(Handle(i)); });
    for (HTREEITEM g : going) {
        QTreeWidgetItem* gi = Item(g);
        if (!gi) continue;
        SendTree(TVN_DELETEITEM, 0, gi, nullptr);
        if (FromHandle(self) != this) return FALSE;
    }
    item = Item(h);  // a handler may have deleted it already
    if (!item) return TRUE;
    Silence s(this);
    Forget(item);
    delete item;
    if (!m_hSelected && Tree()) Tree()->setCurrentItem(nullptr);
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems() {
    QTreeWidget* tree = Tree();
    if (!tree) return FALSE;
    while (tree->topLevelItemCount() > 0) {
        const HWND self = m_hWnd;
        if (!DeleteItem(Handle(tree->topLevelItem(0)))) return FALSE;
        if (FromHandle(self) != this || !Tree()) return FALSE;
    }
    return TRUE;
}

HTREEITEM CTreeCtrl::MoveItem(HTREEITEM h, HTREEITEM parent, HTREEITEM after) {
    QTreeWidget* tree = Tree();
    QTreeWidgetItem* item = Item(h);
    if (!tree || !item) return nullptr;
    QTreeWidgetItem* p = nullptr;
    if (parent && parent != TVI_ROOT) {
        p = Item(parent);
        if (!p) return nullptr;
        for (QTreeWidgetItem* up = p; up; up = up->parent())
            if (up == item) return nullptr;  // into itself or its own child
    }
    if (after == h) return nullptr;
    if (after && !IsSpecial(after)) {
        QTreeWidgetItem* a = Item(after);
        if (!a || a->parent() != p) return nullptr;
    }
    Silence s(this);
    const bool wasCurrent = tree->currentItem() == item;
    QTreeWidgetItem* oldParent = item->parent();
    if (oldParent) oldParent->removeChild(item);
    else tree->takeTopLevelItem(tree->indexOfTopLevelItem(item));
    if (!Place(item, p, after)) {
        Place(item, oldParent, TVI_LAST);
        return nullptr;
    }
    if (wasCurrent) tree->setCurrentItem(item);
    return h;
}

QString CTreeCtrl::GetItemText(HTREEITEM h) const {
    QTreeWidgetItem* item = Item(h);
    return item ? item->text(0) : QString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM h, const QString& text) {
    QTreeWidgetItem* item = Item(h);
    if (!item) return FALSE;
    item->setText(0, text);
    return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM h) const {
    QTreeWidgetItem* item = Item(h);
    return item ? static_cast<DWORD_PTR>(item->data(0, kDataRole).toULongLong()) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM h, DWORD_PTR data) {
    QTreeWidgetItem* item = Item(h);
    if (!item) return FALSE;
    item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(data));
    return TRUE;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM h, int& image, int& selectedImage) const {
    QTreeWidgetItem* item = Item(h);
    if (!item) return FALSE;
    image = item->data(0, kImageRole).toInt();
    selectedImage = item->data(0, kSelImageRole).toInt();
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM h, int image, int selectedImage) {
    QTreeWidgetItem* item = Item(h);
    if (!item) return FALSE;
    item->setData(0, kImageRole, image);
    item->setData(0, kSelImageRole, selectedImage);
    RefreshIcon(item);
    return TRUE;
}

void CTreeCtrl::RefreshIcon(QTreeWidgetItem* item) {
    const bool selected = Handle(item) == m_hSelected && m_hSelected;
    const int image = item->data(0, selected ? kSelImageRole : kImageRole).toInt();
    const QPixmap pm = m_pNormal ? m_pNormal->GetPixmap(image) : QPixmap();
    item->setIcon(0, pm.isNull() ? QIcon() : QIcon(pm));
}

UINT CTreeCtrl::GetItemState(HTREEITEM h, UINT mask) const {
    QTreeWidgetItem* item = Item(h);
    if (!item) return 0;
    UINT state = 0;
    if (h == m_hSelected) state |= TVIS_SELECTED;
    if (h == m_hDrop) state |= TVIS_DROPHILITED;
    if (item->font(0).bold()) state |= TVIS_BOLD;
    if (item->isExpanded() && item->childCount() > 0) state |= TVIS_EXPANDED;
    return state & mask;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM h, UINT state, UINT mask) {
    QTreeWidgetItem* item = Item(h);
    if (!item) return FALSE;
    if (mask & TVIS_BOLD) {
        QFont f = item->font(0);
        f.setBold((state & TVIS_BOLD) != 0);
        item->setFont(0, f);
    }
    if (mask & TVIS_EXPANDED) Expand(h, (state & TVIS_EXPANDED) ? TVE_EXPAND : TVE_COLLAPSE);
    if (mask & TVIS_DROPHILITED) Select((state & TVIS_DROPHILITED) ? h : nullptr, TVGN_DROPHILITE);
    if ((mask & TVIS_SELECTED) && (state & TVIS_SELECTED)) Select(h, TVGN_CARET);
    return TRUE;
}

void CTreeCtrl::FillItem(TVITEM& out, QTreeWidgetItem* item) const {
    out = TVITEM{};
    if (!item) return;
    out.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
    out.hItem = Handle(item);
    out.state = GetItemState(out.hItem, 0xFFFFFFFF);
    out.stateMask = 0xFFFFFFFF;
    out.iImage = item->data(0, kImageRole).toInt();
    out.iSelectedImage = item->data(0, kSelImageRole).toInt();
    out.cChildren = item->childCount() > 0 ? 1 : 0;
    out.lParam = static_cast<LPARAM>(item->data(0, kDataRole).toULongLong());
}

BOOL CTreeCtrl::GetItem(TVITEM* out) const {
    if (!out) return FALSE;
    QTreeWidgetItem* item = Item(out->hItem);
    if (!item) return FALSE;
    const UINT mask = out->mask;
    WCHAR* buffer = out->pszText;
    const int size = out->cchTextMax;
    FillItem(*out, item);
    out->mask = mask;
    out->pszText = buffer;
    out->cchTextMax = size;
    if ((mask & TVIF_TEXT) && buffer && size > 0) {
        const QString t = item->text(0).left(size - 1);
        std::copy_n(reinterpret_cast<const WCHAR*>(t.utf16()), t.size(), buffer);
        buffer[t.size()] = 0;
    }
    return TRUE;
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM h) const {
    QTreeWidgetItem* item = Item(h);
    return item && item->childCount() > 0;
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM h, UINT code) const {
    QTreeWidget* tree = Tree();
    if (!tree) return nullptr;
    switch (code) {
    case TVGN_ROOT: return tree->topLevelItemCount() ? Handle(tree->topLevelItem(0)) : nullptr;
    case TVGN_CARET: return m_hSelected;
    case TVGN_DROPHILITE: return m_hDrop;
    case TVGN_FIRSTVISIBLE: return Handle(tree->itemAt(QPoint(1, 1)));
    default: break;
    }
    QTreeWidgetItem* item = Item(h);
    if (code == TVGN_CHILD && (h == nullptr || h == TVI_ROOT)) return GetNextItem(nullptr, TVGN_ROOT);
    if (!item) return nullptr;
    QTreeWidgetItem* parent = item->parent();
    auto sibling = [&](int delta) -> HTREEITEM {
        const int i = (parent ? parent->indexOfChild(item) : tree->indexOfTopLevelItem(item)) + delta;
        const int count = parent ? parent->childCount() : tree->topLevelItemCount();
        if (i < 0 || i >= count) return nullptr;
        return Handle(parent ? parent->child(i) : tree->topLevelItem(i));
    };
    switch (code) {
    case TVGN_NEXT: return sibling(1);
    case TVGN_PREVIOUS: return sibling(-1);
    case TVGN_PARENT: return Handle(parent);
    case TVGN_CHILD: return item->childCount() ? Handle(item->child(0)) : nullptr;
    case TVGN_NEXTVISIBLE: return Handle(tree->itemBelow(item));
    case TVGN_PREVIOUSVISIBLE: return Handle(tree->itemAbove(item));
    default: return nullptr;
    }
}

BOOL CTreeCtrl::Expand(HTREEITEM h, UINT action) {
    QTreeWidgetItem* item = Item(h);
    if (!item || item->childCount() == 0) return FALSE;
    Silence s(this);
    switch (action & 0x3) {
    case TVE_EXPAND: item->setExpanded(true); break;
    case TVE_COLLAPSE: item->setExpanded(false); break;
    case TVE_TOGGLE: item->setExpanded(!item->isExpanded()); break;
    default: return FALSE;
    }
    return TRUE;
}

LRESULT CTreeCtrl::SendTree(UINT code, UINT action, QTreeWidgetItem* oldItem, QTreeWidgetItem* newItem, POINT pt) {
    NMTREEVIEW nm{};
    nm.hdr.code = code;
    nm.action = action;
    FillItem(nm.itemOld, oldItem);
    FillItem(nm.itemNew, newItem);
    nm.ptDrag = pt;
    InEvent guard(this);
    return NotifyParent(nm.hdr);
}

bool CTreeCtrl::ChangeSelection(QTreeWidgetItem* to, UINT action) {
    QTreeWidget* tree = Tree();
    if (!tree) return false;
    QTreeWidgetItem* from = Item(m_hSelected);
    if (from == to) return true;
    const HWND self = m_hWnd;
    const HTREEITEM toHandle = Handle(to);
    if (SendTree(TVN_SELCHANGING, action, from, to) != 0 || FromHandle(self) != this) return false;
    // The handler may have deleted either item.
    to = Item(toHandle);
    from = Item(m_hSelected);
    if (toHandle && !to) return false;
    {
        Silence s(this);
        m_hSelected = toHandle;
        tree->setCurrentItem(to);
        if (!to) tree->clearSelection();
    }
    if (from) RefreshIcon(from);
    if (to) RefreshIcon(to);
    SendTree(TVN_SELCHANGED, action, from, to);
    return true;
}

void CTreeCtrl::OnCurrentChanged(QTreeWidgetItem* now, QTreeWidgetItem*) {
    if (m_bSilent || Handle(now) == m_hSelected) return;
    QTreeWidget* tree = Tree();
    const HWND self = m_hWnd;
    const UINT action = QApplication::mouseButtons() != Qt::NoButton ? TVC_BYMOUSE : TVC_BYKEYBOARD;
    if (!ChangeSelection(now, action) && FromHandle(self) == this && tree) {
        // Refused: the old selection stays.
        Silence s(this);
        tree->setCurrentItem(Item(m_hSelected));
    }
}

void CTreeCtrl::OnUserExpand(QTreeWidgetItem* item, bool expand) {
    if (m_bSilent) return;
    const HWND self = m_hWnd;
    const HTREEITEM h = Handle(item);
    const UINT action = expand ? TVE_EXPAND : TVE_COLLAPSE;
    if (SendTree(TVN_ITEMEXPANDING, action, nullptr, item) != 0) {
        if (FromHandle(self) == this && Item(h)) {
            Silence s(this);
            Item(h)->setExpanded(!expand);
        }
        return;
    }
    if (FromHandle(self) != this || !Item(h)) return;
    SendTree(TVN_ITEMEXPANDED, action, nullptr, Item(h));
}

BOOL CTreeCtrl::Select(HTREEITEM h, UINT code) {
    QTreeWidget* tree = Tree();
    if (!tree) return FALSE;
    QTreeWidgetItem* item = Item(h);
    if (h && !item) return FALSE;
    switch (code) {
    case TVGN_CARET:
        if (item)
            for (QTreeWidgetItem* up = item->parent(); up; up = up->parent()) {
                Silence s(this);
                up->setExpanded(true);
            }
        return ChangeSelection(item, TVC_UNKNOWN) ? TRUE : FALSE;
    case TVGN_DROPHILITE: {
        if (QTreeWidgetItem* old = Item(m_hDrop)) {
            old->setBackground(0, QBrush());
            old->setForeground(0, QBrush());
        }
        m_hDrop = h;
        if (item) {
            item->setBackground(0, tree->palette().highlight());
            item->setForeground(0, tree->palette().highlightedText());
        }
        return TRUE;
    }
    case TVGN_FIRSTVISIBLE:
        if (!item) return FALSE;
        tree->scrollToItem(item, QAbstractItemView::PositionAtTop);
        return TRUE;
    default: return FALSE;
    }
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM h) {
    QTreeWidget* tree = Tree();
    QTreeWidgetItem* item = Item(h);
    if (!tree || !item) return FALSE;
    {
        Silence s(this);
        for (QTreeWidgetItem* up = item->parent(); up; up = up->parent()) up->setExpanded(true);
    }
    tree->scrollToItem(item, QAbstractItemView::EnsureVisible);
    return TRUE;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM h, RECT* rect, BOOL textOnly) const {
    QTreeWidget* tree = Tree();
    QTreeWidgetItem* item = Item(h);
    if (!tree || !item || !rect) return FALSE;
    QRect r = tree->visualItemRect(item);
    if (r.isEmpty()) return FALSE;  // inside a collapsed parent
    if (textOnly) {
        const int icon = item->icon(0).isNull() ? 0 : tree->iconSize().width() + 4;
        const int text = tree->fontMetrics().horizontalAdvance(item->text(0)) + 6;
        r = QRect(r.left() + icon, r.top(), text, r.height());
    } else {
        r.setLeft(0);
        r.setRight(tree->viewport()->width() - 1);
    }
    const QPoint tl = tree->viewport()->mapTo(tree, r.topLeft());
    *rect = RECT{tl.x(), tl.y(), tl.x() + r.width(), tl.y() + r.height()};
    return TRUE;
}

HTREEITEM CTreeCtrl::HitTest(POINT pt, UINT* flags) const {
    QTreeWidget* tree = Tree();
    UINT f = 0;
    HTREEITEM found = nullptr;
    if (tree) {
        const QPoint p = tree->viewport()->mapFrom(tree, QPoint(pt.x, pt.y));
        const QRect area = tree->viewport()->rect();
        if (p.y() < area.top()) f |= TVHT_ABOVE;
        if (p.y() > area.bottom()) f |= TVHT_BELOW;
        if (p.x() < area.left()) f |= TVHT_TOLEFT;
        if (p.x() > area.right()) f |= TVHT_TORIGHT;
        if (!f) {
            QTreeWidgetItem* item = tree->itemAt(p);
            if (!item) {
                f = TVHT_NOWHERE;
            } else {
                found = Handle(item);
                const QRect r = tree->visualItemRect(item);
                const int icon = item->icon(0).isNull() ? 0 : tree->iconSize().width() + 4;
                const int text = tree->fontMetrics().horizontalAdvance(item->text(0)) + 6;
                if (p.x() < r.left()) f = item->childCount() ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
                else if (p.x() < r.left() + icon) f = TVHT_ONITEMICON;
                else if (p.x() < r.left() + icon + text) f = TVHT_ONITEMLABEL;
                else f = TVHT_ONITEMRIGHT;
            }
        }
    }
    if (flags) *flags = f;
    return found;
}

CImageList* CTreeCtrl::SetImageList(CImageList* images, int which) {
    CImageList*& slot = which == TVSIL_STATE ? m_pState : m_pNormal;
    CImageList* previous = slot;
    slot = images;
    if (which != TVSIL_STATE) {
        if (QTreeWidget* tree = Tree(); tree && images) {
            const SIZE s = images->GetImageSize();
            tree->setIconSize(QSize(s.cx, s.cy));
        }
        for (auto& [id, item] : m_items) RefreshIcon(item);
    }
    return previous;
}

CImageList* CTreeCtrl::GetImageList(int which) const { return which == TVSIL_STATE ? m_pState : m_pNormal; }

CImageList* CTreeCtrl::CreateDragImage(HTREEITEM h) {
    QTreeWidget* tree = Tree();
    QTreeWidgetItem* item = Item(h);
    if (!tree || !item) return nullptr;
    const QFontMetrics fm = tree->fontMetrics();
    const QPixmap icon = m_pNormal ? m_pNormal->GetPixmap(item->data(0, kImageRole).toInt()) : QPixmap();
    const int iconW = icon.isNull() ? 0 : icon.width() + 2;
    const int w = std::max(1, iconW + fm.horizontalAdvance(item->text(0)) + 4);
    const int h2 = std::max(fm.height() + 2, icon.isNull() ? 0 : icon.height());
    // On the tree's own background: a see-through drag window shows black
    // where no compositor blends it, which left the text unreadable.
    QImage img(w, h2, QImage::Format_ARGB32);
    img.fill(tree->palette().base().color());
    {
        QPainter p(&img);
        p.setPen(tree->palette().mid().color());
        p.drawRect(0, 0, w - 1, h2 - 1);
        if (!icon.isNull()) p.drawPixmap(1, (h2 - icon.height()) / 2, icon);
        p.setPen(tree->palette().text().color());
        p.setFont(tree->font());
        p.drawText(QRect(iconW + 2, 0, w - iconW - 2, h2), Qt::AlignVCenter | Qt::AlignLeft, item->text(0));
    }
    auto* list = new CImageList;
    if (!list->Create(w, h2, ILC_COLOR32 | ILC_MASK, 1, 0) || list->Add(img, CLR_NONE) < 0) {
        delete list;
        return nullptr;
    }
    return list;
}

BOOL CTreeCtrl::ClickItem(HTREEITEM h) {
    QTreeWidgetItem* item = Item(h);
    if (!item || !IsWindowEnabled()) return FALSE;
    const HWND self = m_hWnd;
    ChangeSelection(item, TVC_BYMOUSE);
    if (FromHandle(self) != this) return FALSE;
    NMHDR nm{};
    nm.code = NM_CLICK;
    InEvent guard(this);
    NotifyParent(nm);
    return TRUE;
}

BOOL CTreeCtrl::DoubleClickItem(HTREEITEM h) {
    const HWND self = m_hWnd;
    if (!ClickItem(h) || FromHandle(self) != this) return FALSE;
    InEvent guard(this);
    NotifyParent(NM_DBLCLK);
    return TRUE;
}

BOOL CTreeCtrl::RightClickItem(HTREEITEM h) {
    if (!Item(h) || !IsWindowEnabled()) return FALSE;
    InEvent guard(this);
    NotifyParent(NM_RCLICK);
    return TRUE;
}

BOOL CTreeCtrl::ClickExpandButton(HTREEITEM h) {
    QTreeWidgetItem* item = Item(h);
    if (!item || item->childCount() == 0 || !IsWindowEnabled()) return FALSE;
    item->setExpanded(!item->isExpanded());  // the expansion notifications follow
    return TRUE;
}

BOOL CTreeCtrl::BeginDragItem(HTREEITEM h, POINT pt) {
    QTreeWidgetItem* item = Item(h);
    if (!item || !IsWindowEnabled() || (m_dwStyle & TVS_DISABLEDRAGDROP)) return FALSE;
    m_bDragSent = true;
    SendTree(TVN_BEGINDRAG, 0, nullptr, item, pt);
    return TRUE;
}

bool CTreeCtrl::OnWidgetEvent(QWidget* widget, QEvent* e) {
    QTreeWidget* tree = Tree();
    if (!tree) return false;
    const QEvent::Type t = e->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseButtonDblClick &&
        t != QEvent::MouseMove)
        return false;
    InEvent guard(this);
    const HWND self = m_hWnd;
    auto* m = static_cast<QMouseEvent*>(e);
    const QPoint client = widget->mapTo(tree, m->position().toPoint());
    CWnd::OnWidgetEvent(widget, e);  // WM_ mouse messages to the handler
    if (FromHandle(self) != this) return true;
    // While the handler holds the mouse (a drag), the control does nothing itself.
    if (GetCapture() == this) return true;
    const POINT pt{client.x(), client.y()};
    if (t == QEvent::MouseButtonPress && m->button() == Qt::LeftButton) {
        UINT flags = 0;
        m_hPressed = HitTest(pt, &flags);
        if (!(flags & TVHT_ONITEM)) m_hPressed = nullptr;
        m_pressAt = client;
        m_bDragSent = false;
    } else if (t == QEvent::MouseMove) {
        if ((m->buttons() & Qt::LeftButton) && m_hPressed && !m_bDragSent && !(m_dwStyle & TVS_DISABLEDRAGDROP) &&
            (client - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            BeginDragItem(m_hPressed, POINT{m_pressAt.x(), m_pressAt.y()});
            return true;
        }
        if (m_bDragSent) return true;
    } else if (t == QEvent::MouseButtonRelease) {
        m_hPressed = nullptr;
        m_bDragSent = false;
        if (m->button() == Qt::LeftButton || m->button() == Qt::RightButton) {
            NotifyParent(m->button() == Qt::LeftButton ? NM_CLICK : NM_RCLICK);
            if (FromHandle(self) != this) return true;
        }
    } else if (t == QEvent::MouseButtonDblClick && m->button() == Qt::LeftButton) {
        NotifyParent(NM_DBLCLK);
        if (FromHandle(self) != this) return true;
    }
    return false;
}

LRESULT CTreeCtrl::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case TVM_SELECTITEM: return Select(reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam));
    case WM_DESTROY:
        // Every item's owner hears of its deletion before the window goes.
        DeleteAllItems();
        return CWnd::DefWindowProc(msg, wParam, lParam);
    default: return CWnd::DefWindowProc(msg, wParam, lParam);
    }
}

}  // namespace ui
