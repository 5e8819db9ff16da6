#include "pexton/core/thread_queue.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <thread>

namespace pexton {
namespace {

bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

TEST(ThreadQueue, OrderWakeHandleQuitAndClose) {
    CThreadQueue q;
    ASSERT_GE(q.WaitHandle(), 0);
    EXPECT_FALSE(Readable(q.WaitHandle()));
    ASSERT_TRUE(q.Post(1112, 7, 0));
    ASSERT_TRUE(q.Post(1281, 0, 9));
    EXPECT_TRUE(Readable(q.WaitHandle()));
    ThreadMessage m;
    ASSERT_TRUE(q.Peek(&m));
    EXPECT_EQ(m.message, 1112u);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_TRUE(Readable(q.WaitHandle()));
    ASSERT_TRUE(q.Get(&m));
    EXPECT_EQ(m.lParam, 9);
    EXPECT_FALSE(Readable(q.WaitHandle()));
    EXPECT_FALSE(q.Peek(&m));

    // Get waits for a post from another thread; WM_QUIT ends the loop.
    std::thread poster([&] { q.Post(WM_QUIT, 0, 0); });
    EXPECT_FALSE(q.Get(&m));
    EXPECT_EQ(m.message, WM_QUIT);
    poster.join();

    q.Post(5, 1, 2);
    auto rest = q.Close();
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest.front().message, 5u);
    EXPECT_FALSE(q.Post(6, 0, 0));
    EXPECT_FALSE(Readable(q.WaitHandle()));
}

}  // namespace
}  // namespace pexton
