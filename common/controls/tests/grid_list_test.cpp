// The grid list: its style, cells, rows and the four notifications.
#include "common/controls/grid_list.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi_objects.h"
#include "testing/support/recording_target.h"
#include "testing/support/screenshot.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using namespace ui;

// An owner that notes the grid's first selected row as it handles each message.
class Owner : public testutil::RecordingTarget {
public:
    // Set by the fixture once the grid is created. A message handled before that is noted as -2,
    // which can't be mistaken for -1, the grid's answer when no row is selected.
    CExtGridList* grid = nullptr;
    std::vector<int> rowsSeen;
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        // The selection is read while the message is being handled, not when it was posted, so
        // rowsSeen shows what an owner would find if it asked the grid from its handler.
        rowsSeen.push_back(grid ? grid->SelectionGetFirstRowInColumn(0) : -2);
        return RecordingTarget::WindowProc(msg, w, l);
    }
};

// Heading, width and header style, in that order: the tests read 120 back as the width of column 1
// and 1 as its style.
const tagGridColumn kColumns[] = {{u"No", 35, 1}, {u"Site", 120, 1}, {u"Time", 65, 1}};

struct Fixture {
    CDialog host{314};
    CExtGridList grid;
    Owner owner;
    // The grid is handed to the owner only after Create, so its queries always reach a finished
    // grid. Columns and rows come before the texts, because a text for a cell outside the grid is
    // dropped. Columns 0 and 1 are filled read-only and column 2 is left open to input, which the
    // editing test relies on. Row r holds "Site r+1", so row 1 shows "Site 2".
    Fixture() {
        host.SetInitialSize(300, 200);
        host.Create(314);
        grid.Create(WS_VISIBLE, RECT{5, 5, 295, 195}, &host, 2513);
        grid.SetNotifyOwner(owner.GetSafeHwnd());
        owner.grid = &grid;
        grid.InitListStyle(18, 14, FALSE, 16);
        grid.AddColumn(kColumns, 3);
        grid.SetRowCount(4);
        for (int r = 0; r < 4; ++r) {
            grid.SetCellText(QString::number(r + 1), 0, r, TRUE);
            grid.SetCellText(QString("Site %1").arg(r + 1), 1, r, TRUE);
            grid.SetCellText("12:00", 2, r);
        }
        QApplication::processEvents();
    }
    ~Fixture() { host.DestroyWindow(); }
    QTableWidget* Table() { return grid.GetTable(); }
    // Sends one left-button event to the middle of the row's cell in column 1. It goes to the
    // viewport, since that is the widget where a table view receives its mouse input. A release
    // reports no button as still held, while a press or double click reports the left one.
    void Mouse(QEvent::Type type, int row) {
        const QRect r = Table()->visualRect(Table()->model()->index(row, 1));
        QMouseEvent e(type, QPointF(r.center()), QPointF(Table()->viewport()->mapToGlobal(r.center())), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Table()->viewport(), &e);
    }
};

