// Search mode of the program against the demo's simulated recorder: the
// pane shows the chosen camera, its calendar and the recorded minutes of the
// day, and the pane's play buttons play the recording in the tiles with the
// pane's date and time following what plays.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <set>

#include "libs/playback/control_pane_wnd.h"
#include "orvik/core/site_info.h"
#include "orvik/program/tests/log_page.h"
#include "orvik/program/tests/program_session.h"
#include "orvik/program/tests/search_mode.h"
#include "orvik/program/tests/search_steps.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/panels/protect_dlg.h"
#include "orvik/panels/tab_atmpos_dlg.h"
#include "orvik/panels/tab_bookmark_dlg.h"
#include "orvik/panels/tab_event_dlg.h"
#include "orvik/panels/tab_log_dlg.h"
#include "orvik/panels/tab_smart_dlg.h"
#include "orvik/ui/child_view.h"
#include "libs/playback/playback.h"
#include "orvik/media/pipeline/play_engine.h"
#include "orvik/ui/dvr_tree.h"
#include "orvik/ui/frame_playback.h"
#include "orvik/ui/main_menu_bar.h"
#include "platform/ui/range_ctrls.h"
#include "platform/win/byte_order.h"
#include "platform/win/pump_wait.h"

using namespace orvik;
using programtest::ClickRow;
using programtest::Press;

