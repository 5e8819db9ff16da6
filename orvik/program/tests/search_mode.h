#pragma once
// Search mode of the real program against the demo's simulated recorder:
// the recorded day moved to the day the test runs on, search ranges of a
// whole local day, and a fixture with the program in search mode, the demo
// recorder connected and its first camera chosen.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>

#include "common/controls/grid_list.h"
#include "orvik/core/site_info.h"
#include "orvik/program/tests/program_session.h"
#include "orvik/program/tests/search_steps.h"
#include "orvik/panels/search_date_range.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/dvr_tree.h"
#include "platform/win/pump_wait.h"

namespace programtest {

using namespace orvik;

inline constexpr win::DWORD kWaitMs = kSearchWaitMs;

// The demo's recorder with its recorded day, and every scripted record,
// moved to the local day the test runs on, `daysBack` days before (the
// pane opens on today's local date).
inline void MoveRecordedDay(tk_recorder::TkScenario& s, int daysBack) {
    const time_t now = std::time(nullptr);
    struct tm local{};
    localtime_r(&now, &local);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    const int64_t day = static_cast<int64_t>(timegm(&local)) - int64_t(daysBack) * 86400;
    const auto shift = static_cast<uint32_t>(day - s.recordDate);  // modulo 2^32
    s.recordDate = day;
    for (auto& e : s.events) e.time += shift;
    for (auto& b : s.bookmarks) b.time += shift;
    for (auto& p : s.protectedRanges) p.start += shift, p.end += shift;
    for (auto& t : s.atmPos) t.time += shift;
    for (uint32_t& h : s.smartHits) h += shift;
}

inline win::SYSTEMTIME LocalDay(int daysBack, int hour, int minute) {
    win::SYSTEMTIME t = LocalSystemTime(std::time(nullptr) - time_t(daysBack) * 86400);
    t.wHour = static_cast<win::WORD>(hour);
    t.wMinute = static_cast<win::WORD>(minute);
    t.wSecond = 0;
    return t;
}

inline win::SYSTEMTIME LocalToday(int hour, int minute) { return LocalDay(0, hour, minute); }

// A search page's range set to the whole of a day.
inline void WholeDay(CSearchDateRange& range, int daysBack = 0) {
    win::SYSTEMTIME end = LocalDay(daysBack, 23, 59);
    end.wSecond = 59;
    range.SetRange(LocalDay(daysBack, 0, 0), end);
}

// The program in search mode with the demo recorder connected and its
// first camera chosen.
struct SearchMode : ::testing::Test {
    std::unique_ptr<programtest::CProgramSession> session;
    orvik::CMainFrame* frame = nullptr;
    ui::CWnd* pane = nullptr;

    virtual void AdjustScenario(tk_recorder::TkScenario& s) { MoveRecordedDay(s, 0); }

    void SetUp() override {
        StartProgram();
        if (!HasFatalFailure()) EnterSearchMode();
    }

    // The program with the demo recorder connected and showing live video.
    void StartProgram() {
        programtest::SessionOptions options;
        options.adjustScenario = [this](tk_recorder::TkScenario& s) { AdjustScenario(s); };
        session = std::make_unique<programtest::CProgramSession>(options);
        std::string error;
        ASSERT_TRUE(session->Start(&error)) << error;
        frame = &session->Frame();
        orvik::CSiteInfo& store = frame->GetSiteStore();
        ASSERT_TRUE(win::PumpWaitFor([&] { return store.GetConnectState(0) != 0 && store.GetTileMap().GetKeyFrameSeen(0); },
                                     kWaitMs));
    }

    // Search mode with the site's first camera chosen, as the user gets there.
    void EnterSearchMode() {
        ASSERT_NO_FATAL_FAILURE(SwitchToSearchMode(*frame));
        pane = PaneOf(*frame);
        ASSERT_NE(pane, nullptr);
        // The user picks the site's first camera in the search tree.
        orvik::CDVRTree* tree = frame->GetSearchTree();
        ASSERT_NE(tree, nullptr);
        ASSERT_TRUE(win::PumpWaitFor([&] { return tree->FindCameraItem(0, 0) != nullptr; }, kWaitMs));
        tree->SelectItem(tree->FindCameraItem(0, 0));
    }

    const CHANNEL_PLAY_INFO& Tile(int tile) { return session->App().GetTileTable()->channel[tile]; }
    void Click(int id) { Press(*pane, id); }
    std::string PaneTime() { return programtest::PaneTime(*pane); }
    CTabDlg& Panel() { return *frame->GetView()->GetTabDlg(); }
    void EnterPage(int index) { EnterSearchPage(Panel(), index); }
    void Shot(const std::string& name) { programtest::Shot(*frame, name); }
    // The engine plays and the pane shows a time in [from, to).
    void ExpectPlaying(const std::string& from, const std::string& to) {
        EXPECT_TRUE(win::PumpWaitFor([&] { return frame->GetEngineState() != 0; }, kWaitMs));
        EXPECT_TRUE(win::PumpWaitFor([&] { return PaneTime() >= from && PaneTime() < to; }, kWaitMs)) << PaneTime();
    }
    // What the pane tells the view when the user puts the time-table cursor
    // on a minute.
    void PickOnTimeTable(const win::SYSTEMTIME& at) {
        static win::SYSTEMTIME posted;
        posted = at;
        frame->GetView()->SendMessage(WM_PANE_SET_TIME, reinterpret_cast<win::WPARAM>(&posted), 0);
    }
};

}  // namespace programtest
