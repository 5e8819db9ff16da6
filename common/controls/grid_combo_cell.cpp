/*
 * Implements grid cells that hold a list of texts, a number for each text and the chosen entry,
 * together with the grid operations that fill and read them. Texts and numbers sit in two parallel
 * lists, m_entries and m_data, which must stay equally long, so both grow and are cleared
 * together. The grid operations reach a cell through ComboCellGet and ask for a redraw after a
 * change. The Set calls that take items append to what the cell already holds, while the Reset
 * calls replace its list.
 */
#include "common/controls/grid_combo_cell.h"

#include "common/controls/grid_list.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QComboBox>

#include <algorithm>

void CDvrGridCellComboBox::ResetContent() {
    m_entries.clear();
    m_data.clear();
    m_nCurSel = GRID_COMBO_NONE;
}

// Replaces the list only if it differs from the held one, and returns whether anything changed,
// which the grid uses to skip a repaint. Null items or a negative count mean an empty list. A
// choice outside the list becomes GRID_COMBO_NONE, as with 3 items and a `sel` of 5.
bool CDvrGridCellComboBox::Refill(const QString* items, const uint32_t* data, int count, int sel) {
    const int n = items ? std::max(count, 0) : 0;
    const int chosen = sel >= 0 && sel < n ? sel : GRID_COMBO_NONE;
    // Equal counts come first, so the loop below never reads past the held entries.
    bool same = GetCount() == n;
    for (int i = 0; same && i < n; ++i) {
        const QString& held = m_entries[i];
        // Texts of one table are usually the same shared strings.
        same = m_data[static_cast<size_t>(i)] == (data ? data[i] : 0u) &&
               ((held.constData() == items[i].constData() && held.size() == items[i].size()) || held == items[i]);
    }
    if (same) {
        const bool changed = m_nCurSel != chosen || !m_bEnumMode;
        m_nCurSel = chosen;
        m_bEnumMode = true;
        return changed;
    }
    ResetContent();
    m_entries.reserve(n);
    m_data.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        m_entries.append(items[i]);
        m_data.push_back(data ? data[i] : 0u);
    }
    m_nCurSel = chosen;
    m_bEnumMode = true;
    return true;
}

int CDvrGridCellComboBox::AddString(const QString& text) {
    m_entries.append(text);
    m_data.push_back(0);
    return GetCount() - 1;
}

QString CDvrGridCellComboBox::GetEntry(int index) const {
    return index >= 0 && index < GetCount() ? m_entries[index] : QString();
}

// GRID_COMBO_NONE is accepted and clears the choice; any other index outside the list is refused
// and the old choice stays.
bool CDvrGridCellComboBox::SetCurSel(int index) {
    if (index != GRID_COMBO_NONE && (index < 0 || index >= GetCount())) return false;
    m_nCurSel = index;
    return true;
}

bool CDvrGridCellComboBox::SetItemData(int index, uint32_t data) {
    if (index < 0 || index >= GetCount()) return false;
    m_data[static_cast<size_t>(index)] = data;
    return true;
}

uint32_t CDvrGridCellComboBox::GetItemData(int index) const {
    return index >= 0 && index < GetCount() ? m_data[static_cast<size_t>(index)] : 0;
}

QString CDvrGridCellComboBox::TextGet() const { return GetEntry(m_nCurSel); }

// Chooses the first entry equal to the text. An unknown text is neither added nor stored, and the
// choice stays as it was.
void CDvrGridCellComboBox::TextSet(const QString& text) {
    const int index = static_cast<int>(m_entries.indexOf(text));
    if (index >= 0) m_nCurSel = index;
}

QWidget* CDvrGridCellComboBox::CreateInplaceEditor(QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(false);
    // Choosing an entry completes the input at once, as the kit's drop-down does.
    QObject::connect(combo, &QComboBox::activated, combo, [combo] {
        // The editor's parent is normally the viewport of the view, so the view is looked for
        // upwards.
        for (QWidget* w = combo->parentWidget(); w; w = w->parentWidget()) {
            if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
                QAbstractItemDelegate* delegate = view->itemDelegate();
                // The value must be committed before the editor is closed, because closing gives
                // the editor up.
                emit delegate->commitData(combo);
                emit delegate->closeEditor(combo);
                return;
            }
        }
    });
    return combo;
}

void CDvrGridCellComboBox::InplaceEditorSet(QWidget* editor) {
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo) return;
    combo->clear();
    combo->addItems(m_entries);
    // Setting the index from code does not emit activated, so filling the editor does not complete
    // the input.
    combo->setCurrentIndex(m_nCurSel);
}

bool CDvrGridCellComboBox::InplaceEditorApply(QWidget* editor) {
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo) return false;
    const int chosen = combo->currentIndex();
    // An editor with nothing chosen reports -1; the cell then keeps its choice and the input
    // counts as not complete.
    if (chosen < 0 || chosen >= GetCount()) return false;
    m_nCurSel = chosen;
    return true;
}

// The grid list's operations on combo cells.

