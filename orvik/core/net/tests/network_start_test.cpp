// Receive threads and their stop.
#include <gtest/gtest.h>

#include "orvik/core/net/tests/net_test_env.h"

using namespace orvik;

namespace {

TEST(NetworkStart, ReceiveThreadsAreTwicePerProcessorAndTwoAtMostTen) {
    // Each row pairs a processor count with the thread total: twice the count plus two, capped at
    // ten. So 2 gives 2 * 2 + 2 = 6, while 16 would give 34 and stays at 10. A count of 0 is
    // treated as 1 and gives 4, which matters because std::thread::hardware_concurrency may return
    // 0.
    const int cases[][2] = {{1, 4}, {2, 6}, {4, 10}, {16, 10}, {0, 4}};
    for (const auto& c : cases) EXPECT_EQ(CServerControlTK::ReceiveThreadCount(c[0]), c[1]) << c[0];
}

TEST(NetworkStart, StopWakesAndJoinsEveryReceiveThreadAndTheBackupWorker) {
    auto store = nettest::MakeStore({});
    CServerControlTK tk(*store);
    std::vector<win::CWorkerThread*> started;
    win::CWorkerThread* backup = nullptr;
    TkNetworkParts parts;
    parts.makeReceiveThread = [&](CServerControlTK& owner, int) {
        auto worker = std::make_unique<clienthost::CReceiveDouble>(owner);
        started.push_back(worker.get());
        return std::unique_ptr<win::CWorkerThread>(std::move(worker));
    };
    parts.makeBackupWorker = [&](CServerControlTK&) {
        auto worker = std::make_unique<win::CWorkerThread>();  // the default loop ends on WM_QUIT
        backup = worker.get();
        return worker;
    };
    tk.SetNetworkParts(std::move(parts));
    tk.StartNetwork();
    EXPECT_EQ(tk.GetReceiveThreadTotal(),
              CServerControlTK::ReceiveThreadCount(static_cast<int>(std::thread::hardware_concurrency())));
    ASSERT_NE(backup, nullptr);
    EXPECT_EQ(backup->GetThreadPriority(), win::THREAD_PRIORITY_BELOW_NORMAL);
    // The facade owns these workers, so the raw pointers are read before StopNetwork and not after
    // it.
    for (auto* t : started) EXPECT_TRUE(t->IsStillActive());
    tk.StopNetwork();
    EXPECT_TRUE(tk.IsStopping());
    EXPECT_EQ(tk.GetReceiveThreadTotal(), 0);
}

}  // namespace
