// The Record page in a setup run: its grid (painting by dragging, the
// IP-camera rows, scrolling, what it draws), its special days, the three
// popups it opens, and what reaches setup.cfg.
#include "libs/ulmen/tests/ulmen_run.h"

#include "libs/ulmen/record_page.h"
#include "libs/ulmen/tests/schedule_fields.h"

#include "platform/ui/grab.h"
#include "platform/ui/scroll_bar.h"
#include "testing/support/screenshot.h"

#include <QImage>

#include <cstring>

namespace {

using namespace ulmen;
using namespace ulmen_test;
using RecordPage = CQuorraRecordEx2555;

// The offsets count from the start of a special-day record, so RecordAt(record) is added to reach
// the field inside the schedule block.
constexpr size_t kNameField = offsetof(SPECIAL_DAY_RECORD, name);
constexpr size_t kDateField = offsetof(SPECIAL_DAY_RECORD, date);
constexpr size_t kCellsField = offsetof(SPECIAL_DAY_RECORD, cells);
constexpr size_t kCarriedField = offsetof(SPECIAL_DAY_RECORD, carried);

// The centre of a cell of a visible row and an hour, in the grid's coordinates.
int CellX(int hour) { return 80 + 20 * hour + 10; }
// Rows start 26 pixels down and are 20 high, so row 3 covers y 86 to 105 and has its centre at 96.
// The row counts from the first one shown: once the grid has scrolled to row 8, CellY(0) is the
// ninth channel.
int CellY(int row) { return 26 + 20 * row + 10; }

// The tests put stored bytes into cfg first and call OpenRecord afterwards. Results are then read
// from the grid's working copy for what the page holds, or from setup.cfg for what was saved.
class RecordPageTest : public UlmenRunTest {
protected:
    // Created, shown and switched to the Record page as the host does.
    void OpenRecord(const Recorder& r = {}) {
        // A failed ASSERT returns from this helper only. The page's type is checked here because
        // Record() dereferences the same cast without a check of its own.
        ASSERT_EQ(Create(r), 1);
        DLL_QuorraSwitchEx2555(PAGE_RECORD, 0);
        ASSERT_NE(dynamic_cast<RecordPage*>(&UlmenPageTest::Page(PAGE_RECORD)), nullptr);
    }
    // The page is looked up again on each call, so the accessor stays valid in tests that delete
    // the setup and open it a second time.
    RecordPage& Record() { return *dynamic_cast<RecordPage*>(&UlmenPageTest::Page(PAGE_RECORD)); }
    CScheduleWndEx2555& Grid() { return *Record().Grid(); }

    // The 1 in wParam is the held left button, which the release no longer carries. SendMessage
    // returns after the grid has handled the message, so a test can look at the grid between two
    // steps of a drag.
    void Press(int x, int y) { Grid().SendMessage(win::WM_LBUTTONDOWN, 1, ui::MAKELPARAM(x, y)); }
    void Move(int x, int y) { Grid().SendMessage(win::WM_MOUSEMOVE, 1, ui::MAKELPARAM(x, y)); }
    void Release(int x, int y) { Grid().SendMessage(win::WM_LBUTTONUP, 0, ui::MAKELPARAM(x, y)); }
    // The move is needed even when both ends are the same cell: a press and a release alone are a
    // click, which paints nothing.
    void Drag(int row0, int hour0, int row1, int hour1) {
        Press(CellX(hour0), CellY(row0));
        Move(CellX(hour1), CellY(row1));
        Release(CellX(hour1), CellY(row1));
    }
    // The mode box of `code`, then a drag.
    void Paint(int code, int row0, int hour0, int row1, int hour1) {
        // The code has to be one of kModeCodes; for another one the search ends one past the last
        // box. Code 0 gives box 0 and code 2 gives box 1.
        const int index =
            static_cast<int>(std::find(std::begin(RecordPage::kModeCodes), std::end(RecordPage::kModeCodes), code) -
                             std::begin(RecordPage::kModeCodes));
        // Going through the box and not straight to the grid also tests that the page hands the
        // chosen mode on, which the next line checks before anything is painted.
        Record().ModeBox(index).Click();
        EXPECT_EQ(Grid().PaintMode(), code);
        Drag(row0, hour0, row1, hour1);
    }
    // Unlike the row arguments of Drag and Paint, this row is the channel's index in the block and
    // does not move with scrolling. Day 0 is Sunday.
    uint8_t Cell(int day, int row, int hour) { return Grid().WorkingCopy().days[day][row][hour]; }
    // The comparison covers the whole block, so a stray write to another weekday or to a special
    // day fails it as well.
    bool GridUnchanged() {
        return std::memcmp(&Grid().WorkingCopy(), &Grid().StoredCopy(), sizeof(SCHEDULE_BLOCK)) == 0;
    }

