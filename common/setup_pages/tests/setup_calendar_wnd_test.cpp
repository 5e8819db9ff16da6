#include "common/setup_pages/setup_calendar_wnd.h"

#include "platform/ui/dialog.h"
#include "platform/ui/grab.h"
#include "platform/win/pump_wait.h"

#include <QFontMetrics>
#include <QImage>
#include <gtest/gtest.h>

namespace {

using setup_pages::CalendarFirstWeekday;
using setup_pages::CalendarHeadingHeight;
using setup_pages::CalendarMonthLength;
using setup_pages::CSetupCalendarWnd;
using setup_pages::WM_CALENDAR_DAY_PICKED;

TEST(CalendarMonths, LeapYearsAndFirstWeekdays) {
    struct Case {
        int year, month, length, firstWeekday;
    } cases[] = {
        {1900, 2, 28, 4}, {2000, 2, 29, 2},  {2016, 2, 29, 1}, {2015, 2, 28, 0},  {2100, 2, 28, 1},
        {2024, 1, 31, 1},  // 1 January 2024 was a Monday
        {2015, 3, 31, 0}, {2014, 12, 31, 1}, {1970, 1, 31, 4}, {1969, 12, 31, 1}, {2015, 4, 30, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CalendarMonthLength(c.year, c.month), c.length) << c.year << "-" << c.month;
        EXPECT_EQ(CalendarFirstWeekday(c.year, c.month), c.firstWeekday) << c.year << "-" << c.month;
    }
    EXPECT_EQ(CalendarMonthLength(2015, 13), 0);
}

// Short names keep the 12-pixel heading font; three-letter names of the
// language files get a smaller one that keeps them inside their 24-pixel
// column, so that neighbouring headings never run into each other.
TEST(CalendarHeadings, EveryHeadingFitsItsColumn) {
    struct Case {
        const char* heading;
        bool full;
    } cases[] = {{"S", true},    {"SO", true},   {"ВС", true},   {"日", true},   {"WED", false}, {"SUN", false},
                 {"MIÉ", false}, {"SÖN", false}, {"LÖR", false}, {"ÇAR", false}, {"PZT", false}, {"QUA", false}};
    for (const Case& c : cases) {
        const QString heading = QString::fromUtf8(c.heading);
        const int height = CalendarHeadingHeight(heading);
        ui::CFont font;
        font.CreatePixelFont("Tahoma", height, ui::FW_BOLD);
        EXPECT_LE(QFontMetrics(font.GetQFont()).horizontalAdvance(heading), 22) << c.heading;
        EXPECT_GE(height, 8) << c.heading;
        if (c.full) {
            EXPECT_EQ(height, 12) << c.heading;
        }
    }
}

// The owner of the calendar: counts the day-picked notices.
class CalendarOwner : public ui::CDialog {
public:
    int picked = 0;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override {
        if (msg == WM_CALENDAR_DAY_PICKED) ++picked;
        return CDialog::WindowProc(msg, wParam, lParam);
    }
};

class CalendarTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner_.SetInitialSize(200, 200);
        ASSERT_TRUE(owner_.Create(0));
        ASSERT_TRUE(calendar_.Create(&owner_, 5, 5, 190, 185, {"S", "M", "T", "W", "T", "F", "S"}));
    }
    void Show(int year, int month, int day) { calendar_.ShowDate(year, month, day); }
    // The centre of the grid cell of (row, column).
    void ClickCell(int row, int column) {
        const double rowHeight = (175.0 - 30.0) / 7.0;
        const int x = 5 + 24 * column + 12;
        const int y = static_cast<int>(42 + rowHeight * row + rowHeight / 2);
        calendar_.SendMessage(win::WM_LBUTTONDOWN, 0,
                              ui::MAKELPARAM(static_cast<win::WORD>(x), static_cast<win::WORD>(y)));
        win::PumpPendingMessages();
    }
    // Pixels of a colour in the day grid (below the title and its buttons).
    static int CountPixels(const QImage& image, QRgb colour) {
        int n = 0;
        for (int y = 28; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    }
    QImage Picture() { return ui::GrabImage(calendar_.GetSafeHwnd()).convertToFormat(QImage::Format_RGB32); }

    CalendarOwner owner_;
    CSetupCalendarWnd calendar_;
};

