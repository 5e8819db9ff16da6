// The search pages of the program (event, log, bookmark and protect list,
// smart, ATM/POS) against a recorder that answers badly: with nothing, with
// damaged records, late (within and beyond the page's wait), or by dropping
// the connection. Each page shows what the recorder's whole records hold or
// its "nothing found" message, never hangs past its wait, and takes the next
// search.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <string>

#include "orvik/program/tests/program_session.h"
#include "orvik/program/tests/search_mode.h"
#include "orvik/panels/tab_atmpos_dlg.h"
#include "orvik/panels/tab_bookmark_dlg.h"
#include "orvik/panels/tab_event_dlg.h"
#include "orvik/panels/tab_log_dlg.h"
#include "orvik/panels/tab_smart_dlg.h"
#include "platform/ui/gui_thread.h"
#include "platform/win/pump_wait.h"

using namespace orvik;

namespace {

using programtest::kWaitMs;
using programtest::MoveRecordedDay;
using programtest::Press;
using programtest::SearchMode;
using programtest::WholeDay;

enum class Kind { Event, Log, Bookmark, Protect, Smart, AtmPos };

// What a recorder does to the answer of one search kind.
enum class Answer {
    Empty,        // no record at all
    CountBeyond,  // the count promises more records than follow
    CutRecord,    // the body ends inside its last record
    Garbage,      // junk records behind a true count
    LateWithin,   // later than at once, well within the page's wait
    LateBeyond,   // after the page's wait (shortened for the test)
    Drop,         // the connection closes in the middle of the answer
};

// How late the answers are, and how short a page's wait is made for
// LateBeyond: far apart, so that no machine's speed blurs them.
constexpr int kLateWithinMs = 2500;
constexpr int kLateBeyondMs = 6000;
constexpr win::DWORD kShortWaitMs = 800;

struct KindFacts {
    const char* name;
    const char* reply;     // the recorder's answer
    const char* request;   // the request that starts the search
    int rows;              // what the demo's recorder answers
    int cutRows;           // what is left when each answer ends inside its last record
    const char* noneText;  // the message of an empty answer ("" none)
};

KindFacts FactsOf(Kind k) {
    switch (k) {
    case Kind::Event: return {"Event", "722", "721", 7, 6, "No event exists."};
    case Kind::Log: return {"Log", "752", "751", 12, 11, "No data exists !"};
    case Kind::Bookmark: return {"Bookmark", "772", "771", 3, 2, ""};
    case Kind::Protect: return {"Protect", "782", "781", 2, 1, ""};
    // One answer a minute, one hit in each of the two minutes with a hit.
    case Kind::Smart: return {"Smart", "352", "35", 2, 0, ""}; ;
    case Kind::AtmPos: return {"AtmPos", "854", "851", 5, 4, "No event exists."};
    }
    return {};
}

const char* NameOf(Answer a) {
    switch (a) {
    case Answer::Empty: return "Empty";
    case Answer::CountBeyond: return "CountBeyond";
    case Answer::CutRecord: return "CutRecord";
    case Answer::Garbage: return "Garbage";
    case Answer::LateWithin: return "LateWithin";
    case Answer::LateBeyond: return "LateBeyond";
    case Answer::Drop: return "Drop";
    }
    return "";
}

struct Case {
    Kind kind;
    Answer answer;
};

void PrintTo(const Case& c, std::ostream* out) { *out << FactsOf(c.kind).name << " " << NameOf(c.answer); }

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return std::string(FactsOf(info.param.kind).name) + NameOf(info.param.answer);
}

// One search page as the test drives it.
struct PageUnderTest {
    ui::CWnd* page = nullptr;
    std::function<int()> rows;
    std::function<bool()> idle;  // no search runs
    CSkinButton* searchButton = nullptr;
    std::function<void()> search;             // the user presses Search
    std::function<void()> cancel;             // the user presses Cancel
    std::atomic<win::DWORD>* wait = nullptr;  // the page's wait (null: it has none)
    CExtGridList* list = nullptr;             // its result list

    // Idle with Search usable. A page that needs a right of the site is
    // disabled while the site is not connected, and its Search with it.
    bool ready() const { return idle() && searchButton->IsWindowEnabled(); }
};