    // One byte stands for one hour, starting at hour 0. Callers pass 24 bytes to fill the row, or
    // three or five to set just its first hours.
    void SetHours(int day, int row, const std::string& modes) {
        cfg.SetBytes(SETUP_BLOCK_SCHEDULE, CellAt(day, row, 0), modes);
    }
    // A used special-day record with `mode` in its channel 0, hour 0 and `mark` in its carried bytes.
    void SetSpecial(int record, const std::string& name, uint32_t date, uint8_t mode, uint8_t mark = 0) {
        // The string goes in without a NUL of its own, so a name of 24 bytes fills the field
        // completely.
        cfg.SetBytes(SETUP_BLOCK_SCHEDULE, RecordAt(record) + kNameField, name);
        // The date decides whether a record is used: with date 0 it is not listed, whatever its
        // name holds.
        cfg.SetU32(SETUP_BLOCK_SCHEDULE, RecordAt(record) + kDateField, date);
        cfg.SetBytes(SETUP_BLOCK_SCHEDULE, RecordAt(record) + kCellsField, std::string(1, char(mode)));
        // The mark sits 71 bytes into the carried part, so moving only the front of a record would
        // leave it behind and show up in the comparison.
        cfg.SetBytes(SETUP_BLOCK_SCHEDULE, RecordAt(record) + kCarriedField + 71, std::string(1, char(mark)));
    }
    // Column 0 holds the running number, column 1 the name and column 2 the date. The texts of the
    // last two start with a space, which the expected values have to include.
    std::vector<QString> ListColumn(int column) {
        std::vector<QString> texts;
        for (int row = 0; row < Record().SpecialList().RowCountGet(); ++row)
            texts.push_back(Record().SpecialList().GetCellText(column, row));
        return texts;
    }
    // The saved block 5 record `record` from a written setup.cfg.
    Bytes SavedRecord(const Bytes& file, int record) {
        // RecordAt counts within the block; FieldInFile turns that into a position in the whole
        // setup.cfg.
        const size_t at = FieldInFile(SETUP_BLOCK_SCHEDULE, RecordAt(record));
        return Bytes(file.begin() + static_cast<ptrdiff_t>(at),
                     file.begin() + static_cast<ptrdiff_t>(at + sizeof(SPECIAL_DAY_RECORD)));
    }
    // This is the record as the test built it, before the page ran. Comparing it with SavedRecord
    // under another index shows that a record moved whole.
    Bytes BuiltRecord(int record) const {
        const Bytes block = cfg.Block(SETUP_BLOCK_SCHEDULE);
        return Bytes(block.begin() + static_cast<ptrdiff_t>(RecordAt(record)),
                     block.begin() + static_cast<ptrdiff_t>(RecordAt(record) + sizeof(SPECIAL_DAY_RECORD)));
    }
    void ClickButton(ui::CButton& button) { button.Click(); }
};

// The stored data includes a mode the page does not know and marked carried bytes, so loading,
// showing or leaving the page must not tidy them up. The final comparison is of the whole file.
TEST_F(RecordPageTest, OpensOnSundayAndNoRecordingAndAnUntouchedPageWritesNothing) {
    SetHours(0, 0, std::string(24, '\x02'));
    SetHours(2, 5, std::string("\x0C\x0C\x55"));  // 0x55: no mode of the table
    SetSpecial(0, "New Year", Date(2016, 1, 1), 6, 0xA5);
    cfg.SetBytes(SETUP_BLOCK_SCHEDULE, kSetupBlockHeadSize, "carried head bytes");
    OpenRecord();
    for (int d = 0; d < 7; ++d)
        EXPECT_EQ(Record().DayButton(d).GetCheck(), d == 0 ? ui::BST_CHECKED : ui::BST_UNCHECKED) << d;
    for (int i = 0; i < RecordPage::kModeCount; ++i)
        EXPECT_EQ(Record().ModeBox(i).GetCheck(), i == 0 ? ui::BST_CHECKED : ui::BST_UNCHECKED) << i;
    EXPECT_EQ(Grid().Day(), 0);
    EXPECT_EQ(Grid().PaintMode(), 0);
    EXPECT_EQ(Grid().VisibleRows(), 16);
    EXPECT_EQ(ListColumn(1), (std::vector<QString>{" New Year"}));
    EXPECT_EQ(ListColumn(2), (std::vector<QString>{" 2016.01.01"}));
    // ApplyPage returns 0 when the page has nothing to save and 1 when its data changed.
    EXPECT_EQ(Record().ApplyPage(), 0);

    // Shown again after another weekday and mode were chosen: Sunday and No Recording.
    Record().OnDayButton(4);
    Record().OnModeBox(3);
    Record().OnSpecialBox(true);
    // Switching to another page and back makes the page start afresh. The weekday, the mode and
    // the special-day box must all fall back, in the page's state and on the buttons.
    DLL_QuorraSwitchEx2555(PAGE_DEVICE, 0);
    DLL_QuorraSwitchEx2555(PAGE_RECORD, 0);
    EXPECT_EQ(Record().CurrentDay(), 0);
    EXPECT_EQ(Record().CurrentMode(), 0);
    EXPECT_FALSE(Record().SpecialDayMode());
    EXPECT_EQ(Record().DayButton(4).GetCheck(), ui::BST_UNCHECKED);
    // With no change on the page, the delete reports that there was nothing to save and no message
    // box asks about it.
    EXPECT_EQ(Delete(true), SETUP_DELETE_NOTHING);
    EXPECT_TRUE(modal.boxes.empty());
    EXPECT_EQ(testutil::ReadBytes<Bytes>("setup.cfg"), before);
}

TEST_F(RecordPageTest, OnePaintedHourChangesOnlyItsCellInTheFile) {
    for (bool hostOrder : {false, true}) {
        SCOPED_TRACE(hostOrder);
        // The file's byte order and the recorder's flag below have to agree, so both take
        // hostOrder.
        cfg = setup_host::CEx2555SetupCfg(hostOrder);
        // The special day gives the block a multi-byte date. If the page saved it in the wrong
        // byte order, its bytes would appear among the differences below.
        SetSpecial(0, "New Year", Date(2016, 1, 1), 6);
        OpenRecord({5, 3605, 16, hostOrder});
        Record().DayButton(2).Click();
        Paint(12, 3, 7, 3, 7);
        EXPECT_EQ(Cell(2, 3, 7), 12);
        EXPECT_TRUE(LeavePage());
        const Bytes saved = SaveAndRead();
        // For Tuesday, channel 4, hour 7 the list must hold exactly one position: neighbouring
        // cells, other blocks and the special day keep their bytes.
        const size_t at = FieldInFile(SETUP_BLOCK_SCHEDULE, CellAt(2, 3, 7));
        EXPECT_EQ(Differences(before, saved), (std::vector<size_t>{at}));
        EXPECT_EQ(saved[at], 12);
    }
}

TEST_F(RecordPageTest, ClicksAndDragsLeftOrAboveTheAnchorPaintNothing) {
    OpenRecord();
    // Box 1 is mode 2. The cells here are 0 to begin with, so a wrong paint with mode 0 would go
    // unnoticed.
    Record().OnModeBox(1);
    // A moveX of -1 means that no move is sent and the button is released where it was pressed. In
    // "left of the press point" x goes from 195 to 185, both inside hour 5, so the direction is
    // judged by pixels and not by cells. The rows end at y 346 and the hours at x 560, which puts
    // y 358 and x 565 outside.
    struct Gesture {
        const char* name;
        int pressX, pressY, moveX, moveY;
    } gestures[] = {
        {"a click", CellX(5), CellY(3), -1, -1},
        {"above the anchor", CellX(5), CellY(3), CellX(5), CellY(1)},
        {"left of the anchor", CellX(5), CellY(3), CellX(2), CellY(3)},
        {"left of the press point", CellX(5) + 5, CellY(3), CellX(5) - 5, CellY(3)},
        {"below the grid", CellX(5), CellY(3), CellX(6), CellY(16) + 2},
        {"a press right of the hours", 565, CellY(3), 570, CellY(4)},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        Press(g.pressX, g.pressY);
        if (g.moveX >= 0) Move(g.moveX, g.moveY);
        Release(g.moveX >= 0 ? g.moveX : g.pressX, g.moveY >= 0 ? g.moveY : g.pressY);
        EXPECT_TRUE(GridUnchanged());
    }
    // A press on a label anchors at hour 0.
    Press(40, CellY(1));
    // The press at x 40 lies left of the hours, which start at 80. Dragging on to hour 2 of row 2
    // therefore fills hours 0 to 2 of rows 1 and 2.
    Move(CellX(2), CellY(2));
    Release(CellX(2), CellY(2));
    for (int row : {1, 2})
        for (int h = 0; h < 4; ++h) EXPECT_EQ(Cell(0, row, h), h < 3 ? 2 : 0) << row << " " << h;
    // The rows directly above and below the dragged area must stay as they were.
    EXPECT_EQ(Cell(0, 0, 0), 0);
    EXPECT_EQ(Cell(0, 3, 0), 0);
}

TEST_F(RecordPageTest, IpCameraRowsTakeOtherModesOnlyFromFirmware3601OnModelFiveOn) {
    // Mode 12 on model 5 with firmware 3600 stops after row 7, while firmware 3601 lets it reach
    // all 16 rows. Model 4 keeps the limit even at 3605, from row 14 on. Modes 0 and 2 are not
    // limited.
    struct Case {
        uint32_t model, firmware;
        int mode;
        int analogRows;  // rows a limited mode reaches; 16: all
        bool message;
    } cases[] = {
        {5, 3600, 12, 8, true},  {5, 3601, 12, 16, false}, {5, 3600, 2, 16, false},
        {5, 3600, 0, 16, false}, {4, 3605, 30, 14, true},  {7, 3600, 12, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " firmware " << c.firmware << " mode " << c.mode);
        cfg = setup_host::CEx2555SetupCfg();
        // The cells start as 0x55, which is no mode, so the case that paints mode 0 can tell a
        // painted cell from an untouched one.
        for (int row = 0; row < kScheduleRows; ++row) SetHours(0, row, std::string(24, '\x55'));
        OpenRecord({c.model, c.firmware, 16});
        // The boxes of the previous case would otherwise be counted below.
        modal.boxes.clear();
        Paint(c.mode, 0, 0, 15, 1);
        for (int row = 0; row < kScheduleRows; ++row) {
            // The block has more rows than the recorder's 16 channels, and those past them must
            // keep 0x55 even in a mode without a limit.
            const bool painted = row < 16 && (row < c.analogRows);
            EXPECT_EQ(Cell(0, row, 0), painted ? c.mode : 0x55) << row;
            EXPECT_EQ(Cell(0, row, 2), 0x55) << row;
        }
        // A refused drag shows one message in all, not one for each row: the first case refuses
        // eight rows and still expects a single box.
        ASSERT_EQ(modal.boxes.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(modal.boxes[0].text,
                      "IP Camera recording is supported in 'No recording' and 'Continuous recording'.");
            EXPECT_EQ(modal.boxes[0].caption, "Orvik");
        }
        DLL_DeleteSetupBaseEx2555(0);
    }
}

TEST_F(RecordPageTest, TwentyChannelsScrollBetweenTheFirstEighteenAndRowsNineOn) {
    OpenRecord({5, 3605, 20});
    win::RECT place{};
    Record().Placeholder().GetClientRect(&place);
    // A client rectangle starts at 0, so its right edge is its width. The page widens the place
    // when the grid needs a scroll bar.
    EXPECT_EQ(place.right, RecordPage::kWidenedPlaceWidth);
    ui::CScrollBar* bar = Grid().GetWindowScrollBar(ui::SB_VERT);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(Grid().VisibleRows(), 18);
    EXPECT_EQ(Grid().RowLabel(17), "CH 18");
    // The grid has just two positions: rows 0 to 17, or rows 8 to 19. The steps build on each
    // other, so the second and fourth check that scrolling past either end changes nothing. A
    // thumb of -1 goes with codes that do not use it; thumb 1 is the second position.
    struct Step {
        win::WORD code;
        int thumb;
        int firstRow, rows;
    } steps[] = {{ui::SB_LINEDOWN, -1, 8, 12},
                 {ui::SB_PAGEDOWN, -1, 8, 12},
                 {ui::SB_LINEUP, -1, 0, 18},
                 {ui::SB_PAGEUP, -1, 0, 18},
                 {ui::SB_THUMBTRACK, 1, 8, 12}};
    for (const Step& s : steps) {
        bar->UserScroll(s.code, s.thumb);
        EXPECT_EQ(Grid().FirstVisibleRow(), s.firstRow) << s.code;
        EXPECT_EQ(Grid().VisibleRows(), s.rows) << s.code;
    }
    // The wheel does not scroll.
    Grid().SendMessage(win::WM_MOUSEWHEEL, ui::MAKEWPARAM(0, 120), 0);
    // The last step left the grid at row 8, and 120 is one notch upwards, so a wheel that scrolled
    // would have moved it back to 0.
    EXPECT_EQ(Grid().FirstVisibleRow(), 8);
    Paint(2, 0, 0, 11, 0);  // the twelve rows shown: channels 9 to 20
    // The dragged rows 0 to 11 have to land on channel indexes 8 to 19. Indexes 0 to 7 are
    // scrolled out of view, and those from 20 on belong to no channel of this recorder.
    for (int row = 0; row < kScheduleRows; ++row) EXPECT_EQ(Cell(0, row, 0), row >= 8 && row < 20 ? 2 : 0) << row;
    Pump();
    testutil::SaveScreenshot(host.GetSafeHwnd(), "ulmen_record_scrolled");

    // Opening again with 16 channels checks that neither the widened place nor the scroll bar is
    // left over from the 20-channel page.
    DLL_DeleteSetupBaseEx2555(0);
    OpenRecord({5, 3605, 16});
    Record().Placeholder().GetClientRect(&place);
    EXPECT_EQ(place.right, RecordPage::kPlaceWidth);
    EXPECT_EQ(Grid().GetWindowScrollBar(ui::SB_VERT), nullptr);
}

TEST_F(RecordPageTest, IpCamerasOfModelsThreeAndFourAreLabelledByTheirOwnNumber) {
    for (uint32_t model : {3u, 5u}) {
        SCOPED_TRACE(model);
        // 49152 is 0xC000, bits 14 and 15, so rows 14 and 15 are the IP cameras. On model 3 their
        // labels start again at 01, while model 5 goes on counting channels.
        Describe("channels=16,model=" + std::to_string(model) + ",firmware=3605,ipmask=49152");
        ASSERT_EQ(UlmenPageTest::Create(), 1);
        DLL_ShowSetupBaseEx2555();
        DLL_QuorraSwitchEx2555(PAGE_RECORD, 0);
        EXPECT_EQ(Grid().RowLabel(13), "CH 14");
        EXPECT_EQ(Grid().RowLabel(14), model == 3 ? "IP 01" : "CH 15");
        EXPECT_EQ(Grid().RowLabel(15), model == 3 ? "IP 02" : "CH 16");
        DLL_DeleteSetupBaseEx2555(0);
    }
}

TEST_F(RecordPageTest, BarsTakeTheirModesColoursAndTheSelectionDarkens) {
    SetHours(0, 0, std::string("\x1E\x1C\x55\x06\x10", 5));
    OpenRecord();
    // Each call grabs a new image, so the same lambda shows the grid before, during and after the
    // drag. The y counts from the top of row 0: at(0, 6) reads the pixel at 90, 32. The mask drops
    // the alpha byte.
    const auto at = [&](int hour, int y) {
        return QColor(ui::GrabImage(Grid().GetSafeHwnd()).pixel(CellX(hour), 26 + y)).rgb() & 0xFFFFFF;
    };
    // The pixel at y 6 lies in the upper half of a bar and the one at y 13 in the lower half, so a
    // mode drawn in two colours gives two different values.
    struct Bar {
        int hour;
        QRgb upper, lower;
    } bars[] = {
        {0, 0x06D9DB, 0x06D9DB},  // one cyan bar
        {1, 0xFFBC15, 0x87148C},  // orange over purple
        {2, 0xFFFFFF, 0xFFFFFF},  // not a mode: empty
        {3, 0xA4A62E, 0xBB0324},  // olive over red
        {4, 0x87148C, 0x87148C},
    };
    for (const Bar& b : bars) {
        EXPECT_EQ(at(b.hour, 6), b.upper) << b.hour;
        EXPECT_EQ(at(b.hour, 13), b.lower) << b.hour;
        EXPECT_EQ(at(b.hour, 2), 0xFFFFFFu) << b.hour;  // above the bar
    }
    // While dragging over hours 0 to 2 the cells are ANDed with #C8C8C8.
    Press(CellX(0), CellY(0));
    // The button is still down here, so the next three checks see the selection and not a painted
    // result. Hour 3 lies outside it and keeps its colour.
    Move(CellX(2), CellY(0));
    // Worked out for the cyan bar #06D9DB: 06 AND C8 is 00, and both D9 and DB become C8, which
    // gives #00C8C8.
    EXPECT_EQ(at(0, 6), 0x00C8C8u);
    EXPECT_EQ(at(2, 6), 0xC8C8C8u);
    EXPECT_EQ(at(3, 6), 0xA4A62Eu);
    Release(CellX(2), CellY(0));
    EXPECT_EQ(at(0, 6), 0xFFFFFFu);  // painted over with No Recording
}

TEST_F(RecordPageTest, SpecialDaysAreListedDeletedAndShownByTheList) {
    // Day n gets mode 2n in its first cell, from 2 to 10, and a carried mark of its own. Either
    // one tells after a move which record arrived where.
    for (int i = 0; i < 5; ++i)
        SetSpecial(i, "Day " + std::to_string(i + 1), Date(2016, 1, i + 1), uint8_t(2 * (i + 1)), uint8_t(0xA0 + i));
    OpenRecord();
    EXPECT_EQ(ListColumn(0), (std::vector<QString>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(ListColumn(2)[4], " 2016.01.05");
    // Adding belongs to the special-day mode and the weekday buttons to the normal one, so ticking
    // the box swaps which of them are enabled.
    EXPECT_FALSE(Record().AddButton().IsWindowEnabled());
    EXPECT_TRUE(Record().DayButton(1).IsWindowEnabled());
    Record().SpecialBox().Click();
    EXPECT_TRUE(Record().SpecialDayMode());
    EXPECT_TRUE(Grid().SpecialMode());
    EXPECT_EQ(Grid().SpecialIndex(), 0);
    EXPECT_TRUE(Record().AddButton().IsWindowEnabled());
    EXPECT_TRUE(Record().SpecialList().IsWindowEnabled());
    EXPECT_FALSE(Record().DayButton(1).IsWindowEnabled());

    // Painting shows on the special day, not on Sunday.
    Paint(14, 1, 3, 1, 3);
    EXPECT_EQ(Grid().WorkingCopy().special[0].cells[1][3], 14);
    EXPECT_EQ(Cell(0, 1, 3), 0);

    // The list's clicks and arrow keys show the special day of the row.
    Record().SpecialList().SelectionSet(3);
    // Setting the selection from code does not make the page follow, so the click handler is
    // called by hand.
    Record().OnListClick();
    EXPECT_EQ(Grid().SpecialIndex(), 3);
    // The steps start at row 3. The second Down stays on row 4, the last of the five, and Return
    // leaves the shown day alone.
    struct Step {
        win::UINT key;
        int shown;
    } steps[] = {{ui::VK_DOWN, 4}, {ui::VK_DOWN, 4}, {ui::VK_UP, 3}, {ui::VK_UP, 2}, {ui::VK_RETURN, 2}};
    for (const Step& s : steps) {
        Record().SpecialList().SendMessage(win::WM_KEYDOWN, s.key, 1);
        // The list moves its selection before the page reads the report.
        const int row = Record().SpecialList().SelectionGetFirstRowInColumn(0);
        if (s.key == ui::VK_DOWN) Record().SpecialList().SelectionSet(std::min(row + 1, 4));
        if (s.key == ui::VK_UP) Record().SpecialList().SelectionSet(std::max(row - 1, 0));
        // The page takes up the new row only when the queued report is handled, so the messages
        // have to run before the check.
        Pump();
        EXPECT_EQ(Grid().SpecialIndex(), s.shown) << s.key;
    }

    // Deleting day 2 moves days 3 to 5 up in the list and in the grid.
    Record().SpecialList().SelectionSet(1);
    Record().DeleteButton().Click();
    EXPECT_EQ(ListColumn(1), (std::vector<QString>{" Day 1", " Day 3", " Day 4", " Day 5"}));
    EXPECT_EQ(ListColumn(0), (std::vector<QString>{"1", "2", "3", "4"}));
    // After the deletion the grid shows index 3, the last of the four days left.
    EXPECT_EQ(Grid().SpecialIndex(), 3);
    // Mode 6 was day 3's and mode 10 day 5's, so both schedules moved up one record along with
    // their names.
    EXPECT_EQ(Grid().WorkingCopy().special[1].cells[0][0], 6);
    EXPECT_EQ(Grid().WorkingCopy().special[3].cells[0][0], 10);
    EXPECT_TRUE(LeavePage());
    const Bytes saved = SaveAndRead();
    // These are the original record numbers in their new order; record 1, the deleted day, is
    // missing.
    const int kept[] = {0, 2, 3, 4};
    for (int i = 0; i < 4; ++i) {
        Bytes expected = BuiltRecord(kept[i]);
        // Day 1 was painted with mode 14 at row 1, hour 3, which is byte 27 of its cells. Its
        // other bytes must equal what was built.
        if (i == 0) expected[kCellsField + 24 * 1 + 3] = 14;
        EXPECT_EQ(SavedRecord(saved, i), expected) << i;
    }
    // Records behind the last day are all zero, including record 4, whose contents moved to record
    // 3.
    for (int i = 4; i < kSpecialDayCount; ++i)
        EXPECT_EQ(SavedRecord(saved, i), Bytes(sizeof(SPECIAL_DAY_RECORD), 0)) << i;
}

TEST_F(RecordPageTest, SpecialModeWithAnEmptyListShowsTheFirstRecord) {
    SetSpecial(0, "Only", Date(2016, 5, 1), 8);
    OpenRecord();
    Record().OnSpecialBox(true);
    Record().SpecialList().SelectionSet(0);
    Record().OnDeleteSpecialDay();
    EXPECT_TRUE(Record().SpecialDays().empty());
    // The index stays at 0 with no day left, so the grid still has a record to show.
    EXPECT_EQ(Grid().SpecialIndex(), 0);
    Record().OnListClick();  // no rows: nothing to show
    // With no row to act on, deleting changes nothing and editing opens no dialog.
    Record().OnDeleteSpecialDay();
    Record().OnEditSpecialDay();
    EXPECT_EQ(Record().SpecialPopup(), nullptr);
    EXPECT_EQ(Grid().SpecialIndex(), 0);
    EXPECT_TRUE(LeavePage());
    EXPECT_EQ(SavedRecord(SaveAndRead(), 0), Bytes(sizeof(SPECIAL_DAY_RECORD), 0));
}

TEST_F(RecordPageTest, ScatteredSpecialDaysMoveWithTheirOwnSchedules) {
    // Records 1 and 3 used, 0 and 2 empty (2 with a name but date 0).
    SetSpecial(1, "Spring", Date(2016, 3, 20), 4, 0xB1);
    // A name without a date does not make a record used. It is not listed, and the save below
    // leaves zeros in its place.
    cfg.SetBytes(SETUP_BLOCK_SCHEDULE, RecordAt(2) + kNameField, "unused");
    SetSpecial(3, "Autumn", Date(2016, 9, 22), 8, 0xB3);
    OpenRecord();
    EXPECT_EQ(ListColumn(1), (std::vector<QString>{" Spring", " Autumn"}));
    Record().OnSpecialBox(true);
    Record().SpecialList().SelectionSet(1);
    Record().OnListClick();
    // Autumn is row 1 of the list but was stored as record 3. Reading through SpecialIndex checks
    // that the row leads to its own schedule, wherever the working copy keeps it.
    EXPECT_EQ(Grid().WorkingCopy().special[Grid().SpecialIndex()].cells[0][0], 8);
    EXPECT_TRUE(LeavePage());
    const Bytes saved = SaveAndRead();
    // No cell was painted: closing the gaps is itself a change that gets saved. Whole records are
    // compared, so cells and carried marks have to travel with the name and date.
    EXPECT_EQ(SavedRecord(saved, 0), BuiltRecord(1));
    EXPECT_EQ(SavedRecord(saved, 1), BuiltRecord(3));
    for (int i = 2; i < kSpecialDayCount; ++i)
        EXPECT_EQ(SavedRecord(saved, i), Bytes(sizeof(SPECIAL_DAY_RECORD), 0)) << i;
}

TEST_F(RecordPageTest, StoredBytesThePageCannotShowStayAsTheyAre) {
    // A name of 24 bytes without its NUL, a date with month 0, cells of no mode,
    // the carried payload and rows past the channels.
    SetSpecial(0, "ABCDEFGHIJKLMNOPQRSTUVWX", Date(2016, 0, 0), 0x55, 0xEE);
    // Row 20 lies past the eight channels, so it cannot be painted here and must keep its bytes.
    SetHours(0, 20, std::string(24, '\x1E'));
    // Row 4 is shown, so its unknown modes are kept only until the drag covers them.
    SetHours(0, 4, std::string(24, '\x55'));
    cfg.SetBytes(SETUP_BLOCK_SCHEDULE, kSetupBlockHeadSize, std::string(68, '\x7A'));
    OpenRecord({5, 3605, 8});
    EXPECT_EQ(ListColumn(1), (std::vector<QString>{" ABCDEFGHIJKLMNOPQRSTUVWX"}));
    EXPECT_EQ(ListColumn(2), (std::vector<QString>{" 2016.00.00"}));
    // Painting every row shown changes their cells only.
    Paint(2, 0, 0, 7, 23);
    EXPECT_TRUE(LeavePage());
    const Bytes saved = SaveAndRead();
    // The eight rows of 24 hours give 192 positions in ascending order. Equality demands that each
    // of them changed and that nothing else did.
    std::vector<size_t> expected;
    for (int row = 0; row < 8; ++row)
        for (int h = 0; h < 24; ++h) expected.push_back(FieldInFile(SETUP_BLOCK_SCHEDULE, CellAt(0, row, h)));
    EXPECT_EQ(Differences(before, saved), expected);
}

TEST_F(RecordPageTest, ConfigurationButtonsFollowModelAndFirmware) {
    // On model 5 the IP camera button is there at firmware 3597 and gone at 3598. The text modes
    // differ by model in these cases: model 5 has them at both versions, models 7 and 9 do not.
    struct Case {
        uint32_t model, firmware;
        bool textModes;  // the text modes and the Normal, Text and Instant/Panic buttons
        bool ipCamera;
    } cases[] = {{5, 3597, true, true}, {5, 3598, true, false}, {7, 3605, false, false}, {9, 3590, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " firmware " << c.firmware);
        cfg = setup_host::CEx2555SetupCfg();
        OpenRecord({c.model, c.firmware, 16});
        for (int i = 0; i < RecordPage::kModeCount; ++i)
            EXPECT_EQ(Record().ModeBox(i).IsWindowEnabled() != FALSE, i < 8 || c.textModes) << i;
        // Three kinds depend on the text modes; the buttons of the others stay enabled in all four
        // cases.
        for (int kind = FRAMERATE_KIND_NORMAL; kind <= FRAMERATE_KIND_IP_CAMERA; ++kind) {
            const bool off =
                kind == FRAMERATE_KIND_NORMAL || kind == FRAMERATE_KIND_TEXT || kind == FRAMERATE_KIND_INSTANT_PANIC;
            EXPECT_EQ(Record().ConfigButton(kind).IsWindowEnabled() != FALSE, !off || c.textModes) << kind;
        }
        // This button is hidden and not disabled, so the loop above expects it to be enabled even
        // where it cannot be seen.
        EXPECT_EQ(Record().ConfigButton(FRAMERATE_KIND_IP_CAMERA).IsWindowVisible() != FALSE, c.ipCamera);
        DLL_DeleteSetupBaseEx2555(0);
    }
}

TEST_F(RecordPageTest, TheConfigurationDialogOpensByKindAndGivesItsBlockBackOnOk) {
    // Section 1 is the one the sensor dialog edits, and the number at byte 4 of a channel's record
    // is its quality. All sixteen start at 1, so choosing 3 for one channel is a real change.
    for (uint32_t c = 0; c < 16; ++c)
        cfg.SetU32(SETUP_BLOCK_REC_CONFIG,
                   kRecConfigSectionsAt + kRecConfigSectionSize * 1 + kRecConfigRecordSize * c + 4, 1);
    OpenRecord();
    Record().ConfigButton(FRAMERATE_KIND_SENSOR).Click();
    CSetupFrameRateDlgEx255* dlg = Record().FrameRatePopup();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->Kind(), FRAMERATE_KIND_SENSOR);
    // One popup at a time.
    Record().OnScheduleCopy();
    Record().OnAddSpecialDay();
    Record().ConfigButton(FRAMERATE_KIND_MOTION).Click();
    EXPECT_EQ(Record().CopyPopup(), nullptr);
    EXPECT_EQ(Record().SpecialPopup(), nullptr);
    EXPECT_EQ(Record().FrameRatePopup(), dlg);
    // The IPv6 close message has the same number; before the dialog is done it is ignored.
    Record().SendMessage(WM_FRAMERATE_CLOSED, 1, 0);
    EXPECT_EQ(Record().FrameRatePopup(), dlg);

    ASSERT_TRUE(dlg->Grid().SetComboCurSel(2, 4, 3));  // channel 5's quality
    // The message names the same column and row as the choice above and tells the dialog that the
    // cell was edited. It has to come before OK.
    dlg->SendMessage(WM_GRIDLIST_EDITED, 2, 4);
    dlg->SendMessage(win::WM_COMMAND, ui::IDOK, 0);
    // The dialog does not disappear within the OK command; the page lets go of it when a later
    // message arrives, so the test has to pump until then.
    ASSERT_TRUE(PumpUntil([&] { return Record().FrameRatePopup() == nullptr; }));
    // Row 4 of the dialog's grid is channel 5, record 4 of the section, and no other number in the
    // file may differ.
    ExpectOnlyNumberSaved(SETUP_BLOCK_REC_CONFIG,
                          kRecConfigSectionsAt + kRecConfigSectionSize * 1 + kRecConfigRecordSize * 4 + 4, 3);
}

TEST_F(RecordPageTest, ACancelledConfigurationDialogChangesNothing) {
    OpenRecord();
    Record().ConfigButton(FRAMERATE_KIND_NORMAL).Click();
    CSetupFrameRateDlgEx255* dlg = Record().FrameRatePopup();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->Grid().SetComboCurSel(2, 0, 3));
    // The edit is reported exactly as in the OK case, so only the cancel can account for the page
    // having nothing to save.
    dlg->SendMessage(WM_GRIDLIST_EDITED, 2, 0);
    dlg->SendMessage(win::WM_COMMAND, ui::IDCANCEL, 0);
    ASSERT_TRUE(PumpUntil([&] { return Record().FrameRatePopup() == nullptr; }));
    EXPECT_EQ(Record().ApplyPage(), 0);
}

TEST_F(RecordPageTest, EveryKeyDownStopsAtThePageButTheListsArrows) {
    OpenRecord();
    // A TRUE from PreTranslateMessage ends the message there, so the target never receives it. The
    // list needs Up and Down to move its selection, but its Return is stopped like the other keys.
    struct Case {
        ui::CWnd* target;
        win::UINT key;
        bool stops;
    } cases[] = {
        {&Record(), ui::VK_RETURN, true},
        {&Record(), ui::VK_ESCAPE, true},
        {&Record().AddButton(), ui::VK_SPACE, true},
        {&Record().SpecialList(), ui::VK_RETURN, true},
        {&Record().SpecialList(), ui::VK_UP, false},
        {&Record().SpecialList(), ui::VK_DOWN, false},
    };
    for (const Case& c : cases) {
        win::MSG msg{};
        msg.hwnd = c.target->GetSafeHwnd();
        msg.message = win::WM_KEYDOWN;
        msg.wParam = c.key;
        EXPECT_EQ(Record().PreTranslateMessage(&msg) != FALSE, c.stops) << c.key;
        // Key-up messages pass for each target, including those whose key-down was stopped.
        msg.message = win::WM_KEYUP;
        EXPECT_FALSE(Record().PreTranslateMessage(&msg));
    }
}

TEST_F(RecordPageTest, TheFixtureShowsItsScheduleAndSpecialDay) {
    ASSERT_TRUE(setup_host::WriteEx2555Fixture("ex2555-m5", ".", &device));
    // The fixture has written its own setup.cfg, so the bytes to compare with are read again.
    before = testutil::ReadBytes<Bytes>("setup.cfg");
    const win::RECT rc = host.AreaRect();
    ASSERT_EQ(DLL_CreateSetupBaseEx2555(rc.left, rc.top, rc.right, rc.bottom, host.AreaHwnd(), notify.GetSafeHwnd(),
                                        &device.info, device.langId, device.firmware, &user),
              1);
    DLL_ShowSetupBaseEx2555();
    DLL_QuorraSwitchEx2555(PAGE_RECORD, 0);
    EXPECT_EQ(ListColumn(1), (std::vector<QString>{" New Year"}));
    // Monday, the first channel, hour 10: a cell with a known mode in the fixture's schedule.
    EXPECT_EQ(Cell(1, 0, 10), 18);
    Pump();
    testutil::SaveScreenshot(host.GetSafeHwnd(), "ulmen_record");
    EXPECT_EQ(Record().ApplyPage(), 0);
}

}  // namespace
