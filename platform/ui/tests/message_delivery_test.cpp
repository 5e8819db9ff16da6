// Messages and work reaching windows on the GUI thread from workers.
#include "platform/ui/gui_thread.h"
#include "platform/ui/wnd.h"
#include "platform/win/message_queue.h"
#include "platform/win/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace ui;

// Both ids lie above WM_USER, the range left to applications, so neither can be mistaken for
// WM_TIMER, WM_SIZE or another system message handled by the same window procedure.
constexpr UINT WM_STEP = WM_USER + 10;
constexpr UINT WM_ASK = WM_USER + 11;

// Keeps what arrives in plain vectors without a lock. That works because the window procedure runs
// on the GUI thread, the same thread on which the tests read the vectors.
class RecordingWnd : public CWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        switch (msg) {
        case WM_STEP:
            steps.push_back(static_cast<int>(w));
            threads.push_back(win::GetCurrentThreadId());
            return 0;
        // The lowest bit of the answer tells where it was computed: twice w is even, and 1 is
        // added only on the GUI thread. A w of 20 gives 41 there and 40 on another thread.
        case WM_ASK: return static_cast<LRESULT>(w * 2 + (win::GetCurrentThreadId() == guiThread ? 1 : 0));
        case WM_TIMER: timers.push_back(static_cast<int>(w)); return 0;
        case WM_CREATE:
        case WM_SIZE:
        // These leave the switch instead of returning, so the base class still does its own work
        // for them after they are noted.
        case WM_DESTROY: order.push_back(msg); break;
        }
        return CWnd::WindowProc(msg, w, l);
    }
    std::vector<int> steps;
    std::vector<DWORD> threads;
    std::vector<int> timers;
    std::vector<UINT> order;
    // Taken when the object is constructed, so a RecordingWnd has to be made on the GUI thread for
    // the comparisons with it to mean anything.
    DWORD guiThread = win::GetCurrentThreadId();
};

TEST(MessageDelivery, CreateSizeDestroyArriveInOrder) {
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.Create("w", WS_OVERLAPPEDWINDOW, RECT{0, 0, 120, 80}, nullptr, 0));
    EXPECT_TRUE(win::IsWindow(wnd.m_hWnd));
    // Copied while the window lives, so the stale handle can still be tried after DestroyWindow.
    const HWND h = wnd.m_hWnd;
    wnd.DestroyWindow();
    EXPECT_EQ(wnd.order, (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_DESTROY}));
    EXPECT_FALSE(win::IsWindow(h));
    // Posting to the destroyed window fails instead of crashing.
    EXPECT_FALSE(win::PostMessage(h, WM_STEP, 1, 0));
    // A live window would answer 3 here, so 0 shows that no handler ran.
    EXPECT_EQ(win::SendMessage(h, WM_ASK, 1, 0), 0);
}

TEST(MessageDelivery, WorkerPostsArriveInOrderOnGuiThread) {
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.Create("w", WS_OVERLAPPEDWINDOW, RECT{0, 0, 50, 50}, nullptr, 0));
    const HWND h = wnd.m_hWnd;
    constexpr int kCount = 500;
    std::thread worker([h] {
        for (int i = 0; i < kCount; ++i) win::PostMessage(h, WM_STEP, static_cast<WPARAM>(i), 0);
    });
    // Joining before any message is served is possible because a post does not wait for its
    // handler. All 500 messages are queued by the time the wait below starts to deliver them.
    worker.join();
    ASSERT_TRUE(GuiWaitFor([&] { return wnd.steps.size() == kCount; }, 10000));
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(wnd.steps[i], i);
    for (DWORD t : wnd.threads) ASSERT_EQ(t, wnd.guiThread);
}

