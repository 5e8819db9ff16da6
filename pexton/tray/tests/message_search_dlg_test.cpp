// The search dialog: its texts and enabling, the criteria it hands to the
// message list window, and what the list then shows until Refresh.
#include "pexton/tray/message_search_dlg.h"
#include "pexton/tray/pexton_ids.h"
#include "pexton/tray/tests/list_test_support.h"
#include "platform/ui/date_time_ctrl.h"
#include "testing/support/screenshot.h"

#include <gtest/gtest.h>

#include <functional>

namespace pexton {
namespace {

using test::ListFixture;
using test::LocalTime;
using test::Report;
using test::TimeText;

// Gives a picker a day at noon. The search has to widen that to the whole day by itself: from 1
// March to 1 March it must find both 00:00:01 and 23:59:00.
win::SYSTEMTIME Day(int year, int month, int day) {
    win::SYSTEMTIME st{};
    st.wYear = static_cast<win::WORD>(year);
    st.wMonth = static_cast<win::WORD>(month);
    st.wDay = static_cast<win::WORD>(day);
    st.wHour = 12;
    return st;
}

// A missing button is passed over without a failure, so the effect of a click has to be checked by
// the caller.
void Click(ui::CDialog& d, win::UINT id) {
    if (auto* b = dynamic_cast<ui::CButton*>(d.GetDlgItem(static_cast<int>(id)))) b->Click();
}

void Choose(ui::CDialog& d, win::UINT id, const win::SYSTEMTIME& day) {
    auto* picker = dynamic_cast<ui::CDateTimeCtrl*>(d.GetDlgItem(static_cast<int>(id)));
    // ASSERT_NE returns from this helper alone: the test is marked as failed, but the caller's
    // code runs on.
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->ChooseTime(day));
}

// Records on 28 February, 1 March (two kinds, early and late) and 2 March.
std::list<CEventMessage> Records() {
    // The first two records lie two seconds apart on either side of midnight, so a day limit that
    // is slightly off moves one of them into the wrong result.
    return {Report(u"Motion Detected", LocalTime(2026, 2, 28, 23, 59, 59)),
            Report(u"Gate Sensor On", LocalTime(2026, 3, 1, 0, 0, 1)),
            Report(u"Text", LocalTime(2026, 3, 1, 23, 59, 0)), Report(u"Event Report", LocalTime(2026, 3, 2, 8))};
}

// Opens the search dialog from the list window and lets `drive` fill it
// before it presses Search.
void Search(ListFixture& f, const std::function<void(ui::CDialog&)>& drive) {
    // Runs in the user's place while the modal dialog is open, which happens inside the
    // ClickButton call below. The Search button is pressed last, since it hands over the criteria
    // as they stand at that moment.
    f.tray.modal.onDialog = [&](ui::CDialog& d) {
        EXPECT_EQ(d.GetTemplateId(), IDD_MESSAGE_SEARCH);
        drive(d);
        Click(d, IDC_SEARCH_GO);
        return ui::IDOK;
    };
    f.ClickButton(IDC_LIST_SEARCH);
    // The callback refers to drive and f, which belong to this call, so it must not stay installed
    // after the return.
    f.tray.modal.onDialog = nullptr;
}

TEST(MessageSearchDlg, TextsAndWhatEachSearchBoxEnables) {
    ListFixture f;
    ASSERT_NE(f.Open(Records()), nullptr);
    // Set from inside the callback. If the dialog never opened, none of the checks in there would
    // run and the test would pass without this flag.
    bool ran = false;
    f.tray.modal.onDialog = [&](ui::CDialog& d) {
        ran = true;
        EXPECT_EQ(d.GetWindowText(), QStringLiteral("Message Search"));
        const struct {
            win::UINT id;
            const char* text;
        } texts[] = {
            {IDC_SEARCH_MOTION, "Motion"},     {IDC_SEARCH_TEXT, "Text"},         {IDC_SEARCH_SENSOR, "Sensor"},
            {IDC_SEARCH_DISK, "Disk Full"},    {IDC_SEARCH_VIDEO, "Video Loss"},  {IDC_SEARCH_PASSWORD, "Password"},
            {IDC_SEARCH_POWER, "Power"},       {IDC_SEARCH_BADDISK, "Bad HDD"},   {IDC_SEARCH_EVENTS, "Event Search"},
            {IDC_SEARCH_DATES, "Date Search"}, {IDC_SEARCH_EVENT_GROUP, "Event"}, {IDC_SEARCH_DATE_GROUP, "Date"},
            {IDC_SEARCH_GO, "Search"},         {IDC_SEARCH_CLOSE, "Close"}};
        for (const auto& t : texts)
            EXPECT_EQ(d.GetDlgItemText(static_cast<int>(t.id)), QString::fromLatin1(t.text)) << t.id;
        const win::UINT kinds[] = {IDC_SEARCH_MOTION,   IDC_SEARCH_SENSOR, IDC_SEARCH_DISK,    IDC_SEARCH_VIDEO,
                                   IDC_SEARCH_PASSWORD, IDC_SEARCH_POWER,  IDC_SEARCH_BADDISK, IDC_SEARCH_TEXT};
        auto enabled = [&](win::UINT id) { return d.GetDlgItem(static_cast<int>(id))->IsWindowEnabled() != FALSE; };
        // Both groups start disabled, since neither search box is checked yet.
        for (win::UINT id : kinds) EXPECT_FALSE(enabled(id)) << id;
        EXPECT_FALSE(enabled(IDC_SEARCH_START));
        EXPECT_FALSE(enabled(IDC_SEARCH_END));
        Click(d, IDC_SEARCH_EVENTS);
        for (win::UINT id : kinds) EXPECT_TRUE(enabled(id)) << id;
        // The event box enables the kinds and leaves the dates alone; those wait for their own
        // box.
        EXPECT_FALSE(enabled(IDC_SEARCH_START));
        Click(d, IDC_SEARCH_MOTION);
        Click(d, IDC_SEARCH_EVENTS);  // off again: the check stays
        EXPECT_FALSE(enabled(IDC_SEARCH_MOTION));
        Click(d, IDC_SEARCH_DATES);
        EXPECT_TRUE(enabled(IDC_SEARCH_START));
        EXPECT_TRUE(enabled(IDC_SEARCH_END));
        testutil::SaveScreenshot(d.m_hWnd, QStringLiteral("pexton_message_search"));
        // Read straight from the dialog, because this test never presses Search and no criteria
        // reach the list. The cast relies on the list's search button opening this dialog class.
        const CMessageSearchCriteria c = static_cast<CMessageSearchDlg&>(d).ReadCriteria();
        EXPECT_EQ(c.eventSearch, 0u);
        EXPECT_EQ(c.motion, 1u);  // a disabled box is still read
        EXPECT_EQ(c.dateSearch, 1u);
        // Both dates start as today.
        EXPECT_EQ(TimeText(c.startDate).left(10), TimeText(std::time(nullptr)).left(10));
        // Start and end must be the very same value, not just fall on the same day.
        EXPECT_EQ(c.startDate, c.endDate);
        Click(d, IDC_SEARCH_CLOSE);  // leaves the list as it was
        return ui::IDCANCEL;
    };
    f.ClickButton(IDC_LIST_SEARCH);
    EXPECT_TRUE(ran);
    // Mode 0 and all four rows: leaving by Close does not start a search.
    EXPECT_EQ(f.List().GetSearchMode(), 0u);
    EXPECT_EQ(f.List().GetItemCount(), 4);
}

TEST(MessageSearchDlg, TheListShowsWhatTheCriteriaPass) {
    const QString feb28 = TimeText(LocalTime(2026, 2, 28, 23, 59, 59));
    const QString march1Early = TimeText(LocalTime(2026, 3, 1, 0, 0, 1));
    const QString march1Late = TimeText(LocalTime(2026, 3, 1, 23, 59, 0));
    const QString march2 = TimeText(LocalTime(2026, 3, 2, 8));
    // The times are expected newest first. With neither search box checked every record passes;
    // with event search on but no kind chosen there is nothing a record could match, so the list
    // is empty.
    const struct {
        const char* name;
        std::function<void(ui::CDialog&)> drive;
        QStringList times;
    } cases[] = {
        {"nothing checked", [](ui::CDialog&) {}, {march2, march1Late, march1Early, feb28}},
        {"event search without a kind", [](ui::CDialog& d) { Click(d, IDC_SEARCH_EVENTS); }, {}},
        {"motion or sensor",
         [](ui::CDialog& d) {
             // Kinds add to each other: a record passes if it matches either one, here the motion
             // report of 28 February and the sensor report of 1 March.
             Click(d, IDC_SEARCH_EVENTS);
             Click(d, IDC_SEARCH_MOTION);
             Click(d, IDC_SEARCH_SENSOR);
         },
         {march1Early, feb28}},
        {"a kind checked, event search off again",
         [](ui::CDialog& d) {
             // The Text kind stays checked but event search is off again, so the kind is not
             // applied and all four records pass.
             Click(d, IDC_SEARCH_EVENTS);
             Click(d, IDC_SEARCH_TEXT);
             Click(d, IDC_SEARCH_EVENTS);
         },
         {march2, march1Late, march1Early, feb28}},
        {"1 March to 1 March",
         [](ui::CDialog& d) {
             Click(d, IDC_SEARCH_DATES);
             Choose(d, IDC_SEARCH_START, Day(2026, 3, 1));
             Choose(d, IDC_SEARCH_END, Day(2026, 3, 1));
         },
         {march1Late, march1Early}},
        {"start after end",
         [](ui::CDialog& d) {
             // A start later than the end is not swapped; it gives an empty range.
             Click(d, IDC_SEARCH_DATES);
             Choose(d, IDC_SEARCH_START, Day(2026, 3, 2));
             Choose(d, IDC_SEARCH_END, Day(2026, 3, 1));
         },
         {}},
        {"text on 1 March",
         [](ui::CDialog& d) {
             // Both conditions must hold. The range from 1 February to 1 March covers three
             // records, and only the one at 23:59 is a Text report.
             Click(d, IDC_SEARCH_EVENTS);
             Click(d, IDC_SEARCH_TEXT);
             Click(d, IDC_SEARCH_DATES);
             Choose(d, IDC_SEARCH_START, Day(2026, 2, 1));
             Choose(d, IDC_SEARCH_END, Day(2026, 3, 1));
         },
         {march1Late}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new program for each case, so no search mode or shortened list carries over.
        ListFixture f;
        ASSERT_NE(f.Open(Records()), nullptr);
        Search(f, c.drive);
        // The mode is on after any search, even one that lets every record through.
        EXPECT_EQ(f.List().GetSearchMode(), 1u);
        EXPECT_EQ(f.Times(), c.times);
    }
}

TEST(MessageSearchDlg, SearchModeHoldsOffRefreshesUntilTheRefreshButton) {
    ListFixture f;
    ASSERT_NE(f.Open(Records()), nullptr);
    // Event search without a kind empties the list, so any row that appears later must come from a
    // refresh.
    Search(f, [](ui::CDialog& d) { Click(d, IDC_SEARCH_EVENTS); });
    ASSERT_EQ(f.List().GetItemCount(), 0);
    f.Core().GetStore().Add(Report(u"Motion Detected", LocalTime(2026, 3, 3, 9)));
    f.Core().RefreshMessageList();
    // The refresh asked for by the core leaves the search result standing, although the store now
    // has five records.
    EXPECT_EQ(f.List().GetItemCount(), 0);
    f.ClickButton(IDC_LIST_REFRESH);
    EXPECT_EQ(f.List().GetSearchMode(), 0u);
    // The four original records and the added one: the button ends search mode and shows the whole
    // store again.
    EXPECT_EQ(f.List().GetItemCount(), 5);
}

}  // namespace
}  // namespace pexton
