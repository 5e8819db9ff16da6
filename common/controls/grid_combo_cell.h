#pragma once
// CDvrGridCellComboBox: the drop-down cell of the grid lists of the setup
// pages: a list of entries, each with a data word, and the chosen one. The
// cell shows the chosen entry; in-place input is a drop-down list, and
// choosing an entry stores it before the grid tells its owner
// (WM_GRIDLIST_EDITED). The grid list's operations that make and fill
// these cells are in grid_list.h.
#include "common/controls/grid_cell.h"

#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

// "Nothing chosen".
constexpr int GRID_COMBO_NONE = -1;
// The second style variant of the combo cells: a style bit and an
// extended style bit of their own.
constexpr win::DWORD GRID_COMBO_VARIANT_STYLE = 0x00400000;
constexpr win::DWORD GRID_COMBO_VARIANT_STYLE_EX = 0x02000000;
// Text colour of a greyed (read-only) combo cell.
constexpr win::COLORREF GRID_COMBO_GREY_TEXT = 0x00969696;

class CDvrGridCellComboBox : public CExtGridCell {
public:
    CDvrGridCellComboBox() = default;

    void ResetContent();
    // The entries become `count` texts of `items` (none when `items` is null)
    // with data words from `data` (0 when null), entry `sel` chosen when it
    // is one of them, none otherwise; from the list only. False when the
    // cell already held exactly that (its entries are then left as they
    // are, so that a row shown again costs no copies).
    bool Refill(const QString* items, const uint32_t* data, int count, int sel);
    // Appends an entry with data word 0; its index.
    int AddString(const QString& text);
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    QString GetEntry(int index) const;
    // The chosen entry, GRID_COMBO_NONE when none.
    int GetCurSel() const { return m_nCurSel; }
    // Chooses an entry (GRID_COMBO_NONE: none); false, with the choice kept,
    // for an index outside the entries.
    bool SetCurSel(int index);
    // Data words of entries; 0 for an index outside.
    bool SetItemData(int index, uint32_t data);
    uint32_t GetItemData(int index) const;
    // Entries are chosen from the list only (no typed text).
    void SetEnumMode(bool on) { m_bEnumMode = on; }
    bool IsEnumMode() const { return m_bEnumMode; }

    // A new cell with the same entries, data words, choice and styles.
    std::unique_ptr<CDvrGridCellComboBox> Clone() const { return std::make_unique<CDvrGridCellComboBox>(*this); }

    // The chosen entry's text (empty when none); setting a text chooses the
    // first entry that has it.
    QString TextGet() const override;
    void TextSet(const QString& text) override;
    // A greyed cell (GRID_CELL_NO_INPUT) takes no input; a read-only
    // drop-down still lets its entries be chosen.
    bool IsInputAllowed() const override { return !(GetStyle() & GRID_CELL_NO_INPUT); }
    QWidget* CreateInplaceEditor(QWidget* parent) override;
    void InplaceEditorSet(QWidget* editor) override;
    // The entry chosen in the drop-down becomes the cell's (the kit's
    // OnPopupListBoxSelEndOK); true: the input is complete.
    bool InplaceEditorApply(QWidget* editor) override;

private:
    QStringList m_entries;
    std::vector<uint32_t> m_data;
    int m_nCurSel = GRID_COMBO_NONE;
    bool m_bEnumMode = false;
};
