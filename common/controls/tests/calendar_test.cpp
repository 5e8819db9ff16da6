// The month calendar: its date arithmetic, paging, picks and keys.
#include "common/controls/calendar.h"
#include "platform/ui/modal_service.h"
#include "testing/support/file_bytes.h"
#include "testing/support/screenshot.h"
#include "testing/support/temp_folder.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

using namespace ui;

// Records the calendar's two notifications in order of arrival and still passes them on to the
// dialog.
class OwnerDlg : public CDialog {
public:
    OwnerDlg() : CDialog(312) { SetInitialSize(200, 100); }
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == WM_CAL_DATE_PICKED || msg == WM_CAL_MONTH_CHANGED) got.push_back(msg);
        return CDialog::WindowProc(msg, w, l);
    }
    std::vector<UINT> got;
};

// A modeless calendar showing January 2024, with 08:30 as its time of day. Creation may already
// notify the owner, so the constructor pumps the queue and empties the record; each test then sees
// only its own messages.
struct Fixture {
    OwnerDlg owner;
    CCalendar calendar{&owner, 1033};
    Fixture() {
        owner.Create(312);
        calendar.SetDate(SYSTEMTIME{2024, 1, 1, 1, 8, 30, 0, 0});
        calendar.Create(CCalendar::IDD, &owner);
        Pump();
        owner.got.clear();
    }
    // The calendar goes before the owner it was created on.
    ~Fixture() {
        calendar.DestroyWindow();
        owner.DestroyWindow();
    }
    static void Pump() { QApplication::processEvents(); }
    // Client point of a day of the shown month.
    POINT DayPoint(int day) const {
        // Cells count from 0 at the top left, with the first weekday as offset. January 2024
        // starts in column 1, so day 17 is cell 17: column 3, row 2. The added 0.5 aims at the
        // middle of the cell.
        const int index = calendar.GetFirstWeekday() + day - 1;
        const double w = (CCalendar::kGridRight - CCalendar::kGridLeft) / 7.0,
                     h = (CCalendar::kGridBottom - CCalendar::kGridTop) / 7.0;
        return POINT{static_cast<int>(CCalendar::kGridLeft + (index % 7 + 0.5) * w),
                     static_cast<int>(CCalendar::kGridTop + 12 + (index / 7 + 0.5) * h)};
    }
    void Click(POINT p) {
        // The click is handled before SendMessage returns, but what the calendar posts to its
        // owner arrives only with Pump.
        calendar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    }
};

// Covers the century rule: 2100 is divisible by 100 but not by 400 and has no leap day, while 2000
// has one. The March 2100 case fails if a 29th of February is counted.
TEST(Calendar, MonthLengthsAndFirstWeekdays) {
    EXPECT_EQ(CCalendar::MonthLength(2100, 2), 28);
    EXPECT_EQ(CCalendar::MonthLength(2000, 2), 29);
    EXPECT_EQ(CCalendar::MonthLength(2024, 2), 29);
    EXPECT_EQ(CCalendar::MonthLength(2023, 2), 28);
    EXPECT_EQ(CCalendar::MonthLength(2024, 4), 30);
    EXPECT_EQ(CCalendar::FirstWeekday(2024, 1), 1);  // Monday: column 1
    EXPECT_EQ(CCalendar::FirstWeekday(2024, 3), 5);  // Friday, after a 29-day February
    EXPECT_EQ(CCalendar::FirstWeekday(2000, 1), 6);
    EXPECT_EQ(CCalendar::FirstWeekday(2100, 3), 1);
}

