/*
 * Shows a QListWidget whose look is decided by virtual methods of the owning COwnerDrawListBox.
 * Painting calls DrawBackground for the whole client area, then the base class paints the rows
 * through the delegate, which calls DrawItem for each; layout reaches MeasureItem through the
 * delegate's sizeHint. Selection and focus changes go to Notify, which offers them to the list
 * itself and then to the parent. Changes made by the program run under a Silence object, so they
 * send no selection notice. Texts and item data are kept in the Qt items, with no second copy
 * here.
 */
#include "platform/ui/owner_draw_list_box.h"

#include <QFocusEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "platform/ui/dc.h"
#include "platform/ui/list_widget_items.h"

namespace ui {

namespace {
// The height MeasureItem is handed; an override that leaves itemHeight alone gets rows 16 pixels
// high.
constexpr int kDefaultItemHeight = 16;
}  // namespace

// The list widget: the owner's background first, then the items.
class OwnerDrawList : public QListWidget {
public:
    OwnerDrawList(COwnerDrawListBox* owner, QWidget* parent) : QListWidget(parent), m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // This scope ends the painter before the base class opens its own on the viewport, as
            // Qt allows one active painter per device. The CDC is declared after the painter so
            // that it goes first.
            QPainter painter(viewport());
            CDC dc;
            dc.AttachPainter(&painter);
            const QRect r = viewport()->rect();
            m_owner->DrawBackground(&dc, RECT{0, 0, r.width(), r.height()});
        }
        QListWidget::paintEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override {
        QListWidget::focusInEvent(event);
        // Comes last because the notice runs handlers that may destroy the list; focusOutEvent and
        // the selection handler keep the same order.
        m_owner->Notify(LBN_SETFOCUS);
    }
    // As a list box: the button let go beside the items (a drag out of the
    // list) leaves the selection as it was.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (indexAt(event->position().toPoint()).isValid()) {
            QListWidget::mouseReleaseEvent(event);
            return;
        }
        // The base class is not called on this path, so the auto-scrolling and view state left by
        // the drag are ended here.
        stopAutoScroll();
        setState(NoState);
        event->accept();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QListWidget::focusOutEvent(event);
        m_owner->Notify(LBN_KILLFOCUS);
    }

private:
    // Not owned, and used unchecked by the event handlers, so it must be alive whenever the widget
    // receives events.
    COwnerDrawListBox* m_owner;
};

// Asks the owner for each item's height and drawing.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    OwnerDrawDelegate(COwnerDrawListBox* owner, QObject* parent) : QStyledItemDelegate(parent), m_owner(owner) {}

    // MeasureItem changes the structure in place: it starts with the viewport's width and the
    // default height, and whatever it holds afterwards becomes the row's size.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        (void)option;
        const QListWidget* list = m_owner->List();
        const int width = list ? list->viewport()->width() : 0;
        MEASUREITEMSTRUCT m{ODT_LISTBOX,
                            static_cast<UINT>(m_owner->GetDlgCtrlID()),
                            static_cast<UINT>(index.row()),
                            static_cast<UINT>(width),
                            kDefaultItemHeight,
                            static_cast<DWORD_PTR>(index.data(kItemDataRole).toULongLong())};
        m_owner->MeasureItem(&m);
        return QSize(static_cast<int>(m.itemWidth), static_cast<int>(m.itemHeight));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        // Moves the origin to the row, so DrawItem works from (0, 0): a 200 by 16 row at y = 48 is
        // drawn into {0, 0, 200, 16}. The save and restore around it keep the shift and any pen or
        // font changes from reaching the next row.
        painter->translate(option.rect.topLeft());
        CDC dc;
        dc.AttachPainter(painter);
        // The bits add up: a selected row with the focus gets ODS_SELECTED | ODS_FOCUS.
        UINT state = 0;
        if (option.state & QStyle::State_Selected) state |= ODS_SELECTED;
        if (option.state & QStyle::State_HasFocus) state |= ODS_FOCUS;
        if (!(option.state & QStyle::State_Enabled)) state |= ODS_DISABLED;
        // The context pointer refers to a local CDC, so an override must not keep it after
        // DrawItem returns.
        DRAWITEMSTRUCT d{ODT_LISTBOX,
                         static_cast<UINT>(m_owner->GetDlgCtrlID()),
                         static_cast<UINT>(index.row()),
                         ODA_DRAWENTIRE,
                         state,
                         m_owner->GetSafeHwnd(),
                         &dc,
                         RECT{0, 0, option.rect.width(), option.rect.height()},
                         static_cast<DWORD_PTR>(index.data(kItemDataRole).toULongLong())};
        m_owner->DrawItem(&d);
        painter->restore();
    }

private:
    COwnerDrawListBox* m_owner;
};