TEST(MessageDelivery, WorkerSendGetsTheGuiThreadsAnswer) {
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.Create("w", WS_OVERLAPPEDWINDOW, RECT{0, 0, 50, 50}, nullptr, 0));
    const HWND h = wnd.m_hWnd;
    // With w = 20 the handler can answer only 40 or 41, so -1 is free to mean that no answer has
    // come yet.
    std::atomic<LRESULT> answer{-1};
    std::thread worker([&] { answer = win::SendMessage(h, WM_ASK, 20, 0); });
    // The wait has to come before the join. The worker is blocked in SendMessage until this thread
    // serves the message, so joining first would leave both threads waiting for each other.
    ASSERT_TRUE(GuiWaitFor([&] { return answer.load() != -1; }, 10000));
    worker.join();
    EXPECT_EQ(answer.load(), 41);  // computed on the GUI thread
}

TEST(MessageDelivery, RunOnGuiThreadSyncAndAsync) {
    const DWORD gui = win::GetCurrentThreadId();
    std::atomic<DWORD> syncRanOn{0};
    std::atomic<int> value{0};
    std::vector<int> asyncOrder;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        RunOnGuiThread([&] { asyncOrder.push_back(1); });
        RunOnGuiThread([&] { asyncOrder.push_back(2); });
        RunOnGuiThreadSync([&] { syncRanOn = win::GetCurrentThreadId(); });
        // 42 differs from the initial 0 and from the -1 passed as second argument, so only the
        // lambda's own result can satisfy the check.
        value = CallOnGuiThread<int>([] { return 42; }, -1);
        // With a time-out the worker pumps its own messages while waiting.
        EXPECT_TRUE(RunOnGuiThreadSync([&] { asyncOrder.push_back(3); }, 10000));
        finished = true;
    });
    ASSERT_TRUE(GuiWaitFor([&] { return finished.load(); }, 10000));
    worker.join();
    EXPECT_EQ(syncRanOn.load(), gui);
    EXPECT_EQ(value.load(), 42);
    EXPECT_EQ(asyncOrder, (std::vector<int>{1, 2, 3}));
}

TEST(MessageDelivery, WindowTimerFiresAsWmTimer) {
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.Create("w", WS_OVERLAPPEDWINDOW, RECT{0, 0, 50, 50}, nullptr, 0));
    ASSERT_EQ(wnd.SetTimer(7, 20), 7u);
    // Waiting for two ticks shows that the timer repeats instead of firing once.
    ASSERT_TRUE(GuiWaitFor([&] { return wnd.timers.size() >= 2; }, 10000));
    EXPECT_TRUE(wnd.KillTimer(7));
    for (int id : wnd.timers) EXPECT_EQ(id, 7);
}

TEST(MessageDelivery, NestedWaitKeepsWindowsServed) {
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.Create("w", WS_OVERLAPPEDWINDOW, RECT{0, 0, 50, 50}, nullptr, 0));
    // A wait inside a handler still gets later messages delivered.
    bool inner = false;
    class Waiter : public CWnd {
    public:
        RecordingWnd* other = nullptr;
        bool* flag = nullptr;
        LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
            // The handler stays inside this wait until the other window has its step, so the flag
            // turns true only if messages are delivered from within a running handler.
            if (msg == WM_STEP) *flag = GuiWaitFor([&] { return other->steps.size() == 1; }, 10000);
            return CWnd::WindowProc(msg, w, l);
        }
    } waiter;
    waiter.other = &wnd;
    waiter.flag = &inner;
    ASSERT_TRUE(waiter.Create("w", WS_OVERLAPPEDWINDOW, RECT{0, 0, 50, 50}, nullptr, 0));
    // The order of the two posts matters: the waiter's message comes first, so its handler is
    // already waiting when the step for the other window is still in the queue.
    waiter.PostMessage(WM_STEP, 0, 0);
    wnd.PostMessage(WM_STEP, 5, 0);
    ASSERT_TRUE(GuiWaitFor([&] { return inner; }, 10000));
    EXPECT_EQ(wnd.steps, std::vector<int>{5});
}

}  // namespace
