#pragma once
// CExtGridList: the multi-column list of every list panel: one bold header
// row, text cells, horizontal and vertical grid lines, whole-row single
// selection that stays visible when the list loses the focus, and four
// notifications posted to an owner window:
//   WM_GRIDLIST_CLICK  (4026) left button pressed, before the list handles it;
//   WM_GRIDLIST_DBLCLK (4025) left double click (after the press's 4026);
//   WM_GRIDLIST_KEYDOWN (4028, wParam key, lParam key flags) before the list
//                       handles the key (also keys it moves the selection by);
//   WM_GRIDLIST_EDITED (4027, wParam column, lParam row) after a cell's
//                       in-place input has been stored.
// Cells are text, list (combo) or IPv4-address cells.
// Posted messages are read later, so the owner sees the list as the input
// left it. Without an owner nothing is posted. WM_SETREDRAW (0) stops the
// list's painting while many rows change; (1) paints it again once.
//
//   list.Create(WS_VISIBLE, rect, this, id);
//   list.SetNotifyOwner(this);
//   list.InitListStyle(28, 12, FALSE, 16);
//   list.AddColumn(columns, 3);
//   list.SetRowCount(n);  list.SetCellText(u"text", 0, row);
//
// Calls that name a column or row outside the grid do nothing.
#include "common/controls/grid_cell.h"
#include "common/controls/grid_combo_cell.h"
#include "common/controls/grid_ip_cell.h"
#include "platform/ui/wnd.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTableWidget;
class QTableWidgetItem;

constexpr win::UINT WM_GRIDLIST_DBLCLK = 4025;
constexpr win::UINT WM_GRIDLIST_CLICK = 4026;
constexpr win::UINT WM_GRIDLIST_EDITED = 4027;
constexpr win::UINT WM_GRIDLIST_KEYDOWN = 4028;
// The names other parts use for the same messages.
constexpr win::UINT WM_GRIDLIST_CELL_CHANGED = WM_GRIDLIST_EDITED;
constexpr win::UINT WM_GRID_LIST_CLICK = WM_GRIDLIST_CLICK;

// One column of AddColumn's table.
struct tagGridColumn {
    const char16_t* title;
    int32_t width;
    uint32_t headerStyle;  // style bits added to the header cell
};

class CExtGridList : public ui::CWnd {
public:
    using CellMaker = std::function<std::unique_ptr<CExtGridCell>()>;

    CExtGridList();
    ~CExtGridList() override;

    win::BOOL Create(win::DWORD style, const ui::RECT& rect, ui::CWnd* parent, win::UINT id);

    void SetNotifyOwner(ui::CWnd* owner) { m_hOwner = owner ? owner->GetSafeHwnd() : 0; }
    void SetNotifyOwner(win::HWND owner) { m_hOwner = owner; }
    win::HWND GetNotifyOwner() const { return m_hOwner; }

    // Row height, cell font height (0: row height - 2), cell selection
    // instead of whole rows, header height (0: the grid's own).
    void InitListStyle(int rowHeight, int fontHeight, win::BOOL cellSelection, int headerHeight);
    int GetRowHeight() const { return m_nRowHeight; }
    int GetCellFontHeight() const { return m_nCellFontHeight; }
    // The width inside the grid's frame, which its columns share; less the
    // vertical scroll bar when the header and `rows` rows do not fit its height.
    int ClientWidth(int rows = 0) const;

    void AddColumn(const tagGridColumn* columns, int count);
    // From now on a column widens to show a heading or cell text whole
    // (never narrower than it was made), taking the room from the shown
    // column with the most room beyond its own texts; the grid scrolls
    // sideways when its columns outgrow it. Columns made 0 wide stay hidden.
    // `columns`: bit c for each column c that widens so (the others only give
    // room, their headings aside).
    void SetFitColumnsToTexts(win::BOOL fit, uint32_t columns = ~0u) {
        m_bFitColumns = fit;
        m_dwFitMask = columns;
    }
    // From now on the texts of the columns in `columns` (bit c for column c)
    // break at their blanks onto more lines: such a column, when fitting,
    // widens only to its longest word, and a row grows beyond the list's row
    // height where its texts need more lines than the row holds.
    void SetWrapColumns(uint32_t columns);
    bool WrapsColumn(int column) const { return column >= 0 && column < 32 && (m_dwWrapMask >> column & 1); }

    // Text of a data cell (made a string cell if it has none); `readOnly`
    // adds GRID_CELL_READ_ONLY | GRID_CELL_NO_INPUT, `mark` GRID_CELL_EX_MARK.
    void SetCellText(const QString& text, int column, int row, win::BOOL readOnly = FALSE, win::BOOL mark = FALSE);
    void SetCellText(const char16_t* text, int column, int row, win::BOOL readOnly = FALSE, win::BOOL mark = FALSE);
    QString GetCellText(int column, int row) const;
    void SetCellTextColor(int column, int row, win::COLORREF color);

