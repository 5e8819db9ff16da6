// The duration field: hours and minutes from a value in days, stepping with
// carry between the sections, the range, typed values, the parent's
// notification, and a value set back from inside it.
#include "platform/ui/duration_wnd.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <vector>

#include "platform/ui/dialog.h"

using namespace ui;

namespace {

// Durations are counted in days, and a day has 1440 minutes.
constexpr double kMinute = 1.0 / 1440.0;

// Records each change the field reports; may set it back.
class Host : public CDialog {
public:
    Host() : CDialog(100) {}
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == WM_NOTIFY) {
            // Only the leading NMHDR is read until the code shows that the larger structure was
            // really sent.
            const auto* nm = reinterpret_cast<const NMDURATIONCHANGING*>(l);
            if (nm->nmhdr.code == DURN_CHANGING) {
                changes.push_back(DurationMinutes(nm->dNewValue));
                // This changes the field while it is still reporting its own change. The field
                // must keep the value set here when the handler returns, and since setting by code
                // is silent, no second notification follows.
                if (refuse) field->SetDuration(kept);
                return 0;
            }
        }
        return CDialog::WindowProc(msg, w, l);
    }
    std::vector<int> changes;  // in minutes
    bool refuse = false;
    double kept = 0;
    CDurationWnd* field = nullptr;
};

// Puts a duration field into a recording host and drives the Qt spin box inside it as a user
// would. The destructor destroys the host's window while both objects still exist.
class Duration : public testing::Test {
protected:
    Duration() {
        EXPECT_TRUE(host.Create(100));
        EXPECT_TRUE(field.Create(WS_VISIBLE, RECT{10, 10, 100, 34}, &host, 3304));
        host.field = &field;
    }
    ~Duration() override { host.DestroyWindow(); }
    QAbstractSpinBox* Box() { return qobject_cast<QAbstractSpinBox*>(field.GetWidget()); }
    QLineEdit* Line() { return Box()->findChild<QLineEdit*>(); }
    QString Shown() { return Line()->text(); }
    // The user steps with the cursor in the hours (0) or minutes (4) section.
    void Step(int cursor, int steps) {
        // The cursor decides which section is stepped: in "10:30" position 0 is in the hours and 4
        // in the minutes.
        Line()->setCursorPosition(cursor);
        Box()->stepBy(steps);
    }
    void Type(const QString& text) {
        Line()->setText(text);
        // Setting the text alone does not commit it; the Return key makes the field read and check
        // it.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(Box(), &enter);
    }

    Host host;
    CDurationWnd field;
};

TEST_F(Duration, ShowsHoursAndMinutesOfAValueInDaysAndTellsNothingWhenSetByCode) {
    field.SetDuration(86340.0 / 86400.0);
    EXPECT_EQ(Shown(), "23:59");
    field.SetDuration(37830.0 / 86400.0);  // 10:30:30
    EXPECT_EQ(Shown(), "10:30");
    // 10:30:30 is shown cut to whole minutes, but the stored value keeps its seconds.
    EXPECT_EQ(field.GetDuration(), 37830.0 / 86400.0);
    EXPECT_TRUE(host.changes.empty());
}

TEST_F(Duration, StepsCarryBetweenTheSectionsWithinTheRange) {
    const struct {
        int from;    // minutes
        int cursor;  // 0 hours, 4 minutes
        int steps;
        const char* shown;
    } cases[] = {
        {59, 4, 1, "01:00"},   {60, 4, -1, "00:59"},  {90, 0, 2, "03:30"}, {30, 0, -1, "00:00"},
        {1439, 4, 1, "24:00"}, {1440, 4, 1, "24:00"}, {0, 4, -1, "00:00"}, {1380, 0, 5, "24:00"},
    };
    for (const auto& c : cases) {
        field.SetDuration(c.from * kMinute);
        host.changes.clear();
        Step(c.cursor, c.steps);
        EXPECT_EQ(Shown(), c.shown) << c.from << " " << c.steps;
        // Compares the start, written as HH:MM, with the expected text. A step from 24:00 upwards
        // changes nothing and so must send no notification.
        const bool moved =
            QString(c.shown) !=
            QStringLiteral("%1:%2").arg(c.from / 60, 2, 10, QChar('0')).arg(c.from % 60, 2, 10, QChar('0'));
        EXPECT_EQ(host.changes.size(), moved ? 1u : 0u) << c.from << " " << c.steps;
    }
}

TEST_F(Duration, TypedValuesReachTheParentAndBadOnesAreUndone) {
    field.SetDuration(0);
    Type("07:45");
    // 07:45 is 7 * 60 + 45 = 465 minutes.
    EXPECT_EQ(host.changes, std::vector<int>{465});
    EXPECT_EQ(field.GetDuration(), 465 * kMinute);
    Type("25:00");  // outside the range
    Type("7:61");   // no such minute
    EXPECT_EQ(host.changes, std::vector<int>{465});
    EXPECT_EQ(Shown(), "07:45");
}

TEST_F(Duration, AValueTheParentSetsBackStays) {
    field.SetDuration(600 * kMinute);
    host.refuse = true;
    host.kept = 600 * kMinute;
    Step(4, 1);
    // The host is told of 601 minutes before it puts 600 back.
    EXPECT_EQ(host.changes, std::vector<int>{601});
    EXPECT_EQ(Shown(), "10:00");
    EXPECT_EQ(field.GetDuration(), 600 * kMinute);
}

TEST_F(Duration, ChoosingAsTheUserKeepsToTheRangeAndNeedsAnEnabledField) {
    // The range now ends at 23:59, so 24:00 is refused and not pulled down to the limit.
    field.SetRange(0, 1439 * kMinute);
    EXPECT_FALSE(field.ChooseDuration(1440 * kMinute));
    EXPECT_TRUE(field.ChooseDuration(1439 * kMinute));
    EXPECT_EQ(host.changes, std::vector<int>{1439});
    EXPECT_TRUE(field.ChooseDuration(1439 * kMinute));  // the same minute: nothing to tell
    EXPECT_EQ(host.changes.size(), 1u);
    field.EnableWindow(FALSE);
    EXPECT_FALSE(field.ChooseDuration(10 * kMinute));
    EXPECT_EQ(host.changes.size(), 1u);
}

}  // namespace
