// The combo cells of the grid list: fills, choices, data words, clones and
// the notice after a choice is stored.
#include "common/controls/grid_list.h"
#include "platform/ui/dialog.h"
#include "testing/support/recording_target.h"
#include "testing/support/screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using namespace ui;

// The tests fill combo cells, mostly through the grid and partly on a cell alone, and read back
// the choice, the text and the data word of each entry. Fixture sets up three columns and three
// rows and sends the grid's notices to a recording target instead of the dialog. The last test
// opens the real drop-down in the Qt table and follows a choice into the cell and on to the owner.
// Grid calls take the column before the row, while Qt's model index takes the row first.
const tagGridColumn kColumns[] = {{u"Camera", 80, 1}, {u"Rate", 90, 1}, {u"Quality", 90, 1}};
const QString kRates[] = {"30", "15", "7.5", "1"};
// Matched to kRates by position. The entry "7.5" carries 8, so a data word can't be worked out
// from its text.
const uint32_t kRateCodes[] = {30, 15, 8, 1};

struct Fixture {
    CDialog host{316};
    CExtGridList grid;
    testutil::RecordingTarget owner;
    Fixture() {
        host.SetInitialSize(300, 160);
        host.Create(316);
        grid.Create(WS_VISIBLE, RECT{5, 5, 295, 155}, &host, 2514);
        grid.SetNotifyOwner(owner.GetSafeHwnd());
        grid.InitListStyle(20, 13, FALSE, 18);
        grid.AddColumn(kColumns, 3);
        grid.SetRowCount(3);
        // Only column 0 gets cells here; the tests rely on the other columns being empty until
        // they fill them.
        for (int r = 0; r < 3; ++r) grid.SetCellText(QString("CH%1").arg(r + 1), 0, r, TRUE);
        QApplication::processEvents();
    }
    ~Fixture() { host.DestroyWindow(); }
    QTableWidget* Table() { return grid.GetTable(); }
    // Gives null both where there is no cell and where the cell is not a combo cell.
    CDvrGridCellComboBox* Cell(int column, int row) {
        return dynamic_cast<CDvrGridCellComboBox*>(grid.GridCellGet(column, row));
    }
};

TEST(GridComboCell, FillsChooseOnlyInsideTheEntries) {
    Fixture f;
    struct Case {
        int sel;
        int chosen;
        const char* text;
    } cases[] = {{0, 0, "30"},
                 {2, 2, "7.5"},
                 {3, 3, "1"},
                 {4, GRID_COMBO_NONE, ""},
                 {-1, GRID_COMBO_NONE, ""},
                 {99, GRID_COMBO_NONE, ""}};
    // The same cell is refilled each round, so a choice outside the entries must also clear the
    // text left by the round before.
    for (const Case& c : cases) {
        f.grid.ResetComboCell(kRates, 1, 0, 4, c.sel);
        EXPECT_EQ(f.grid.GetComboCurSel(1, 0), c.chosen) << c.sel;
        EXPECT_EQ(f.grid.GetCellText(1, 0), c.text) << c.sel;
        EXPECT_EQ(f.Cell(1, 0)->GetCount(), 4) << c.sel;
    }
    EXPECT_TRUE(f.grid.SetComboCurSel(1, 0, 1));
    EXPECT_EQ(f.grid.GetCellText(1, 0), "15");
    EXPECT_FALSE(f.grid.SetComboCurSel(1, 0, 4));  // outside: the choice stays
    EXPECT_EQ(f.grid.GetComboCurSel(1, 0), 1);
    // The readers make no cell where there is none.
    EXPECT_EQ(f.grid.GetComboCurSel(2, 2), GRID_COMBO_NONE);
    // Asking for the choice above must not have created the cell.
    EXPECT_EQ(f.grid.GridCellGet(2, 2), nullptr);
    EXPECT_FALSE(f.grid.SetComboCurSel(2, 2, 0));
    EXPECT_EQ(f.grid.GetComboItemData(2, 2, 0), 0u);
    // Outside the grid nothing happens.
    f.grid.SetComboCell(kRates, 7, 0, 4, 0, FALSE);
    // The grid has columns 0 to 2, so neither the fill nor the question finds a column 7.
    EXPECT_EQ(f.grid.GetComboCurSel(7, 0), GRID_COMBO_NONE);
}