// Steps back from January 2024 to December 2023 and forward again, so that both year changes are
// crossed; each step must notify the owner once.
TEST(Calendar, PagingPastTheYearTellsTheOwner) {
    Fixture f;
    EXPECT_EQ(f.calendar.GetYear(), 2024);
    EXPECT_EQ(f.calendar.GetMonth(), 1);
    EXPECT_EQ(f.calendar.GetFirstWeekday(), 1);
    f.calendar.SendMessage(WM_COMMAND, MAKEWPARAM(CCalendar::IDC_PREV_MONTH, BN_CLICKED), 0);
    EXPECT_EQ(f.calendar.GetYear(), 2023);
    EXPECT_EQ(f.calendar.GetMonth(), 12);
    f.calendar.SendMessage(WM_COMMAND, MAKEWPARAM(CCalendar::IDC_NEXT_MONTH, BN_CLICKED), 0);
    EXPECT_EQ(f.calendar.GetYear(), 2024);
    EXPECT_EQ(f.calendar.GetMonth(), 1);
    f.Pump();
    EXPECT_EQ(f.owner.got, (std::vector<UINT>{WM_CAL_MONTH_CHANGED, WM_CAL_MONTH_CHANGED}));
    EXPECT_EQ(f.calendar.GetDlgItemText(CCalendar::IDC_TITLE), "01 . 2024");
    // A month that is none keeps the shown month.
    f.calendar.SetDate(2024 | (13u << 16), 5 << 16, 0, 0);
    EXPECT_EQ(f.calendar.GetMonth(), 1);
    uint32_t w0, w1, w2, w3;
    f.calendar.GetDate(&w0, &w1, &w2, &w3);
    // The packed words come back unchanged even though month 13 was refused for display: the year
    // is in the low half of the first word with the month above it, and day 5 is in the high half
    // of the second.
    EXPECT_EQ(w0, 2024u | (13u << 16));
    EXPECT_EQ(w1, 5u << 16);
}

// Day 9 has no recordings, so a click only moves the selection and the calendar stays open. Day 17
// has some, so the click also notifies the owner and ends the calendar.
TEST(Calendar, DaysWithoutRecordingsSelectWithoutPostingRecordedDaysPick) {
    Fixture f;
    tagMonthInfo info{};
    info.day[17] = 1;
    f.calendar.SetMonthInfo(info);
    f.Click(f.DayPoint(9));
    f.Pump();
    EXPECT_EQ(f.calendar.GetDate().wDay, 9);
    EXPECT_TRUE(f.owner.got.empty());
    EXPECT_FALSE(f.calendar.HasEnded());
    testutil::SaveScreenshot(f.calendar.m_hWnd, "calendar");
    // Outside the grid: nothing.
    f.Click(POINT{2, 100});
    f.Click(POINT{100, 170});
    EXPECT_EQ(f.calendar.GetDate().wDay, 9);
    f.Click(f.DayPoint(17));
    f.Pump();
    EXPECT_EQ(f.calendar.GetDate().wDay, 17);
    EXPECT_EQ(f.calendar.GetDate().wMonth, 1);
    EXPECT_EQ(f.calendar.GetDate().wHour, 8);  // the time stays
    EXPECT_EQ(f.owner.got, std::vector<UINT>{WM_CAL_DATE_PICKED});
    EXPECT_TRUE(f.calendar.HasEnded());
}

// Escape and Return would normally close a dialog; here PreTranslateMessage must swallow them, and
// an arrow key too, leaving the calendar open.
TEST(Calendar, KeysAreConsumed) {
    Fixture f;
    for (UINT key : {VK_ESCAPE, VK_RETURN, VK_LEFT}) {
        MSG msg{};
        msg.hwnd = f.calendar.m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        EXPECT_TRUE(f.calendar.PreTranslateMessage(&msg));
    }
    EXPECT_FALSE(f.calendar.HasEnded());
    // The Today button counts as a pick although this test supplies no recorded days.
    f.calendar.SendMessage(WM_COMMAND, MAKEWPARAM(CCalendar::IDC_TODAY, BN_CLICKED), 0);
    f.Pump();
    EXPECT_EQ(f.owner.got, std::vector<UINT>{WM_CAL_DATE_PICKED});
    EXPECT_TRUE(f.calendar.HasEnded());
    // Closing must still report success after the pick has already ended the calendar.
    EXPECT_TRUE(f.calendar.Close());
}

