/*
 * Shows grid cells in a Qt table and reports the user's input to an owner window. Each table item
 * owns one cell and answers the view's questions about text, colour and font from it, so the cell
 * is the single store of its contents. The delegate opens the editors, has the cell store the
 * input and then calls CellInputDone, which posts the edit message. Column widths and row heights
 * are fitted as texts are set, from the font height that InitListStyle records; it therefore has
 * to run before columns and cells are added. Mouse and key messages pass through WindowProc, which
 * posts them to the owner before the base class gets them.
 */
#include "common/controls/grid_list.h"

#include "platform/ui/gdi_objects.h"
#include "platform/ui/wnd_widget.h"
#include "platform/win/message_target.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <algorithm>

using namespace ui;

// A table item that shows a grid cell it owns.
class GridListItem : public QTableWidgetItem {
public:
    // Every cell may be edited as far as the view is concerned; the delegate
    // asks the cell whether it takes input now.
    explicit GridListItem(std::unique_ptr<CExtGridCell> cell)
        : QTableWidgetItem(QTableWidgetItem::UserType), m_cell(std::move(cell)) {
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
    }
    CExtGridCell* Cell() const { return m_cell.get(); }

    QVariant data(int role) const override {
        switch (role) {
        case Qt::DisplayRole:
        // Read from the cell at each call; the item keeps no copy that could go stale after a
        // direct change to the cell.
        case Qt::EditRole: return m_cell->TextGet();
        case Qt::ForegroundRole: {
            const COLORREF c = m_cell->TextColorGet(GRID_CELL_STATE_NORMAL);
            // An empty value lets the view use its palette colour.
            return c == GRID_CELL_NO_COLOR ? QVariant() : QVariant(QBrush(ToQColor(c)));
        }
        case Qt::FontRole: {
            // With neither a height nor a weight of its own, the cell takes the table's font
            // unchanged.
            if (!m_cell->FontHeightGet() && m_cell->FontWeightGet() == FW_NORMAL) return QVariant();
            QFont font = tableWidget() ? tableWidget()->font() : QFont();
            if (m_cell->FontHeightGet() > 0) font.setPixelSize(m_cell->FontHeightGet());
            font.setBold(m_cell->FontWeightGet() >= FW_BOLD);
            return font;
        }
        case Qt::TextAlignmentRole: return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        default: return QTableWidgetItem::data(role);
        }
    }
    void setData(int role, const QVariant& value) override {
        if (role == Qt::EditRole || role == Qt::DisplayRole) {
            // The base class is not called for texts, so the table sends no change signal; the
            // repaint comes from OnSwDoRedraw in the callers.
            m_cell->TextSet(value.toString());
            return;
        }
        QTableWidgetItem::setData(role, value);
    }

private:
    std::unique_ptr<CExtGridCell> m_cell;
};

// Editors of the cells: the cell's own, or the grid's text editor; the owner
// hears of the input once it is stored.
class GridListDelegate : public QStyledItemDelegate {
public:
    GridListDelegate(CExtGridList* grid, QObject* parent) : QStyledItemDelegate(parent), m_grid(grid) {}

    // Only the wrapping columns break their texts onto more lines.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Word wrap is a setting of the whole table, so it is taken back here for each column
        // outside the wrap mask.
        if (!m_grid->WrapsColumn(index.column())) option->features &= ~QStyleOptionViewItem::WrapText;
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        CExtGridCell* cell = CellAt(index);
        // Null means that no editor opens, although the item's flags call it editable.
        if (!cell || !cell->IsInputAllowed()) return nullptr;
        if (QWidget* own = cell->CreateInplaceEditor(parent)) {
            // The mark tells setEditorData and setModelData whether the cell or the base class
            // handles this editor.
            own->setProperty("zrOwnCellEditor", true);
            return own;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        CExtGridCell* cell = CellAt(index);
        if (cell && editor->property("zrOwnCellEditor").toBool()) return cell->InplaceEditorSet(editor);
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        CExtGridCell* cell = CellAt(index);
        if (!cell) return;
        bool complete = true;
        // A cell may refuse what its editor holds, for example half an address; then nothing is
        // reported. The grid's text editor goes through the item's setData to TextSet and always
        // counts as complete.
        if (editor->property("zrOwnCellEditor").toBool()) complete = cell->InplaceEditorApply(editor);
        else QStyledItemDelegate::setModelData(editor, model, index);
        if (complete) m_grid->CellInputDone(m_grid->GetTable()->item(index.row(), index.column()));
    }

private:
    CExtGridCell* CellAt(const QModelIndex& index) const {
        QTableWidget* t = m_grid->GetTable();
        auto* item = t ? dynamic_cast<GridListItem*>(t->item(index.row(), index.column())) : nullptr;
        // The pointer still belongs to the item, so it is not to be kept beyond the call.
        return item ? item->Cell() : nullptr;
    }
    CExtGridList* m_grid;
};

