// The Schedule page and its grid on a first-design recorder's files: painting
// with the mouse, day copies, special days with their own schedules, the
// calendar's day names, and what reaches setup.cfg.
#include "libs/quorra/quorra_pages.h"
#include "libs/quorra/quorra_schedule.h"
#include "libs/quorra/tests/quorra_run_fixture.h"

#include "testing/support/file_bytes.h"
#include "testing/support/screenshot.h"

namespace {

using namespace quorra;
using Bytes = std::vector<uint8_t>;

// Grid offsets count from the start of the section, so a test adds this to find the same byte in
// the file: working byte 60 is byte 1908 of setup.cfg.
constexpr size_t kScheduleAt = 1848;  // the schedule section in setup.cfg

// The centre of the cell of a row and an hour, in the window's coordinates.
int CellX(int hour) { return 80 + 20 * hour + 10; }
// Cells are 20 by 20, with the first hour starting at x = 80 and the first row at y = 26. Hour 23
// of row 8 is therefore hit at (550, 196).
int CellY(int row) { return 26 + 20 * row + 10; }

// Each Open sets `page` and `before` anew, so a test that loops over several runs must call Open
// again after every Close.
class SchedulePageTest : public quorra_test::QuorraRunFixture {
protected:
    // A run on setup.cfg as `cfg` holds it (the fixture's when not given).
    void Open(const setup_host::CFirstDesignSetupCfg* cfg = nullptr, int32_t langId = 1033) {
        // The file must be in place before Create, since the run takes its settings from
        // setup.cfg.
        if (cfg) testutil::WriteBytes("setup.cfg", cfg->Bytes());
        // Read after the replacement and before the run starts, so that ChangedOffsets reports
        // only what the run itself changed.
        before = testutil::ReadBytes<Bytes>("setup.cfg");
        ASSERT_EQ(Create(host.AreaRect(), langId), 1);
        DLL_QuorraSwitch(PAGE_SCHEDULE, 0);
        page = dynamic_cast<CQuorraSchedule*>(CQuorraApp::Get().Frame()->Page(PAGE_SCHEDULE));
        ASSERT_NE(page, nullptr);
        // Weekday 0 is shown first because the tests expect painting to land in its records, which
        // start at byte 60 of the section.
        page->OnDayButton(0);
    }
    CScheduleWnd& Grid() { return page->Window(); }
    // The move is sent even when both cells are the same. That makes Drag(0, 0, 0, 0) paint one
    // cell, whereas a press and release without a move paints nothing.
    void Drag(int row0, int hour0, int row1, int hour1) {
        Grid().SendMessage(win::WM_LBUTTONDOWN, 1, ui::MAKELPARAM(CellX(hour0), CellY(row0)));
        Grid().SendMessage(win::WM_MOUSEMOVE, 1, ui::MAKELPARAM(CellX(hour1), CellY(row1)));
        Grid().SendMessage(win::WM_LBUTTONUP, 0, ui::MAKELPARAM(CellX(hour1), CellY(row1)));
    }
    // Sets the mode on the grid itself, past the page's mode buttons. Tests of the buttons call
    // OnModeButton and then Drag instead.
    void Paint(int mode, int row0, int hour0, int row1, int hour1) {
        Grid().SetMode(mode);
        Drag(row0, hour0, row1, hour1);
    }
    // The offset of a weekday cell is 60 + 192 * day + 12 * camera + hour / 2. Even hours lie in
    // the low half of the byte and odd hours in the high half, so camera 1, hour 3 of day 0 is the
    // high half of byte 73.
    uint8_t WorkingByte(size_t offset) const { return page->Window().WorkingCopy()[offset]; }
    Bytes Close(int saveFlag = 1) {
        EXPECT_EQ(DLL_DeleteSetupBase(saveFlag), 1);
        return testutil::ReadBytes<Bytes>("setup.cfg");
    }
    // Bytes of setup.cfg that differ from the file as it was.
    std::vector<size_t> ChangedOffsets(const Bytes& after) const {
        // Offsets count from the start of setup.cfg, so callers compare them with kScheduleAt plus
        // the place in the section.
        std::vector<size_t> offsets;
        for (size_t i = 0; i < after.size() && i < before.size(); ++i)
            if (after[i] != before[i]) offsets.push_back(i);
        return offsets;
    }
    // Fills in the date and the name as a user would, then runs the button's handler. It returns
    // nothing: a refusal shows only in the message boxes and in the unchanged number of
    // SpecialDays().
    void AddSpecialDay(const QString& name, int year, int month, int day) {
        page->Calendar().m_selected.wYear = static_cast<win::WORD>(year);
        page->Calendar().m_selected.wMonth = static_cast<win::WORD>(month);
        page->Calendar().m_selected.wDay = static_cast<win::WORD>(day);
        page->NameEdit().SetWindowText(name);
        page->OnAddSpecialDay();
    }
    // A file with the special days of `usedSlots` whose camera 0 hour 0 holds the
    // slot's own mode (2, 4, 8, ...).
    static setup_host::CFirstDesignSetupCfg WithSpecialDays(std::initializer_list<int> usedSlots) {
        setup_host::CFirstDesignSetupCfg cfg;
        for (int s : usedSlots) {
            // The date follows the slot number, so no two days of a file clash.
            cfg.SetSpecialDay(s, "Day " + std::to_string(s), 2016, 1, s + 1);
            // The remainder keeps the mode between 2 and 14, which fits a half byte: slot 4 gets
            // 10, slot 6 gets 14, and slot 7 starts again at 2.
            cfg.SetSpecialDayMode(s, 0, 0, 2 * (s % 7 + 1));
            // Byte 230 lies behind the slot's schedule, which takes the 192 bytes from 24 to 215.
            // The letter ('a' for slot 0, 'j' for slot 9) shows whether bytes outside the schedule
            // travel with their day.
            cfg.SetBytes(SECTION_SCHEDULE, kSpecialSlotsAt + kSpecialSlotSize * s + 230, std::string(1, char('a' + s)));
        }
        return cfg;
    }
    // Counted from the start of the section, like WorkingByte; add kScheduleAt for the place in
    // the file.
    static size_t SlotAt(int slot) { return kSpecialSlotsAt + kSpecialSlotSize * slot; }