BOOL COwnerDrawListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!parent || !parent->GetWidget()) return FALSE;
    auto* l = new OwnerDrawList(this, parent->GetWidget());
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without LBS_OWNERDRAWVARIABLE Qt may take one item's size for all rows, so differing heights
    // from MeasureItem need that style.
    l->setUniformItemSizes(!(style & LBS_OWNERDRAWVARIABLE));
    // A view does not take ownership of its delegate; making the list its parent gets it deleted
    // with the list.
    l->setItemDelegate(new OwnerDrawDelegate(this, l));
    l->setFrameShape(QFrame::NoFrame);
    if (!CreateOn(l, QString(), style | WS_CHILD, rect, parent, id)) return FALSE;
    // With the list as context object, the connection ends when the widget is destroyed.
    QObject::connect(l, &QListWidget::itemSelectionChanged, l, [this] {
        if (m_bSilent) return;
        Notify(GetCurSel() == LB_ERR ? LBN_SELCANCEL : LBN_SELCHANGE);
    });
    // Qt delivers an item view's mouse events to its viewport, so that is the widget to watch.
    WatchWidgetEvents(l->viewport());
    return TRUE;
}

void COwnerDrawListBox::Notify(WORD code) {
    // OnChildNotify may destroy this object. The handle is therefore copied beforehand and looked
    // up again before any member is read; the order of the tests below matters for the same
    // reason.
    const HWND self = m_hWnd;
    LRESULT result = 0;
    const WPARAM wParam = MAKEWPARAM(static_cast<WORD>(m_nID), code);
    if (OnChildNotify(WM_COMMAND, wParam, static_cast<LPARAM>(m_hWnd), &result)) return;
    if (FromHandle(self) != this || !m_pParent || !(m_dwStyle & LBS_NOTIFY)) return;
    m_pParent->SendMessage(WM_COMMAND, wParam, static_cast<LPARAM>(m_hWnd));
}

QListWidget* COwnerDrawListBox::List() const { return qobject_cast<QListWidget*>(m_widget.data()); }
// Also false when there is no widget, so callers can use List() unchecked after it.
bool COwnerDrawListBox::Valid(int index) const { return List() && index >= 0 && index < List()->count(); }

int COwnerDrawListBox::AddString(const QString& text) { return InsertString(-1, text); }

int COwnerDrawListBox::InsertString(int index, const QString& text) {
    Silence s(this);
    return InsertListItem(List(), index, text);
}

int COwnerDrawListBox::DeleteString(int index) {
    // Removing the selected row changes Qt's selection, which must not reach the parent as a
    // user's choice.
    Silence s(this);
    return DeleteListItem(List(), index);
}

void COwnerDrawListBox::ResetContent() {
    if (QListWidget* l = List()) {
        Silence s(this);
        l->clear();
    }
}

int COwnerDrawListBox::GetCount() const { return List() ? List()->count() : LB_ERR; }

int COwnerDrawListBox::GetCurSel() const {
    QListWidget* l = List();
    if (!l) return LB_ERR;
    // Asks for the selection, not Qt's current row, which clearSelection leaves in place.
    const auto sel = l->selectedItems();
    return sel.isEmpty() ? LB_ERR : l->row(sel.front());
}

int COwnerDrawListBox::SetCurSel(int index) {
    QListWidget* l = List();
    if (!l) return LB_ERR;
    Silence s(this);
    // Cleared before the index is checked, so a bad index also leaves nothing selected; -1 clears
    // this way and returns LB_ERR.
    l->clearSelection();
    if (!Valid(index)) return LB_ERR;
    l->setCurrentRow(index);
    l->item(index)->setSelected(true);
    return index;
}

QString COwnerDrawListBox::GetText(int index) const { return Valid(index) ? List()->item(index)->text() : QString(); }

int COwnerDrawListBox::SetItemData(int index, DWORD_PTR data) {
    if (!Valid(index)) return LB_ERR;
    // Stored as qulonglong because sizeHint, paint and GetItemData all read it back with
    // toULongLong; an item with nothing stored reads as 0.
    List()->item(index)->setData(kItemDataRole, QVariant::fromValue<qulonglong>(data));
    return 0;
}

DWORD_PTR COwnerDrawListBox::GetItemData(int index) const {
    // A stored value with the same bits as LB_ERR cannot be told from a bad index.
    if (!Valid(index)) return static_cast<DWORD_PTR>(LB_ERR);
    return static_cast<DWORD_PTR>(List()->item(index)->data(kItemDataRole).toULongLong());
}

int COwnerDrawListBox::GetItemRect(int index, RECT* rect) const {
    if (!Valid(index) || !rect) return LB_ERR;
    // Right and bottom lie one past the last pixel, as in Win32: a 100 by 16 row at (0, 16) gives
    // {0, 16, 100, 32}, where QRect::right() would say 99.
    const QRect r = List()->visualItemRect(List()->item(index));
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return 0;
}

void COwnerDrawListBox::RemeasureItems() {
    // Lays the rows out at once, which asks sizeHint again; call it when MeasureItem would now
    // answer differently.
    if (QListWidget* l = List()) l->doItemsLayout();
}

void COwnerDrawListBox::MeasureItem(MEASUREITEMSTRUCT* item) { (void)item; }

void COwnerDrawListBox::DrawItem(DRAWITEMSTRUCT* item) {
    if (!item || !item->hDC) return;
    item->hDC->DrawText(GetText(static_cast<int>(item->itemID)), &item->rcItem, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

void COwnerDrawListBox::DrawBackground(CDC* dc, const RECT& client) { (void)dc, (void)client; }

}  // namespace ui