    // The cell at (column, row): made with `make` when missing (and `make`
    // given); null outside the grid or when missing.
    CExtGridCell* GridCellGet(int column, int row, const CellMaker& make = {});
    template <class Cell>
    Cell* GridCellGetAs(int column, int row) {
        return dynamic_cast<Cell*>(GridCellGet(column, row, [] { return std::make_unique<Cell>(); }));
    }
    // The header cell of a column, null outside.
    CExtGridCellHeader* HeaderCellGet(int column);

    // Rows and columns.
    int ColumnCountGet() const;
    int RowCountGet() const;
    void SetRowCount(int count);
    // Appends rows; the index of the first, -1 when none.
    int RowAdd(int count = 1);
    void RowInsert(int row, int count = 1);
    void RowRemove(int row, int count = 1);
    void RowRemoveAll();
    // Removes every column with its cells (the rows stay, empty).
    void ColumnRemoveAll();

    // Selection: the first selected row of a column, -1 when none; one row
    // selected (and focused), or none with -1.
    int SelectionGetFirstRowInColumn(int column) const;
    void SelectionSet(int row);
    void EnsureVisibleRow(int row);
    // Shows what the cells hold now (after cells were changed directly).
    void OnSwDoRedraw();

    // Combo cells (CDvrGridCellComboBox) of the setup pages. `items` holds
    // `count` texts, added in order; entry `sel` is chosen when it is reached
    // (so an index outside chooses nothing). `readOnly` greys the cell (no
    // input, grey text); otherwise its entries are chosen from the list.
    // The Ex form adds the second style variant; the WithData forms give
    // entry i the data word data[i]. Set... makes a missing cell, Reset...
    // empties it first; the readers look cells up without making them.
    void SetCellTextEx(const QString& text, int column, int row, win::BOOL readOnly, win::BOOL extra);
    void SetComboCell(const QString* items, int column, int row, int count, int sel, win::BOOL readOnly);
    void SetComboCellEx(const QString* items, int column, int row, int count, int sel, win::BOOL readOnly);
    void ResetComboCell(const QString* items, int column, int row, int count, int sel);
    void SetComboCellWithData(const QString* items, const uint32_t* data, int column, int row, int count, int sel);
    void ResetComboCellWithData(const QString* items, const uint32_t* data, int column, int row, int count, int sel);
    // The chosen entry, GRID_COMBO_NONE when none or no combo cell is there.
    int GetComboCurSel(int column, int row);
    win::BOOL SetComboCurSel(int column, int row, int index);
    uint32_t GetComboItemData(int column, int row, int index);

    // IPv4-address cells (CExtGridCellIPAddress): Set... makes a missing
    // cell and shows `address` (`readOnly`: no input); Get... reads the
    // cell's address without making one (nothing when no address cell is there).
    void SetIPAddressCell(int column, int row, const CExtGridCellIPAddress::Octets& address,
                          win::BOOL readOnly = FALSE);
    std::optional<CExtGridCellIPAddress::Octets> GetIPAddressCell(int column, int row);

    // Replaceable: the in-place input of a cell is complete and stored.
    virtual void OnGridCellInputComplete(CExtGridCell& cell, int column, int row);

    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;
    QTableWidget* GetTable() const;

protected:
    bool OnWidgetEvent(QWidget* widget, QEvent* event) override;

private:
    friend class GridListItem;
    friend class GridListDelegate;
    void PostToOwner(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
    CDvrGridCellComboBox* ComboCellGet(int column, int row, bool make);
    void FillComboCell(const QString* items, const uint32_t* data, int column, int row, int count, int sel,
                       bool readOnly, bool variant);
    bool Inside(int column, int row) const;
    void CellInputDone(QTableWidgetItem* item);

    win::HWND m_hOwner = 0;
    // Widens the column, when fitting, to the text in the font of its cells.
    void FitColumn(int column, const QString& text, bool heading);
    // The font of the cells (bold for headings).
    QFont CellFont(bool heading) const;
    // A row's height: the list's, or what its wrapped texts need.
    void FitRowHeight(int row);
    void FitRowHeights();

    int m_nRowHeight = 0;
    int m_nCellFontHeight = 0;
    win::BOOL m_bFitColumns = FALSE;
    uint32_t m_dwFitMask = ~0u;
    uint32_t m_dwWrapMask = 0;
    std::vector<int> m_columnNeeds;  // the widest text of each column, when fitting
    win::BOOL m_bCellSelection = FALSE;
};
