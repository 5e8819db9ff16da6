// The one wait of the search pages: what ends it and how, the capture it
// holds, and a quit it meets and leaves for the program's loop.
#include <chrono>
#include <future>
#include <thread>

#include "orvik/panels/search_wait.h"
#include "orvik/panels/tests/panel_test_env.h"
#include "platform/ui/gui_thread.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"

using namespace orvik;

namespace {

// One row is one run of the wait. The step in during is queued before the wait starts and takes
// effect only because the wait dispatches GUI-thread calls, and it gets the very reply flag and
// time-out that the wait reads.
struct WaitCase {
    const char* name;
    int mode;
    bool disconnectEndsInBackup;
    // Run inside the wait (on the GUI thread).
    std::function<void(paneltest::Core&, bool& replied, std::atomic<win::DWORD>& timeout)> during;
    // Both rows that use this give 30000, the time-out a case starts with, so the clock lands
    // exactly on the limit.
    win::DWORD advanceMs;  // clock time moved on from another thread once the wait runs; 0 none
    SearchWaitEnd end;
};

TEST(SearchWait, EachEndOfTheWaitIsTold) {
    auto reply = [](paneltest::Core&, bool& replied, std::atomic<win::DWORD>&) { replied = true; };
    auto drop = [](paneltest::Core& c, bool&, std::atomic<win::DWORD>&) { c.store->SetConnectState(0, 0); };
    auto cancel = [](paneltest::Core&, bool&, std::atomic<win::DWORD>& timeout) { timeout = 0; };
    auto quit = [](paneltest::Core&, bool&, std::atomic<win::DWORD>&) { win::PostQuitMessage(5); };
    auto nothing = [](paneltest::Core&, bool&, std::atomic<win::DWORD>&) {};
    const WaitCase cases[] = {
        {"reply", MAIN_MODE_SEARCH, false, reply, 0, SearchWaitEnd::Replied},
        {"connection lost", MAIN_MODE_SEARCH, false, drop, 0, SearchWaitEnd::Disconnected},
        {"connection lost in backup playback", MAIN_MODE_BACKUP, false, drop, 30000, SearchWaitEnd::TimedOut},
        {"connection lost in backup, rule says it ends", MAIN_MODE_BACKUP, true, drop, 0, SearchWaitEnd::Disconnected},
        {"time-out on the clock", MAIN_MODE_SEARCH, false, nothing, 30000, SearchWaitEnd::TimedOut},
        {"cancel sets the time-out to 0", MAIN_MODE_SEARCH, false, cancel, 0, SearchWaitEnd::TimedOut},
        {"quit", MAIN_MODE_SEARCH, false, quit, 0, SearchWaitEnd::Quit},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        paneltest::Core core;
        // Site 0 starts in state 3, so that drop's state 0 is a change that comes while the wait
        // is running.
        core.store->SetConnectState(0, 3);
        clienthost::CRecordingPanelHost host(*core.store, core.control);
        host.mainMode = c.mode;
        paneltest::ViewStandIn page;
        ASSERT_TRUE(page.Create(101, nullptr));
        // Time on this clock moves only through Advance. A row with advanceMs 0 therefore cannot
        // run out of its 30000 ms and has to end by its own step.
        win::CManualClock clock;
        win::CScopedClock installed(&clock);
        bool replied = false;
        std::atomic<win::DWORD> timeout{30000};
        ui::CWnd* captureDuring = nullptr;
        std::promise<void> ranInside;
        // The lambda holds locals of this iteration by reference, so it has to run before the
        // iteration ends. The capture it reads shows that it ran inside the wait: it is the page
        // then and null afterwards.
        ui::RunOnGuiThread([&] {
            captureDuring = ui::CWnd::GetCapture();
            c.during(core, replied, timeout);
            ranInside.set_value();
        });
        std::thread mover;
        if (c.advanceMs) {
            // The clock moves only once the wait has run the case's step.
            mover = std::thread([&, ran = ranInside.get_future()] {
                ASSERT_EQ(ran.wait_for(std::chrono::seconds(10)), std::future_status::ready);
                // The clock must have its waiter before it is moved, or the time would pass before
                // the wait had begun to measure it.
                ASSERT_TRUE(clock.WaitForWaiters(1, 10000));
                // In two steps, 29999 and then 1, the clock passes through the last millisecond
                // before the limit.
                clock.Advance(c.advanceMs - 1);
                clock.Advance(1);
            });
        }
        SearchWaitRules rules;
        rules.site = 0;
        rules.disconnectEndsInBackup = c.disconnectEndsInBackup;
        rules.capture = &page;
        const SearchWaitEnd end = WaitForSearchReply(
            host, rules, [&] { return replied; }, timeout);
        // The thread uses the clock and the case by reference, and destroying a joinable
        // std::thread ends the program. Rows that move no clock leave mover empty, hence the
        // check.
        if (mover.joinable()) mover.join();
        EXPECT_EQ(static_cast<int>(end), static_cast<int>(c.end));
        EXPECT_EQ(captureDuring, &page);
        EXPECT_EQ(ui::CWnd::GetCapture(), nullptr);
        // A quit stays queued for the program's loop.
        win::MSG msg{};
        // Removing the message matters as much as finding it: a quit left in the queue would still
        // be there for the wait of a following row.
        const bool quitLeft = win::PeekMessage(&msg, 0, win::WM_QUIT, win::WM_QUIT, win::PM_REMOVE) != 0;
        EXPECT_EQ(quitLeft, c.end == SearchWaitEnd::Quit);
        if (quitLeft) {
            EXPECT_EQ(msg.wParam, 5u);
        }
    }
}

TEST(SearchWait, TheTimeOutIsNotReachedAMillisecondEarly) {
    paneltest::Core core;
    core.store->SetConnectState(0, 3);
    clienthost::CRecordingPanelHost host(*core.store, core.control);
    win::CManualClock clock;
    win::CScopedClock installed(&clock);
    std::atomic<win::DWORD> timeout{10000};
    // Starts false, so a mover that gives up before its second look also fails the test.
    std::atomic<bool> stillWaiting{false};
    std::thread mover([&] {
        ASSERT_TRUE(clock.WaitForWaiters(1, 10000));
        // One short of the 10000 ms time-out.
        clock.Advance(9999);
        // The wait looks again within a millisecond of real time.
        stillWaiting = clock.WaitForWaiters(1, 100);
        // This millisecond completes the 10000. The reply test below answers false throughout, so
        // the time-out is left to end the wait.
        clock.Advance(1);
    });
    SearchWaitRules rules;
    rules.site = 0;
    EXPECT_EQ(static_cast<int>(WaitForSearchReply(
                  host, rules, [] { return false; }, timeout)),
              static_cast<int>(SearchWaitEnd::TimedOut));
    mover.join();
    EXPECT_TRUE(stillWaiting);
}

}  // namespace