    CQuorraSchedule* page = nullptr;
    Bytes before;
};

TEST_F(SchedulePageTest, PaintingWritesTheHalfBytesOfTheShownDay) {
    // The temporary lives until the end of the full statement, so the pointer stays valid for the
    // whole of Open.
    Open(std::make_unique<setup_host::CFirstDesignSetupCfg>().get());
    // Hours 0 and 1 share byte 60, so one drag over both fills both halves with 2.
    Paint(2, 0, 0, 0, 1);
    EXPECT_EQ(WorkingByte(60), 0x22);
    // Only hour 1, the high half, turns to 4; the 2 of hour 0 in the low half has to survive.
    Paint(4, 0, 1, 0, 1);
    EXPECT_EQ(WorkingByte(60), 0x42);
    // A click writes nothing.
    Grid().SetMode(8);
    Grid().SendMessage(win::WM_LBUTTONDOWN, 1, ui::MAKELPARAM(CellX(0), CellY(0)));
    Grid().SendMessage(win::WM_LBUTTONUP, 0, ui::MAKELPARAM(CellX(0), CellY(0)));
    EXPECT_EQ(WorkingByte(60), 0x42);
    const Bytes after = Close();
    // The whole file is compared, so this also shows that saving leaves all other sections as they
    // were.
    EXPECT_EQ(ChangedOffsets(after), (std::vector<size_t>{kScheduleAt + 60}));
    EXPECT_EQ(after[kScheduleAt + 60], 0x42);
}

TEST_F(SchedulePageTest, NineCamerasAreNineRowsAndTheOtherRecordsAreCarried) {
    setup_host::CFirstDesignSetupCfg cfg;
    // Cameras 9 to 15 have records in the file but no row in the grid. Their value 10 differs from
    // the painted 12, so an overwritten record would show.
    for (int c = 9; c < 16; ++c) cfg.SetWeekdayMode(0, c, 5, 10);
    Open(&cfg);
    EXPECT_EQ(Grid().Rows(), 9);
    Paint(12, 0, 0, 8, 23);
    // Byte 2 of a camera's record holds hours 4 and 5, and the shift picks hour 5, the one set
    // above for the cameras without a row.
    for (int c = 0; c < 16; ++c) EXPECT_EQ(WorkingByte(60 + 12 * c + 2) >> 4, c < 9 ? 12 : 10) << c;
}

TEST_F(SchedulePageTest, TextModesAreRefusedAndUnknownCellValuesKept) {
    setup_host::CFirstDesignSetupCfg cfg;
    cfg.SetWeekdayMode(0, 1, 0, 3);  // no mode of the table
    cfg.SetWeekdayMode(0, 1, 1, 15);
    Open(&cfg);
    for (int i = 8; i < kScheduleModeButtons; ++i) EXPECT_FALSE(page->ModeButton(i).IsWindowVisible()) << i;
    page->OnModeButton(1);
    // Without the text input flag the grid ignores these modes and keeps mode 2, which button 1
    // had set.
    for (const int text : {16, 18, 28, 30}) Grid().SetMode(text);
    EXPECT_EQ(Grid().Mode(), 2);
    page->OnModeButton(9);  // hidden: never taken
    EXPECT_EQ(page->CurrentMode(), 2);
    // Painting shows which mode is really in use: the cell gets 2 and nothing of the refused ones.
    Drag(0, 0, 0, 0);
    EXPECT_EQ(WorkingByte(60), 0x02);
    // Hour 0 holds 3 in the low half and hour 1 holds 15 in the high half. Painting camera 0 must
    // not tidy up values the mode table doesn't know.
    EXPECT_EQ(WorkingByte(60 + 12), 0xF3);
    EXPECT_EQ(ChangedOffsets(Close()), (std::vector<size_t>{kScheduleAt + 60}));
}

TEST_F(SchedulePageTest, RecordersWithAtmPosPaintTheTextModesIntoTheLowestBitOfTheHalfByte) {
    // Set before Open, because Create hands device.info to the library.
    device.info.dwFlags |= DI_FLAG_TEXT_INPUT;
    setup_host::CFirstDesignSetupCfg cfg;
    cfg.SetWeekdayMode(0, 1, 0, 13);  // stored "S+M+T"
    Open(&cfg);
    for (int i = 8; i < kScheduleModeButtons; ++i) EXPECT_TRUE(page->ModeButton(i).IsWindowVisible()) << i;
    // A text mode is 16 plus an ordinary mode, and the 16 is stored as the lowest bit of the half
    // byte. The stored 13 is 12 + 1, which reads back as 12 + 16 = 28.
    EXPECT_EQ(CellMode(Grid().WorkingCopy().data() + 60 + 12, 0), 28);
    // Each text mode from its button, painted over its own hour of camera 0.
    const struct {
        int button, mode;
        uint8_t stored;
    } modes[] = {{8, 16, 0x1}, {9, 18, 0x3}, {10, 28, 0xD}, {11, 30, 0xF}};
    for (int h = 0; h < 4; ++h) {
        page->OnModeButton(modes[h].button);
        EXPECT_EQ(page->CurrentMode(), modes[h].mode);
        Drag(0, h, 0, h);
        EXPECT_EQ(CellMode(Grid().WorkingCopy().data() + 60, h), modes[h].mode);
    }
    // The shift binds before the OR, so the expected byte is 0x1 | 0x30 = 0x31: hour 0 low, hour 1
    // high.
    EXPECT_EQ(WorkingByte(60), modes[0].stored | modes[1].stored << 4);
    EXPECT_EQ(WorkingByte(61), modes[2].stored | modes[3].stored << 4);
    // The other modes keep their values.
    page->OnModeButton(7);
    // Button 7 gives mode 14, which has no text part and is stored unchanged. Hour 4 is the low
    // half of byte 62.
    Drag(0, 4, 0, 4);
    EXPECT_EQ(WorkingByte(62), 0x0E);
    const Bytes after = Close();
    EXPECT_EQ(ChangedOffsets(after), (std::vector<size_t>{kScheduleAt + 60, kScheduleAt + 61, kScheduleAt + 62}));
    EXPECT_EQ(after[kScheduleAt + 61], 0xFD);
}

TEST_F(SchedulePageTest, CopiesOneWeekdayOntoTheChosenDays) {
    struct Case {
        int from, to;
        // Bit d is set when weekday d is expected to take the copy. Target 8 means days 0 and 6
        // (0x41), target 7 means days 1 to 5. With day 3 as the source its own bit is left out,
        // which gives 0x36. Target 9 changes nothing.
        uint32_t changedDays;
    } cases[] = {{3, 8, 0x41}, {1, 8, 0x41}, {3, 7, 0x36}, {2, 5, 0x20}, {4, 9, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        setup_host::CFirstDesignSetupCfg cfg;
        // Each weekday gets a mode of its own, 2 to 14, so the value found after the copy tells
        // which day it came from.
        for (int d = 0; d < 7; ++d) cfg.SetWeekdayMode(d, 0, 0, 2 * (d + 1));
        Open(&cfg);
        page->OnDayButton(c.from);
        if (c.to <= 8) {  // through the "To" list and the Copy button
            page->ToList().SetCurSel(c.to);
            // In Win32, setting a selection from code sends no CBN_SELCHANGE, so the test sends
            // the notice that makes the page take the new target.
            page->SendMessage(win::WM_COMMAND, ui::MAKEWPARAM(CQuorraSchedule::IDC_COPY_TO, ui::CBN_SELCHANGE), 0);
            EXPECT_EQ(page->CopyTarget(), c.to);
            page->SendMessage(win::WM_COMMAND, ui::MAKEWPARAM(CQuorraSchedule::IDC_COPY, ui::BN_CLICKED), 0);
        } else {
            // Target 9 goes straight to the grid, to check the grid's own handling of a target
            // outside the handled range.
            Grid().CopyDay(c.from, c.to);
        }
        for (int d = 0; d < 7; ++d) {
            // Copying day 3 onto target 8 leaves 8 in days 0 and 6, while day 1 keeps its 4.
            const int expected = (c.changedDays >> d) & 1 ? 2 * (c.from + 1) : 2 * (d + 1);
            EXPECT_EQ(WorkingByte(60 + 192 * d), expected) << d;
        }
        // The next case needs a new run, so this one is ended and the exchange files are written
        // again.
        Close(0);
        ASSERT_TRUE(WriteFixture());
    }
}

TEST_F(SchedulePageTest, SpecialDaysAreNamedDatedAndRefusedWhenTaken) {
    auto cfg = WithSpecialDays({});
    Open(&cfg);
    page->OnHoliday(true);
    // An empty name is no error: the page builds one from the date.
    AddSpecialDay("", 2015, 2, 25);
    ASSERT_EQ(page->SpecialDays().size(), 1u);
    EXPECT_STREQ(page->SpecialDays()[0].name.data(), "Specialday-20150225");
    // Cell texts of the days start at row 1, while SelectionSet counts the days from 0.
    EXPECT_EQ(page->SpecialGrid().GetCellText(1, 0), " 2015.02.25");
    AddSpecialDay("Other", 2015, 2, 25);               // the date is taken
    AddSpecialDay("specialday-20150225", 2015, 3, 1);  // differs in case: a new name
    AddSpecialDay("Specialday-20150225", 2015, 4, 1);  // the name is taken
    ASSERT_EQ(page->SpecialDays().size(), 2u);
    // Two boxes for four attempts: neither the generated name nor the one differing only in case
    // was refused.
    ASSERT_EQ(modal.boxes.size(), 2u);
    EXPECT_EQ(modal.boxes[0].text, "A special day on this date exists already.");
    EXPECT_EQ(modal.boxes[1].text, "A special day with this name exists already.");
    // Eight more days bring the two accepted ones to ten, the most the page takes.
    for (int d = 4; d <= 11; ++d) AddSpecialDay(QString("Day %1").arg(d), 2015, 5, d);
    EXPECT_EQ(page->SpecialDays().size(), 10u);
    AddSpecialDay("Eleventh", 2015, 6, 1);
    EXPECT_EQ(page->SpecialDays().size(), 10u);
    EXPECT_EQ(modal.boxes.back().text, "No more special days can be added. Delete one first.");

    const Bytes after = Close();
    const size_t slot1 = kScheduleAt + SlotAt(1);
    // The name has 19 characters, so with its closing zero it exactly fills the 20 bytes before
    // the date.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[slot1])), "specialday-20150225");
    EXPECT_EQ((std::vector<uint8_t>(after.begin() + slot1 + 20, after.begin() + slot1 + 24)),
              (std::vector<uint8_t>{0x07, 0xDF, 0x03, 0x01}));  // 2015-03-01, big-endian
}

TEST_F(SchedulePageTest, ANameIsCutToTheSlotOnACharacterBoundary) {
    auto cfg = WithSpecialDays({});
    Open(&cfg);
    page->OnHoliday(true);
    // One of the 20 bytes must stay free for the closing zero. Cutting at 19 would split the tenth
    // character, so 18 bytes, or nine characters, remain.
    AddSpecialDay(QString(10, QChar(0xC9)), 2015, 7, 14);  // 20 bytes of UTF-8
    ASSERT_EQ(page->SpecialDays().size(), 1u);
    std::string expected;
    for (int i = 0; i < 9; ++i) expected += "\xC3\x89";
    EXPECT_EQ(std::string(page->SpecialDays()[0].name.data()), expected);
}

TEST_F(SchedulePageTest, ADeletedSpecialDayTakesItsScheduleAlongAndLaterDaysMoveUp) {
    auto cfg = WithSpecialDays({0, 1, 2});
    Open(&cfg);
    page->OnHoliday(true);
    ASSERT_EQ(page->SpecialDays().size(), 3u);
    page->SpecialGrid().SelectionSet(0);
    page->OnDeleteSpecialDay();
    ASSERT_EQ(page->SpecialDays().size(), 2u);
    const Bytes after = Close();
    // After slot 0 is deleted, slot 0 must hold all of "Day 1": its name, its mode 4 and its
    // letter 'b'.
    for (int s = 0; s < 2; ++s) {
        const size_t at = kScheduleAt + SlotAt(s);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[at])), "Day " + std::to_string(s + 1));
        EXPECT_EQ(after[at + 24], 2 * (s + 2)) << s;   // its own schedule
        EXPECT_EQ(after[at + 230], 'a' + s + 1) << s;  // and its carried bytes
    }
    // The slot freed at the end is cleared over its full 236 bytes, so no copy of the moved day
    // stays behind.
    EXPECT_EQ(Bytes(after.begin() + kScheduleAt + SlotAt(2), after.begin() + kScheduleAt + SlotAt(3)), Bytes(236, 0));
}

