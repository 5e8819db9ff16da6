#include "platform/win/last_error.h"
#include "platform/win/message_queue.h"
#include "platform/win/pump_wait.h"
#include "platform/win/sync.h"
#include "platform/win/worker_thread.h"
#include "platform/win/tests/thread_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace win;

namespace {

// Records every thread message it gets, in order.
class RecordingWorker : public CWorkerThread {
public:
    void OnThreadMessage(UINT msg, WPARAM w, LPARAM l) override {
        std::lock_guard<std::mutex> lock(mutex);
        got.push_back({msg, w, l});
    }
    struct Item {
        UINT msg;
        WPARAM w;
        LPARAM l;
    };
    std::mutex mutex;
    std::vector<Item> got;
};

// The wake-up hook a GUI loop installs, here setting an event.
struct EventWaker : IThreadDispatcher {
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    ~EventWaker() override { CloseHandle(event); }
    void WakeUp() override { SetEvent(event); }
};

TEST(MessageQueue, ThreadMessagesKeepEachPostersOrderAcrossThreads) {
    RecordingWorker worker;
    ASSERT_TRUE(worker.CreateThread(CREATE_SUSPENDED));
    constexpr int kPosters = 4, kEach = 500;
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([&, p] {
            for (int i = 0; i < kEach; ++i)
                ASSERT_TRUE(PostThreadMessage(worker.m_nThreadID, WM_APP + p, static_cast<WPARAM>(i), 0));
        });
    }
    for (auto& t : posters) t.join();
    worker.ResumeThread();  // posted while suspended: nothing is lost
    ASSERT_TRUE(worker.QuitAndJoin(10000));
    std::vector<int> next(kPosters, 0);
    for (const auto& item : worker.got) {
        const int p = static_cast<int>(item.msg - WM_APP);
        ASSERT_GE(p, 0);
        ASSERT_LT(p, kPosters);
        EXPECT_EQ(item.w, static_cast<WPARAM>(next[p]));
        ++next[p];
    }
    for (int p = 0; p < kPosters; ++p) EXPECT_EQ(next[p], kEach);
}

TEST(MessageQueue, PeekWithRangeLeavesOtherMessagesQueued) {
    const DWORD self = GetCurrentThreadId();
    for (UINT m : {WM_USER + 1, WM_APP + 1, WM_USER + 2, WM_APP + 1, WM_USER + 3})
        ASSERT_TRUE(PostThreadMessage(self, m, m, 0));
    MSG msg;
    // Not removed: the same message twice.
    ASSERT_TRUE(PeekMessage(&msg, 0, WM_APP + 1, WM_APP + 1, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessage(&msg, 0, WM_APP + 1, WM_APP + 1, PM_NOREMOVE));
    int taken = 0;
    while (PeekMessage(&msg, 0, WM_APP + 1, WM_APP + 1, PM_REMOVE)) {
        EXPECT_EQ(msg.message, WM_APP + 1);
        EXPECT_EQ(msg.hwnd, 0u);
        ++taken;
    }
    EXPECT_EQ(taken, 2);
    std::vector<UINT> rest;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) rest.push_back(msg.message);
    EXPECT_EQ(rest, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
}

// A thread takes over everything posted to it at once and looks through
// what it holds before what came later: filters still find the oldest match.
TEST(MessageQueue, FiltersFindMessagesTakenOverEarlierBeforeLaterOnes) {
    const DWORD self = GetCurrentThreadId();
    constexpr UINT kUser = WM_USER + 1, kApp = WM_APP + 1;
    ASSERT_TRUE(PostThreadMessage(self, kUser, 1, 0));
    ASSERT_TRUE(PostThreadMessage(self, kApp, 1, 0));
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, kApp, kApp, PM_REMOVE));  // the user message stays held
    EXPECT_EQ(msg.wParam, 1u);
    ASSERT_TRUE(PostThreadMessage(self, kApp, 2, 0));
    ASSERT_TRUE(PostThreadMessage(self, kUser, 2, 0));
    struct Step {
        UINT filter;
        UINT remove;
        UINT message;
        WPARAM wParam;
    };
    for (const Step step : {Step{kUser, PM_NOREMOVE, kUser, 1}, Step{kApp, PM_REMOVE, kApp, 2},
                            Step{0, PM_REMOVE, kUser, 1}, Step{0, PM_REMOVE, kUser, 2}}) {
        ASSERT_TRUE(PeekMessage(&msg, 0, step.filter, step.filter, step.remove));
        EXPECT_EQ(msg.message, step.message);
        EXPECT_EQ(msg.wParam, step.wParam);
    }
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
}