TEST_F(CalendarTest, StepsThroughMonthsAndYears) {
    Show(2015, 1, 10);
    EXPECT_EQ(calendar_.Title(), "01 . 2015");
    calendar_.SendMessage(win::WM_COMMAND, CSetupCalendarWnd::IDC_PREV_MONTH, 0);
    EXPECT_EQ(calendar_.Title(), "12 . 2014");
    EXPECT_EQ(calendar_.FirstWeekday(), 1);
    calendar_.SendMessage(win::WM_COMMAND, CSetupCalendarWnd::IDC_NEXT_MONTH, 0);
    calendar_.MoveMonth(1);
    EXPECT_EQ(calendar_.Title(), "02 . 2015");
    EXPECT_EQ(calendar_.DaysInShownMonth(), 28);
    Show(1970, 1, 1);
    calendar_.MoveMonth(-1);
    EXPECT_EQ(calendar_.Title(), "12 . 1969");
    EXPECT_EQ(calendar_.FirstWeekday(), 1);
    // A stored date with no such month shows the nearest one.
    Show(2015, 0, 5);
    EXPECT_EQ(calendar_.Title(), "01 . 2015");
    Show(2015, 200, 5);
    EXPECT_EQ(calendar_.Title(), "12 . 2015");
    EXPECT_EQ(calendar_.DaysInShownMonth(), 31);
}

TEST_F(CalendarTest, ClicksPickDaysOfTheShownMonthOnly) {
    Show(2015, 3, 5);                                // 1 March 2015 is a Sunday: row 0 starts with day 1
    EXPECT_GT(CountPixels(Picture(), 0xE1E1E1), 0);  // the selected day is circled
    ClickCell(2, 3);                                 // day 18
    EXPECT_EQ(calendar_.m_selected.wDay, 18);
    EXPECT_EQ(owner_.picked, 1);

    Show(2015, 4, 18);  // 1 April 2015 is a Wednesday
    ClickCell(0, 1);    // before the first day
    ClickCell(5, 6);    // after the 30th
    EXPECT_EQ(calendar_.m_selected.wDay, 18);
    EXPECT_EQ(calendar_.m_selected.wMonth, 4);
    EXPECT_EQ(owner_.picked, 1);
    ClickCell(0, 3);  // 1 April
    EXPECT_EQ(calendar_.m_selected.wDay, 1);
    EXPECT_EQ(owner_.picked, 2);

    // Another year's March: nothing circled.
    Show(2015, 3, 5);
    calendar_.MoveMonth(1);
    for (int i = 0; i < 11; ++i) calendar_.MoveMonth(1);
    EXPECT_EQ(calendar_.Title(), "03 . 2016");
    EXPECT_EQ(CountPixels(Picture(), 0xE1E1E1), 0);
}

TEST_F(CalendarTest, WhileDisabledClicksDoNothingAndTextsTurnGrey) {
    Show(2015, 3, 5);
    EXPECT_GT(CountPixels(Picture(), 0xFF2828), 0);  // Sundays in red
    calendar_.EnableCalendar(FALSE);
    ClickCell(2, 3);
    EXPECT_EQ(calendar_.m_selected.wDay, 5);
    EXPECT_EQ(owner_.picked, 0);
    const QImage grey = Picture();
    EXPECT_EQ(CountPixels(grey, 0xFF2828), 0);
    EXPECT_GT(CountPixels(grey, 0x969696), 0);
    calendar_.EnableCalendar(TRUE);
    ClickCell(2, 3);
    EXPECT_EQ(owner_.picked, 1);
}

}  // namespace