TEST_F(SchedulePageTest, SpecialDaysOfScatteredSlotsKeepTheirOwnSchedules) {
    // The gaps between the used slots are the point here: days from slots 1, 4 and 9 are written
    // back to slots 0, 1 and 2 without any edit.
    auto cfg = WithSpecialDays({1, 4, 9});
    Open(&cfg);
    ASSERT_EQ(page->SpecialDays().size(), 3u);
    const Bytes after = Close();
    const int kept[] = {1, 4, 9};
    for (int i = 0; i < 3; ++i) {
        const size_t at = kScheduleAt + SlotAt(i);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[at])), "Day " + std::to_string(kept[i]));
        // Expected are 4, 10 and 6, the modes given by the old slot numbers and not by the new
        // ones.
        EXPECT_EQ(after[at + 24], 2 * (kept[i] % 7 + 1)) << i;
        EXPECT_EQ(after[at + 230], 'a' + kept[i]) << i;
    }
    // This range includes the old slots 4 and 9, which must be empty once their days have moved.
    for (int s = 3; s < kSpecialSlots; ++s)
        EXPECT_EQ(Bytes(after.begin() + kScheduleAt + SlotAt(s), after.begin() + kScheduleAt + SlotAt(s) + 236),
                  Bytes(236, 0));
}