TEST(GridComboCell, StylesDataWordsAndClones) {
    Fixture f;
    f.grid.SetComboCell(kRates, 1, 0, 4, 1, TRUE);
    CDvrGridCellComboBox* grey = f.Cell(1, 0);
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->GetStyle(), GRID_CELL_READ_ONLY | GRID_CELL_NO_INPUT);
    EXPECT_EQ(grey->TextColorGet(GRID_CELL_STATE_NORMAL), GRID_COMBO_GREY_TEXT);
    EXPECT_FALSE(grey->IsInputAllowed());
    EXPECT_TRUE(grey->IsEnumMode());

    f.grid.SetComboCellEx(kRates, 1, 1, 4, 0, FALSE);
    const CDvrGridCellComboBox* variant = f.Cell(1, 1);
    EXPECT_EQ(variant->GetStyle(), GRID_CELL_READ_ONLY | GRID_COMBO_VARIANT_STYLE);
    // Only the bits of this constant are compared; the cell may have other extended style bits
    // set.
    EXPECT_EQ(variant->GetStyleEx() & GRID_COMBO_VARIANT_STYLE_EX, GRID_COMBO_VARIANT_STYLE_EX);
    EXPECT_TRUE(variant->IsInputAllowed());

    f.grid.SetComboCellWithData(kRates, kRateCodes, 1, 2, 4, 2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f.grid.GetComboItemData(1, 2, i), kRateCodes[i]);
    // The last entry is number 3; an index past it answers 0.
    EXPECT_EQ(f.grid.GetComboItemData(1, 2, 4), 0u);
    const std::unique_ptr<CDvrGridCellComboBox> copy = f.Cell(1, 2)->Clone();
    EXPECT_EQ(copy->GetCount(), 4);
    EXPECT_EQ(copy->GetCurSel(), 2);
    // The data words must come along with the copied texts: entry 2 is "7.5" with 8.
    EXPECT_EQ(copy->GetItemData(2), 8u);
    EXPECT_EQ(copy->GetStyle(), f.Cell(1, 2)->GetStyle());
    EXPECT_EQ(copy->TextGet(), "7.5");

    // Reset keeps the cell, replaces its entries and their data.
    const uint32_t other[] = {5, 6};
    f.grid.ResetComboCellWithData(kRates, other, 1, 2, 2, 1);
    // The shorter list replaces the four entries and is not added to them.
    EXPECT_EQ(f.Cell(1, 2)->GetCount(), 2);
    EXPECT_EQ(f.grid.GetComboItemData(1, 2, 1), 6u);
    EXPECT_EQ(f.grid.GetComboCurSel(1, 2), 1);
    testutil::SaveScreenshot(f.host.GetSafeHwnd(), "grid_combo_cells");
}

