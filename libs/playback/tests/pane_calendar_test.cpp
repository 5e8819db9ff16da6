// The pane's calendar: opened by the Date button above it, fed by the host's
// month record, picks of recorded days, month steps and their limits.
#include "libs/playback/tests/pane_fixture.h"

#include "platform/ui/modal_service.h"
#include "platform/win/win_time.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace playback_test;
using P = CControlPaneWnd;

// Plays both the host and the user for the pane's modal calendar. A test calls Open, which sets
// the frame time and clicks the Date button; the modal test service then runs the test's callback
// while the calendar is open. Answer pumps the messages the pane posted, fills in the month record
// for a request and keeps the messages for counting. Both lists grow across several calls of Open,
// so a test that opens the calendar twice has to count or clear in between. Days must be in
// `recorded` before the month is requested.
struct CalendarFixture : PaneFixture {
    ui::CTestModalService modal;
    // The months the pane asked for, answered with `recorded` days.
    std::vector<std::pair<int, int>> requests;
    std::vector<int> recorded;

    // A playing camera is shown first and its messages are dropped, so the tests start from a
    // connected site and an empty message list.
    CalendarFixture() {
        tagPaneCameraInfo camera = Camera(0);
        ShowCamera(camera);
        Take();
    }
    // Answers the pane's month requests as the host does: the record goes
    // behind the table, then WM_PANE_MONTH_INFO.
    void Answer() {
        // Take hands over its own vector, so messages that arrive while Host pumps below land in a
        // fresh list and wait for the next Answer.
        for (const auto& m : Take()) {
            // Kept before the filter, so messages other than month requests can be counted too.
            posted.push_back(m);
            if (m.msg != WM_PANE_MONTH_REQUEST) continue;
            requests.emplace_back(static_cast<int>(m.wParam), static_cast<int>(m.lParam));
            // Cleared first, or days of the month answered before would still be marked in this
            // one.
            std::memset(&block->monthInfo, 0, sizeof(block->monthInfo));
            // The array is indexed by the day number itself, so day 17 sets day[17].
            for (int day : recorded) block->monthInfo.day[day] = 1;
            Host(WM_PANE_MONTH_INFO);
        }
    }
    // Opens the calendar on `date` and runs `inside` while it is open.
    void Open(const win::SYSTEMTIME& date, const std::function<void(CCalendar&)>& inside) {
        pane->SetFrameTime(date);
        // Drops what the new frame time made the pane post; otherwise CountPosted would mix it
        // with the calendar's messages.
        Take();
        // The callback runs inside the Click below, in place of a user. The first Answer delivers
        // the month record, so `inside` finds the recorded days loaded; the second collects what
        // `inside` caused.
        modal.onDialog = [&](ui::CDialog& dialog) {
            Answer();
            inside(static_cast<CCalendar&>(dialog));
            Answer();
            return ui::IDCANCEL;
        };
        Click(P::IDC_DATE_BUTTON);
        // Collects what the pane posts after the dialog has ended, such as the refresh.
        Answer();
    }
    // Finds the day's cell by counting from the top left of the grid, then presses in its middle.
    // With a first weekday of 3, day 17 has index 3 + 17 - 1 = 19, which is column 5 of row 2, so
    // the press is 5.5 widths and 2.5 heights in, plus the 12 pixels at the top. A day past the
    // month's end lands on an empty cell.
    void ClickDay(CCalendar& calendar, int day) {
        const int index = calendar.GetFirstWeekday() + day - 1;
        const double w = (CCalendar::kGridRight - CCalendar::kGridLeft) / 7.0;
        const double h = (CCalendar::kGridBottom - CCalendar::kGridTop) / 7.0;
        const int x = static_cast<int>(CCalendar::kGridLeft + (index % 7 + 0.5) * w);
        const int y = static_cast<int>(CCalendar::kGridTop + 12 + (index / 7 + 0.5) * h);
        calendar.SendMessage(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON,
                             ui::MAKELPARAM(static_cast<win::WORD>(x), static_cast<win::WORD>(y)));
    }
    // Sends the button's click notification straight to the calendar and returns once it is
    // handled. A month request that follows still needs Answer.
    static void Step(CCalendar& calendar, win::UINT button) {
        calendar.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(static_cast<win::WORD>(button), ui::BN_CLICKED), 0);
    }
    // Sees the messages Answer has collected, so anything still queued or dropped by Open is not
    // counted.
    size_t CountPosted(win::UINT msg) const {
        size_t n = 0;
        for (const auto& m : posted) n += m.msg == msg;
        return n;
    }
    std::vector<testutil::RecordingTarget::Message> posted;
};

TEST(PaneCalendar, OpensAboveTheDateButtonAndAsksForTheMonthOnce) {
    CalendarFixture f;
    win::RECT shown{}, button{};
    // The third field of SYSTEMTIME is the day of the week, left 0 here; the date is 20 May 2024,
    // 09:00.
    f.Open({2024, 5, 0, 20, 9, 0, 0, 0}, [&](CCalendar& calendar) {
        calendar.ShowWindow(ui::SW_SHOW);  // the test service runs it unseen
        Pump();
        calendar.GetWindowRect(&shown);
        EXPECT_TRUE(f.pane->IsCalendarOpen());
    });
    f.Item(P::IDC_DATE_BUTTON)->GetWindowRect(&button);
    // The calendar shares its right edge with the button and its bottom edge touches the button's
    // top.
    EXPECT_EQ(shown.right, button.right);
    EXPECT_EQ(shown.bottom, button.top);
    EXPECT_EQ(ui::RectWidth(shown), 183);
    EXPECT_EQ(ui::RectHeight(shown), 185);
    // Answer ran three times during Open, yet there is one request: the month record does not make
    // the calendar ask again.
    EXPECT_EQ(f.requests, (std::vector<std::pair<int, int>>{{2024, 5}}));
    EXPECT_EQ(f.CountPosted(WM_PANE_REFRESH), 1u);
    EXPECT_FALSE(f.pane->IsCalendarOpen());
}

