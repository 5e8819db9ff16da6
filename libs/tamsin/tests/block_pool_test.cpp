#include "libs/tamsin/block_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "libs/tamsin/completion_port.h"
#include "libs/tamsin/tamsin.h"

using tamsin::CBlockPool;

TEST(BlockPool, BlocksHoldTheirWholeRecordWithoutTouchingNeighbours) {
    CBlockPool pool(300, CBlockPool::SizeFor<CONNECTION_CONTEXT>());
    std::vector<CONNECTION_CONTEXT*> taken;
    for (int i = 0; i < 300; ++i) {
        auto* c = static_cast<CONNECTION_CONTEXT*>(pool.Take());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % alignof(CONNECTION_CONTEXT), 0u);
        std::memset(c, 0xA5, sizeof *c);  // the last field too
        c->socket = static_cast<win::DWORD>(i);
        taken.push_back(c);
    }
    EXPECT_EQ(pool.Take(), nullptr);
    EXPECT_EQ(pool.UsedCount(), 300u);
    // Giving back and taking again must still hand out distinct, intact blocks.
    for (int i = 0; i < 300; i += 2) pool.GiveBack(taken[i]);
    std::set<void*> again;
    for (int i = 0; i < 150; ++i) again.insert(pool.Take());
    EXPECT_EQ(again.size(), 150u);
    EXPECT_EQ(again.count(nullptr), 0u);
    EXPECT_EQ(pool.Take(), nullptr);
    for (int i = 1; i < 300; i += 2) {
        EXPECT_EQ(taken[i]->socket, static_cast<win::DWORD>(i));
        EXPECT_EQ(taken[i]->receiveBlock, taken[1]->receiveBlock);  // same fill pattern
    }
}

TEST(BlockPool, ForeignAndRepeatedGiveBacksAreIgnored) {
    CBlockPool pool(2, CBlockPool::SizeFor<IO_BLOCK>());
    void* a = pool.Take();
    ASSERT_NE(a, nullptr);
    int outside = 0;
    pool.GiveBack(&outside);
    pool.GiveBack(static_cast<char*>(a) + 8);  // inside a block, not its start
    pool.GiveBack(nullptr);
    EXPECT_EQ(pool.UsedCount(), 1u);
    pool.GiveBack(a);
    pool.GiveBack(a);
    EXPECT_EQ(pool.UsedCount(), 0u);
    void* x = pool.Take();
    void* y = pool.Take();
    EXPECT_NE(x, y);
    EXPECT_EQ(pool.Take(), nullptr);
    EXPECT_EQ(pool.IndexOf(x) + pool.IndexOf(y), 1);
}

TEST(BlockPool, GivenBackBlocksComeFirstLastOneFirstThenTheUntakenInOrder) {
    CBlockPool pool(4, CBlockPool::SizeFor<IO_BLOCK>());
    void* b[3];
    for (int i = 0; i < 3; ++i) {
        b[i] = pool.Take();
        EXPECT_EQ(pool.IndexOf(b[i]), i);
    }
    pool.GiveBack(b[0]);
    pool.GiveBack(b[2]);
    std::memset(b[2], 0x5A, sizeof(IO_BLOCK));
    auto* again = static_cast<const unsigned char*>(pool.Take());
    EXPECT_EQ(again, b[2]);
    EXPECT_EQ(again[0], 0) << "a block is handed out cleared";
    EXPECT_EQ(pool.Take(), b[0]);
    EXPECT_EQ(pool.IndexOf(pool.Take()), 3);
    EXPECT_EQ(pool.Take(), nullptr);
    EXPECT_EQ(pool.UsedCount(), 4u);

    CBlockPool empty(0, CBlockPool::SizeFor<IO_BLOCK>());
    EXPECT_EQ(empty.Take(), nullptr);
}