struct BadAnswer : SearchMode, ::testing::WithParamInterface<Case> {
    KindFacts facts = FactsOf(GetParam().kind);

    // The log page is a page of live mode: the program stays there for it.
    void SetUp() override {
        StartProgram();
        if (!HasFatalFailure() && GetParam().kind != Kind::Log) EnterSearchMode();
    }

    void AdjustScenario(tk_recorder::TkScenario& s) override {
        MoveRecordedDay(s, 0);
        std::string error;
        const std::string reply = facts.reply;
        if (GetParam().kind == Kind::Protect) {
            // The protected ranges are listed for a limited user with the search right.
            s.accounts.clear();
            EXPECT_TRUE(tk_recorder::ApplySetting(s, "user", "admin:demo1234:limited:11111:0xFFFF", &error)) << error;
        }
        auto fault = [&](const std::string& f) {
            EXPECT_TRUE(tk_recorder::ApplySetting(s, "fault", f, &error)) << error;
        };
        switch (GetParam().answer) {
        case Answer::Empty:
            s.searchRecords = 0;
            s.events.clear();
            s.logs.clear();
            s.bookmarks.clear();
            s.protectedRanges.clear();
            s.smartHits.clear();
            s.atmPos.clear();
            break;
        case Answer::CountBeyond: fault("count-beyond@" + reply); break;
        case Answer::CutRecord: fault("cut-record@" + reply); break;
        case Answer::Garbage: fault("garbage-records@" + reply); break;
        case Answer::LateWithin:
        case Answer::LateBeyond:
            fault("late@" + reply);
            s.lateMs = GetParam().answer == Answer::LateWithin ? kLateWithinMs : kLateBeyondMs;
            break;
        case Answer::Drop: fault("close-mid-message@" + reply); break;
        }
    }