CExtGridList::CExtGridList() = default;
CExtGridList::~CExtGridList() = default;

// Null while there is no table widget, which is why the operations test it before doing anything.
QTableWidget* CExtGridList::GetTable() const { return qobject_cast<QTableWidget*>(GetWidget()); }

BOOL CExtGridList::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!parent || !parent->GetWidget()) return FALSE;
    auto* t = new QTableWidget(parent->GetWidget());
    t->setColumnCount(0);
    t->setRowCount(0);
    t->setWordWrap(false);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setHighlightSections(false);
    t->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The table does not take ownership of a delegate; having the table as parent gets it deleted
    // with the table.
    t->setItemDelegate(new GridListDelegate(this, t));
    t->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                       QAbstractItemView::EditKeyPressed);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    if (!CreateOn(t, QString(), style | WS_CHILD, rect, parent, id)) return FALSE;
    // Key events reach the table itself, mouse events its viewport, so both have to be watched.
    WatchWidgetEvents(t);
    WatchWidgetEvents(t->viewport());
    return TRUE;
}

void CExtGridList::InitListStyle(int rowHeight, int fontHeight, BOOL cellSelection, int headerHeight) {
    QTableWidget* t = GetTable();
    if (!t) return;
    t->setShowGrid(true);  // both grid lines
    t->setGridStyle(Qt::SolidLine);
    // The style's own minimum could otherwise hold small rows above the height asked for.
    t->verticalHeader()->setMinimumSectionSize(1);
    t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    t->verticalHeader()->setDefaultSectionSize(std::max(1, rowHeight));
    if (headerHeight != 0) t->horizontalHeader()->setFixedHeight(headerHeight);
    t->setSelectionBehavior(cellSelection ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    // The selection stays as visible when the list loses the focus.
    QPalette p = t->palette();
    // Qt paints a list without focus in the inactive colours, so the active ones are copied over
    // them.
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    t->setPalette(p);
    m_nRowHeight = rowHeight;
    m_bCellSelection = cellSelection;
    // With row height 28 and font height 0 the cells get 26 pixels. Cells and headings that
    // already exist keep their old height.
    m_nCellFontHeight = fontHeight != 0 ? fontHeight : rowHeight - 2;
}

void CExtGridList::AddColumn(const tagGridColumn* columns, int count) {
    QTableWidget* t = GetTable();
    if (!t || !columns || count <= 0) return;
    // New columns go after the existing ones, so calls can be chained.
    const int first = t->columnCount();
    t->setColumnCount(first + count);
    for (int i = 0; i < count; ++i) {
        auto header = std::make_unique<CExtGridCellHeader>();
        header->TextSet(columns[i].title ? QString::fromUtf16(columns[i].title) : QString());
        header->ExtentSet(columns[i].width);
        header->ModifyStyle(columns[i].headerStyle);
        header->FontWeightSet(FW_BOLD);
        header->FontHeightSet(m_nCellFontHeight);
        // The table owns the header item, and the item owns the header cell.
        t->setHorizontalHeaderItem(first + i, new GridListItem(std::move(header)));
        t->setColumnWidth(first + i, std::max(0, columns[i].width));
    }
    // Once every column has its width, so that the last can give room.
    for (int i = 0; i < count; ++i)
        if (columns[i].title) FitColumn(first + i, QString::fromUtf16(columns[i].title), true);
}

namespace {

// The cell's text margins on both sides, and a pixel of air.
constexpr int kCellMargins = 9;

// The width of the widest line `text` needs: the whole text, or its longest
// word where the column wraps.
int TextNeed(const QFontMetrics& metrics, const QString& text, bool wraps) {
    // Kept in step with how the column is drawn: an unwrapped text needs its full advance, a
    // wrapped one only its longest word, as lines break at blanks.
    if (!wraps) return metrics.horizontalAdvance(text);
    int widest = 0;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

}  // namespace

// Built like the font in GridListItem::data, so that texts are measured as they are painted.
QFont CExtGridList::CellFont(bool heading) const {
    QFont font = GetTable() ? GetTable()->font() : QFont();
    if (m_nCellFontHeight > 0) font.setPixelSize(m_nCellFontHeight);
    font.setBold(heading);
    return font;
}

void CExtGridList::SetWrapColumns(uint32_t columns) {
    m_dwWrapMask = columns;
    if (QTableWidget* t = GetTable()) t->setWordWrap(columns != 0);
    // Rows already filled need new heights, since their texts may now take more lines.
    FitRowHeights();
}

void CExtGridList::FitRowHeight(int row) {
    QTableWidget* t = GetTable();
    if (!t || !m_dwWrapMask || row < 0 || row >= t->rowCount()) return;
    const QFontMetrics metrics(CellFont(false));
    int need = 0;
    for (int c = 0; c < t->columnCount(); ++c) {
        const QTableWidgetItem* item = t->item(row, c);
        if (!WrapsColumn(c) || !item || item->text().isEmpty()) continue;
        // The rectangle is as wide as the cell's text area, at least 1 pixel, and practically
        // without limit in height, so the result is the full height of the broken text.
        const QRect lines = metrics.boundingRect(QRect(0, 0, std::max(1, t->columnWidth(c) - kCellMargins), 1 << 20),
                                                 Qt::TextWordWrap, item->text());
        // One line shows in any row; more lines leave room for the grid line and a pixel of air.
        if (2 * lines.height() > 3 * metrics.lineSpacing()) need = std::max(need, lines.height() + 2);
    }
    // Never below the list's row height, so a row whose long text was replaced by a short one
    // shrinks back to it.
    const int height = std::max(m_nRowHeight > 0 ? m_nRowHeight : t->verticalHeader()->defaultSectionSize(), need);
    if (t->rowHeight(row) != height) t->setRowHeight(row, height);
}

void CExtGridList::FitRowHeights() {
    QTableWidget* t = GetTable();
    if (!t || !m_dwWrapMask) return;
    for (int r = 0; r < t->rowCount(); ++r) FitRowHeight(r);
}

// Widens a column to a text and takes the room from one other column. For example, a column 60
// wide needing 85 grows by 25; a donor 200 wide that needs 120 has 80 to spare and becomes 175. If
// the donor could spare only 10 it would give 10, and the columns together would become 15 wider.
void CExtGridList::FitColumn(int column, const QString& text, bool heading) {
    QTableWidget* t = GetTable();
    // A column made without width is kept hidden.
    if (!m_bFitColumns || !t || column < 0 || column >= t->columnCount() || text.isEmpty() ||
        t->columnWidth(column) == 0)
        return;
    const int need = TextNeed(QFontMetrics(CellFont(heading)), text, !heading && WrapsColumn(column)) + kCellMargins;
    // Sized for all columns before the donor search below reads it; a column not yet measured
    // needs 0, so its whole width counts as spare.
    if (m_columnNeeds.size() < size_t(t->columnCount())) m_columnNeeds.resize(size_t(t->columnCount()), 0);
    // A column that only gives room takes its cells as they come.
    const bool widens = heading || (column < 32 && (m_dwFitMask >> column & 1));
    if (!widens) return;
    // Recorded even when the column is wide enough already, so that it does not later give away
    // room its own texts use.
    m_columnNeeds[size_t(column)] = std::max(m_columnNeeds[size_t(column)], need);
    const int grow = need - t->columnWidth(column);
    if (grow <= 0) return;
    t->setColumnWidth(column, need);
    // The room comes from the shown column with the most to spare.
    int donor = -1, most = 0;
    for (int c = 0; c < t->columnCount(); ++c) {
        // Starting from 0, `most` admits only columns with real room; on a tie the leftmost wins.
        // Hidden columns have no width to give.
        const int spare = t->columnWidth(c) - m_columnNeeds[size_t(c)];
        if (c != column && t->columnWidth(c) > 0 && spare > most) donor = c, most = spare;
    }
    if (donor >= 0) t->setColumnWidth(donor, t->columnWidth(donor) - std::min(most, grow));
    // Two widths may have changed, so wrapped texts in any row can break differently.
    FitRowHeights();
}

CExtGridCellHeader* CExtGridList::HeaderCellGet(int column) {
    QTableWidget* t = GetTable();
    if (!t || column < 0 || column >= t->columnCount()) return nullptr;
    auto* item = dynamic_cast<GridListItem*>(t->horizontalHeaderItem(column));
    return item ? dynamic_cast<CExtGridCellHeader*>(item->Cell()) : nullptr;
}

bool CExtGridList::Inside(int column, int row) const {
    QTableWidget* t = GetTable();
    return t && column >= 0 && row >= 0 && column < t->columnCount() && row < t->rowCount();
}

// An existing cell is returned whatever its type, without calling `make`, so callers that need a
// certain type have to cast and test. The pointer stays the table's and ends with the cell's row
// or column.
CExtGridCell* CExtGridList::GridCellGet(int column, int row, const CellMaker& make) {
    if (!Inside(column, row)) return nullptr;
    QTableWidget* t = GetTable();
    if (auto* item = dynamic_cast<GridListItem*>(t->item(row, column))) return item->Cell();
    if (!make) return nullptr;
    std::unique_ptr<CExtGridCell> cell = make();
    if (!cell) return nullptr;
    cell->FontHeightSet(m_nCellFontHeight);  // the list's cell setting
    // Taken before the move, which leaves `cell` empty.
    CExtGridCell* raw = cell.get();
    t->setItem(row, column, new GridListItem(std::move(cell)));
    return raw;
}

void CExtGridList::SetCellText(const QString& text, int column, int row, BOOL readOnly, BOOL mark) {
    CExtGridCell* cell = GridCellGet(column, row, [] { return std::make_unique<CExtGridCellString>(); });
    if (!cell) return;
    // FALSE for `readOnly` or `mark` leaves the styles as they are; it does not take back what an
    // earlier call added.
    if (readOnly) cell->ModifyStyle(GRID_CELL_READ_ONLY | GRID_CELL_NO_INPUT);
    cell->TextSet(text);
    cell->FontHeightSet(m_nCellFontHeight);
    if (mark) cell->ModifyStyleEx(GRID_CELL_EX_MARK);
    // The column comes first because its width decides where the text breaks. FitColumn refits
    // rows only when it widens, so this row is still fitted on its own.
    FitColumn(column, text, false);
    if (WrapsColumn(column)) FitRowHeight(row);
    OnSwDoRedraw();
}

void CExtGridList::SetCellText(const char16_t* text, int column, int row, BOOL readOnly, BOOL mark) {
    SetCellText(text ? QString::fromUtf16(text) : QString(), column, row, readOnly, mark);
}

QString CExtGridList::GetCellText(int column, int row) const {
    QTableWidget* t = GetTable();
    if (!Inside(column, row)) return QString();
    // Looks the cell up directly, so reading never makes one; a missing cell reads as empty text.
    auto* item = dynamic_cast<GridListItem*>(t->item(row, column));
    return item ? item->Cell()->TextGet() : QString();
}

void CExtGridList::SetCellTextColor(int column, int row, COLORREF color) {
    // Colouring a place without a cell makes an empty string cell there, which keeps the colour
    // for a text set later.
    CExtGridCell* cell = GridCellGet(column, row, [] { return std::make_unique<CExtGridCellString>(); });
    if (!cell) return;
    cell->TextColorSet(GRID_CELL_STATE_NORMAL, color);
    OnSwDoRedraw();
}

int CExtGridList::ClientWidth(int rows) const {
    const QTableWidget* table = GetTable();
    if (!table) return 0;
    const QRect inside = table->contentsRect();
    const QHeaderView* header = table->horizontalHeader();
    // A height fixed by InitListStyle shows as the header's maximum; without one the size hint
    // stands in.
    const int headerHeight =
        header->maximumHeight() < QWIDGETSIZE_MAX ? header->maximumHeight() : header->sizeHint().height();
    // With header 16 and row height 28, 10 rows need 296 pixels; in 280 the scroll bar's width is
    // taken off, in 300 it is not.
    if (rows > 0 && headerHeight + rows * m_nRowHeight > inside.height())
        return inside.width() - table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table);
    return inside.width();
}

int CExtGridList::ColumnCountGet() const { return GetTable() ? GetTable()->columnCount() : 0; }
int CExtGridList::RowCountGet() const { return GetTable() ? GetTable()->rowCount() : 0; }

void CExtGridList::SetRowCount(int count) {
    if (QTableWidget* t = GetTable(); t && count >= 0) t->setRowCount(count);
}

int CExtGridList::RowAdd(int count) {
    QTableWidget* t = GetTable();
    if (!t || count <= 0) return -1;
    const int first = t->rowCount();
    t->setRowCount(first + count);
    return first;
}

void CExtGridList::RowInsert(int row, int count) {
    QTableWidget* t = GetTable();
    // A row equal to the row count is allowed and appends.
    if (!t || count <= 0 || row < 0 || row > t->rowCount()) return;
    for (int i = 0; i < count; ++i) t->insertRow(row);
}

void CExtGridList::RowRemove(int row, int count) {
    QTableWidget* t = GetTable();
    if (!t || count <= 0 || row < 0 || row >= t->rowCount()) return;
    // Cut to the rows that exist: removing 5 from row 8 of 10 removes 2. Each removal moves the
    // next row up to the same index.
    count = std::min(count, t->rowCount() - row);
    for (int i = 0; i < count; ++i) t->removeRow(row);
}

void CExtGridList::RowRemoveAll() {
    // Columns, headings and the recorded column needs stay, ready for the list to be filled again.
    if (QTableWidget* t = GetTable()) t->setRowCount(0);
}

void CExtGridList::ColumnRemoveAll() {
    if (QTableWidget* t = GetTable()) t->setColumnCount(0);
    // The needs belong to the removed columns and would otherwise count for new ones at the same
    // index.
    m_columnNeeds.clear();
}

int CExtGridList::SelectionGetFirstRowInColumn(int column) const {
    QTableWidget* t = GetTable();
    if (!t || column < 0 || column >= t->columnCount()) return -1;
    int first = -1;
    // The selected indexes come in no promised order, so the smallest row is searched for.
    for (const QModelIndex& index : t->selectionModel()->selectedIndexes())
        if (index.column() == column && (first < 0 || index.row() < first)) first = index.row();
    return first;
}

void CExtGridList::SelectionSet(int row) {
    QTableWidget* t = GetTable();
    if (!t) return;
    if (row < 0) {
        t->clearSelection();
        return;
    }
    // A row past the end leaves the selection as it was, whereas a negative one clears it.
    if (row >= t->rowCount()) return;
    // The Rows flag selects the whole row even in a list set to cell selection.
    t->setCurrentCell(row, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CExtGridList::EnsureVisibleRow(int row) {
    QTableWidget* t = GetTable();
    // Without columns there is no cell to scroll to, hence the test on the column count.
    if (t && row >= 0 && row < t->rowCount() && t->columnCount() > 0) t->scrollTo(t->model()->index(row, 0));
}

void CExtGridList::OnSwDoRedraw() {
    if (QTableWidget* t = GetTable()) {
        // The body and the header paint on separate viewports. update() only schedules a paint, so
        // many calls in a row cost little.
        t->viewport()->update();
        t->horizontalHeader()->viewport()->update();
    }
}

void CExtGridList::PostToOwner(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (m_hOwner) win::PostMessage(m_hOwner, msg, wParam, lParam);
}

void CExtGridList::CellInputDone(QTableWidgetItem* item) {
    QTableWidget* t = GetTable();
    auto* gridItem = dynamic_cast<GridListItem*>(item);
    if (!t || !gridItem) return;
    // The position is asked of the table now, so it is where the item stands after the input was
    // stored.
    OnGridCellInputComplete(*gridItem->Cell(), t->column(item), t->row(item));
}

void CExtGridList::OnGridCellInputComplete(CExtGridCell&, int column, int row) {
    // Posted after the cell has its new value. An override that does not call this one also drops
    // the message and the repaint.
    PostToOwner(WM_GRIDLIST_EDITED, static_cast<WPARAM>(column), static_cast<LPARAM>(row));
    OnSwDoRedraw();
}

bool CExtGridList::OnWidgetEvent(QWidget* widget, QEvent* event) {
    if (widget == GetWidget() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Sent, not posted, so WindowProc runs before the table handles the key. The flags hold a
        // repeat count of 1, and bit 30 for a key held down, as in WM_KEYDOWN.
        if (const UINT vk = VirtualKeyOf(*key)) SendMessage(WM_KEYDOWN, vk, 1 | (key->isAutoRepeat() ? (1 << 30) : 0));
        // The event is not consumed, so the table still moves its selection or starts editing.
        return false;
    }
    return CWnd::OnWidgetEvent(widget, event);
}

LRESULT CExtGridList::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    // The three input messages leave the switch with break, so the base class still handles them
    // after the post.
    case WM_LBUTTONDOWN: PostToOwner(WM_GRIDLIST_CLICK, 0, 0); break;
    case WM_LBUTTONDBLCLK: PostToOwner(WM_GRIDLIST_DBLCLK, 0, 0); break;
    case WM_KEYDOWN: PostToOwner(WM_GRIDLIST_KEYDOWN, wParam, lParam); break;
    case WM_SETREDRAW:
        // Off while many rows change; on again repaints once.
        if (QTableWidget* t = GetTable()) {
            t->setUpdatesEnabled(wParam != 0);
            if (wParam) t->viewport()->update();
        }
        // Fully handled here; the base class does not see this message.
        return 0;
    default: break;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}
