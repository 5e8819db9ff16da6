// The Record page's schedule copy and special-day dialogs as the page opens
// them: day and channel copies, the special days' names, dates and the
// page's duplicate checks, and results that arrive after the page saved.
#include "libs/ulmen/tests/ulmen_run.h"

#include "libs/ulmen/record_page.h"
#include "libs/ulmen/tests/schedule_fields.h"

#include "testing/support/screenshot.h"

#include <cstring>

namespace {

using namespace ulmen;
using namespace ulmen_test;
using RecordPage = CQuorraRecordEx2555;

// The dialogs report back to the page through messages. The helpers therefore press a button and
// then pump until the page has let go of the popup; only after that does Schedule() or Names()
// show the result.
class ScheduleDialogTest : public UlmenRunTest {
protected:
    void OpenRecord(const Recorder& r = {}) {
        ASSERT_EQ(Create(r), 1);
        DLL_QuorraSwitchEx2555(PAGE_RECORD, 0);
    }
    RecordPage& Record() { return *dynamic_cast<RecordPage*>(&UlmenPageTest::Page(PAGE_RECORD)); }
    const SCHEDULE_BLOCK& Schedule() { return Record().Grid()->WorkingCopy(); }
    void SetSpecial(int record, const std::string& name, uint32_t date) {
        // The name is the first field of a record, so it needs no offset of its own.
        cfg.SetBytes(SETUP_BLOCK_SCHEDULE, RecordAt(record), name);
        cfg.SetU32(SETUP_BLOCK_SCHEDULE, RecordAt(record) + offsetof(SPECIAL_DAY_RECORD, date), date);
    }
    void Command(ui::CWnd& dlg, win::UINT id) {
        // The low word carries the button's id and the high word the click code, as a real button
        // would send them to its dialog.
        dlg.SendMessage(win::WM_COMMAND, ui::MAKEWPARAM(static_cast<win::WORD>(id), ui::BN_CLICKED), 0);
    }
    std::vector<QString> Names() {
        std::vector<QString> names;
        for (const SPECIAL_DAY_ITEM& item : Record().SpecialDays())
            names.push_back(QString::fromStdU16String(SpecialDayName(item.name)));
        return names;
    }

    // The copy dialog on weekday `day`, its result taken by the page.
    CScheduleCopyDlg& OpenCopy(int day) {
        // The weekday has to be chosen first, because the dialog takes its source day from the
        // page when it opens.
        Record().OnDayButton(day);
        Record().OnScheduleCopy();
        EXPECT_NE(Record().CopyPopup(), nullptr);
        return *Record().CopyPopup();
    }
    void RunCopy(CScheduleCopyDlg& dlg, win::UINT button) {
        Command(dlg, button);
        ASSERT_TRUE(PumpUntil([&] { return Record().CopyPopup() == nullptr; }));
    }