TEST_F(SchedulePageTest, GridClicksAndArrowKeysShowTheSpecialDayOfTheRow) {
    auto cfg = WithSpecialDays({0, 1, 2});
    Open(&cfg);
    page->OnHoliday(true);
    EXPECT_EQ(Grid().ShownSpecialDay(), 0);
    // A day painted on slot 0 survives moving to another row and back.
    Paint(14, 1, 3, 1, 3);
    page->SpecialGrid().SelectionSet(0);
    struct Step {
        win::UINT key;
        int shown;
    } steps[] = {{ui::VK_DOWN, 1}, {ui::VK_DOWN, 2}, {ui::VK_DOWN, 2}, {ui::VK_UP, 1}, {ui::VK_UP, 0}, {ui::VK_UP, 0}};
    // Each step starts from the row the last one left; the repeated key at either end checks that
    // the shown day stays at 2 or at 0.
    for (const Step& s : steps) {
        page->SpecialGrid().SendMessage(win::WM_KEYDOWN, s.key, 1);
        // The list moves its selection before the page reads the report.
        const int row = page->SpecialGrid().SelectionGetFirstRowInColumn(0);
        const int moved = s.key == ui::VK_DOWN ? std::min(row + 1, 2) : std::max(row - 1, 0);
        page->SpecialGrid().SelectionSet(moved);
        // Delivers the posted messages first, as the page learns of the new row only from the
        // report.
        Pump();
        EXPECT_EQ(Grid().ShownSpecialDay(), s.shown);
    }
    page->SpecialGrid().SelectionSet(2);
    page->OnGridClick();
    EXPECT_EQ(Grid().ShownSpecialDay(), 2);
    // Slot 0, camera 1, hour 3: the schedule starts at 24, the camera adds 12 and the hour adds 1.
    // Mode 14 in the high half gives 0xE0.
    EXPECT_EQ(page->Edited()[SlotAt(0) + 24 + 12 + 1], 0xE0);
}