TEST(CompletionPort, PostedRoomSendMergingAndPurge) {
    tamsin::CCompletionPort port(2, 2);
    tamsin::Completion posted;
    posted.key = 7;
    EXPECT_TRUE(port.PushPosted(posted));
    EXPECT_TRUE(port.PushPosted(posted));
    EXPECT_FALSE(port.PushPosted(posted));  // the posted room is used up

    tamsin::Completion send;
    send.connection = 1;
    send.send = true;
    send.bytes = 10;
    port.PushIo(send);
    send.bytes = 20;
    port.PushIo(send);  // merged into the waiting one
    tamsin::Completion receive;
    receive.connection = 0;
    receive.bytes = 4;
    port.PushIo(receive);
    port.PushIo(tamsin::Completion{});  // no slot: dropped

    tamsin::Completion out;
    ASSERT_TRUE(port.Pop(out));
    EXPECT_EQ(out.key, 7u);
    ASSERT_TRUE(port.Pop(out));
    EXPECT_EQ(out.key, 7u);
    port.Purge(1);
    ASSERT_TRUE(port.Pop(out));
    EXPECT_EQ(out.connection, 0);
    EXPECT_EQ(out.bytes, 4u);
    EXPECT_TRUE(port.PushPosted(posted));  // room is back
    port.Shutdown();
    EXPECT_FALSE(port.Pop(out));
}

// A receive that a taking thread armed and that completed at once stays with
// that thread; when the thread takes another packet first, a waiter is woken
// for it then.
TEST(CompletionPort, AReceiveArmedByATakingThreadWakesNoOtherWaiter) {
    tamsin::CCompletionPort port(2, 2);
    tamsin::Completion posted;
    posted.key = 7;
    ASSERT_TRUE(port.PushPosted(posted));
    tamsin::Completion out;
    ASSERT_TRUE(port.Pop(out));  // this thread now takes packets from the port

    std::atomic<int> otherGot{-2};
    std::thread other([&] {
        tamsin::Completion got;
        if (port.Pop(got)) otherGot = got.connection;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (port.Waiters() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_EQ(port.Waiters(), 1);

    tamsin::Completion receive;
    receive.connection = 0;
    port.PushIo(receive);
    EXPECT_EQ(port.Wakes(), 0u);
    ASSERT_TRUE(port.Pop(out));
    EXPECT_EQ(out.connection, 0);

    port.PushIo(receive);
    receive.connection = 1;
    port.PushIo(receive);
    EXPECT_EQ(port.Wakes(), 0u);
    ASSERT_TRUE(port.Pop(out));  // takes connection 0 and hands connection 1 on
    EXPECT_EQ(out.connection, 0);
    EXPECT_EQ(port.Wakes(), 1u);
    other.join();
    EXPECT_EQ(otherGot.load(), 1);
    port.Shutdown();
}

// Waiters are woken newest first; a packet goes to the thread that went to
// wait last, the others sleep on.
TEST(CompletionPort, TheNewestWaiterTakesTheNextPacket) {
    tamsin::CCompletionPort port(1, 4);
    std::atomic<int> got[2] = {-1, -1};
    auto waiter = [&](int who) {
        tamsin::Completion c;
        if (port.Pop(c)) got[who] = int(c.key);
    };
    auto waitFor = [&](int waiters) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (port.Waiters() < waiters && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        return port.Waiters() == waiters;
    };
    std::thread first(waiter, 0);
    ASSERT_TRUE(waitFor(1));
    std::thread second(waiter, 1);
    ASSERT_TRUE(waitFor(2));

    tamsin::Completion posted;
    posted.key = 10;
    ASSERT_TRUE(port.PushPosted(posted));
    second.join();
    EXPECT_EQ(got[1].load(), 10);
    EXPECT_EQ(got[0].load(), -1);
    EXPECT_EQ(port.Waiters(), 1);

    posted.key = 11;
    ASSERT_TRUE(port.PushPosted(posted));
    first.join();
    EXPECT_EQ(got[0].load(), 11);
    EXPECT_EQ(port.Wakes(), 2u);
    port.Shutdown();
}

// Shutting down wakes every waiter, which then fail.
TEST(CompletionPort, ShutdownReleasesEveryWaiter) {
    tamsin::CCompletionPort port(1, 1);
    std::atomic<int> failed{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            tamsin::Completion c;
            if (!port.Pop(c)) ++failed;
        });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (port.Waiters() < 3 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_EQ(port.Waiters(), 3);
    port.Shutdown();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(failed.load(), 3);
    EXPECT_EQ(port.Waiters(), 0);
}