TEST(GridList, StyleHeaderAndCells) {
    CDialog host(315);
    host.SetInitialSize(200, 100);
    host.Create(315);
    CExtGridList grid;
    ASSERT_TRUE(grid.Create(WS_VISIBLE, RECT{0, 0, 200, 100}, &host, 1));
    // Rows of 16, a header of 13, and 0 for the font height, which gives cells of 14.
    grid.InitListStyle(16, 0, FALSE, 13);
    EXPECT_EQ(grid.GetCellFontHeight(), 14);
    EXPECT_EQ(grid.GetTable()->horizontalHeader()->height(), 13);
    EXPECT_EQ(grid.GetTable()->verticalHeader()->defaultSectionSize(), 16);
    EXPECT_EQ(grid.GetTable()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(grid.GetTable()->showGrid());
    // A count of 0 adds nothing, even with a valid array.
    grid.AddColumn(kColumns, 0);
    EXPECT_EQ(grid.ColumnCountGet(), 0);
    grid.AddColumn(kColumns, 2);
    ASSERT_EQ(grid.ColumnCountGet(), 2);
    EXPECT_EQ(grid.HeaderCellGet(1)->TextGet(), "Site");
    EXPECT_EQ(grid.HeaderCellGet(1)->FontWeightGet(), FW_BOLD);
    EXPECT_EQ(grid.HeaderCellGet(1)->FontHeightGet(), 14);
    EXPECT_EQ(grid.HeaderCellGet(1)->GetStyle(), 1u);
    EXPECT_EQ(grid.GetTable()->columnWidth(1), 120);
    EXPECT_TRUE(grid.GetTable()->horizontalHeaderItem(0)->font().bold());
    EXPECT_EQ(grid.HeaderCellGet(2), nullptr);

    // Cells outside the grid are not made.
    grid.SetCellText("x", 0, 0);
    // The grid has a column but no rows yet, so even position (0, 0) lies outside.
    EXPECT_EQ(grid.GridCellGet(0, 0), nullptr);
    grid.SetRowCount(2);
    grid.SetCellText("x", 0, 1, TRUE, TRUE);
    CExtGridCell* cell = grid.GridCellGet(0, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->FontHeightGet(), 14);
    EXPECT_EQ(cell->GetStyle(), GRID_CELL_READ_ONLY | GRID_CELL_NO_INPUT);
    EXPECT_EQ(cell->GetStyleEx(), GRID_CELL_EX_MARK);
    // QTableWidget takes the row first and the grid's own calls take the column first: item(1, 0)
    // is the cell that was set as column 0, row 1.
    EXPECT_EQ(grid.GetTable()->item(1, 0)->text(), "x");
    // No text was ever set here: giving a colour is enough to make the missing cell.
    grid.SetCellTextColor(1, 1, RGB(0, 128, 0));
    EXPECT_EQ(grid.GridCellGet(1, 1)->TextColorGet(GRID_CELL_STATE_NORMAL), RGB(0, 128, 0));
    EXPECT_EQ(grid.GetTable()->item(1, 1)->foreground().color(), QColor(0, 128, 0));
    // Positions past the end or below zero are ignored, and reading one gives an empty text.
    grid.SetCellTextColor(5, 1, RGB(0, 128, 0));
    grid.SetCellText("y", -1, 0);
    EXPECT_EQ(grid.GetCellText(5, 5), "");
    // A missing cell made of a given class; a present one is found as it is.
    struct OtherCell : CExtGridCell {};
    // Column 1, row 0 is still empty, so the first call makes an OtherCell there. Asking for a
    // string cell next gives null: the present cell is neither converted nor replaced.
    EXPECT_NE(grid.GridCellGetAs<OtherCell>(1, 0), nullptr);
    EXPECT_EQ(grid.GridCellGetAs<CExtGridCellString>(1, 0), nullptr);
    host.DestroyWindow();
}

TEST(GridList, ClientWidthLeavesRoomForTheScrollBarOnlyWhenTheRowsOverflow) {
    Fixture f;  // header 16 and rows of 18 in a frame 190 high: 9 rows fit
    QTableWidget* table = f.Table();
    const int inside = table->contentsRect().width();
    const int bar = table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table);
    // Without an argument the width is for the rows now in the grid. Four of them take 16 + 4 * 18
    // = 88, well inside the frame.
    EXPECT_EQ(f.grid.ClientWidth(), inside);
    EXPECT_EQ(f.grid.ClientWidth(9), inside);
    // Nine rows need 16 + 9 * 18 = 178 of the 190, ten need 196. The tenth therefore brings the
    // scroll bar, and its width is taken off.
    EXPECT_EQ(f.grid.ClientWidth(10), inside - bar);
}

