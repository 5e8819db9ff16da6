// The Record page over the working block: the schedule read into mode bytes
// and written back into the masks' low bits, painting with the modes the
// page offers, the special days and the popups the page opens.
#include "libs/sallow/tests/record_fixture.h"

#include "libs/sallow/setup_dlg_frame_rate.h"
#include "libs/sallow/setup_dlg_schedule_copy.h"

#include "testing/support/screenshot.h"

namespace {

using namespace sallow;
using namespace sallow_test;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class TindraRecordTest : public RecordFixture {};

// Every hour of every day: cameras in the low bits, markers in the high
// bits and in the two words the page leaves alone.
void MarkedSchedule(QD_SETUP_DATA& b) {
    // The masks stand in the order continuous, motion, sensor, with one bit per camera from bit 0.
    // Of the low 16 bits, 0x5555 gives continuous recording to cameras 0, 2, 4 and so on, 0x00F0
    // gives motion to cameras 4 to 7, and 0x0F00 gives sensor to cameras 8 to 11.
    for (auto& day : b.schedule)
        for (SCHEDULE_HOUR& hour : day)
            hour = SCHEDULE_HOUR{0xF00F5555, 0x0FF000F0, 0x12340F00, 0xDEADBEEF, 0xFEEDF00D};
}

// Removes the days the test block may bring along, so a test that sets entries by index knows the
// others are empty. An entry with month 0 counts as empty.
void ClearSpecialDays(QD_SETUP_DATA& b) {
    for (win::SYSTEMTIME& day : b.specialDays) day = win::SYSTEMTIME{};
}

TEST_F(TindraRecordTest, PaintingChangesOnlyTheLowBitsOfThePaintedCells) {
    struct Case {
        const char* block;
        int rows;  // the window's rows; rows 4-15 of a 4-camera block keep their bits
    } cases[] = {{"qd-16", 16}, {"qd-kv57", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        Open(c.block, PAGE_RECORD, MarkedSchedule);
        EXPECT_EQ(Grid().Rows(), c.rows);
        EXPECT_EQ(Delete(), 0);  // read and written back unchanged
        EXPECT_EQ(out, Input());

        // Delete() has closed the page, so the block is opened afresh for the painting.
        Open(c.block, PAGE_RECORD, MarkedSchedule);
        // The drag aims at row 5 but has to stay inside the window: the result is 5 with sixteen
        // rows and 3 with four.
        const int lastRow = std::min(5, c.rows - 1);
        Click(R::IDC_DAY_FIRST + 2);   // Tuesday
        Click(R::IDC_MODE_FIRST + 7);  // "C+S+M" over rows 2..5, hours 3..4
        Press(2, 3);
        Move(lastRow, 4);
        Move(c.rows, 4);  // below the last row: not taken
        Release(c.rows, 4);
        // Paint() takes the mode button first, then row and hour of the first cell and of the
        // last.
        Paint(0, 0, 10, 0, 10);  // "N" over row 0, hour 10
        ASSERT_EQ(Delete(), 1);
        // The expectation starts from the input block and changes just the painted bits, so the
        // byte comparison at the end also covers the high bits, the two marker words and the rows
        // a 4-camera window does not show.
        QD_SETUP_DATA expected = *block;
        for (int h = 3; h <= 4; ++h)
            for (int r = 2; r <= lastRow; ++r) {
                // Slot 2 is Tuesday. Setting bits is enough here, because "C+S+M" turns all three
                // masks on for each painted camera.
                SCHEDULE_HOUR& hour = expected.schedule[2][h];
                hour.continuousMask |= 1u << r;
                hour.motionMask |= 1u << r;
                hour.sensorMask |= 1u << r;
            }
        // Mode "N" clears a camera from the masks. For camera 0 this takes the continuous mask
        // from 0xF00F5555 to 0xF00F5554; its motion and sensor bits were 0 already.
        expected.schedule[2][10].continuousMask &= ~1u;  // camera 0 had continuous only
        EXPECT_EQ(BytesOf(Result()), BytesOf(expected));
    }
}

// A mode byte is the sum of 2 for continuous, 4 for sensor and 8 for motion, each taken from the
// camera's bit in that mask.
TEST_F(TindraRecordTest, TheBlockReadsAsTheModesTheMasksMake) {
    Open("qd-16", PAGE_RECORD, [](QD_SETUP_DATA& b) {
        for (auto& day : b.schedule)
            for (SCHEDULE_HOUR& hour : day) hour = SCHEDULE_HOUR{0xFFFF0001, 0xFFFF0004, 0xFFFF0002, 0xFFFFFFFF, 0};
        // Slot 7 holds the special-day schedule. The masks 0xF, 0xC and 0xA combine the kinds
        // differently in each of the first four rows; row 3 has its bit in all three, which gives
        // 2 + 4 + 8 = 14.
        b.schedule[7][23] = SCHEDULE_HOUR{0x0000000F, 0x0000000C, 0x0000000A, 0, 0};
    });
    const ScheduleArea& area = Page().Area();
    // Rows: 0 continuous, 1 sensor, 2 motion; the high bits are no cameras.
    EXPECT_EQ(area.Cell(0, 0, 0), 2);
    EXPECT_EQ(area.Cell(0, 1, 0), 4);
    EXPECT_EQ(area.Cell(0, 2, 0), 8);
    EXPECT_EQ(area.Cell(0, 3, 0), 0);
    EXPECT_EQ(area.Cell(7, 0, 23), 2);
    EXPECT_EQ(area.Cell(7, 1, 23), 6);
    EXPECT_EQ(area.Cell(7, 2, 23), 10);
    EXPECT_EQ(area.Cell(7, 3, 23), 14);
    // Covers the rest of the area: a high bit mistaken for a camera, or a mode outside the sums of
    // 2, 4 and 8, would show up here.
    for (const auto& slot : area.days)
        for (uint8_t mode : slot) EXPECT_TRUE(mode <= 14 && mode % 2 == 0) << int{mode};
}

TEST_F(TindraRecordTest, DragsGrowRightAndDownFromThePressedCellOnly) {
    Open("qd-16", PAGE_RECORD, [](QD_SETUP_DATA& b) {
        for (auto& day : b.schedule)
            for (SCHEDULE_HOUR& hour : day) hour = SCHEDULE_HOUR{};
    });
    Click(R::IDC_DAY_FIRST + 0);
    Click(R::IDC_MODE_FIRST + 1);  // "C"
    // A copy, not a reference, because the page goes on changing its area.
    const ScheduleArea before = Page().Area();
    // A press and release without a move edits nothing.
    Press(3, 5);
    // Painting needs at least one move message between press and release, even if it stays in the
    // same cell, as the last Paint() of this test shows.
    Release(3, 5);
    EXPECT_EQ(std::memcmp(&Page().Area(), &before, sizeof before), 0);
    // Up and left of the pressed cell the rectangle does not follow.
    Press(3, 5);
    // The rectangle grows to rows 3 to 5 and hours 5 to 7. The next move lies above and left of
    // the pressed cell and is ignored, yet the drag goes on, and the release paints the last
    // rectangle that was accepted.
    Move(5, 7);
    Move(1, 2);
    EXPECT_TRUE(Grid().Drag().Dragging());
    Release(1, 2);
    for (int r = 0; r < 16; ++r)
        for (int h = 0; h < 24; ++h)
            EXPECT_EQ(Page().Area().Cell(0, r, h), r >= 3 && r <= 5 && h >= 5 && h <= 7 ? 2 : 0) << r << " " << h;
    // Special mode paints the special-day slot, whatever the day.
    SpecialMode(true);
    Paint(4, 0, 0, 0, 0);  // a press and a move inside the same cell
    // Button 4 is "S+M", 4 + 8 = 12. It lands in slot 7, while the day that was chosen before,
    // slot 0, keeps its 0.
    EXPECT_EQ(Page().Area().Cell(7, 0, 0), 12);
    EXPECT_EQ(Page().Area().Cell(0, 0, 0), 0);
}

TEST_F(TindraRecordTest, OnlyFourModesCanBeChosen) {
    Open("qd-16", PAGE_RECORD);
    // These are "N", "C", "S+M" and "C+S+M": nothing, continuous, both events, and all three
    // together.
    const int usable[] = {0, 2, 12, 14};
    for (int i = 0; i < R::kModeButtons; ++i) {
        ui::CButton& button = Button(PAGE_RECORD, R::IDC_MODE_FIRST + i);
        const bool open = std::find(std::begin(usable), std::end(usable), R::ModeOfButton(i)) != std::end(usable);
        EXPECT_EQ(button.IsWindowEnabled() != FALSE, open) << i;
        // Clicked whether enabled or not. A disabled button must leave the current mode as it was,
        // which the comparisons below check for the page, the grid and the check marks.
        button.Click();
        if (open) {
            EXPECT_EQ(Page().CurrentMode(), R::ModeOfButton(i));
        }
        EXPECT_EQ(Grid().Mode(), Page().CurrentMode());
        // The buttons act as one group: the button of the current mode is checked and the others
        // are not, also after a click on a disabled one.
        for (int j = 0; j < R::kModeButtons; ++j)
            EXPECT_EQ(Button(PAGE_RECORD, R::IDC_MODE_FIRST + j).GetCheck() == ui::BST_CHECKED,
                      R::ModeOfButton(j) == Page().CurrentMode())
                << j;
    }
    EXPECT_EQ(Button(PAGE_RECORD, R::IDC_MODE_FIRST + 11).GetWindowText(), "C+S+M+T");
    for (int id : {3094, 3095, 3096}) EXPECT_FALSE(Button(PAGE_RECORD, id).IsWindowEnabled()) << id;
}

TEST_F(TindraRecordTest, DayButtonsAndTheSpecialBoxChooseWhatTheWindowShows) {
    Open("qd-16", PAGE_RECORD);
    // The page picks the first day itself, so the test compares the grid and the button with that
    // day and does not assume one.
    EXPECT_EQ(Grid().Day(), Page().CurrentDay());
    EXPECT_EQ(Button(PAGE_RECORD, R::IDC_DAY_FIRST + Page().CurrentDay()).GetCheck(), ui::BST_CHECKED);
    EXPECT_EQ(Button(PAGE_RECORD, R::IDC_DAY_FIRST).GetWindowText(), "SUN");
    EXPECT_FALSE(Page().SpecialList().IsWindowEnabled());
    Click(R::IDC_DAY_FIRST + 4);
    EXPECT_EQ(Grid().ShownSlot(), 4);
    SpecialMode(true);
    // Special mode shows slot 7, after the seven weekdays 0 to 6.
    EXPECT_EQ(Grid().ShownSlot(), 7);
    for (int d = 0; d < 7; ++d) EXPECT_FALSE(Button(PAGE_RECORD, R::IDC_DAY_FIRST + d).IsWindowEnabled());
    for (int id : {R::IDC_ADD, R::IDC_EDIT, R::IDC_DELETE}) EXPECT_TRUE(Button(PAGE_RECORD, id).IsWindowEnabled());
    EXPECT_TRUE(Page().SpecialList().IsWindowEnabled());
    SpecialMode(false);
    // The chosen day is kept while special mode is on, so leaving it returns to slot 4.
    EXPECT_EQ(Grid().ShownSlot(), 4);
    for (int id : {R::IDC_ADD, R::IDC_EDIT, R::IDC_DELETE}) EXPECT_FALSE(Button(PAGE_RECORD, id).IsWindowEnabled());
}

TEST_F(TindraRecordTest, SpecialDaysAreNamedAfterTheirDatesAndCheckedForDuplicates) {
    Open("qd-16", PAGE_RECORD, [](QD_SETUP_DATA& b) { b.specialDays[0] = Date(2011, 5, 1); });
    SpecialMode(true);
    ASSERT_EQ(Page().ListedDays(), 1);
    // List texts start with a space that is not part of the stored name; the edit dialog shows the
    // same kind of name without it.
    EXPECT_EQ(ListText(1, 0), " Specialday-20110501");
    EXPECT_EQ(ListText(2, 0), " 2011.05.01");

    // The same day of another year is another day; a name typed in the
    // dialog is not used.
    AnswerSpecialDay(Date(2024, 5, 1), "Labour day");
    Click(R::IDC_ADD);
    ASSERT_EQ(Page().ListedDays(), 2);
    EXPECT_EQ(ListText(0, 1), "2");
    EXPECT_EQ(ListText(1, 1), " Specialday-20240501");
    EXPECT_TRUE(modal.boxes.empty());

    // The same date twice: the names are equal, so the name is what is refused.
    AddSpecialDay(Date(2024, 5, 1));
    EXPECT_EQ(LastBox(), "A special day with this name exists already.");
    EXPECT_EQ(modal.boxes.back().caption, QCoreApplication::applicationName());
    EXPECT_EQ(Page().ListedDays(), 2);

    // The cases sit at the edges of what is accepted: the last day of 1969 and the first of 3001
    // are refused, the last day of 3000 is taken, and February 29 passes in the leap year 2024 but
    // not in 2023.
    struct DateCase {
        win::SYSTEMTIME date;
        bool accepted;
    } dates[] = {{Date(1969, 12, 31), false},
                 {Date(3001, 1, 1), false},
                 {Date(2023, 2, 29), false},
                 {Date(2024, 2, 29), true},
                 {Date(3000, 12, 31), true}};
    for (const DateCase& c : dates) {
        SCOPED_TRACE(c.date.wYear);
        // Cleared for each date, so the count after it shows exactly one message for a refusal and
        // none for an accepted day.
        modal.boxes.clear();
        const int before = Page().ListedDays();
        AddSpecialDay(c.date);
        EXPECT_EQ(Page().ListedDays(), before + (c.accepted ? 1 : 0));
        EXPECT_EQ(modal.boxes.size(), c.accepted ? 0u : 1u);
    }

    // Cancel adds nothing.
    AnswerSpecialDay(win::SYSTEMTIME{});
    // An all-zero answer stands for Cancel in the dialog. The count stays at 4: the stored day,
    // the first of May 2024 and the two accepted dates of the table.
    Click(R::IDC_ADD);
    EXPECT_EQ(Page().ListedDays(), 4);

    ASSERT_EQ(Delete(), 1);
    const QD_SETUP_DATA result = Result();
    // Days are saved in list order, so the first added day is entry 1 and the last is entry 3.
    // Entry 4 has month 0 and is empty.
    EXPECT_EQ(result.specialDays[1].wYear, 2024);
    EXPECT_EQ(result.specialDays[1].wMonth, 5);
    EXPECT_EQ(result.specialDays[1].wDay, 1);
    EXPECT_EQ(result.specialDays[3].wYear, 3000);
    EXPECT_EQ(result.specialDays[4].wMonth, 0);
}

TEST_F(TindraRecordTest, AThirtyFirstSpecialDayIsRefusedBeforeTheDialogOpens) {
    Open("qd-16", PAGE_RECORD, [](QD_SETUP_DATA& b) {
        // Fills all 30 entries with different dates: 0 to 27 become January 1 to 28, and the last
        // two become February 1 and 2.
        for (int i = 0; i < 30; ++i) b.specialDays[i] = Date(2020, 1 + i / 28, 1 + i % 28);
    });
    SpecialMode(true);
    EXPECT_EQ(Page().ListedDays(), 30);
    // An answer is prepared although the dialog must not open; were it opened, the day would be
    // accepted and the checks below would fail.
    AnswerSpecialDay(Date(2021, 1, 1));
    Click(R::IDC_ADD);
    EXPECT_TRUE(modal.dialogs.empty());
    EXPECT_EQ(LastBox(), "No more special days can be added. Delete one first.");
    EXPECT_EQ(Page().ListedDays(), 30);
}

TEST_F(TindraRecordTest, EditReplacesTheSelectedDayButNotWithItsOwnDate) {
    Open("qd-16", PAGE_RECORD, [](QD_SETUP_DATA& b) {
        b.specialDays[0] = Date(2011, 1, 1);
        b.specialDays[1] = Date(2011, 12, 25);
    });
    SpecialMode(true);
    // Edit works on the selected row, so the row has to be set before the click.
    Page().SpecialList().SelectionSet(1);
    // The dialog opens on the entry: its name, read-only, and its month.
    QString shownName;
    int shownMonth = 0;
    modal.onDialog = [&](ui::CDialog& d) {
        auto& dialog = dynamic_cast<CSetupDlgScheduleSpecial&>(d);
        auto* name = dynamic_cast<ui::CEdit*>(dialog.GetDlgItem(CSetupDlgScheduleSpecial::IDC_NAME));
        shownName = name->GetWindowText();
        EXPECT_TRUE(name->GetStyle() & ui::ES_READONLY);
        EXPECT_EQ(dialog.GetDlgItem(ui::IDOK)->GetWindowText(), "Edit");
        shownMonth = dialog.Calendar().ShownMonth();
        // Pressing OK with the date unchanged gives the entry its own name again. The duplicate
        // check does not leave out the entry being edited, so this is refused like any other
        // repeated name.
        dynamic_cast<ui::CButton*>(dialog.GetDlgItem(ui::IDOK))->Click();  // the date kept
        return ui::IDOK;
    };
    Click(R::IDC_EDIT);
    EXPECT_EQ(shownName, "Specialday-20111225");
    EXPECT_EQ(shownMonth, 12);
    EXPECT_EQ(LastBox(), "A special day with this name exists already.");

    // Selected again, so the second edit does not depend on what the refused one left selected.
    Page().SpecialList().SelectionSet(1);
    AnswerSpecialDay(Date(2012, 12, 24));
    Click(R::IDC_EDIT);
    ASSERT_EQ(Page().ListedDays(), 2);
    EXPECT_EQ(ListText(1, 1), " Specialday-20121224");
    // Without a selected row Edit and Delete do nothing.
    Page().SpecialList().SelectionSet(-1);
    // Emptied so that a dialog opened by the two clicks below would be the only entry in the list.
    modal.dialogs.clear();
    Click(R::IDC_EDIT);
    Click(R::IDC_DELETE);
    EXPECT_TRUE(modal.dialogs.empty());
    EXPECT_EQ(Page().ListedDays(), 2);
}

// Follows one deletion through the list, the page's area and the saved block, which must agree on
// the new order.
TEST_F(TindraRecordTest, DeletingTheFirstOfThreeMovesTheOthersUp) {
    Open("qd-16", PAGE_RECORD, [](QD_SETUP_DATA& b) {
        ClearSpecialDays(b);
        b.specialDays[0] = Date(2011, 3, 1);
        b.specialDays[1] = Date(2011, 4, 2);
        b.specialDays[2] = Date(2011, 5, 3);
    });
    SpecialMode(true);
    Page().SpecialList().SelectionSet(0);
    Click(R::IDC_DELETE);
    ASSERT_EQ(Page().ListedDays(), 2);
    // The first column is the row's position, so the rows are renumbered after a deletion.
    EXPECT_EQ(ListText(0, 0), "1");
    EXPECT_EQ(ListText(1, 0), " Specialday-20110402");
    EXPECT_EQ(ListText(1, 1), " Specialday-20110503");
    const ScheduleArea& area = Page().Area();
    EXPECT_EQ(area.specialDays[0].date.wMonth, 4);
    EXPECT_EQ(area.specialDays[1].date.wMonth, 5);
    // The name has to move together with the date, or the entry would show April under the name of
    // March.
    EXPECT_EQ(std::u16string(area.specialDays[0].name), u"Specialday-20110402");
    // The entry that became free at the end is emptied, so the old third day does not remain
    // twice.
    EXPECT_EQ(area.specialDays[2].date.wMonth, 0);
    ASSERT_EQ(Delete(), 1);
    const QD_SETUP_DATA result = Result();
    EXPECT_EQ(result.specialDays[0].wMonth, 4);
    EXPECT_EQ(result.specialDays[1].wMonth, 5);
    const Bytes bytes = BytesOf(result);
    // Takes the bytes from the third entry up to the field after the array: 28 entries of 16
    // bytes, the size of a SYSTEMTIME. All of them must be zero, not just the months.
    const Bytes rest(bytes.begin() + offsetof(QD_SETUP_DATA, specialDays[2]),
                     bytes.begin() + offsetof(QD_SETUP_DATA, sensorEvents));
    EXPECT_EQ(rest, Bytes(16 * 28, 0));
}

TEST_F(TindraRecordTest, StoredDaysWithGapsComeBackAsStoredWhenNothingIsEdited) {
    const auto gaps = [](QD_SETUP_DATA& b) {
        ClearSpecialDays(b);
        b.specialDays[1] = Date(2011, 6, 1);
        b.specialDays[3] = Date(2011, 7, 1);
    };
    Open("qd-16", PAGE_RECORD, gaps);
    SpecialMode(true);
    ASSERT_EQ(Page().ListedDays(), 2);
    // The list has two adjacent rows for entries 1 and 3, so row 1 belongs to entry 3. The
    // write-back caused by the click must respect that mapping and not close the gap.
    Page().SpecialList().SelectionSet(1);
    Page().SendMessage(WM_GRIDLIST_CLICK, 0, 0);  // a click writes the list back into the area
    EXPECT_EQ(Page().Area().specialDays[1].date.wMonth, 6);
    EXPECT_EQ(Page().Area().specialDays[3].date.wMonth, 7);
    modal.boxes.clear();
    // Moving the days to entries 0 and 1 would count as a change and bring up a confirmation,
    // although the user edited nothing.
    EXPECT_EQ(Delete(), 0);
    EXPECT_TRUE(modal.boxes.empty()) << "no change to confirm";
}

TEST_F(TindraRecordTest, StoredDaysWithGapsBetweenThemAreListedAndSavedInOrder) {
    Open("qd-16", PAGE_RECORD, [](QD_SETUP_DATA& b) {
        ClearSpecialDays(b);
        b.specialDays[1] = Date(2011, 6, 1);
        b.specialDays[3] = Date(2011, 7, 1);
    });
    SpecialMode(true);
    ASSERT_EQ(Page().ListedDays(), 2);
    Page().SpecialList().SelectionSet(0);
    // Row 0 of the list is entry 1 of the block. Using the row as an index would remove the empty
    // entry 0 and leave the June day in place.
    Click(R::IDC_DELETE);  // the June day, not an empty entry
    EXPECT_EQ(ListText(1, 0), " Specialday-20110701");
    ASSERT_EQ(Delete(), 1);
    const QD_SETUP_DATA result = Result();
    // After a real edit the gaps are closed: July, stored in entry 3, is saved in entry 0, and the
    // 29 entries after it are empty.
    EXPECT_EQ(result.specialDays[0].wMonth, 7);
    for (int i = 1; i < 30; ++i) EXPECT_EQ(result.specialDays[i].wMonth, 0) << i;
}

TEST_F(TindraRecordTest, ModelElevenCannotEditSpecialDaysButKeepsThem) {
    Open("qd-kv57", PAGE_RECORD, [](QD_SETUP_DATA& b) {
        MarkedSchedule(b);
        b.specialDays[0] = Date(2011, 8, 15);
        // 0xA is cameras 1 and 3. At hour 9 their motion and sensor bits are 0, so row 1 reads as
        // plain continuous, 2.
        b.schedule[7][9].continuousMask = 0x0000000A;
    });
    EXPECT_FALSE(Button(PAGE_RECORD, R::IDC_SPECIAL).IsWindowEnabled());
    EXPECT_EQ(Page().ListedDays(), 1);
    EXPECT_EQ(Page().Area().Cell(7, 1, 9), 2);
    Click(R::IDC_DAY_FIRST + 1);
    // One real edit on Monday forces a save, which shows that writing the block back leaves the
    // special days and slot 7 alone on a model that cannot edit them.
    Paint(0, 0, 0, 0, 0);  // "N" where camera 1 recorded continuously
    ASSERT_EQ(Delete(), 1);
    const QD_SETUP_DATA result = Result();
    EXPECT_EQ(std::memcmp(result.specialDays, block->specialDays, sizeof result.specialDays), 0);
    EXPECT_EQ(std::memcmp(result.schedule[7], block->schedule[7], sizeof result.schedule[7]), 0);
    // Confirms that the edit reached the block; without it the two comparisons above would hold
    // for a block that was never written.
    EXPECT_NE(std::memcmp(result.schedule[1], block->schedule[1], sizeof result.schedule[1]), 0);
}

TEST_F(TindraRecordTest, EnteringThePageAgainKeepsItsEdits) {
    Open("qd-16", PAGE_RECORD, [](QD_SETUP_DATA& b) {
        for (auto& day : b.schedule)
            for (SCHEDULE_HOUR& hour : day) hour = SCHEDULE_HOUR{};
    });
    Click(R::IDC_DAY_FIRST + 3);
    Paint(4, 1, 1, 1, 1);  // "S+M"
    SpecialMode(true);
    AddSpecialDay(Date(2025, 1, 1));
    // Leaves the page, returns, and then enters it while it is already shown. Neither way in may
    // load the stored schedule over the unsaved edits.
    ASSERT_EQ(DLL_QuorraSwitch(PAGE_DEVICE, 0), 1);
    ASSERT_EQ(DLL_QuorraSwitch(PAGE_RECORD, 0), 1);
    ASSERT_EQ(DLL_QuorraSwitch(PAGE_RECORD, 0), 1);
    EXPECT_EQ(Page().Area().Cell(3, 1, 1), 12);
    EXPECT_EQ(Page().ListedDays(), 1);
    ASSERT_EQ(Delete(), 1);
    // Camera row 1 is bit 1, hence 2. The "S+M" cell survives both the page changes and the
    // conversion back into masks.
    EXPECT_EQ(Result().schedule[3][1].motionMask, 2u);
    EXPECT_EQ(Result().specialDays[0].wYear, 2025);
}

TEST_F(TindraRecordTest, KeyDownsOnThePageAreDiscardedButNotInItsDialogs) {
    Open("qd-16", PAGE_RECORD);
    // Builds the message by hand with the target's window handle, because the page decides by
    // message and target window whether to take a key. Return is the default key.
    auto keyTo = [](ui::CWnd& target, win::UINT message) {
        ui::MSG msg{};
        msg.hwnd = target.GetSafeHwnd();
        msg.message = message;
        msg.wParam = ui::VK_RETURN;
        return msg;
    };
    ui::MSG down = keyTo(Page().SpecialList(), win::WM_KEYDOWN);
    EXPECT_TRUE(Page().PreTranslateMessage(&down));
    down = keyTo(Button(PAGE_RECORD, R::IDC_ADD), win::WM_KEYDOWN);
    EXPECT_TRUE(Page().PreTranslateMessage(&down));
    // Key releases pass through; the page stops the presses only.
    ui::MSG up = keyTo(Page().SpecialList(), win::WM_KEYUP);
    EXPECT_FALSE(Page().PreTranslateMessage(&up));
    bool typed = false;
    modal.onDialog = [&](ui::CDialog& d) {
        ui::MSG key = keyTo(*d.GetDlgItem(CSetupDlgScheduleSpecial::IDC_NAME), win::WM_KEYDOWN);
        key.wParam = 'A';
        // The page's filter is asked about a key meant for the dialog's name field. It has to
        // answer false, or nothing could be typed in a dialog opened from this page.
        typed = !Page().PreTranslateMessage(&key);
        return ui::IDCANCEL;
    };
    SpecialMode(true);
    Click(R::IDC_ADD);
    EXPECT_TRUE(typed);
}

// One dialog class serves three buttons; the kind it is opened with selects normal, sensor or
// motion rates, and the last two show its page in event mode.
TEST_F(TindraRecordTest, FrameRateButtonsOpenTheirKindAsTheFramesPopup) {
    Open("qd-16", PAGE_RECORD);
    struct Case {
        win::UINT button;
        int kind;
        bool eventMode;
    } cases[] = {{R::IDC_RATE_CONTINUOUS, FRAMERATE_NORMAL, false},
                 {R::IDC_RATE_SENSOR, FRAMERATE_SENSOR, true},
                 {R::IDC_RATE_MOTION, FRAMERATE_MOTION, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        win::HWND registered = 0, dialogWindow = 0;
        int kind = -1;
        bool eventMode = false;
        modal.onDialog = [&](ui::CDialog& d) {
            auto& dialog = dynamic_cast<CSetupDlgFrameRate&>(d);
            kind = dialog.Kind();
            eventMode = dynamic_cast<CSetupFrameRatePageRecord&>(dialog.Page()).EventMode();
            dialogWindow = dialog.GetSafeHwnd();
            // The frame learns of the popup through the message queue, so the queue has to run
            // before the registration is read. The same holds after the dialog closes, when the
            // handle must be back to 0.
            Pump();
            registered = App().Frame()->RegisteredPopup();
            return ui::IDCANCEL;
        };
        Click(c.button);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(eventMode, c.eventMode);
        EXPECT_EQ(registered, dialogWindow);
        Pump();
        EXPECT_EQ(App().Frame()->RegisteredPopup(), 0u);
    }
    EXPECT_EQ(Delete(), 0);
}

TEST_F(TindraRecordTest, ClosingTheFrameWhileAPopupIsOpenEndsThePopup) {
    // Each pass opens a different popup, since each has its own handler in the page that must cope
    // with the frame going away.
    for (win::UINT button : {R::IDC_DAY_COPY, R::IDC_ADD, R::IDC_RATE_MOTION}) {
        SCOPED_TRACE(button);
        Open("qd-16", PAGE_RECORD);
        SpecialMode(true);
        bool ended = false;
        modal.onDialog = [&](ui::CDialog& d) {
            d.ShowWindow(ui::SW_SHOW);  // as on the screen
            Pump();                     // the frame takes the popup's registration
            // The close comes while the button's handler is still waiting for its dialog, so the
            // dialog has to be ended before the frame goes.
            EXPECT_EQ(Delete(), 0);
            ended = d.HasEnded();
            // Answers with OK although the frame is already gone, so the handler gets an accepted
            // result at the moment when its page can no longer take one.
            return ui::IDOK;
        };
        Click(button);
        EXPECT_TRUE(ended);
        EXPECT_EQ(App().Frame(), nullptr);
    }
}

// Tests the copy dialog as opened from the page, comparing whole slots of the schedule area before
// and after. The source day comes from the day selected on the page, so a test clicks that day
// first.
class ScheduleCopyTest : public RecordFixture {
protected:
    // Day d's cells hold d's own pattern, the special-day slot another.
    static void DistinctDays(QD_SETUP_DATA& b) {
        // The continuous mask has just bit d set, which makes each of the eight slots unlike the
        // others; a copy from or to the wrong day cannot go unnoticed.
        for (int d = 0; d < 8; ++d)
            for (int h = 0; h < 24; ++h)
                b.schedule[d][h] = SCHEDULE_HOUR{uint32_t(1) << d, uint32_t(h), uint32_t(d * 3 + h), 0, 0};
    }
    // Runs the copy dialog from the page with `drive` on it.
    void RunCopy(const std::function<void(CSetupDlgScheduleCopy&)>& drive) {
        // Holds `drive` by value, so the handler stays usable after this method returns. The
        // Cancel it returns does not undo a copy made by a button in the dialog.
        modal.onDialog = [drive](ui::CDialog& d) {
            drive(dynamic_cast<CSetupDlgScheduleCopy&>(d));
            return ui::IDCANCEL;
        };
        Click(R::IDC_DAY_COPY);
    }
    static void Press(CSetupDlgScheduleCopy& d, win::UINT id) {
        dynamic_cast<ui::CButton*>(d.GetDlgItem(static_cast<int>(id)))->Click();
    }
    bool SameDay(const ScheduleArea& a, int day, const ScheduleArea& b, int other) {
        return std::memcmp(a.days[day], b.days[other], sizeof a.days[day]) == 0;
    }
};

TEST_F(ScheduleCopyTest, ADayCopiesOntoTheChosenDays) {
    struct Case {
        int target;
        uint32_t changed;  // days that become Wednesday
    } cases[] = {
        {CSetupDlgScheduleCopy::TARGET_WEEKDAYS, 0x36}, {CSetupDlgScheduleCopy::TARGET_WEEKEND, 0x41}, {5, 0x20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Open("qd-16", PAGE_RECORD, DistinctDays);
        Click(R::IDC_DAY_FIRST + 3);
        const ScheduleArea before = Page().Area();
        int end = 0;
        RunCopy([&](CSetupDlgScheduleCopy& d) {
            EXPECT_EQ(d.SourceDay(), 3);
            EXPECT_EQ(d.GetDlgItem(CSetupDlgScheduleCopy::IDC_SOURCE_DAY)->GetWindowText(), "WED");
            auto& targets = *dynamic_cast<ui::CComboBox*>(d.GetDlgItem(CSetupDlgScheduleCopy::IDC_TARGET_DAY));
            // Nine targets are the seven days and the two groups, weekdays and weekend.
            EXPECT_EQ(targets.GetCount(), 9);
            EXPECT_EQ(targets.GetCurSel(), CSetupDlgScheduleCopy::TARGET_WEEKDAYS);
            targets.ChooseItem(c.target);
            Press(d, CSetupDlgScheduleCopy::IDC_COPY_DAY);
            // Read inside the handler, while the dialog still exists. Copying a day also ends the
            // dialog with OK.
            end = d.GetEndCode();
        });
        EXPECT_EQ(end, ui::IDOK);
        // A changed day must equal the old Wednesday, slot 3, and any other slot its own old
        // content, including the special-day slot 7.
        for (int d = 0; d < 8; ++d) EXPECT_TRUE(SameDay(Page().Area(), d, before, (c.changed >> d) & 1 ? 3 : d)) << d;
        EXPECT_EQ(Delete(), 1);
    }
}

TEST_F(ScheduleCopyTest, ACameraCopiesOntoTheChosenRowsOfTheSourceDay) {
    Open("qd-16", PAGE_RECORD, DistinctDays);
    Click(R::IDC_DAY_FIRST + 2);
    // Gives row 1 continuous recording in hours 0 to 5, which rows 4 and 8 do not have on Tuesday,
    // so the copy has something visible to change.
    Paint(1, 1, 0, 1, 5);  // camera 2 differs from the others on Tuesday
    SpecialMode(true);     // the copy still works on the day
    const ScheduleArea before = Page().Area();
    RunCopy([](CSetupDlgScheduleCopy& d) {
        auto& source = *dynamic_cast<ui::CComboBox*>(d.GetDlgItem(CSetupDlgScheduleCopy::IDC_SOURCE_CHANNEL));
        auto& targets = *dynamic_cast<ui::CListBox*>(d.GetDlgItem(CSetupDlgScheduleCopy::IDC_TARGET_CHANNELS));
        EXPECT_EQ(source.GetCount(), 16);
        EXPECT_EQ(targets.GetText(15), "16 CH");
        source.ChooseItem(1);
        // The source row 1 is among the targets. Copying it onto itself must leave it intact, so
        // just rows 4 and 8 are expected to change.
        for (int t : {1, 4, 8}) targets.SetSel(t);
        Press(d, CSetupDlgScheduleCopy::IDC_COPY_CHANNEL);
    });
    const ScheduleArea& after = Page().Area();
    for (int d = 0; d < 8; ++d)
        for (int r = 0; r < 16; ++r)
            for (int h = 0; h < 24; ++h) {
                const bool copied = d == 2 && (r == 4 || r == 8);
                EXPECT_EQ(after.Cell(d, r, h), copied ? before.Cell(2, 1, h) : before.Cell(d, r, h)) << d << r << h;
            }
    // Close, and a channel copy without targets, change nothing.
    for (win::UINT id : {CSetupDlgScheduleCopy::IDC_CLOSE, CSetupDlgScheduleCopy::IDC_COPY_CHANNEL})
        RunCopy([id](CSetupDlgScheduleCopy& d) { Press(d, id); });
    EXPECT_EQ(std::memcmp(&Page().Area(), &after, sizeof after), 0);
}

TEST(ScheduleCopySource, TheDayIsClampedAndTheCamerasCounted) {
    // Each case is the day and camera count passed in, then the values expected: day -1 becomes 0,
    // 9 becomes 6, and 40 cameras become 16. Values in range stay as they are.
    for (auto [day, channels, shownDay, shownChannels] : {std::tuple{-1, 4, 0, 4}, {9, 40, 6, 16}, {5, 8, 5, 8}}) {
        CSetupDlgScheduleCopy dialog(nullptr);
        dialog.SetSource(day, channels);
        EXPECT_EQ(dialog.SourceDay(), shownDay);
        ScheduleArea area{};
        // The dialog works on an area supplied from outside, so it gets one before its window is
        // created.
        dialog.SetAux(&area);
        ASSERT_TRUE(dialog.CreateModalWindow());
        EXPECT_EQ(
            dynamic_cast<ui::CComboBox*>(dialog.GetDlgItem(CSetupDlgScheduleCopy::IDC_SOURCE_CHANNEL))->GetCount(),
            shownChannels);
        // No modal loop runs here to end the dialog, so its window is destroyed by hand while
        // `area` still exists.
        dialog.DestroyWindow();
    }
}

// Tests the schedule window alone in a plain host dialog, without the page or a setup block. The
// tests read and write `area` directly.
class ScheduleWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.SetInitialSize(600, 400);
        ASSERT_TRUE(host.Create(320));
        // The window draws and edits this area in place, so it is attached before the window
        // exists and can be asked to paint.
        window.SetData(&area);
        ASSERT_TRUE(window.Create(&host, win::RECT{0, 0, 572, 350}, 16));
    }
    void TearDown() override {
        // The child goes before the host that contains it.
        window.DestroyWindow();
        host.DestroyWindow();
    }
    ui::CDialog host{320};
    // Declared before `window`, so it is destroyed after it and the window's pointer stays valid
    // to the end.
    ScheduleArea area{};
    CScheduleWnd window;
};

TEST_F(ScheduleWndTest, RemovingASpecialDayMovesTheLaterOnesForward) {
    struct Case {
        // Index 0 moves all entries and 29 just empties the last one. The indexes 30 and -1 lie
        // outside the 30 entries and must change nothing, hence firstMoved is 30.
        int index;
        int firstMoved;  // entries from here on hold their successor
    } cases[] = {{0, 0}, {29, 29}, {30, 30}, {-1, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Filled again for each case, because the removal before it has shifted the entries.
        for (int i = 0; i < kSpecialDayEntries; ++i) area.specialDays[i].date = Date(2000 + i, 1, 1);
        window.RemoveSpecialDay(c.index);
        for (int i = 0; i < kSpecialDayEntries; ++i) {
            // Entry i starts as year 2000 + i. After removing index 0, entry 0 holds 2001, entry
            // 28 holds 2029, and the last entry is empty with year 0.
            const int year = i < c.firstMoved ? 2000 + i : i == kSpecialDayEntries - 1 ? 0 : 2001 + i;
            EXPECT_EQ(area.specialDays[i].date.wYear, year) << i;
        }
    }
}

TEST_F(ScheduleWndTest, ModesWithoutAColourDrawEmptyAndStay) {
    // The mask drops the alpha byte that qRgb() sets, so the values compare with the masked pixels
    // below.
    const QRgb continuous = qRgb(164, 166, 46) & 0xFFFFFF, sensor = qRgb(187, 3, 36) & 0xFFFFFF;
    area.Cell(0, 0, 0) = 2;
    area.Cell(0, 0, 1) = 6;
    // 16 and 30 go beyond 14, the highest sum of the three kinds, and have no colour of their own.
    area.Cell(0, 0, 2) = 16;
    area.Cell(0, 0, 3) = 30;
    const QImage picture = ui::GrabImage(window.GetSafeHwnd());
    auto at = [&](int hour, int dy) { return picture.pixel(CellX(hour), 26 + dy) & 0xFFFFFF; };
    EXPECT_EQ(at(0, 8), continuous);
    // Mode 6 is continuous and sensor together; the cell is split, with the continuous colour
    // above and the sensor colour below.
    EXPECT_EQ(at(1, 6), continuous);
    EXPECT_EQ(at(1, 13), sensor);
    EXPECT_EQ(at(2, 8), 0xFFFFFFu);
    EXPECT_EQ(at(3, 8), 0xFFFFFFu);
    // A drag elsewhere leaves them; a drag over them writes the mode.
    window.SetMode(8);
    // The first drag is at hour 5, away from the odd cells, and the second at hour 3, on one of
    // them. Hour 2 is never touched and must hold its 16 after both.
    for (int hour : {5, 3}) {
        window.SendMessage(win::WM_LBUTTONDOWN, 1, ui::MAKELPARAM(CellX(hour), CellY(0)));
        // A move inside the same cell is needed, as a press and release alone paints nothing.
        window.SendMessage(win::WM_MOUSEMOVE, 1, ui::MAKELPARAM(CellX(hour), CellY(0)));
        window.SendMessage(win::WM_LBUTTONUP, 0, ui::MAKELPARAM(CellX(hour), CellY(0)));
        EXPECT_EQ(area.Cell(0, 0, 2), 16);
    }
    EXPECT_EQ(area.Cell(0, 0, 3), 8);
    // The grey rectangle shows while the drag grows.
    window.SendMessage(win::WM_LBUTTONDOWN, 1, ui::MAKELPARAM(CellX(10), CellY(2)));
    window.SendMessage(win::WM_MOUSEMOVE, 1, ui::MAKELPARAM(CellX(12), CellY(3)));
    // The picture is taken before the button is released. Hour 11 of row 2 lies inside the
    // rectangle from hour 10, row 2 to hour 12, row 3, so it has the drag's grey.
    EXPECT_EQ(ui::GrabImage(window.GetSafeHwnd()).pixel(CellX(11), CellY(2)) & 0xFFFFFF, 0xC8C8C8u);
    window.SendMessage(win::WM_LBUTTONUP, 0, ui::MAKELPARAM(CellX(12), CellY(3)));
    // The far corner of the rectangle is included and the row below it is not.
    EXPECT_EQ(area.Cell(0, 3, 12), 8);
    EXPECT_EQ(area.Cell(0, 4, 12), 0);
}

TEST_F(TindraRecordTest, ShowsTheRecordPage) {
    Open("qd-16", PAGE_RECORD, [](QD_SETUP_DATA& b) {
        // A varied picture: cameras 0 to 7 record continuously from hour 8 to 17 and cameras 0 to
        // 3 otherwise, motion is added before hour 8 on cameras 4 to 7 and 12 to 15, and sensor
        // from hour 20 on cameras 2 to 5.
        for (auto& day : b.schedule)
            for (int h = 0; h < 24; ++h)
                day[h] =
                    SCHEDULE_HOUR{h >= 8 && h < 18 ? 0x00FFu : 0x0Fu, h < 8 ? 0xF0F0u : 0u, h >= 20 ? 0x3Cu : 0u, 0, 0};
        b.specialDays[0] = Date(2011, 1, 1);
        b.specialDays[1] = Date(2011, 12, 25);
    });
    testutil::SaveScreenshot(App().Frame()->GetSafeHwnd(), "sallow-record-page");
    modal.onDialog = [](ui::CDialog& d) {
        // The template ID in the name keeps the copy dialog and the special-day dialog from
        // overwriting each other's picture.
        testutil::SaveScreenshot(d.GetSafeHwnd(), QString("sallow-dialog-%1").arg(d.GetTemplateId()));
        return ui::IDCANCEL;
    };
    Click(R::IDC_DAY_COPY);
    SpecialMode(true);
    // Edit opens nothing without a selected row, so the picture of that dialog depends on this
    // line.
    Page().SpecialList().SelectionSet(1);
    Click(R::IDC_EDIT);
    EXPECT_EQ(Delete(), 0);
}

}  // namespace
