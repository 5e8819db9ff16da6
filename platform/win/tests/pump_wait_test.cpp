#include "platform/win/message_queue.h"
#include "platform/win/message_target.h"
#include "platform/win/pump_wait.h"
#include "platform/win/sync.h"
#include "platform/win/worker_thread.h"
#include "thread_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace win;
using testsupport::FunctionTarget;

namespace {

TEST(PumpWait, ServesMessagesToOwnTargetsWhileWaiting) {
    // The thread we wait for can only finish by sending to us.
    std::atomic<bool> done{false};
    FunctionTarget here([&](UINT msg, WPARAM w, LPARAM) -> LRESULT { return msg == WM_APP ? w + 1 : 0; });
    ASSERT_TRUE(here.Create());
    const HWND hwnd = here.GetSafeHwnd();
    std::atomic<LRESULT> answer{0};
    std::atomic<int> posted{0};
    FunctionTarget counter([&](UINT msg, WPARAM, LPARAM) -> LRESULT { return msg == WM_APP + 1 ? ++posted : 0; });
    ASSERT_TRUE(counter.Create());
    const HWND counterHwnd = counter.GetSafeHwnd();
    std::thread other([&] {
        PostMessage(counterHwnd, WM_APP + 1, 0, 0);
        answer = SendMessage(hwnd, WM_APP, 41, 0);
        done = true;
    });
    EXPECT_TRUE(PumpWaitFor([&] { return done.load(); }, 10000));
    other.join();
    EXPECT_EQ(answer.load(), 42);
    EXPECT_EQ(posted.load(), 1);
}

TEST(PumpWait, GivesUpAtTheTimeOut) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(PumpWaitFor([] { return false; }, 30));
    const auto spent = std::chrono::steady_clock::now() - start;
    EXPECT_GE(spent, std::chrono::milliseconds(30));
    EXPECT_LT(spent, std::chrono::seconds(5));
    EXPECT_TRUE(PumpWaitFor([] { return true; }, 0));
}

TEST(PumpWait, QuitMetWhileWaitingStaysForTheThreadsLoop) {
    struct Worker : CWorkerThread {
        std::atomic<int> handled{0};
        std::atomic<bool> waitEnded{false};
        void OnThreadMessage(UINT msg, WPARAM, LPARAM) override {
            if (msg == WM_APP) {
                // A nested wait that sees WM_QUIT leaves it queued.
                PumpSleep(50);
                waitEnded = true;
            } else if (msg == WM_APP + 1) {
                ++handled;
            }
        }
    } worker;
    ASSERT_TRUE(worker.CreateThread(CREATE_SUSPENDED));
    worker.PostThreadMessage(WM_APP, 0, 0);
    worker.PostThreadMessage(WM_APP + 1, 0, 0);  // thread messages are served by the nested wait
    worker.PostThreadMessage(WM_QUIT, 5, 0);
    worker.PostThreadMessage(WM_APP + 1, 0, 0);  // behind the quit: never handled
    worker.ResumeThread();
    ASSERT_TRUE(worker.Join(10000));
    EXPECT_TRUE(worker.waitEnded.load());
    EXPECT_EQ(worker.handled.load(), 1);
    EXPECT_EQ(worker.GetExitCode(), 5u);
}

}  // namespace
