// The IPv4-address cells of the grid list: what text they take, the grid's
// set and get, and the in-place edit that stores only a whole address.
#include "common/controls/grid_list.h"
#include "platform/ui/dialog.h"
#include "testing/support/recording_target.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using namespace ui;
using Octets = CExtGridCellIPAddress::Octets;

TEST(GridIpCell, OnlyAWholeDottedAddressIsTaken) {
    const struct Case {
        const char* text;
        std::optional<Octets> address;
    } cases[] = {
        {"192.168.0.1", Octets{192, 168, 0, 1}},
        {"0.0.0.0", Octets{0, 0, 0, 0}},
        {"255.255.255.255", Octets{255, 255, 255, 255}},
        {"010.001.000.007", Octets{10, 1, 0, 7}},
        {"256.0.0.1", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"1..3.4", std::nullopt},
        {"1.2.3.4 ", std::nullopt},
        {"-1.2.3.4", std::nullopt},
        {"1000.2.3.4", std::nullopt},
        {"a.b.c.d", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CExtGridCellIPAddress::ParseAddress(c.text), c.address) << c.text;
        CExtGridCellIPAddress cell;
        cell.SetAddress({9, 8, 7, 6});
        cell.TextSet(c.text);
        EXPECT_EQ(cell.GetAddress(), c.address.value_or(Octets{9, 8, 7, 6})) << c.text;
    }
    CExtGridCellIPAddress cell;
    cell.SetAddress({10, 1, 0, 7});
    EXPECT_EQ(cell.TextGet(), "10.1.0.7");
}

struct Fixture {
    CDialog host{317};
    CExtGridList grid;
    testutil::RecordingTarget owner;
    // The host window must exist before the grid is created as its child. Rows are 19 high and
    // cell texts 16; the font height is checked again on a cell made later. Three columns and two
    // rows make column 5 an outside position.
    Fixture() {
        host.SetInitialSize(300, 120);
        host.Create(317);
        grid.Create(WS_VISIBLE, RECT{5, 5, 295, 115}, &host, 2515);
        grid.SetNotifyOwner(owner.GetSafeHwnd());
        grid.InitListStyle(19, 16, FALSE, 16);
        const tagGridColumn columns[] = {{u"No", 40, 0}, {u"IP Address", 160, 0}, {u"Port", 80, 0}};
        grid.AddColumn(columns, 3);
        grid.SetRowCount(2);
        QApplication::processEvents();
    }
    ~Fixture() { host.DestroyWindow(); }
    // Types `text` into the cell's in-place edit and ends the input.
    void Type(int column, int row, const QString& text) {
        QTableWidget* t = grid.GetTable();
        const QModelIndex index = t->model()->index(row, column);
        t->setCurrentIndex(index);
        t->edit(index);
        // The open editor is a child of the table's viewport. A failed ASSERT leaves only this
        // helper, not the test that called it.
        auto* edit = t->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), grid.GetCellText(column, row));
        edit->setText(text);
        // Emitting the delegate's signals by hand stands in for the user ending the input. The
        // commit comes first, because it needs the editor's text before the editor is closed.
        emit t->itemDelegate()->commitData(edit);
        emit t->itemDelegate()->closeEditor(edit);
        QApplication::processEvents();
    }
};

TEST(GridIpCell, TheGridShowsAndReadsAddressCells) {
    Fixture f;
    EXPECT_EQ(f.grid.GetIPAddressCell(1, 0), std::nullopt);  // no cell made by reading
    EXPECT_EQ(f.grid.GridCellGet(1, 0), nullptr);
    f.grid.SetIPAddressCell(1, 0, {10, 0, 0, 200});
    EXPECT_EQ(f.grid.GetCellText(1, 0), "10.0.0.200");
    EXPECT_EQ(f.grid.GetIPAddressCell(1, 0), (Octets{10, 0, 0, 200}));
    EXPECT_EQ(f.grid.GridCellGet(1, 0)->FontHeightGet(), 16);
    f.grid.SetCellText("text", 2, 0);
    EXPECT_EQ(f.grid.GetIPAddressCell(2, 0), std::nullopt);  // another kind of cell
    f.grid.SetIPAddressCell(5, 0, {1, 2, 3, 4});             // outside: nothing
    EXPECT_EQ(f.grid.GetIPAddressCell(5, 0), std::nullopt);
    // The trailing TRUE makes an address cell that takes no input.
    f.grid.SetIPAddressCell(1, 1, {1, 2, 3, 4}, TRUE);
    EXPECT_FALSE(f.grid.GridCellGet(1, 1)->IsInputAllowed());
}

TEST(GridIpCell, AWholeTypedAddressIsStoredAndTheOwnerHearsOfIt) {
    Fixture f;
    f.grid.SetIPAddressCell(1, 0, {10, 0, 0, 1});
    f.Type(1, 0, "192.168.1.20");
    EXPECT_EQ(f.grid.GetIPAddressCell(1, 0), (Octets{192, 168, 1, 20}));
    ASSERT_TRUE(f.owner.WaitFor(WM_GRIDLIST_EDITED));
    // The message carries the column in wParam and the row in lParam.
    EXPECT_EQ(f.owner.Of(WM_GRIDLIST_EDITED)[0], (testutil::RecordingTarget::Message{WM_GRIDLIST_EDITED, 1, 0}));

    f.Type(1, 0, "192.168.1");  // left unfinished: nothing stored, nothing told
    EXPECT_EQ(f.grid.GetCellText(1, 0), "192.168.1.20");
    // The condition never holds, so the pump runs for its full time. A message posted by mistake
    // would arrive in it and raise the count above 1.
    win::PumpWaitFor([] { return false; }, 20);
    EXPECT_EQ(f.owner.Count(WM_GRIDLIST_EDITED), 1u);
}

}  // namespace