// A cell refilled step after step holds what the last step gave, whether its
// entries were kept (the same texts and data words) or made anew.
TEST(GridComboCell, RefillHoldsTheLastEntriesWhetherKeptOrMadeAnew) {
    // These strings are built apart from kRates, so they are equal only by content and a
    // comparison of their storage would not find them the same.
    const QString copies[] = {QString::number(30), QString::number(15), QStringLiteral("7.5"), QString::number(1)};
    const QString changed[] = {"30", "15", "7", "1"};
    const uint32_t otherCodes[] = {30, 15, 7, 1};
    // The steps run in order on one cell, so what a row expects depends on the row before it.
    // Refill answers true when the texts, the data words or the choice differ from what the cell
    // held.
    struct Step {
        const char* what;
        const QString* items;
        const uint32_t* data;
        int count, sel;
        bool changes;  // what Refill answers
        int held;      // entries afterwards
        int chosen;
        const char* text;
        // Data word of entry 2: 0 when no data was given or when fewer than three entries are
        // held.
        uint32_t dataOf2;
    } steps[] = {
        {"first fill", kRates, kRateCodes, 4, 1, true, 4, 1, "15", 8},
        {"the same again", kRates, kRateCodes, 4, 1, false, 4, 1, "15", 8},
        {"another choice", kRates, kRateCodes, 4, 2, true, 4, 2, "7.5", 8},
        {"a choice outside", kRates, kRateCodes, 4, 9, true, 4, GRID_COMBO_NONE, "", 8},
        {"equal texts made apart", copies, kRateCodes, 4, 0, true, 4, 0, "30", 8},
        {"equal texts, same choice", copies, kRateCodes, 4, 0, false, 4, 0, "30", 8},
        {"another data word", kRates, otherCodes, 4, 0, true, 4, 0, "30", 7},
        {"no data words", kRates, nullptr, 4, 2, true, 4, 2, "7.5", 0},
        {"another text", changed, nullptr, 4, 2, true, 4, 2, "7", 0},
        {"fewer entries", kRates, kRateCodes, 2, 3, true, 2, GRID_COMBO_NONE, "", 0},
        {"no texts", nullptr, kRateCodes, 4, 0, true, 0, GRID_COMBO_NONE, "", 0},
        {"no texts again", nullptr, nullptr, 4, 0, false, 0, GRID_COMBO_NONE, "", 0},
        {"a negative count", kRates, kRateCodes, -3, 0, false, 0, GRID_COMBO_NONE, "", 0},
    };
    CDvrGridCellComboBox cell;
    for (const Step& s : steps) {
        // Choice 9 among four entries ends as no choice, which is a change from 2. Without texts a
        // count of 4 holds nothing, and after that a count of -3 is no change, since it also means
        // no entries.
        EXPECT_EQ(cell.Refill(s.items, s.data, s.count, s.sel), s.changes) << s.what;
        EXPECT_EQ(cell.GetCount(), s.held) << s.what;
        EXPECT_EQ(cell.GetCurSel(), s.chosen) << s.what;
        EXPECT_EQ(cell.TextGet(), s.text) << s.what;
        EXPECT_EQ(cell.GetItemData(2), s.dataOf2) << s.what;
        EXPECT_TRUE(cell.IsEnumMode()) << s.what;
    }
    // Entries added one by one, typed input allowed: the same entries refilled
    // still make the cell a list-only one.
    CDvrGridCellComboBox typed;
    for (const QString& rate : kRates) typed.AddString(rate);
    // Texts, data and choice are what the cell already has, so the answer true comes from the
    // switch to list-only.
    EXPECT_TRUE(typed.Refill(kRates, nullptr, 4, GRID_COMBO_NONE));
    EXPECT_TRUE(typed.IsEnumMode());

    // Through the grid: a row loaded again shows its new choice and data.
    Fixture f;
    f.grid.ResetComboCellWithData(kRates, kRateCodes, 2, 1, 4, 0);
    // Only the choice differs from the fill before, and the shown text must still follow it.
    f.grid.ResetComboCellWithData(kRates, kRateCodes, 2, 1, 4, 3);
    EXPECT_EQ(f.grid.GetCellText(2, 1), "1");
    // Here the texts and the choice stay and only the data word of entry 2 changes, from 8 to 7.
    f.grid.ResetComboCellWithData(kRates, otherCodes, 2, 1, 4, 3);
    EXPECT_EQ(f.grid.GetComboItemData(2, 1, 2), 7u);
}

TEST(GridComboCell, AChoiceIsStoredBeforeTheOwnerHears) {
    Fixture f;
    f.grid.SetComboCellWithData(kRates, kRateCodes, 1, 1, 4, 0);
    const QModelIndex index = f.Table()->model()->index(1, 1);
    f.Table()->setCurrentIndex(index);
    f.Table()->edit(index);
    // The table makes its editor a child of the viewport, so the open drop-down is found there.
    auto* combo = f.Table()->viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->currentIndex(), 0);
    combo->setCurrentIndex(2);
    // Qt emits activated only for a choice made by the user, so setting the index in code has to
    // be followed by the signal.
    emit combo->activated(2);
    QApplication::processEvents();
    EXPECT_EQ(f.grid.GetComboCurSel(1, 1), 2);
    EXPECT_EQ(f.grid.GetCellText(1, 1), "7.5");
    // The cell already holds the new choice at this point, so an owner that reads it on this
    // notice gets the new value.
    ASSERT_TRUE(f.owner.WaitFor(WM_GRIDLIST_EDITED));
    EXPECT_EQ(f.owner.Of(WM_GRIDLIST_EDITED)[0], (testutil::RecordingTarget::Message{WM_GRIDLIST_EDITED, 1, 1}));

    // A greyed cell opens no drop-down.
    f.grid.SetComboCell(kRates, 2, 0, 4, 0, TRUE);
    // Row 0, column 2: the cell greyed just above, with the two numbers the other way round.
    f.Table()->edit(f.Table()->model()->index(0, 2));
    QApplication::processEvents();
    int open = 0;
    // Only visible boxes count, since a closed editor can remain as a hidden child until Qt
    // deletes it.
    for (QComboBox* c : f.Table()->viewport()->findChildren<QComboBox*>()) open += c->isVisible();
    EXPECT_EQ(open, 0);
}

}  // namespace