    // The page of the case's kind, opened as the user opens it, its range
    // set (the smart search to four minutes around two of its hits).
    PageUnderTest Open() {
        PageUnderTest p;
        switch (GetParam().kind) {
        case Kind::Event: {
            EnterPage(1);
            auto* page = dynamic_cast<CTabEventDlgEx*>(Panel().GetEventTab());
            if (!page) return p;
            WholeDay(page->GetDateRange());
            p = {page,
                 [page] { return page->GetShownRows(); },
                 [page] { return !page->IsSearching(); },
                 &page->GetSearchButton(),
                 [page] { Press(*page, IDC_EVENT_SEARCH); },
                 [page] { Press(*page, IDC_EVENT_CANCEL); },
                 &page->Timeout(),
                 &page->GetList()};
            break;
        }
        case Kind::Log: {
            CDVRTree* tree = frame->GetLiveTree();
            if (!tree || !win::PumpWaitFor([&] { return tree->FindSiteItem(0) != nullptr; }, kWaitMs)) return p;
            tree->SelectItem(tree->FindSiteItem(0));
            Panel().m_wndTabLive.ClickTab(2);
            auto* page = dynamic_cast<CTabLogDlgEx*>(Panel().GetLogTab());
            if (!page) return p;
            WholeDay(page->GetDateRange());
            // The records found (the list shows them a page at a time).
            p = {page,
                 [page] { return static_cast<int>(page->GetResultCount()); },
                 [page] { return !page->IsSearching(); },
                 &page->GetSearchButton(),
                 [page] { Press(*page, IDC_LOG_SEARCH); },
                 [page] { Press(*page, IDC_LOG_CANCEL); },
                 &page->Timeout(),
                 &page->GetList()};
            break;
        }
        case Kind::Bookmark:
        case Kind::Protect: {
            EnterPage(2);
            auto* page = dynamic_cast<CTabBookMarkDlg*>(Panel().GetBookmarkTab());
            if (!page) return p;
            if (GetParam().kind == Kind::Protect) {
                // The user chooses the protected ranges in the list-kind box.
                page->GetKindList().SetCurSel(BOOKMARK_KIND_PROTECT);
                page->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(IDC_BOOKMARK_KIND, ui::CBN_SELCHANGE),
                                  static_cast<ui::LPARAM>(page->GetKindList().GetSafeHwnd()));
                if (page->GetKind() != BOOKMARK_KIND_PROTECT) return p;
            }
            // The page waits for its answer inside the press.
            p = {page,
                 [page] { return page->GetList().RowCountGet(); },
                 [] { return true; },
                 &page->GetSearchButton(),
                 [page] { Press(*page, IDC_BOOKMARK_SEARCH); },
                 [] {},
                 &page->Timeout(),
                 &page->GetList()};
            break;
        }
        case Kind::Smart: {
            EnterPage(3);
            auto* page = dynamic_cast<CTabSmartDlgEx*>(Panel().GetSmartTab());
            if (!page) return p;
            // 08:09-08:13 UTC holds the hits of 08:10 and 08:11:30.
            page->GetDateRange().SetRange(programtest::LocalOfUtc(8, 9), programtest::LocalOfUtc(8, 13));
            frame->SelectWholeSmartArea(1);
            page->EnterAreaEditState();
            p = {page,
                 [page] { return page->GetList().RowCountGet(); },
                 [page] { return !page->IsRunning() && page->GetUiState() == SMART_STATE_READY; },
                 &page->GetSearchButton(),
                 [page] { Press(*page, IDC_SMART_SEARCH); },
                 [page] { Press(*page, IDC_SMART_CANCEL); },
                 nullptr,
                 &page->GetList()};
            break;
        }
        case Kind::AtmPos: {
            EnterPage(4);
            auto* page = dynamic_cast<CTabAtmposDlgEx*>(Panel().GetAtmposTab());
            if (!page) return p;
            WholeDay(page->GetDateRange());
            p = {page,
                 [page] { return page->GetShownRows(); },
                 [page] { return page->GetUiState() != ATMPOS_STATE_SEARCHING; },
                 &page->GetSearchButton(),
                 [page] { Press(*page, IDC_ATMPOS_SEARCH); },
                 [page] { Press(*page, IDC_ATMPOS_CANCEL); },
                 &page->Timeout(),
                 &page->GetList()};
            break;
        }
        }
        return p;
    }

    // Searches and waits until the page is idle again: at once for the
    // pages that wait for their answer inside the press, else within the
    // generous limit.
    bool SearchUntilIdle(PageUnderTest& p) {
        p.search();
        return win::PumpWaitFor([&] { return p.ready(); }, 2 * kWaitMs);
    }

    void Reconnect() {
        CDVRTree* tree = frame->GetLiveTree();
        ASSERT_NE(tree, nullptr);
        ASSERT_TRUE(win::PumpWaitFor([&] { return tree->FindSiteItem(0) != nullptr; }, kWaitMs));
        tree->SelectItem(tree->FindSiteItem(0));
        tree->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(CDVRTree::ID_CONNECT, 0), 0);
        ASSERT_TRUE(session->WaitLoggedOn(0, kWaitMs));
    }

    // After a reconnection: search mode again (the log page is a live-mode
    // page) and the page opened anew; a search without a wait, which runs
    // on until the user cancels it, is cancelled.
    void ReopenAfterReconnect(PageUnderTest& p) {
        if (GetParam().kind != Kind::Log) EnterSearchMode();
        p = Open();
        ASSERT_NE(p.page, nullptr);
        if (!p.wait) p.cancel();
    }

    bool ShowedBox(const char* text) {
        for (const auto& box : session->Modal().boxes)
            if (box.text == QString::fromUtf8(text)) return true;
        return false;
    }

    size_t Requests() {
        size_t n = 0;
        for (const auto& r : session->Recorder().Received())
            if (r.code.rfind(facts.request, 0) == 0) ++n;
        return n;
    }
};