// Fitting widens a column to a text it cannot show (never narrowing it)
// and takes the room from the column with the most to spare; a column made
// 0 wide stays hidden; without fitting nothing moves.
TEST(GridList, FittingColumnsShowTheirTextsWhole) {
    // The same steps run with fitting off and on. Comparisons of the form (width > need) == fit
    // then demand the wider column in one pass and rule it out in the other.
    for (bool fit : {false, true}) {
        SCOPED_TRACE(fit);
        Fixture f;
        f.grid.ColumnRemoveAll();
        f.grid.SetFitColumnsToTexts(fit ? TRUE : FALSE);
        const tagGridColumn columns[] = {{u"Channel", 30, 0}, {u"Time", 250, 0}, {u"Hidden", 0, 0}};
        f.grid.AddColumn(columns, 3);
        const QString time = "2026-12-25 09:05:00";
        f.grid.SetCellText(time, 1, 0);
        f.grid.SetCellText("a text the hidden column keeps", 2, 0);
        f.grid.SetCellText("7", 0, 0);
        QFont font = f.Table()->font();
        font.setPixelSize(14);
        // The heading decides what column 0 needs: it is drawn bold, and "Channel" is far longer
        // than the cell text "7". It is measured in the grid's 14 pixel font, as the text would
        // otherwise be compared at the wrong size.
        const int channelNeeds = [&] {
            QFont bold = font;
            bold.setBold(true);
            return QFontMetrics(bold).horizontalAdvance("Channel");
        }();
        EXPECT_EQ(f.Table()->columnWidth(0) > channelNeeds, fit);
        // Fitting only moves room between the columns while it lasts: 30 + 250 stays 280 whether
        // or not column 0 grew.
        EXPECT_EQ(f.Table()->columnWidth(0) + f.Table()->columnWidth(1), 280) << "the time column gave the room";
        EXPECT_EQ(f.Table()->columnWidth(2), 0);
        // A time wider than all the room: its column grows past it.
        const QString wide = time + "  " + time + "  " + time;
        f.grid.SetCellText(wide, 1, 1);
        EXPECT_EQ(f.Table()->columnWidth(1) > QFontMetrics(font).horizontalAdvance(wide), fit);
        // Taken after the wide text, so that the short text set next has a grown column it could
        // wrongly shrink.
        const int before = f.Table()->columnWidth(1);
        f.grid.SetCellText("short", 1, 2);
        EXPECT_EQ(f.Table()->columnWidth(1), before) << "a shorter text narrows nothing";
    }
    // A column left out of the fitting keeps its width for its cells.
    Fixture f;
    f.grid.ColumnRemoveAll();
    // Bit n of the mask stands for column n, so 0x1 fits column 0 alone.
    f.grid.SetFitColumnsToTexts(TRUE, 0x1);
    const tagGridColumn columns[] = {{u"No", 30, 0}, {u"Entry", 100, 0}};
    f.grid.AddColumn(columns, 2);
    f.grid.SetCellText("an entry far longer than its column is wide", 1, 0);
    EXPECT_EQ(f.Table()->columnWidth(1), 100);
    // Column 0 is fitted and needs more than its 30, so it takes room from column 1. Being left
    // out of the fitting keeps column 1 from growing for its own texts, but doesn't protect it
    // from giving room.
    f.grid.SetCellText("2026-12-25 09:05:00", 0, 0);
    EXPECT_GT(f.Table()->columnWidth(0), 30);
    EXPECT_LT(f.Table()->columnWidth(1), 100) << "the entry column gave room, down to its heading";
    EXPECT_GT(f.Table()->columnWidth(1), 30);
}