    // The special-day dialog of Add (or of Edit on `row`) given a name and a date, then OK.
    void RunSpecial(int row, const QString& name, int year, int month, int day) {
        // A negative row stands for Add. For Edit the row must be selected before the button is
        // clicked, since the page edits the selected day.
        if (row < 0) {
            Record().AddButton().Click();
        } else {
            Record().SpecialList().SelectionSet(row);
            Record().EditButton().Click();
        }
        CScheduleSpecialDlg* dlg = Record().SpecialPopup();
        ASSERT_NE(dlg, nullptr);
        // When editing, the name field is read-only, so the name argument is not used then.
        if (row < 0) dlg->NameEdit().SetWindowText(name);
        dlg->Calendar().ShowDate(year, month, day);
        dlg->SendMessage(win::WM_COMMAND, ui::IDOK, 0);
        ASSERT_TRUE(PumpUntil([&] { return Record().SpecialPopup() == nullptr; }));
    }
};

TEST_F(ScheduleDialogTest, ADayCopyGoesToTheChosenDaysOnly) {
    // Day d, row r holds 2(d+1)+r. The same row differs between any two days, so a copied day can
    // be told from one left alone.
    for (int d = 0; d < 7; ++d)
        for (int row = 0; row < kScheduleRows; ++row)
            cfg.SetBytes(SETUP_BLOCK_SCHEDULE, CellAt(d, row, 0), std::string(24, char(2 * (d + 1) + row)));
    SetSpecial(0, "Holiday", Date(2016, 7, 1));
    cfg.SetBytes(SETUP_BLOCK_SCHEDULE, RecordAt(0) + offsetof(SPECIAL_DAY_RECORD, cells), "\x1E");
    // Entry 7 means the weekdays: 0x36 has bits 1, 2, 4 and 5 set, Monday to Friday without the
    // source, Wednesday. Entry 8 is the weekend, 0x41, bits 0 and 6. Copying a day onto itself, or
    // with no target selected, changes nothing.
    struct Case {
        int from, to;
        uint32_t changed;  // bit d: day d became a copy of `from`
    } cases[] = {{3, 7, 0x36}, {3, 8, 0x41}, {1, 5, 0x20}, {4, 4, 0}, {2, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        OpenRecord();
        // A copy by value, since Schedule() refers to the live working copy that the dialog's
        // result will change.
        const SCHEDULE_BLOCK was = Schedule();
        CScheduleCopyDlg& dlg = OpenCopy(c.from);
        EXPECT_EQ(dlg.SourceDayEdit().GetWindowText(),
                  std::vector<QString>({"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"})[c.from]);
        EXPECT_EQ(dlg.TargetDays().GetCount(), CScheduleCopyDlg::kTargetEntries);
        EXPECT_EQ(dlg.TargetDays().GetCurSel(), CScheduleCopyDlg::kWeekdayEntry);
        EXPECT_EQ(dlg.TargetDays().GetLBText(8), "Weekend");
        dlg.TargetDays().SetCurSel(c.to);
        RunCopy(dlg, CScheduleCopyDlg::IDC_COPY_DAY);
        for (int d = 0; d < 7; ++d) {
            const ScheduleDay& expected = (c.changed >> d) & 1 ? was.days[c.from] : was.days[d];
            EXPECT_EQ(std::memcmp(Schedule().days[d], expected, sizeof(ScheduleDay)), 0) << d;
        }
        EXPECT_EQ(std::memcmp(Schedule().special, was.special, sizeof was.special), 0);
        // Copying onto the source day or to no target must not mark the page as changed either.
        EXPECT_EQ(Record().ApplyPage(), c.changed ? 1 : 0);
        DLL_DeleteSetupBaseEx2555(0);
    }
}

TEST_F(ScheduleDialogTest, AChannelCopyGoesToTheSelectedChannelsOfTheSourceDay) {
    for (int row = 0; row < 16; ++row)
        cfg.SetBytes(SETUP_BLOCK_SCHEDULE, CellAt(2, row, 0), std::string(24, char(row)));
    // The same channel holds something else on the next day, so reading the source from the wrong
    // weekday would show.
    cfg.SetBytes(SETUP_BLOCK_SCHEDULE, CellAt(3, 2, 0), std::string(24, '\x0C'));
    // On model 5, firmware 3600 offers only the first 8 of 16 channels in both lists, and 3605
    // offers all 16. The case without targets presses Copy with nothing selected.
    struct Case {
        uint32_t firmware;
        int offered;
        std::vector<int> targets;
    } cases[] = {{3605, 16, {0, 5, 15}}, {3600, 8, {}}, {3600, 8, {7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        OpenRecord({5, c.firmware, 16});
        const SCHEDULE_BLOCK was = Schedule();
        CScheduleCopyDlg& dlg = OpenCopy(2);
        ASSERT_EQ(dlg.SourceChannels().GetCount(), c.offered);
        ASSERT_EQ(dlg.TargetChannels().GetCount(), c.offered);
        EXPECT_EQ(dlg.SourceChannels().GetLBText(0), "1 CH");
        EXPECT_EQ(dlg.SourceChannels().GetCurSel(), 0);
        // The entries count from 0, so entry 2 is "3 CH" and its hours are row 2 of the day.
        dlg.SourceChannels().SetCurSel(2);
        for (int t : c.targets) dlg.TargetChannels().SetSel(t);
        RunCopy(dlg, CScheduleCopyDlg::IDC_COPY_CHANNEL);
        // The expected block is worked out by hand from the snapshot and compared as a whole, so
        // other weekdays and the special days are covered too.
        SCHEDULE_BLOCK expected = was;
        for (int t : c.targets) std::memcpy(expected.days[2][t], was.days[2][2], kScheduleHourCount);
        EXPECT_EQ(std::memcmp(&Schedule(), &expected, sizeof expected), 0);
        DLL_DeleteSetupBaseEx2555(0);
    }
}

TEST_F(ScheduleDialogTest, CloseAndResultsAfterTheSaveLeaveTheGridAlone) {
    OpenRecord();
    const SCHEDULE_BLOCK was = Schedule();
    CScheduleCopyDlg& dlg = OpenCopy(1);
    testutil::SaveScreenshot(dlg.GetSafeHwnd(), "ulmen_schedule_copy");
    RunCopy(dlg, CScheduleCopyDlg::IDC_CLOSE);
    // The page saves while the copy's result is on its way: the result is dropped (and freed).
    CScheduleCopyDlg& late = OpenCopy(1);
    late.TargetDays().SetCurSel(0);
    Command(late, CScheduleCopyDlg::IDC_COPY_DAY);
    // Nothing is pumped between the button and the save, so the copy's result is still waiting
    // here. The save reports no change and closes the dialog.
    EXPECT_EQ(Record().ApplyPage(), 0);
    EXPECT_EQ(Record().CopyPopup(), nullptr);
    // Now the late result is delivered, and the schedule must not take it over.
    Pump();
    EXPECT_EQ(std::memcmp(&Schedule(), &was, sizeof was), 0);
    // So is a special day whose dialog went with the save.
    Record().OnSpecialBox(true);
    Record().AddButton().Click();
    ASSERT_NE(Record().SpecialPopup(), nullptr);
    Record().SpecialPopup()->SendMessage(win::WM_COMMAND, ui::IDOK, 0);
    // The same order for the special-day dialog: OK is pressed, the save comes first, and the day
    // that arrives afterwards is not added.
    EXPECT_EQ(Record().ApplyPage(), 0);
    Pump();
    EXPECT_TRUE(Record().SpecialDays().empty());
}

TEST_F(ScheduleDialogTest, SpecialDaysAreAddedOnlyWithANewNameAndANewDate) {
    SetSpecial(0, "Day 1", Date(2016, 1, 1));
    SetSpecial(1, "Day 2", Date(2016, 1, 2));
    OpenRecord();
    Record().OnSpecialBox(true);
    // Each listed day is compared by date and then by name before the next one is looked at. "Day
    // 2" on January 1 therefore meets the first day's date before its own name.
    struct Case {
        const char* name;
        int month, day;
        const char* refusal;  // the message, or null when added
    } cases[] = {
        {"Other", 1, 2, "A special day on this date exists already."},
        {"Day 1", 6, 1, "A special day with this name exists already."},
        // The listed days in order: the first one's date matches before the second one's name.
        {"Day 2", 1, 1, "A special day on this date exists already."},
        {"Summer", 6, 21, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // RunSpecial works the same whether the page accepts or refuses, so the boxes and the
        // list's length tell the two apart.
        modal.boxes.clear();
        const size_t listed = Record().SpecialDays().size();
        RunSpecial(-1, c.name, 2016, c.month, c.day);
        if (c.refusal) {
            ASSERT_EQ(modal.boxes.size(), 1u);
            EXPECT_EQ(modal.boxes[0].text, c.refusal);
            EXPECT_EQ(Record().SpecialDays().size(), listed);
        } else {
            EXPECT_TRUE(modal.boxes.empty());
            EXPECT_EQ(Names().back(), c.name);
        }
    }
    // An empty name is the date's.
    RunSpecial(-1, "", 2015, 3, 5);
    // New days go to the end: 2015 stays behind the 2016 days, so the list is not sorted by date.
    EXPECT_EQ(Names(), (std::vector<QString>{"Day 1", "Day 2", "Summer", "specialday-20150305"}));
    EXPECT_EQ(Record().SpecialList().GetCellText(2, 3), " 2015.03.05");
    // The added day is selected in the list and shown in the grid straight away.
    EXPECT_EQ(Record().SpecialList().SelectionGetFirstRowInColumn(0), 3);
    EXPECT_EQ(Record().Grid()->SpecialIndex(), 3);
    EXPECT_TRUE(LeavePage());
    const Bytes saved = SaveAndRead();
    const size_t at = FieldInFile(SETUP_BLOCK_SCHEDULE, RecordAt(3));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&saved[at])), "specialday-20150305");
    // Without the host-order flag the file holds the date with its high byte first.
    EXPECT_EQ(win::LoadBE32(&saved[at + offsetof(SPECIAL_DAY_RECORD, date)]), Date(2015, 3, 5));
}

TEST_F(ScheduleDialogTest, AFullListRefusesAnotherSpecialDay) {
    // All fifteen records are used, on February 1 to 15. The refusal comes before a dialog opens,
    // so no entered data is lost.
    for (int i = 0; i < kSpecialDayCount; ++i) SetSpecial(i, "Day " + std::to_string(i), Date(2016, 2, i + 1));
    OpenRecord();
    Record().OnSpecialBox(true);
    Record().AddButton().Click();
    EXPECT_EQ(Record().SpecialPopup(), nullptr);
    ASSERT_EQ(modal.boxes.size(), 1u);
    EXPECT_EQ(modal.boxes[0].text, "No more special days can be added. Delete one first.");
    EXPECT_EQ(modal.boxes[0].caption, "Orvik");
}

TEST_F(ScheduleDialogTest, EditingChangesOnlyTheDate) {
    // The file is built in host byte order, and the recorder opened below has to be told the same.
    cfg = setup_host::CEx2555SetupCfg(true);
    SetSpecial(0, "Day 1", Date(2016, 1, 1));
    SetSpecial(1, "ABCDEFGHIJKLMNOPQRSTUVWX", Date(2016, 1, 2));  // 24 bytes, no NUL
    OpenRecord({5, 3605, 16, true});
    Record().OnSpecialBox(true);
    Record().SpecialList().SelectionSet(0);
    Record().EditButton().Click();
    CScheduleSpecialDlg* dlg = Record().SpecialPopup();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->Mode(), CScheduleSpecialDlg::MODE_EDIT);
    EXPECT_EQ(dlg->NameEdit().GetWindowText(), "Day 1");
    EXPECT_NE(dlg->NameEdit().GetStyle() & ui::ES_READONLY, 0u);
    EXPECT_EQ(dlg->OkButton().GetWindowText(), "Edit");
    EXPECT_EQ(dlg->Calendar().Title(), "01 . 2016");
    EXPECT_EQ(dlg->Calendar().m_selected.wDay, 1);
    dlg->SendMessage(win::WM_COMMAND, ui::IDCANCEL, 0);
    ASSERT_TRUE(PumpUntil([&] { return Record().SpecialPopup() == nullptr; }));

    modal.boxes.clear();
    // Row 0 is Day 1, and January 2 belongs to the other day, so the duplicate check also applies
    // to an edit.
    RunSpecial(0, "", 2016, 1, 2);  // the other day's date
    ASSERT_EQ(modal.boxes.size(), 1u);
    EXPECT_EQ(modal.boxes[0].text, "A special day on this date exists already.");
    RunSpecial(1, "", 2016, 1, 2);  // its own date again: taken by no other day
    RunSpecial(1, "", 2017, 12, 24);
    EXPECT_EQ(Names(), (std::vector<QString>{"Day 1", "ABCDEFGHIJKLMNOPQRSTUVWX"}));
    EXPECT_EQ(Record().SpecialList().GetCellText(2, 1), " 2017.12.24");
    EXPECT_TRUE(LeavePage());
    const Bytes saved = SaveAndRead();
    const size_t date = FieldInFile(SETUP_BLOCK_SCHEDULE, RecordAt(1) + offsetof(SPECIAL_DAY_RECORD, date));
    const std::vector<size_t> changed = Differences(before, saved);
    // Without this check the loop below would pass even if the edit had never reached the file.
    EXPECT_FALSE(changed.empty());
    // Only the four bytes of record 1's date may differ, so the name of 24 bytes without a NUL
    // survives the edit unshortened.
    for (size_t at : changed) EXPECT_TRUE(at >= date && at < date + 4) << at;
    EXPECT_EQ(win::LoadLE32(&saved[date]), Date(2017, 12, 24));  // host order
}

TEST_F(ScheduleDialogTest, TheNameTakesAtMostTwentyOneUtf8BytesAndNoComposingBefore3597) {
    // The two versions lie on either side of the change: composing is off at 3596 and on at 3597,
    // while the length limit is the same for both.
    for (uint32_t firmware : {3596u, 3597u}) {
        SCOPED_TRACE(firmware);
        OpenRecord({5, firmware, 16});
        Record().OnSpecialBox(true);
        Record().AddButton().Click();
        CScheduleSpecialDlg* dlg = Record().SpecialPopup();
        ASSERT_NE(dlg, nullptr);
        CExtFlatEdit& name = dlg->NameEdit();
        EXPECT_EQ(name.IsImeEnabled() != FALSE, firmware >= 3597);
        EXPECT_EQ(name.GetStyle() & ui::ES_READONLY, 0u);
        EXPECT_TRUE(dlg->Calendar().IsCalendarEnabled());
        ExpectTwentyOneByteName(name, *dlg);
        // Each of these syllables takes three bytes in UTF-8, so seven of them make exactly 21.
        const QString seven = QString::fromUtf8("가나다라마바사");
        name.SetWindowText(seven);
        name.SetWindowText(seven + "A");  // one ASCII byte past 21 is refused too
        // The longer text has 22 bytes and is refused as a whole; the field keeps its earlier text
        // and is not cut or emptied.
        EXPECT_EQ(name.GetWindowText(), seven);
        if (firmware == 3597) testutil::SaveScreenshot(dlg->GetSafeHwnd(), "ulmen_special_day");
        DLL_DeleteSetupBaseEx2555(0);
    }
}

}  // namespace