TEST_P(BadAnswer, ThePageShowsWhatItCanAndTakesTheNextSearch) {
    PageUnderTest p = Open();
    ASSERT_NE(p.page, nullptr);
    ASSERT_TRUE(win::PumpWaitFor([&] { return p.ready(); }, kWaitMs));
    const Answer answer = GetParam().answer;

    if (answer == Answer::LateBeyond) {
        ASSERT_NE(p.wait, nullptr);
        // The press sets the page's wait; this shortens it while it runs.
        std::atomic<win::DWORD>* wait = p.wait;
        ui::RunOnGuiThread([wait] { wait->store(kShortWaitMs); });
    }
    if (answer == Answer::Drop && !p.wait) {
        // A search without a wait runs on until the user cancels it.
        p.search();
    } else if (answer == Answer::Drop) {
        // The wait ends with the connection; Search comes back with the
        // site's rights after the reconnection below.
        p.search();
        ASSERT_TRUE(win::PumpWaitFor([&] { return p.idle(); }, 2 * kWaitMs)) << "the page hangs";
    } else {
        ASSERT_TRUE(SearchUntilIdle(p)) << "the page hangs";
    }

    switch (answer) {
    case Answer::Empty:
        EXPECT_EQ(p.rows(), 0);
        if (*facts.noneText) {
            EXPECT_TRUE(win::PumpWaitFor([&] { return ShowedBox(facts.noneText); }, kWaitMs));
        }
        Shot((std::string("orvik-search-") + facts.name + "-empty").c_str());
        break;
    case Answer::CountBeyond:
    case Answer::LateWithin:
        EXPECT_TRUE(win::PumpWaitFor([&] { return p.rows() == facts.rows; }, kWaitMs)) << p.rows();
        break;
    case Answer::CutRecord:
        // The records before the cut one.
        EXPECT_TRUE(win::PumpWaitFor([&] { return p.rows() == facts.cutRows; }, kWaitMs)) << p.rows();
        break;
    case Answer::Garbage:
        // Whatever the junk reads as, a row of it is clicked without harm.
        win::PumpWaitFor([] { return false; }, 500);
        Shot((std::string("orvik-search-") + facts.name + "-garbage").c_str());
        if (p.rows() > 0) {
            programtest::ClickRow(*p.page, *p.list, 0);
            win::PumpWaitFor([] { return false; }, 1000);
        }
        break;
    case Answer::LateBeyond:
        // The wait ended on its time-out: nothing shown.
        EXPECT_EQ(p.rows(), 0);
        break;
    case Answer::Drop:
        // The wait ended with the connection; the user connects again
        // from the site tree rather than wait a minute for the reconnect.
        ASSERT_TRUE(win::PumpWaitFor([&] { return frame->GetSiteStore().GetConnectState(0) == 0; }, kWaitMs));
        Reconnect();
        break;
    }

    // The page takes the next search, and the recorder is asked again.
    if (answer == Answer::Drop) {
        ASSERT_NO_FATAL_FAILURE(ReopenAfterReconnect(p));
    }
    const size_t asked = Requests();
    ASSERT_TRUE(win::PumpWaitFor([&] { return p.ready(); }, kWaitMs));
    if (answer == Answer::Drop) {
        // The recorder is asked again. It drops this answer too; what the
        // page then shows depends on when the program's own reconnection,
        // a minute after the first drop, comes, so it is not checked here.
        p.search();
        EXPECT_TRUE(win::PumpWaitFor([&] { return Requests() > asked; }, kWaitMs));
        if (!p.wait) p.cancel();
    } else {
        ASSERT_TRUE(SearchUntilIdle(p)) << "the page hangs on the next search";
        // The recorder notes the request on its own thread, and the page
        // can end the search on the first search's late answer before that.
        EXPECT_TRUE(win::PumpWaitFor([&] { return Requests() > asked; }, kWaitMs));
    }
    if (answer == Answer::LateBeyond || answer == Answer::LateWithin) {
        EXPECT_TRUE(win::PumpWaitFor([&] { return p.rows() == facts.rows; }, kWaitMs)) << p.rows();
    }
    EXPECT_TRUE(frame->IsWindow());
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (Kind k : {Kind::Event, Kind::Log, Kind::Bookmark, Kind::Protect, Kind::Smart, Kind::AtmPos})
        for (Answer a : {Answer::Empty, Answer::CountBeyond, Answer::CutRecord, Answer::Garbage, Answer::LateWithin,
                         Answer::LateBeyond, Answer::Drop})
            if (!(k == Kind::Smart && a == Answer::LateBeyond))  // the smart search has no wait to pass
                cases.push_back({k, a});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(SearchPages, BadAnswer, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