// A wrapping column widens only to its longest word and puts the rest on
// more lines; its row grows where the lines need more than the row height,
// and is the list's row height again for a text on one line.
TEST(GridList, WrappingColumnsShowLongTextsOnMoreLines) {
    Fixture f;  // cells of 14 pixels
    f.grid.ColumnRemoveAll();
    f.grid.SetFitColumnsToTexts(TRUE);
    f.grid.SetWrapColumns(1u << 1);
    // Noted before any long text is set, as the height that a row of one line must have.
    const int rowHeight = f.Table()->rowHeight(0);
    const tagGridColumn columns[] = {{u"No", 30, 0}, {u"Entry", 60, 0}, {u"Time", 150, 0}};
    f.grid.AddColumn(columns, 3);
    QFont font = f.Table()->font();
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    struct Case {
        const char* text;
        int lines;  // at least
    } cases[] = {{"Power", 1}, {"Bad HDD detected (secondary master)", 3}, {"Factory settings restored", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        f.grid.SetCellText(c.text, 1, 0);
        const int width = f.Table()->columnWidth(1);
        // No word may be cut: each must fit the column on a line of its own.
        for (const QString& word : QString(c.text).split(' '))
            EXPECT_LE(metrics.horizontalAdvance(word), width) << word.toStdString();
        if (c.lines == 1) {
            EXPECT_EQ(f.Table()->rowHeight(0), rowHeight);
        } else {
            // The column must also stay narrower than the whole text; otherwise it would have
            // widened to fit instead of wrapping.
            EXPECT_LT(width, metrics.horizontalAdvance(c.text)) << "no wider than its longest word needs";
            EXPECT_GE(f.Table()->rowHeight(0), c.lines * metrics.height());
        }
    }
    // The widths still add up to 30 + 60 + 150 = 240, so what the wrapping column gained was taken
    // from the others.
    EXPECT_EQ(f.Table()->columnWidth(0) + f.Table()->columnWidth(1) + f.Table()->columnWidth(2), 240)
        << "the time column gave the room";
    f.grid.SetCellText("Power", 1, 0);
    EXPECT_EQ(f.Table()->rowHeight(0), rowHeight) << "one line again";
}

TEST(GridList, RowsAndSelection) {
    Fixture f;
    EXPECT_EQ(f.grid.RowCountGet(), 4);
    EXPECT_EQ(f.grid.SelectionGetFirstRowInColumn(0), -1);
    f.grid.SelectionSet(2);
    EXPECT_EQ(f.grid.SelectionGetFirstRowInColumn(0), 2);
    EXPECT_EQ(f.grid.SelectionGetFirstRowInColumn(2), 2);
    // Row 2 is selected, yet a column that doesn't exist has no selected row.
    EXPECT_EQ(f.grid.SelectionGetFirstRowInColumn(9), -1);
    // A row past the end leaves the selection as it was, while -1 clears it.
    f.grid.SelectionSet(9);
    EXPECT_EQ(f.grid.SelectionGetFirstRowInColumn(0), 2);
    f.grid.SelectionSet(-1);
    EXPECT_EQ(f.grid.SelectionGetFirstRowInColumn(0), -1);
    // RowAdd returns the index of the first new row: two rows added to four start at 4 and make
    // six. Removing row 0 then leaves five, and "Site 2" moves up to row 0.
    EXPECT_EQ(f.grid.RowAdd(2), 4);
    f.grid.RowRemove(0);
    EXPECT_EQ(f.grid.RowCountGet(), 5);
    EXPECT_EQ(f.grid.GetCellText(1, 0), "Site 2");
    // Ten rows are asked for from row 4, but only that one exists, so the count is cut to it and
    // four remain. A start past the end, as in the next call, removes nothing.
    f.grid.RowRemove(4, 10);
    f.grid.RowRemove(40);
    EXPECT_EQ(f.grid.RowCountGet(), 4);
    // The new row goes in front of row 0 and pushes "Site 2" down to row 1.
    f.grid.RowInsert(0);
    EXPECT_EQ(f.grid.GetCellText(1, 1), "Site 2");
    f.grid.RowRemoveAll();
    EXPECT_EQ(f.grid.RowCountGet(), 0);
    // The selection stays as visible without the focus.
    const QPalette p = f.Table()->palette();
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Highlight), p.color(QPalette::Active, QPalette::Highlight));
}

TEST(GridList, ColumnsRebuiltAndPaintingSwitchedOffWhileRowsChange) {
    Fixture f;
    f.grid.ColumnRemoveAll();
    EXPECT_EQ(f.grid.ColumnCountGet(), 0);
    // Removing the columns keeps the rows, so columns added later find four empty rows waiting.
    EXPECT_EQ(f.grid.RowCountGet(), 4);
    const tagGridColumn two[] = {{u"Camera", 60, 0}, {u"Time", 189, 0}};
    f.grid.AddColumn(two, 2);
    ASSERT_EQ(f.grid.ColumnCountGet(), 2);
    EXPECT_EQ(f.grid.HeaderCellGet(0)->TextGet(), "Camera");
    EXPECT_EQ(f.grid.GetCellText(0, 0), QString());  // the old cells went with their columns
    // Callers switch painting off around long row changes with this message; the grid passes it on
    // to the table's updatesEnabled.
    f.grid.SendMessage(WM_SETREDRAW, FALSE, 0);
    EXPECT_FALSE(f.Table()->updatesEnabled());
    f.grid.SendMessage(WM_SETREDRAW, TRUE, 0);
    EXPECT_TRUE(f.Table()->updatesEnabled());
}

