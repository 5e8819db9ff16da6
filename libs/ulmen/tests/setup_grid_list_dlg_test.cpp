// The sensor dialog on its copy of block 9: rows and entries by the
// recorder, stored values outside the lists, a choice stored at once, the
// column widths by language, and the close messages.
#include "libs/ulmen/tests/popup_dialog_fixture.h"

#include "libs/ulmen/setup_grid_list_dlg.h"
#include "libs/ulmen/ulmen_text.h"
#include "platform/ui/grab.h"
#include "testing/support/screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTableWidget>

namespace {

using namespace ulmen;
using namespace ulmen_test;
using G = CSetupGridListDlg;

// A test puts stored values into cfg first and then calls Open, which shows the dialog on its
// sensor block. It reads the cells through Grid and the resulting block through Taken or TakenU32,
// so what is displayed and what is stored are checked separately.
class SensorDialogTest : public PopupDialogTest<G> {
protected:
    void Open(const std::string& description) { OpenDialog(SETUP_BLOCK_SENSOR, description); }
    CExtGridList& Grid() { return dialog->Grid(); }
    // The cast gives null for a cell that is not a combo box, and Entries then returns an empty
    // list; callers that use front() must make sure that the row exists.
    CDvrGridCellComboBox* Cell(int column, int row) {
        return dynamic_cast<CDvrGridCellComboBox*>(Grid().GridCellGet(column, row));
    }
    std::vector<QString> Entries(int column, int row) {
        std::vector<QString> entries;
        if (CDvrGridCellComboBox* cell = Cell(column, row))
            for (int i = 0; i < cell->GetCount(); ++i) entries.push_back(cell->GetEntry(i));
        return entries;
    }
    // The block keeps one array of 32-bit words per field, not one record per sensor, so the type
    // of the third input is at kSensorTypeAt + 8.
    static size_t Field(size_t at, int sensor) { return at + 4 * static_cast<size_t>(sensor); }
};

TEST_F(SensorDialogTest, RowsAndEntriesFollowTheRecorder) {
    // With 16 channels of model 5, firmware 3604 lists 16 cameras and 3603 only 8. Six relays are
    // cut to 4, and thirty sensors to the 24 rows the block can hold.
    struct Case {
        const char* device;
        int rows;
        int cameras;  // entries after "None"
        int relays;
    } cases[] = {
        {"channels=16,model=5,sensors=8,relays=6,firmware=3604", 8, 16, 4},
        {"channels=16,model=5,sensors=8,relays=2,firmware=3603", 8, 8, 2},
        {"channels=16,model=6,sensors=30,relays=1,firmware=3605", 24, 16, 1},  // the block holds 24
        {"channels=4,model=3,sensors=0,relays=0,firmware=3605", 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Open(c.device);
        ASSERT_EQ(Grid().RowCountGet(), c.rows);
        for (int s = 0; s < c.rows; ++s)
            EXPECT_EQ(Grid().GetCellText(G::COL_INPUT, s), QString::asprintf("%2d", s + 1));
        // Without rows there are no cells, and front() on an empty list is undefined, so the entry
        // checks are left out.
        if (c.rows == 0) continue;
        // The wording of this entry depends on the language, so it is taken from one column and
        // compared with another instead of being spelled out.
        const QString none = Entries(G::COL_CAMERA, 0).front();
        EXPECT_EQ(Entries(G::COL_TYPE, 0), (std::vector<QString>{"N.C", "N.O"}));
        const std::vector<QString> cameras = Entries(G::COL_CAMERA, c.rows - 1);
        ASSERT_EQ(cameras.size(), static_cast<size_t>(c.cameras + 1));
        EXPECT_EQ(cameras.back(), QString::asprintf("%02d", c.cameras));
        const std::vector<QString> outputs = Entries(G::COL_OUTPUT, 0);
        ASSERT_EQ(outputs.size(), static_cast<size_t>(c.relays + 1));
        EXPECT_EQ(outputs.front(), none);
        const std::vector<QString> presets = Entries(G::COL_PRESET, 0);
        // The 128 presets 0 to 127 and the leading "None" make 129 entries. Entry n therefore
        // shows preset n - 1, with two digits up to 99 and three from 100 on.
        ASSERT_EQ(presets.size(), 129u);
        EXPECT_EQ(presets[1], "00");
        EXPECT_EQ(presets[100], "99");
        EXPECT_EQ(presets[101], "100");
        EXPECT_EQ(presets[128], "127");
    }
}

TEST_F(SensorDialogTest, CellsShowTheStoredValuesOrNothing) {
    // The first row holds the highest value each list has, the second is one past it, and the
    // third has values that turn negative when read as signed numbers, or lie far outside.
    const uint32_t stored[][4] = {
        // type, camera, relay, preset
        {1, 16, 4, 128},
        {2, 17, 5, 129},
        {0xFFFFFFFF, 0x80000000, 0xFFFFFFFE, 1000},
    };
    for (int s = 0; s < 3; ++s) {
        cfg.SetU32(SETUP_BLOCK_SENSOR, Field(kSensorTypeAt, s), stored[s][0]);
        cfg.SetU32(SETUP_BLOCK_SENSOR, Field(kSensorCameraAt, s), stored[s][1]);
        cfg.SetU32(SETUP_BLOCK_SENSOR, Field(kSensorRelayAt, s), stored[s][2]);
        cfg.SetU32(SETUP_BLOCK_SENSOR, Field(kSensorPresetAt, s), stored[s][3]);
    }
    Open("channels=16,model=5,sensors=8,relays=4,firmware=3604");
    // -1 means that nothing is selected. The table starts at the type column, hence column - 1
    // below.
    const int shown[][4] = {{1, 16, 4, 128}, {-1, -1, -1, -1}, {-1, -1, -1, -1}};
    for (int s = 0; s < 3; ++s)
        for (int column = G::COL_TYPE; column <= G::COL_PRESET; ++column)
            EXPECT_EQ(Grid().GetComboCurSel(column, s), shown[s][column - 1]) << s << " " << column;
    Ok();
    EXPECT_EQ(Closed(), 1);
    // Values outside the lists must survive OK unchanged, although their cells are blank.
    EXPECT_EQ(Taken(), given);  // shown, not rewritten
}

TEST_F(SensorDialogTest, AChoiceIsStoredAtOnce) {
    Open("channels=16,model=5,sensors=8,relays=4,firmware=3604");
    // "N.O" for input 3 through the cell's drop-down.
    QTableWidget* table = Grid().GetTable();
    const QModelIndex index = table->model()->index(2, G::COL_TYPE);
    table->setCurrentIndex(index);
    table->edit(index);
    auto* combo = table->viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(1);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // has to send it itself.
    emit combo->activated(1);
    ASSERT_TRUE(win::PumpWaitFor([&] { return TakenU32(kSetupBlockHeadSize + 76) == 1; }, 2000));

    // Preset "05" of input 1, camera "12" of input 8, output "03" of input 5.
    struct Choice {
        int column, row, entry;
        size_t at;
    } choices[] = {{G::COL_PRESET, 0, 6, kSensorPresetAt},
                   {G::COL_CAMERA, 7, 12, kSensorCameraAt},
                   {G::COL_OUTPUT, 4, 3, kSensorRelayAt}};
    for (const Choice& c : choices) {
        // This only sets the cell. The block changes when the dialog gets the notice sent on the
        // next line and reads the selection back from the grid.
        ASSERT_TRUE(Grid().SetComboCurSel(c.column, c.row, c.entry));
        EXPECT_EQ(dialog->SendMessage(WM_GRIDLIST_CELL_CHANGED, c.column, c.row), 1);
        // What is stored is the index of the entry, not the number on display: preset "05" is
        // entry 6 and is stored as 6.
        EXPECT_EQ(TakenU32(Field(c.at, c.row)), static_cast<uint32_t>(c.entry)) << c.column;
    }
    EXPECT_EQ(Grid().GetCellText(G::COL_PRESET, 0), "05");
    // Notices of other columns and rows outside the grid change nothing.
    const Bytes before = Taken();
    // Column 0 is the input number, row 8 is just past the eight inputs, row -1 lies before them
    // and there is no column 7. The message is still answered with 1.
    for (auto [column, row] : {std::pair{0, 0}, {G::COL_TYPE + 0, 8}, {G::COL_TYPE + 0, -1}, {7, 0}})
        EXPECT_EQ(dialog->SendMessage(WM_GRIDLIST_CELL_CHANGED, column, row), 1);
    EXPECT_EQ(Taken(), before);

    // Cancel tells the owner and leaves the window to it.
    Cancel();
    EXPECT_EQ(Closed(), 0);
    EXPECT_TRUE(dialog->IsWindowVisible());
}

TEST_F(SensorDialogTest, ColumnWidthsFollowTheLanguage) {
    struct Case {
        const char* lang;
        // others is the sum of the four fixed columns, e.g. 40 + 120 + 140 + 110 = 410; the camera
        // column gets what remains of the grid's width.
        int input, type, output, preset, others;
    } cases[] = {
        {"lang=1033", 40, 120, 140, 110, 410}, {"lang=3082", 50, 110, 140, 110, 410},
        {"lang=1046", 50, 110, 140, 110, 410}, {"lang=1049", 40, 100, 110, 170, 420},
        {"lang=1045", 40, 100, 110, 170, 420},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        Open(std::string("channels=16,model=5,sensors=8,relays=4,firmware=3604,") + c.lang);
        const int width = dialog->GridClientWidth();
        // If the grid were narrower than this, the expected camera width would be zero or negative
        // and the comparison below would make no sense.
        EXPECT_GT(width, c.others);
        const int expected[] = {c.input, c.type, width - c.others, c.output, c.preset};
        for (int column = 0; column < G::COL_COUNT; ++column)
            EXPECT_EQ(Grid().HeaderCellGet(column)->ExtentGet(), expected[column]) << column;
    }
}

TEST_F(SensorDialogTest, TheDialogOnScreen) {
    cfg.SetU32(SETUP_BLOCK_SENSOR, Field(kSensorTypeAt, 1), 1);
    cfg.SetU32(SETUP_BLOCK_SENSOR, Field(kSensorCameraAt, 1), 2);
    cfg.SetU32(SETUP_BLOCK_SENSOR, Field(kSensorPresetAt, 1), 6);
    Open("channels=16,model=5,sensors=8,relays=4,firmware=3604");
    // Lets pending events run first, so that the picture is taken of a dialog that has been
    // painted.
    Pump();
    EXPECT_EQ(dialog->GetWindowText(),
              LangText(App(), u"SETUP_EVENT", u"ID_EVENT_SENSOR_EVENTCONFIG", u"Sensor Event Configuration"));
    EXPECT_EQ(Grid().HeaderCellGet(G::COL_TYPE)->TextGet(),
              LangText(App(), u"SETUP_EVENT", u"ID_EVENT_SENSOR_TYPE", u"Sensor Type"));
    testutil::TempFolder folder;
    const QString png = QString::fromStdString(folder.path()) + "/sensor.png";
    ASSERT_NE(ui::Grab(dialog->GetSafeHwnd(), png), 0);
    // The picture is loaded again from the disk, so an empty or unreadable file fails even if the
    // grab reported success.
    const QImage picture(png);
    EXPECT_FALSE(picture.isNull());
    EXPECT_GE(picture.width(), 500);
    testutil::SaveScreenshot(dialog->GetSafeHwnd(), "ulmen-sensor-dialog");
}

}  // namespace