// The service's callback stands in for the user while DoModal runs: it marks 29 February as
// recorded and clicks it.
TEST(Calendar, RunsModalUntilARecordedDayIsPicked) {
    CTestModalService service;
    OwnerDlg owner;
    owner.Create(312);
    CCalendar calendar(&owner, 1033);
    calendar.SetPosition(40, 50, 40 + CCalendar::kWidth, 50 + CCalendar::kHeight);
    calendar.SetDate(SYSTEMTIME{2024, 2, 4, 1, 0, 0, 0, 0});
    service.onDialog = [&](CDialog& d) {
        auto& cal = static_cast<CCalendar&>(d);
        tagMonthInfo info{};
        info.day[29] = 1;
        cal.SetMonthInfo(info);
        // February 2024 starts in column 4, so day 29 is cell 4 + 28 = 32: column 4, row 4. The
        // click lands 4.5 * 24 = 108 pixels right of the grid's left edge and about 92 below its
        // top, the 12 included.
        const int index = cal.GetFirstWeekday() + 29 - 1;
        const int x = static_cast<int>(CCalendar::kGridLeft + (index % 7 + 0.5) * 24);
        const int y = static_cast<int>(CCalendar::kGridTop + 12 + (index / 7 + 0.5) * (125 / 7.0));
        cal.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
        // Does not become the result: the click has already ended the dialog, as the IDCANCEL
        // expected below shows.
        return IDOK;
    };
    EXPECT_EQ(calendar.DoModal(), IDCANCEL);  // a pick ends it as its Close button does
    EXPECT_EQ(service.dialogs, std::vector<UINT>{CCalendar::IDD});
    EXPECT_EQ(calendar.GetDate().wDay, 29);  // 29 February 2024 exists
    QApplication::processEvents();
    // Both notifications wait in the queue until pumped. The month message comes first, although
    // nothing here pages the calendar.
    EXPECT_EQ(owner.got, (std::vector<UINT>{WM_CAL_MONTH_CHANGED, WM_CAL_DATE_PICKED}));
    EXPECT_EQ(calendar.GetMonth(), 2);  // the shown month survives closing
    owner.DestroyWindow();
}

TEST(Calendar, TextsFromTheLanguageOfItsIdAndTheGermanLayout) {
    testutil::TempFolder dir("calendar-lang");
    std::filesystem::create_directories(dir.path() + "/Language");
    // The two escaped bytes are the UTF-8 form of the sharp s. The literal is split after them
    // because the following "e" would otherwise be read as another hex digit.
    testutil::WriteBytes(dir.path() + "/Language/german.ini",
                         std::string("[CALENDAR]\nID_CALENDAR_TODAY=Heute\nID_CALENDAR_CLOSE=Schlie\xc3\x9f"
                                     "en\n"));
    // The language file is looked up from the working folder, so this must be in force before
    // either calendar is created.
    testutil::ScopedWorkingFolder here(dir.path());
    OwnerDlg owner;
    owner.Create(312);
    CCalendar german(&owner, 5127);
    ASSERT_TRUE(german.Create(CCalendar::IDD, &owner));
    EXPECT_EQ(german.GetDlgItemText(CCalendar::IDC_TODAY), "Heute");
    EXPECT_EQ(german.GetDlgItemText(CCalendar::IDC_CLOSE), QString::fromUtf8("Schlie\xc3\x9f"
                                                                             "en"));
    RECT today, close;
    german.GetDlgItem(CCalendar::IDC_TODAY)->GetWindowRect(&today);
    german.GetDlgItem(CCalendar::IDC_CLOSE)->GetWindowRect(&close);
    // GetWindowRect gives screen coordinates; the layout numbers below are relative to the
    // calendar's client area.
    german.ScreenToClient(&today);
    german.ScreenToClient(&close);
    EXPECT_EQ(today.left, 3);
    EXPECT_EQ(today.top, 157);
    EXPECT_EQ(RectWidth(today), 113);
    // Today spans 3 to 116, so Close must start at 120 and, 59 wide, end at 179.
    EXPECT_EQ(close.left, today.right + 4);
    EXPECT_EQ(RectWidth(close), 59);
    // 1031 is not German: English, which this folder lacks, comes from the
    // built-in English texts.
    CCalendar other(&owner, 1031);
    ASSERT_TRUE(other.Create(CCalendar::IDD, &owner));
    EXPECT_EQ(other.GetDlgItemText(CCalendar::IDC_TODAY), "Go to today");
    other.DestroyWindow();
    german.DestroyWindow();
    owner.DestroyWindow();
}

}  // namespace
