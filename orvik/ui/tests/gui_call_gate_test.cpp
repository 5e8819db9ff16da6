// Work of other threads on the GUI thread: it runs there and the caller
// waits for it; a closed gate runs nothing more and releases its waiters,
// so the GUI thread may wait for those threads without waiting on itself.
#include "orvik/ui/gui_call_gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/ui/gui_thread.h"

using orvik::CGuiCallGate;

TEST(GuiCallGate, AnotherThreadsWorkRunsOnTheGuiThreadAndItsValueComesBack) {
    CGuiCallGate gate;
    std::atomic<bool> ranOnGui{false}, finished{false};
    int value = 0;
    std::thread worker([&] {
        value = gate.Call(
            [&] {
                ranOnGui = ui::IsGuiThread();
                return 42;
            },
            -1);
        finished = true;
    });
    EXPECT_TRUE(ui::GuiWaitFor([&] { return finished.load(); }, 5000));
    worker.join();
    EXPECT_TRUE(ranOnGui);
    EXPECT_EQ(value, 42);
    // On the GUI thread the work runs at once.
    EXPECT_EQ(gate.Call([] { return 7; }, -1), 7);
}

TEST(GuiCallGate, ClosingReleasesAWaiterWhileTheGuiThreadIsBusyAndDropsItsWork) {
    CGuiCallGate gate;
    std::atomic<bool> calling{false}, ran{false};
    std::atomic<int> result{-2};
    std::thread worker([&] {
        calling = true;
        result = gate.Run([&] { ran = true; }) ? 1 : 0;
    });
    // The GUI thread serves nothing meanwhile, as during a shutdown.
    while (!calling.load()) std::this_thread::yield();
    gate.Close();
    worker.join();
    EXPECT_EQ(result.load(), 0);
    ui::GuiWaitFor([] { return false; }, 50);
    EXPECT_FALSE(ran);
    // Nothing runs once closed, neither waited for nor queued.
    EXPECT_FALSE(gate.Run([&] { ran = true; }));
    gate.Post([&] { ran = true; });
    ui::GuiWaitFor([] { return false; }, 50);
    EXPECT_FALSE(ran);
}