TEST(GridList, ClickBeforeDoubleClickAndTheOwnerSeesTheRowSelected) {
    Fixture f;
    // These are the four events Qt delivers for a double click: the second press arrives as
    // MouseButtonDblClick. The release after it must not count as another click, so exactly two
    // messages are expected.
    f.Mouse(QEvent::MouseButtonPress, 1);
    f.Mouse(QEvent::MouseButtonRelease, 1);
    f.Mouse(QEvent::MouseButtonDblClick, 1);
    f.Mouse(QEvent::MouseButtonRelease, 1);
    QApplication::processEvents();
    ASSERT_EQ(f.owner.messages.size(), 2u);
    EXPECT_EQ(f.owner.messages[0].msg, WM_GRIDLIST_CLICK);
    EXPECT_EQ(f.owner.messages[1].msg, WM_GRIDLIST_DBLCLK);
    // Row 1 was already selected when the owner handled the click, and still was at the double
    // click.
    EXPECT_EQ(f.owner.rowsSeen, (std::vector<int>{1, 1}));
    // The click message carries no position; an owner has to ask the grid for the selected row.
    EXPECT_EQ(f.owner.messages[0].wParam, 0u);
    EXPECT_EQ(f.owner.messages[0].lParam, 0);
    testutil::SaveScreenshot(f.host.m_hWnd, "grid_list");
}

TEST(GridList, KeysTheGridUsesAreReportedToo) {
    Fixture f;
    f.grid.SelectionSet(1);
    // Down is a key the table itself uses to move the selection, so this shows that the grid
    // reports a key even when it also acts on it.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(f.Table(), &down);
    QApplication::processEvents();
    ASSERT_EQ(f.owner.messages.size(), 1u);
    EXPECT_EQ(f.owner.messages[0].msg, WM_GRIDLIST_KEYDOWN);
    EXPECT_EQ(f.owner.messages[0].wParam, VK_DOWN);
    // The low word of lParam is the repeat count, as in WM_KEYDOWN.
    EXPECT_EQ(f.owner.messages[0].lParam & 0xFFFF, 1);
    EXPECT_EQ(f.owner.rowsSeen, std::vector<int>{2});  // the grid had moved on
}

TEST(GridList, InputCompleteIsPostedAfterTheCellStoredIt) {
    Fixture f;
    // Read-only cells take no input.
    f.Table()->edit(f.Table()->model()->index(0, 1));
    // No editor in the viewport means that the edit call was refused.
    EXPECT_EQ(f.Table()->viewport()->findChild<QLineEdit*>(), nullptr);
    const QModelIndex index = f.Table()->model()->index(2, 2);
    f.Table()->setCurrentIndex(index);
    f.Table()->edit(index);
    auto* editor = f.Table()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("13:30");
    // Return goes to the editor, not to the table, as it would while the user types. Events are
    // processed before the checks so that the commit and the posted message have both gone
    // through.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    QApplication::processEvents();
    EXPECT_EQ(f.grid.GetCellText(2, 2), "13:30");
    ASSERT_FALSE(f.owner.messages.empty());
    // Only the last message is compared, so others that came before it don't matter here.
    EXPECT_EQ(f.owner.messages.back(), (testutil::RecordingTarget::Message{WM_GRIDLIST_EDITED, 2, 2}));
}

TEST(GridList, WithoutAnOwnerNothingIsPosted) {
    Fixture f;
    // A zero handle takes the owner away again.
    f.grid.SetNotifyOwner(static_cast<HWND>(0));
    f.Mouse(QEvent::MouseButtonPress, 0);
    f.Mouse(QEvent::MouseButtonRelease, 0);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(f.Table(), &down);
    QApplication::processEvents();
    EXPECT_TRUE(f.owner.messages.empty());
    // The click selected row 0 and the Down key moved on to row 1.
    EXPECT_EQ(f.grid.SelectionGetFirstRowInColumn(0), 1);  // the grid still works
}

}  // namespace