// A message sent from another thread is handled before the posted ones the
// thread already holds.
TEST(MessageQueue, SentMessagesComeBeforePostedOnesAlreadyTakenOver) {
    std::vector<std::string> order;
    testsupport::FunctionTarget target([&](UINT, WPARAM, LPARAM) -> LRESULT {
        order.push_back("sent");
        return 5;
    });
    ASSERT_TRUE(target.Create());
    // The wake-up hook tells when the send has come.
    EventWaker waker;
    SetThreadDispatcher(&waker);
    const DWORD self = GetCurrentThreadId();
    ASSERT_TRUE(PostThreadMessage(self, WM_APP, 1, 0));
    ASSERT_TRUE(PostThreadMessage(self, WM_APP, 2, 0));
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u);
    ResetEvent(waker.event);
    std::atomic<LRESULT> answer{0};
    std::thread sender([&] { answer = SendMessage(target.GetSafeHwnd(), WM_APP + 2, 0, 0); });
    EXPECT_EQ(WaitForSingleObject(waker.event, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    order.push_back("posted " + std::to_string(msg.wParam));
    PumpWaitFor([&] { return answer.load() != 0; }, 10000);  // serves the send if it is still waiting
    sender.join();
    EXPECT_EQ(order, (std::vector<std::string>{"sent", "posted 2"}));
    EXPECT_EQ(answer, 5);
    SetThreadDispatcher(nullptr);
    target.Destroy();
}

// Posting to a thread whose queue ended and that made a new one reaches the
// new queue.
TEST(MessageQueue, PostsReachAQueueMadeAnewOnTheSameThread) {
    HANDLE ready = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE posted = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::atomic<DWORD> id{0};
    std::vector<WPARAM> got;
    std::thread owner([&] {
        MSG msg;
        for (int round = 0; round < 2; ++round) {
            PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE);  // makes the queue
            id = GetCurrentThreadId();
            SetEvent(ready);
            if (WaitForSingleObject(posted, 10000) != WAIT_OBJECT_0) break;
            if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) got.push_back(msg.wParam);
            queue::ReleaseCurrentQueue();
        }
    });
    for (WPARAM round = 1; round <= 2; ++round) {
        ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
        EXPECT_TRUE(PostThreadMessage(id, WM_APP, round, 0));
        SetEvent(posted);
    }
    owner.join();
    EXPECT_EQ(got, (std::vector<WPARAM>{1, 2}));
    CloseHandle(ready);
    CloseHandle(posted);
}

TEST(MessageQueue, QuitEndsTheLoopWithItsExitCode) {
    struct Cases {
        bool byQuit;
        DWORD expected;
    };
    for (const Cases c : {Cases{true, 7}, Cases{false, 0}}) {
        RecordingWorker worker;
        ASSERT_TRUE(worker.CreateThread());
        EXPECT_TRUE(worker.IsStillActive());
        EXPECT_EQ(worker.GetExitCode(), STILL_ACTIVE);
        if (c.byQuit) worker.PostThreadMessage(WM_QUIT, 7, 0);
        else worker.SetStopFlag();
        ASSERT_TRUE(worker.Join(10000));
        EXPECT_FALSE(worker.IsStillActive());
        EXPECT_EQ(worker.GetExitCode(), c.expected);
        DWORD code = 0;
        ASSERT_TRUE(GetExitCodeThread(worker.m_hThread, &code));
        EXPECT_EQ(code, c.expected);
    }
}

TEST(MessageQueue, PostQuitMessageComesAfterPostedMessages) {
    const DWORD self = GetCurrentThreadId();
    PostQuitMessage(3);
    PostThreadMessage(self, WM_APP, 1, 0);
    MSG msg;
    ASSERT_EQ(GetMessage(&msg, 0, 0, 0), 1);
    EXPECT_EQ(msg.message, WM_APP);
    ASSERT_EQ(GetMessage(&msg, 0, 0, 0), 0);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
}