namespace {

// The read-only bit is set in both cases because it only forbids typing; GRID_CELL_NO_INPUT is
// what locks the list. It is removed when the cell is not read-only, so a locked cell can be
// opened again: 0xA0000000 becomes 0x80000000.
void ApplyComboStyle(CExtGridCell& cell, bool readOnly, bool variant) {
    cell.ModifyStyle(readOnly ? GRID_CELL_READ_ONLY | GRID_CELL_NO_INPUT : GRID_CELL_READ_ONLY,
                     readOnly ? 0 : GRID_CELL_NO_INPUT);
    cell.TextColorSet(GRID_CELL_STATE_NORMAL, readOnly ? GRID_COMBO_GREY_TEXT : GRID_CELL_NO_COLOR);
    if (variant) {
        cell.ModifyStyle(GRID_COMBO_VARIANT_STYLE);
        cell.ModifyStyleEx(GRID_COMBO_VARIANT_STYLE_EX);
    }
}

// Adds the entries in order, choosing `sel` when it is reached.
void Fill(CDvrGridCellComboBox& cell, const QString* items, const uint32_t* data, int count, int sel) {
    cell.SetEnumMode(true);
    for (int i = 0; items && i < count; ++i) {
        // The index counts from the start of the cell's whole list, and so does `sel`. If the cell
        // already holds 3 entries, two new ones get 3 and 4, and a `sel` of 4 chooses the second.
        const int index = cell.AddString(items[i]);
        if (data) cell.SetItemData(index, data[i]);
        if (index == sel) cell.SetCurSel(index);
    }
}

}  // namespace

// Gives null for a cell of another kind as well as for none; the callers then change nothing or
// return their default. Only `make` passes a factory, so plain reads do not ask for a new cell.
CDvrGridCellComboBox* CExtGridList::ComboCellGet(int column, int row, bool make) {
    CExtGridCell* cell = make ? GridCellGet(column, row, [] { return std::make_unique<CDvrGridCellComboBox>(); })
                              : GridCellGet(column, row);
    return dynamic_cast<CDvrGridCellComboBox*>(cell);
}

void CExtGridList::SetCellTextEx(const QString& text, int column, int row, win::BOOL readOnly, win::BOOL extra) {
    SetCellText(text, column, row, readOnly, extra);
}

void CExtGridList::FillComboCell(const QString* items, const uint32_t* data, int column, int row, int count, int sel,
                                 bool readOnly, bool variant) {
    if (CDvrGridCellComboBox* cell = ComboCellGet(column, row, true)) {
        ApplyComboStyle(*cell, readOnly, variant);
        cell->FontHeightSet(m_nCellFontHeight);
        Fill(*cell, items, data, count, sel);
        OnSwDoRedraw();
    }
}

void CExtGridList::SetComboCell(const QString* items, int column, int row, int count, int sel, win::BOOL readOnly) {
    FillComboCell(items, nullptr, column, row, count, sel, readOnly != FALSE, false);
}

void CExtGridList::SetComboCellEx(const QString* items, int column, int row, int count, int sel, win::BOOL readOnly) {
    FillComboCell(items, nullptr, column, row, count, sel, readOnly != FALSE, true);
}

void CExtGridList::ResetComboCell(const QString* items, int column, int row, int count, int sel) {
    ResetComboCellWithData(items, nullptr, column, row, count, sel);
}

void CExtGridList::SetComboCellWithData(const QString* items, const uint32_t* data, int column, int row, int count,
                                        int sel) {
    FillComboCell(items, data, column, row, count, sel, false, false);
}

// Leaves style and text colour alone, so a cell that was filled as read-only stays locked and grey
// with its new list.
void CExtGridList::ResetComboCellWithData(const QString* items, const uint32_t* data, int column, int row, int count,
                                          int sel) {
    if (CDvrGridCellComboBox* cell = ComboCellGet(column, row, true)) {
        // Compared before the height is overwritten, since a new font needs a repaint even when
        // the list is the same.
        const bool newFont = cell->FontHeightGet() != m_nCellFontHeight;
        cell->FontHeightSet(m_nCellFontHeight);
        // A cell shown again as it is needs no repaint.
        if (cell->Refill(items, data, count, sel) || newFont) OnSwDoRedraw();
    }
}

int CExtGridList::GetComboCurSel(int column, int row) {
    const CDvrGridCellComboBox* cell = ComboCellGet(column, row, false);
    return cell ? cell->GetCurSel() : GRID_COMBO_NONE;
}

win::BOOL CExtGridList::SetComboCurSel(int column, int row, int index) {
    CDvrGridCellComboBox* cell = ComboCellGet(column, row, false);
    if (!cell || !cell->SetCurSel(index)) return FALSE;
    OnSwDoRedraw();
    return TRUE;
}

// 0 is also the answer for a missing cell or an index outside the list, so it does not prove that
// the entry exists.
uint32_t CExtGridList::GetComboItemData(int column, int row, int index) {
    const CDvrGridCellComboBox* cell = ComboCellGet(column, row, false);
    return cell ? cell->GetItemData(index) : 0;
}