namespace {

using programtest::kWaitMs;
using programtest::LocalClockOfUtc;
using programtest::LocalDay;
using programtest::LocalToday;
using programtest::MoveRecordedDay;
using programtest::SearchMode;
using programtest::WholeDay;

TEST_F(SearchMode, TheChosenCameraShowsItsRecordedMinutesAndDays) {
    EXPECT_TRUE(win::PumpWaitFor([&] { return Tile(0).hasData != 0; }, kWaitMs)) << "no day table";
    EXPECT_NE(pane->GetDlgItemText(playback::CControlPaneWnd::IDC_CAMERA_LABEL), "No Camera");
    // The demo records around the clock but for twenty minutes at noon (UTC;
    // the test runs in UTC+1 in winter).
    const CHANNEL_PLAY_INFO& t = Tile(0);
    EXPECT_NE(t.minuteFlags[9 * 60], 0);
    win::PumpWaitFor([] { return false; }, 300);  // the pane repainted
    Shot("orvik-search");

    // The pane's calendar asks for the month: today is a recorded day.
    const win::SYSTEMTIME today = LocalToday(0, 0);
    frame->GetView()->SendMessage(WM_PANE_MONTH_REQUEST, today.wYear, today.wMonth);
    tagMonthInfo month{};
    EXPECT_TRUE(win::PumpWaitFor(
        [&] {
            session->App().GetParamBlock(&month);
            return month.day[today.wDay] != 0;  // word d is day d
        },
        kWaitMs));
}

// Play from a picked minute: the tiles show the recording and the pane's
// time runs on from there; pause holds it, a step moves it on, reverse
// play runs it back, stop ends the playback.
TEST_F(SearchMode, ThePaneButtonsPlayTheRecording) {
    ASSERT_TRUE(win::PumpWaitFor([&] { return Tile(0).hasData != 0; }, kWaitMs)) << "no day table";
    PickOnTimeTable(9, 0);
    session->Recorder().ClearReceived();
    Click(playback::CControlPaneWnd::IDC_PLAY);
    EXPECT_TRUE(win::PumpWaitFor([&] { return frame->GetEngineState() != 0; }, kWaitMs));
    EXPECT_TRUE(win::PumpWaitFor([&] { return PaneTime() > "09:00:02" && PaneTime() < "09:10:00"; }, kWaitMs))
        << PaneTime();
    std::string codes;
    for (const auto& r : session->Recorder().Received()) codes += r.code + " ";
    EXPECT_NE(codes.find("33"), std::string::npos) << codes;
    Shot("orvik-search-play");

    // Steps forward show later pictures (ten a second).
    programtest::PauseStepReverseAndStop(*frame, *pane, "08:50:00");
}

// The pane's speed slider during playback: the engine takes the chosen
// speed at once, and from 4x on asks the recorder only for the key pictures
// that start a clip; below 4x it asks for more pictures again. (The pace
// itself is not timed.)
TEST_F(SearchMode, TheSpeedSliderChangesTheSpeedThePlaybackAsksFor) {
    using P = playback::CControlPaneWnd;
    ASSERT_TRUE(win::PumpWaitFor([&] { return Tile(0).hasData != 0; }, kWaitMs)) << "no day table";
    PickOnTimeTable(9, 0);
    Click(P::IDC_PLAY);
    ASSERT_TRUE(win::PumpWaitFor([&] { return frame->GetEngineState() == 4 && PaneTime() > "09:00:01"; }, kWaitMs))
        << frame->GetEngineState() << " " << PaneTime();
    CPlayEngine* engine = frame->GetPlayback() ? frame->GetPlayback()->GetEngine() : nullptr;
    ASSERT_NE(engine, nullptr);
    auto* slider = dynamic_cast<ui::CSliderCtrl*>(pane->GetDlgItem(P::IDC_SPEED));
    ASSERT_NE(slider, nullptr);
    // The request mode of the forward steps the recorder receives from now on.
    auto stepModes = [&] {
        std::set<uint32_t> modes;
        for (const auto& r : session->Recorder().ReceivedWithCode("343"))
            if (r.body.size() >= 24) modes.insert(win::LoadLE32(r.body.data() + 20));
        return modes;
    };
    const struct {
        int position;
        const char* shown;
        double speed;
        bool clipStarts;  // only the pictures that start a clip
    } speeds[] = {{6, "8", 8.0, true}, {4, "2", 2.0, false}, {0, "1/8", -8.0, false}, {3, "1", 1.0, false}};
    constexpr uint32_t kClipStarts = 2;
    for (const auto& k : speeds) {
        SCOPED_TRACE(k.shown);
        slider->SetPos(k.position);
        pane->SendMessage(ui::WM_HSCROLL, 0, static_cast<ui::LPARAM>(slider->GetSafeHwnd()));
        EXPECT_EQ(pane->GetDlgItemText(P::IDC_SPEED_BOX), k.shown);
        EXPECT_TRUE(win::PumpWaitFor([&] { return engine->GetSpeed() == k.speed; }, kWaitMs)) << engine->GetSpeed();
        // Steps asked for before the change may still reach the recorder
        // after it, more than one of them (any recorded picture ends the
        // engine's wait for its step's answer): the steps from the first one
        // of the new kind on count.
        auto newKindSeen = [&] {
            for (const uint32_t mode : stepModes())
                if ((mode == kClipStarts) == k.clipStarts) return true;
            return false;
        };
        session->Recorder().ClearReceived();
        EXPECT_TRUE(win::PumpWaitFor(newKindSeen, kWaitMs));
        session->Recorder().ClearReceived();
        EXPECT_TRUE(win::PumpWaitFor([&] { return !stepModes().empty(); }, kWaitMs));
        if (k.clipStarts) {
            EXPECT_EQ(stepModes(), std::set<uint32_t>{kClipStarts});
        } else {
            EXPECT_EQ(stepModes().count(kClipStarts), 0u);
        }
        EXPECT_EQ(frame->GetEngineState(), 4);
    }
}

// The event search asks the recorder for the day's events, lists them as
// soon as the answer came (well within the search's time-out), and a row
// plays its moment.
TEST_F(SearchMode, TheEventSearchListsTheDaysEventsAndPlaysOne) {
    EnterPage(1);
    auto* page = dynamic_cast<CTabEventDlgEx*>(Panel().GetEventTab());
    ASSERT_NE(page, nullptr);
    WholeDay(page->GetDateRange());
    ASSERT_TRUE(programtest::SearchEvents(*page));
    EXPECT_EQ(page->GetShownRows(), 7);  // the demo's seven events
    EXPECT_EQ(page->GetList().GetCellText(2, 0), "Sensor");
    Shot("orvik-search-event");

    // The first row (08:05 UTC) plays.
    ClickRow(*page, page->GetList(), 0);
    ExpectPlaying(LocalClockOfUtc(8, 5), LocalClockOfUtc(8, 15));
}

// The bookmark page lists the recorder's bookmarks and plays one.
TEST_F(SearchMode, TheBookmarkPageListsTheBookmarksAndPlaysOne) {
    EnterPage(2);
    auto* page = dynamic_cast<CTabBookMarkDlg*>(Panel().GetBookmarkTab());
    ASSERT_NE(page, nullptr);
    Press(*page, IDC_BOOKMARK_SEARCH);
    ASSERT_TRUE(win::PumpWaitFor([&] { return page->GetList().RowCountGet() == 3; }, 8000));
    Shot("orvik-search-bookmark");
    // The 09:00 UTC bookmark of camera 1.
    int row = -1;
    for (int r = 0; r < 3; ++r)
        if (page->GetList().GetCellText(1, r).endsWith(QString::fromStdString(LocalClockOfUtc(9, 0)))) row = r;
    ASSERT_GE(row, 0);
    ClickRow(*page, page->GetList(), row);
    ExpectPlaying(LocalClockOfUtc(9, 0), LocalClockOfUtc(9, 10));
}

// The demo recorder has a text input: its ATM/POS page is on, lists the
// day's transactions and plays one.
TEST_F(SearchMode, TheAtmPosPageListsTheDaysTextsAndPlaysOne) {
    EnterPage(4);
    auto* page = dynamic_cast<CTabAtmposDlgEx*>(Panel().GetAtmposTab());
    ASSERT_NE(page, nullptr);
    WholeDay(page->GetDateRange());
    ASSERT_TRUE(programtest::SearchAtmPos(*page));
    EXPECT_EQ(page->GetShownRows(), 5);
    Shot("orvik-search-atmpos");
    // The first sale, 09:20 UTC on channel 1.
    ClickRow(*page, page->GetList(), 0);
    ExpectPlaying(LocalClockOfUtc(9, 20), LocalClockOfUtc(9, 30));
}

// The smart search over the whole picture finds the demo's motion moments
// and a hit plays.
TEST_F(SearchMode, TheSmartSearchFindsTheMotionMomentsAndPlaysOne) {
    EnterPage(3);
    auto* page = dynamic_cast<CTabSmartDlgEx*>(Panel().GetSmartTab());
    ASSERT_NE(page, nullptr);
    WholeDay(page->GetDateRange());
    ASSERT_TRUE(programtest::SearchSmart(*frame, *page));
    EXPECT_EQ(page->GetHits().size(), 5u);
    Shot("orvik-search-smart");
    // The first hit, 08:10 UTC.
    ClickRow(*page, page->GetList(), 0);
    ExpectPlaying(LocalClockOfUtc(8, 9), LocalClockOfUtc(8, 20));
}

// An event of yesterday played from the event list: the view's day is the
// played one, so the periodic day request asks for yesterday, not today.
struct YesterdaySearchMode : SearchMode {
    void AdjustScenario(tk_recorder::TkScenario& s) override { MoveRecordedDay(s, 1); }
};

TEST_F(YesterdaySearchMode, ThePeriodicDayRequestAsksForTheDayBeingPlayed) {
    EnterPage(1);
    auto* page = dynamic_cast<CTabEventDlgEx*>(Panel().GetEventTab());
    ASSERT_NE(page, nullptr);
    WholeDay(page->GetDateRange(), 1);
    Press(*page, IDC_EVENT_SEARCH);
    ASSERT_TRUE(win::PumpWaitFor(
        [&] { return page->GetShownRows() == 7 && page->GetUiState() != EVENT_STATE_SEARCHING; }, 8000));
    ClickRow(*page, page->GetList(), 0);
    // The first event, 08:05 UTC.
    ASSERT_TRUE(win::PumpWaitFor(
        [&] { return PaneTime() >= LocalClockOfUtc(8, 5, 0, 1) && PaneTime() < LocalClockOfUtc(8, 15, 0, 1); },
        kWaitMs))
        << PaneTime();
    // The pane's date follows the picture shown.
    const std::string yesterday = [] {
        const win::SYSTEMTIME d = LocalDay(1, 0, 0);
        char text[32];
        std::snprintf(text, sizeof text, "%04d - %02d - %02d", d.wYear, d.wMonth, d.wDay);
        return std::string(text);
    }();
    EXPECT_TRUE(win::PumpWaitFor(
        [&] { return pane->GetDlgItemText(playback::CControlPaneWnd::IDC_DATE).toStdString() == yesterday; }, kWaitMs))
        << pane->GetDlgItemText(playback::CControlPaneWnd::IDC_DATE).toStdString();

    session->Recorder().ClearReceived();
    frame->GetView()->SendMessage(ui::WM_TIMER, CChildView::TIMER_DAY_TABLE, 0);
    ASSERT_TRUE(session->Recorder().WaitForReceived("327", 1, 10000));
    // The request carries the UTC form of the played day's local midnight.
    const win::SYSTEMTIME day = LocalDay(1, 0, 0);
    struct tm midnight {};
    midnight.tm_year = day.wYear - 1900;
    midnight.tm_mon = day.wMonth - 1;
    midnight.tm_mday = day.wDay;
    midnight.tm_isdst = -1;
    const time_t at = mktime(&midnight);
    struct tm utc {};
    gmtime_r(&at, &utc);
    const std::vector<uint8_t> body = session->Recorder().ReceivedWithCode("327")[0].body;
    ASSERT_GE(body.size(), 8u);
    EXPECT_EQ(win::LoadLE16(body.data() + 6), utc.tm_mday);
    EXPECT_EQ(win::LoadLE16(body.data() + 2), utc.tm_mon + 1);
}

// A limited user with the search right may protect: the protect dialog
// marks a span of the played day on the recorder.
struct LimitedUserSearchMode : SearchMode {
    void AdjustScenario(tk_recorder::TkScenario& s) override {
        MoveRecordedDay(s, 0);
        std::string error;
        s.accounts.clear();
        EXPECT_TRUE(tk_recorder::ApplySetting(s, "user", "admin:demo1234:limited:11111:0xFFFF", &error)) << error;
    }
};

TEST_F(LimitedUserSearchMode, TheProtectDialogMarksASpanOfThePlayedDay) {
    ASSERT_TRUE(win::PumpWaitFor([&] { return Tile(0).hasData != 0; }, kWaitMs)) << "no day table";
    PickOnTimeTable(9, 0);
    Click(playback::CControlPaneWnd::IDC_PLAY);
    ASSERT_TRUE(win::PumpWaitFor([&] { return PaneTime() > "09:00:02" && PaneTime() < "09:10:00"; }, kWaitMs));
    Click(playback::CControlPaneWnd::IDC_PAUSE);
    // Paused on a recorded picture: the playback mark (JPEG saving, print,
    // protect) is on.
    ASSERT_TRUE(
        win::PumpWaitFor([&] { return frame->GetEngineState() == 1 && frame->GetPlaybackActive() != 0; }, kWaitMs))
        << frame->GetEngineState() << " " << frame->GetPlaybackActive();
    session->AnswerOtherDialogs([](ui::CDialog& d) {
        if (d.GetTemplateId() != CProtectDlg::IDD) return ui::IDCANCEL;
        auto& protect = static_cast<CProtectDlg&>(d);
        protect.GetEndField().ChooseDuration(10 * 3600.0 / 86400.0);   // 10:00
        protect.GetStartField().ChooseDuration(9 * 3600.0 / 86400.0);  // 09:00
        d.SendMessage(ui::WM_COMMAND, CProtectDlg::IDC_PROTECT_OK, 0);
        return d.HasEnded() ? d.GetEndCode() : ui::IDCANCEL;
    });
    session->Recorder().ClearReceived();
    frame->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ID_TOOLS_PROTECT, 0), 0);
    EXPECT_TRUE(session->Recorder().WaitForReceived("785", 1, 10000));
}

// The log page of live mode asks the recorder for the day's log and lists
// what it answers; the page's wait ends on the answer.
TEST(LiveMode, TheLogPageListsTheRecordersLog) {
    programtest::SessionOptions options;
    options.adjustScenario = [](tk_recorder::TkScenario& s) { MoveRecordedDay(s, 0); };
    programtest::CProgramSession session(options);
    std::string error;
    ASSERT_TRUE(session.Start(&error)) << error;
    EXPECT_NE(programtest::SearchTodaysLog(session, 8000), nullptr);
    orvik::CMainFrame& frame = session.Frame();
    programtest::Shot(frame, "orvik-live-log");
}

}  // namespace