TEST_F(SchedulePageTest, HolidayModeSwitchesTheControls) {
    Open();
    EXPECT_FALSE(page->AddButton().IsWindowEnabled());
    EXPECT_FALSE(page->Calendar().IsCalendarEnabled());
    EXPECT_TRUE(page->DayButton(3).IsWindowEnabled());
    page->OnHoliday(true);
    EXPECT_TRUE(Grid().SpecialDayMode());
    EXPECT_TRUE(page->AddButton().IsWindowEnabled());
    EXPECT_TRUE(page->Calendar().IsCalendarEnabled());
    EXPECT_FALSE(page->DayButton(3).IsWindowEnabled());
    EXPECT_FALSE(page->FromList().IsWindowEnabled());
    page->OnHoliday(false);
    EXPECT_FALSE(Grid().SpecialDayMode());
    // Leaving holiday mode brings back weekday 0, and switching to and fro does not count as a
    // change.
    EXPECT_EQ(Grid().ShownDay(), 0);
    EXPECT_EQ(page->IsChanged(), 0);
}

TEST_F(SchedulePageTest, TheCalendarShowsThePagesDayNames) {
    struct Case {
        int32_t langId;
        // Friday needs two columns because calendar and button can differ, as they do for 2052.
        // The strings are compared unit by unit, so U+F90A would not match the equivalent U+91D1.
        const char16_t* sunday;
        const char16_t* friday;
        const char16_t* fridayButton;  // the language file's text
    } cases[] = {{1042, u"\uC77C", u"\uAE08", u"\uAE08"},
                 {2052, u"\u65E5", u"\uF90A", u"\u4E94"},
                 {1033, u"SUN", u"FRI", u"FRI"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.langId);
        Open(nullptr, c.langId);
        EXPECT_EQ(page->CalendarNames()[0], QString::fromStdU16String(c.sunday));
        EXPECT_EQ(page->CalendarNames()[5], QString::fromStdU16String(c.friday));
        // The day buttons keep the language file's texts.
        EXPECT_EQ(page->DayButton(5).GetWindowText(), QString::fromStdU16String(c.fridayButton));
        Close(0);
        ASSERT_TRUE(WriteFixture());
    }
}

TEST_F(SchedulePageTest, TheFixturesWeekAndSpecialDayAsShown) {
    Open();
    page->OnDayButton(1);
    page->OnModeButton(3);
    testutil::SaveScreenshot(host.GetSafeHwnd(), "quorra-schedule");
    page->OnHoliday(true);
    testutil::SaveScreenshot(host.GetSafeHwnd(), "quorra-special-day");
    // The row count covers only the days, so the second day is the last one and its texts are in
    // row 2.
    EXPECT_EQ(page->SpecialGrid().RowCountGet(), 2);
    EXPECT_EQ(page->SpecialGrid().GetCellText(2, 1), " Founding Day");
    EXPECT_EQ(page->IsChanged(), 0);
}

}  // namespace