TEST(MessageQueue, AFullQueueRefusesFurtherPostsAndRecovers) {
    RecordingWorker worker;
    ASSERT_TRUE(worker.CreateThread(CREATE_SUSPENDED));
    for (DWORD i = 0; i < POSTED_MESSAGE_LIMIT; ++i) ASSERT_TRUE(worker.PostThreadMessage(WM_APP, i, 0));
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessage(worker.m_nThreadID, WM_APP, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
    worker.ResumeThread();
    // Once drained, posting works again; the quit lands behind the backlog.
    while (!worker.PostThreadMessage(WM_QUIT, 0, 0)) Sleep(1);
    ASSERT_TRUE(worker.Join(30000));
    EXPECT_EQ(worker.got.size(), POSTED_MESSAGE_LIMIT);
}

// The owner takes messages off the queue's count many at a time; the limit
// still counts exactly what is left.
TEST(MessageQueue, TheLimitCountsWhatIsLeftAfterTheOwnerTookSome) {
    const DWORD self = GetCurrentThreadId();
    for (DWORD i = 0; i < POSTED_MESSAGE_LIMIT; ++i) ASSERT_TRUE(PostThreadMessage(self, WM_APP, i, 0));
    MSG msg;
    for (DWORD i = 0; i < 10; ++i) {
        ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.wParam, i);
    }
    for (DWORD i = 0; i < 10; ++i) EXPECT_TRUE(PostThreadMessage(self, WM_APP + 1, i, 0)) << i;
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessage(self, WM_APP + 1, 10, 0));
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
    DWORD left = 0;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) ++left;
    EXPECT_EQ(left, POSTED_MESSAGE_LIMIT);
    EXPECT_TRUE(PostThreadMessage(self, WM_APP, 0, 0));
    EXPECT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
}

TEST(MessageQueue, BadTargetsFailCleanly) {
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessage(0xFFFFFF00u, WM_APP, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
    MSG msg;
    EXPECT_EQ(GetMessage(&msg, 0xFFFFFF00u, 0, 0), -1);
    EXPECT_EQ(GetMessage(nullptr, 0, 0, 0), -1);
    EXPECT_FALSE(PeekMessage(nullptr, 0, 0, 0, PM_REMOVE));

    // A thread that has ended takes no more messages.
    RecordingWorker worker;
    ASSERT_TRUE(worker.CreateThread());
    ASSERT_TRUE(worker.QuitAndJoin(10000));
    EXPECT_FALSE(PostThreadMessage(worker.m_nThreadID, WM_APP, 0, 0));
}

TEST(MessageQueue, ThreadIdsAreStableAndDistinct) {
    const DWORD self = GetCurrentThreadId();
    EXPECT_NE(self, 0u);
    EXPECT_EQ(GetCurrentThreadId(), self);
    DWORD other = 0;
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, self);

    RecordingWorker worker;
    ASSERT_TRUE(worker.CreateThread(CREATE_SUSPENDED));
    const DWORD before = worker.m_nThreadID;
    struct Probe : CWorkerThread {
        std::atomic<DWORD> seen{0};
        BOOL InitInstance() override {
            seen = GetCurrentThreadId();
            return FALSE;
        }
    } probe;
    ASSERT_TRUE(probe.CreateThread());
    ASSERT_TRUE(probe.Join(10000));
    EXPECT_EQ(probe.seen.load(), probe.m_nThreadID);
    worker.ResumeThread();
    EXPECT_EQ(worker.m_nThreadID, before);
    ASSERT_TRUE(worker.QuitAndJoin(10000));
}

// The wake-up hook a GUI loop installs: called when work arrives, and the
// loop drains the queue on its own thread.
TEST(MessageQueue, DispatcherIsWokenForPostsAndTimers) {
    EventWaker waker;
    SetThreadDispatcher(&waker);
    const DWORD self = GetCurrentThreadId();
    std::thread([&] { PostThreadMessage(self, WM_APP + 9, 42, 0); }).join();
    EXPECT_EQ(WaitForSingleObject(waker.event, 10000), WAIT_OBJECT_0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_APP + 9);
    EXPECT_EQ(msg.wParam, 42u);
    EXPECT_EQ(GetQueueTimerDelay(), INFINITE);
    SetThreadDispatcher(nullptr);
}

}  // namespace