TEST(PaneCalendar, PicksOnlyRecordedDays) {
    CalendarFixture f;
    f.recorded = {3, 17};
    f.Open({2024, 5, 0, 20, 9, 0, 0, 0}, [&](CCalendar& calendar) {
        EXPECT_EQ(calendar.GetMonthInfo().day[17], 1u);
        f.ClickDay(calendar, 4);  // no recordings: nothing, still open
        // Drains the queue first, so a date change posted by the refused click would show up in
        // the count below.
        f.Answer();
        EXPECT_FALSE(calendar.HasEnded());
        EXPECT_EQ(f.CountPosted(WM_PANE_DATE_CHANGED), 0u);
        f.ClickDay(calendar, 17);
        EXPECT_TRUE(calendar.HasEnded());
    });
    EXPECT_EQ(f.CountPosted(WM_PANE_DATE_CHANGED), 1u);
    EXPECT_EQ(f.Text(P::IDC_DATE), "2024 - 05 - 17");
    EXPECT_EQ(f.pane->GetTimeTable().GetZoomLevel(), 5);
}

TEST(PaneCalendar, FebruaryLengthsByTheGregorianRule) {
    CalendarFixture f;
    // Day 29 is marked as recorded for both years, so the refusal in 2100 can come from the
    // month's length alone.
    f.recorded = {28, 29};
    f.Open({2100, 2, 0, 1, 0, 0, 0, 0}, [&](CCalendar& calendar) {
        // 2100 divides by 100 but not by 400 and is no leap year; 2000 divides by 400 and is one.
        EXPECT_EQ(calendar.DaysInMonth(), 28);
        f.ClickDay(calendar, 29);  // an empty cell
        EXPECT_FALSE(calendar.HasEnded());
    });
    // Checked before the second Open, whose pick adds a date change to the same list.
    EXPECT_EQ(f.CountPosted(WM_PANE_DATE_CHANGED), 0u);
    f.Open({2000, 2, 0, 1, 0, 0, 0, 0}, [&](CCalendar& calendar) {
        EXPECT_EQ(calendar.DaysInMonth(), 29);
        f.ClickDay(calendar, 29);
    });
    EXPECT_EQ(f.Text(P::IDC_DATE), "2000 - 02 - 29");
}

TEST(PaneCalendar, MonthStepsAcrossTheYearAndStopAt1970) {
    CalendarFixture f;
    f.Open({2010, 12, 0, 24, 0, 0, 0, 0}, [&](CCalendar& calendar) {
        f.Step(calendar, CCalendar::IDC_NEXT_MONTH);
        f.Answer();
        EXPECT_EQ(calendar.GetYear(), 2011);
        EXPECT_EQ(calendar.GetMonth(), 1);
    });
    EXPECT_EQ(f.requests, (std::vector<std::pair<int, int>>{{2010, 12}, {2011, 1}}));
    f.requests.clear();
    f.Open({1970, 2, 0, 1, 0, 0, 0, 0}, [&](CCalendar& calendar) {
        f.Step(calendar, CCalendar::IDC_PREV_MONTH);
        // The first step reaches January 1970; this one must change nothing and must not ask for
        // another month.
        f.Step(calendar, CCalendar::IDC_PREV_MONTH);
        f.Answer();
        EXPECT_EQ(calendar.GetYear(), 1970);
        EXPECT_EQ(calendar.GetMonth(), 1);
    });
    EXPECT_EQ(f.requests, (std::vector<std::pair<int, int>>{{1970, 2}, {1970, 1}}));
}

TEST(PaneCalendar, TodayIsPickedWithoutRecordings) {
    CalendarFixture f;
    // `recorded` stays empty and the shown month is far in the past, so the date can come from the
    // Today button alone.
    f.Open({2001, 1, 0, 1, 0, 0, 0, 0}, [&](CCalendar& calendar) { f.Step(calendar, CCalendar::IDC_TODAY); });
    win::SYSTEMTIME now;
    win::GetLocalTime(&now);
    EXPECT_EQ(f.pane->GetPaneTime().wYear, now.wYear);
    EXPECT_EQ(f.CountPosted(WM_PANE_DATE_CHANGED), 1u);
}

TEST(PaneCalendar, ClosedWhenTheSiteDisconnects) {
    CalendarFixture f;
    f.Open({2024, 5, 0, 20, 0, 0, 0, 0}, [&](CCalendar& calendar) {
        tagPaneCameraInfo gone = PaneFixture::Camera(0);
        gone.connection = 0;
        // ShowCamera pumps until the pane has handled the message, so the calendar's end can be
        // checked at once.
        f.ShowCamera(gone);
        EXPECT_TRUE(calendar.HasEnded());
    });
    EXPECT_EQ(f.CountPosted(WM_PANE_REFRESH), 1u);
}

}  // namespace
