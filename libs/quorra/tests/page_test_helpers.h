#pragma once
// What the page tests share: the entries of a list or of a grid's list
// cell, choosing in or typing into a grid cell as the user does, and the
// offsets at which two files differ.
#include "common/controls/flat_combo_box.h"
#include "common/controls/grid_combo_cell.h"
#include "common/controls/grid_list.h"

#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace quorra_test {

inline QStringList Entries(CExtFComboBox& list) {
    QStringList entries;
    for (int i = 0; i < list.GetCount(); ++i) entries << list.GetLBText(i);
    return entries;
}

// The entries of a list cell; none for any other cell.
inline QStringList CellEntries(CExtGridList& grid, int column, int row) {
    QStringList entries;
    auto* cell = dynamic_cast<CDvrGridCellComboBox*>(grid.GridCellGet(column, row));
    for (int i = 0; cell && i < cell->GetCount(); ++i) entries << cell->GetEntry(i);
    return entries;
}

// As the user choosing entry `index` of a list cell: the grid tells `owner`.
inline void ChooseCell(ui::CWnd& owner, CExtGridList& grid, int column, int row, int index) {
    grid.SetComboCurSel(column, row, index);
    owner.SendMessage(WM_GRIDLIST_EDITED, static_cast<win::WPARAM>(column), row);
}

// As the user completing the input of a text or address cell with `text`.
inline void TypeCell(ui::CWnd& owner, CExtGridList& grid, int column, int row, const QString& text) {
    if (CExtGridCell* cell = grid.GridCellGet(column, row)) cell->TextSet(text);
    owner.SendMessage(WM_GRIDLIST_EDITED, static_cast<win::WPARAM>(column), row);
}

inline std::vector<size_t> Differ(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    std::vector<size_t> offsets;
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
        if (i >= a.size() || i >= b.size() || a[i] != b[i]) offsets.push_back(i);
    return offsets;
}

}  // namespace quorra_test
