/*
 * Drives the frame pool along the path a picture takes: a decoder paints a work buffer, Store
 * trades that buffer for another and puts the picture in a channel's slot, and Fetch lends the
 * slot's picture to a reader until Release. Paint writes a pattern that follows from a seed kept
 * in the first four bytes, so Intact and SeedOf can later tell which picture a buffer holds.
 * CFrameHold does the fetch and, at the end of its scope, the release. Because Store changes what
 * a work index points to, the tests ask GetWorkBuffer again before painting.
 */
#include "common/media/frame_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "platform/win/last_error.h"

namespace media {
namespace {

// A small picture whose every byte is derived from one seed, so that a torn
// or overwritten picture shows.
constexpr uint32_t kW = 64, kH = 48;
// 64 * 48 * 3 / 2 = 4608 bytes, one full luma plane and two chroma planes of a quarter of its
// size, as in 4:2:0.
constexpr size_t kBytes = kW * kH * 3 / 2;

// Byte i behind the seed is the low byte of seed * 31 + i * 7; with seed 5, byte 4 is 155 + 28 =
// 183.
void Paint(uint8_t* p, uint32_t seed) {
    std::memcpy(p, &seed, 4);
    for (size_t i = 4; i < kBytes; ++i) p[i] = uint8_t(seed * 31 + i * 7);
}

// The seed is read from the buffer itself, so a caller need not know which picture it got. The
// check stops at the first byte that does not fit that seed. seedOut is set even when the check
// then fails.
bool Intact(const uint8_t* p, uint32_t* seedOut = nullptr) {
    uint32_t seed;
    std::memcpy(&seed, p, 4);
    if (seedOut) *seedOut = seed;
    for (size_t i = 4; i < kBytes; ++i)
        if (p[i] != uint8_t(seed * 31 + i * 7)) return false;
    return true;
}

// Looks at nothing past the first four bytes, which is enough where another Paint would have put
// in another seed.
uint32_t SeedOf(const uint8_t* p) {
    uint32_t seed;
    std::memcpy(&seed, p, 4);
    return seed;
}

class FramePool : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests can count on an allocated
    // pool.
    void SetUp() override { ASSERT_TRUE(pool.Allocate()); }
    void StorePicture(int work, int ch, uint32_t seed) {
        Paint(pool.GetWorkBuffer(work), seed);
        // Kind 1 and time 1000 + seed are what a later Fetch has to report. A failing ASSERT
        // leaves only this helper; the calling test goes on.
        ASSERT_TRUE(pool.Store(work, ch, kW, kH, 1, 1000 + seed));
    }
    CFramePool pool;
};

TEST(FramePoolLifecycle, UnallocatedPoolStoresNothingAndFreeThenAllocateGivesAnEmptyPool) {
    // A pool of its own, since the fixture's pool is already allocated when a test body begins.
    CFramePool pool;
    // Nines, so that the zeros Fetch must write when it has no picture can be told from values it
    // left alone.
    uint32_t w = 9, h = 9, kind = 9, time = 9;
    EXPECT_EQ(pool.GetWorkBuffer(0), nullptr);
    EXPECT_FALSE(pool.Store(1, 0, kW, kH, 0, 0));
    EXPECT_EQ(pool.Fetch(0, &w, &h, &kind, &time), nullptr);
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(h, 0u);

    ASSERT_TRUE(pool.Allocate());
    Paint(pool.GetWorkBuffer(1), 5);
    ASSERT_TRUE(pool.Store(1, 7, kW, kH, 0, 0));
    pool.Free();
    EXPECT_EQ(pool.Fetch(7, &w, &h, nullptr, nullptr), nullptr);
    // Allocating again must not bring the picture with seed 5 back: channel 7 gives null and width
    // 0 until the next store.
    ASSERT_TRUE(pool.Allocate());
    EXPECT_EQ(pool.Fetch(7, &w, &h, nullptr, nullptr), nullptr);
    EXPECT_EQ(w, 0u);
    Paint(pool.GetWorkBuffer(1), 6);
    EXPECT_TRUE(pool.Store(1, 7, kW, kH, 0, 0));
    CFrameHold hold(pool, 7);
    ASSERT_NE(hold.picture(), nullptr);
    EXPECT_EQ(SeedOf(hold.picture()), 6u);
    // Work indexes therefore run from 0 to 10 and channels from 0 to 63, which makes 11 and 64 the
    // first values out of range in the tests below.
    EXPECT_EQ(pool.GetWorkCount(), 11);
    EXPECT_EQ(pool.GetSlotCount(), 64);
}

TEST_F(FramePool, WorkBuffersAreAlignedAndDistinct) {
    std::set<uint8_t*> seen;
    for (int i = 0; i < CFramePool::kWorkBuffers; ++i) {
        uint8_t* p = pool.GetWorkBuffer(i);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u);
        seen.insert(p);
    }
    // Two indexes sharing one buffer would collapse in the set and leave it smaller than the
    // count.
    EXPECT_EQ(seen.size(), size_t(CFramePool::kWorkBuffers));
    EXPECT_EQ(pool.GetWorkBuffer(-1), nullptr);
    EXPECT_EQ(pool.GetWorkBuffer(11), nullptr);
}

// The picture is handed over by pointer: the buffer painted as work buffer 3 is the very one Fetch
// returns for channel 12, and index 3 gets another in exchange. A pointer taken from GetWorkBuffer
// therefore no longer belongs to the decoder after Store.
TEST_F(FramePool, StoreHandsThePictureOverByExchangeAndFetchReportsIt) {
    uint8_t* first = pool.GetWorkBuffer(3);
    StorePicture(3, 12, 42);
    uint8_t* back = pool.GetWorkBuffer(3);
    EXPECT_NE(back, first);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(back) % 32, 0u);
    uint32_t w = 0, h = 0, kind = 0, time = 0;
    const uint8_t* p = pool.Fetch(12, &w, &h, &kind, &time);
    EXPECT_EQ(p, first);
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    EXPECT_EQ(kind, 1u);
    EXPECT_EQ(time, 1042u);
    EXPECT_TRUE(Intact(p));
    // Without this release the channel's buffer would still be held, and the stores below could
    // not hand it back.
    pool.Release(p);

    // Two stores without a fetch between swap the same two buffers.
    StorePicture(3, 12, 43);
    EXPECT_EQ(pool.GetWorkBuffer(3), first);
    StorePicture(3, 12, 44);
    EXPECT_EQ(pool.GetWorkBuffer(3), back);
}

// A store takes one of three ways (the channel's first picture, a picture
// no one holds, a picture a reader holds); each must report every value it
// was given, and hand back to the decoder a buffer no one shows.
TEST_F(FramePool, EveryWayOfStoringReportsAllItsValues) {
    struct Case {
        const char* way;
        bool holdBefore;
        uint32_t w, h, kind, frameTime, arrival;
    };
    // The rows run in order on channel 20 and build on each other: the second finds the first
    // row's picture released, the third holds the second row's picture across its own store, and
    // the fourth finds the third row's picture released.
    const Case cases[] = {
        {"first picture of the channel", false, 352, 240, 3, 1001, 5001},
        {"over a picture no one holds", false, 704, 480, 4, 1002, 5002},
        {"over a picture a reader holds", true, 2592, 1952, 5, 1003, 5003},
        {"again over a picture no one holds", false, 0, 0, 6, 1004, 0},
        {"with the largest times", false, 352, 240, 7, 0xFFFFFFFFu, 0xFFFFFFFEu},
    };
    uint32_t seed = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        const uint8_t* held = nullptr;
        // This is the picture of the row before; the store has to leave its buffer alone and bring
        // in another one.
        if (c.holdBefore) held = pool.Fetch(20, nullptr, nullptr, nullptr, nullptr);
        uint8_t* decoded = pool.GetWorkBuffer(4);
        Paint(decoded, ++seed);
        ASSERT_TRUE(pool.Store(4, 20, c.w, c.h, c.kind, c.frameTime, c.arrival));
        EXPECT_NE(pool.GetWorkBuffer(4), decoded);
        if (held) {
            EXPECT_NE(pool.GetWorkBuffer(4), held);
        }

        // The start values of 1 show up if a stored width, height or arrival of 0 is not reported.
        uint32_t w = 1, h = 1, kind = 0, frameTime = 0, arrival = 1;
        const uint8_t* p = pool.Fetch(20, &w, &h, &kind, &frameTime, &arrival);
        EXPECT_EQ(p, decoded);
        EXPECT_EQ(SeedOf(p), seed);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(frameTime, c.frameTime);
        EXPECT_EQ(arrival, c.arrival);
        pool.Release(p);
        // The hold comes off by pointer, although the channel has moved on to a newer picture
        // since it was taken.
        if (held) pool.Release(held);
    }
}

// Channel 0 gets two readers on two different pictures, seeds 1 and 2. Then 37 stores go round
// work indexes 1 to 3, and no buffer seen behind those indexes may be one of the two held.
TEST_F(FramePool, HeldPicturesAreNeverGivenToADecoderUntilLetGo) {
    StorePicture(1, 0, 1);
    CFrameHold display(pool, 0);
    StorePicture(2, 0, 2);
    CFrameHold print(pool, 0);
    // A hold stays on the picture it was taken on and does not follow the channel to a newer one.
    ASSERT_NE(display.picture(), print.picture());
    std::set<const uint8_t*> handedOut;
    for (uint32_t seed = 3; seed < 40; ++seed) {
        StorePicture(int(seed % 3) + 1, 0, seed);
        for (int i = 1; i <= 3; ++i) handedOut.insert(pool.GetWorkBuffer(i));
    }
    EXPECT_EQ(handedOut.count(display.picture()), 0u);
    EXPECT_EQ(handedOut.count(print.picture()), 0u);
    EXPECT_EQ(SeedOf(display.picture()), 1u);
    EXPECT_EQ(SeedOf(print.picture()), 2u);
    EXPECT_TRUE(Intact(display.picture()));
    EXPECT_TRUE(Intact(print.picture()));
}

// Holds are kept per channel: letting go of one channel's picture, while it
// is still that channel's newest, leaves another channel's hold in force.
TEST_F(FramePool, LettingGoOfOneChannelLeavesTheHoldOfAnother) {
    StorePicture(1, 0, 1);
    StorePicture(2, 1, 2);
    CFrameHold kept(pool, 1);
    { CFrameHold dropped(pool, 0); }
    std::set<const uint8_t*> handedOut;
    for (uint32_t seed = 3; seed < 20; ++seed) {
        // Odd seeds go to channel 1 through work buffer 2, even ones to channel 0 through work
        // buffer 1, so both channels keep changing while the hold stands.
        StorePicture(int(seed % 2) + 1, int(seed % 2), seed);
        for (int i = 1; i <= 2; ++i) handedOut.insert(pool.GetWorkBuffer(i));
    }
    EXPECT_EQ(handedOut.count(kept.picture()), 0u);
    EXPECT_EQ(SeedOf(kept.picture()), 2u);
    EXPECT_TRUE(Intact(kept.picture()));
}

TEST_F(FramePool, ReleasedBuffersComeBackSoTheBufferSetStaysBounded) {
    std::set<const uint8_t*> everyBuffer;
    // Each round holds its picture twice, replaces it while it is held, and lets both holds go at
    // the end of the round. If a release were lost, the replaced buffer could not come back and
    // the set would grow with the rounds.
    for (uint32_t round = 0; round < 50; ++round) {
        StorePicture(1, 4, round);
        CFrameHold a(pool, 4);
        CFrameHold b(pool, 4);  // two readers of one picture
        StorePicture(1, 4, round + 1000);
        everyBuffer.insert(a.picture());
        everyBuffer.insert(pool.GetWorkBuffer(1));
        EXPECT_EQ(SeedOf(a.picture()), round);
    }
    // Work buffer, slot block and the two spares at most.
    EXPECT_LE(everyBuffer.size(), 4u);
}

// Holds taken and let go in a shuffled order on every channel, while the
// stores pass hundreds of buffers around (more holds are taken than let go,
// so stores over held pictures keep bringing new buffers): every hold must
// come off the buffer it was taken on, wherever that buffer went since, and
// in the end no channel is left held.
TEST_F(FramePool, EveryHoldComesOffWhicheverChannelsItsBufferCrossed) {
    // The fixed start value gives the same steps on each run. The shift below drops the low bits,
    // which repeat after short periods in this kind of generator.
    uint32_t rng = 12345;
    auto next = [&rng](uint32_t n) {
        rng = rng * 1103515245u + 12345u;
        return (rng >> 8) % n;
    };
    struct Taken {
        const uint8_t* picture;
        uint32_t seed;
    };
    std::vector<Taken> taken;
    for (uint32_t step = 0; step < 4000; ++step) {
        const int ch = int(next(CFramePool::kChannels));
        // Of the five outcomes two store, two fetch and one releases, so holds pile up: about 1600
        // fetch steps against about 800 release steps in 4000.
        const uint32_t what = next(5);
        if (what < 2) {
            StorePicture(int(next(10)) + 1, ch, step);
        } else if (what < 4) {
            // A channel nothing was stored to yet gives null, and then there is no hold to record.
            if (const uint8_t* p = pool.Fetch(ch, nullptr, nullptr, nullptr, nullptr)) taken.push_back({p, SeedOf(p)});
        } else if (!taken.empty()) {
            // A random entry and not the newest, so that many buffers are released long after
            // their channel has moved on.
            const size_t i = next(uint32_t(taken.size()));
            // Seeds are step numbers and so do not repeat here; a changed seed means that a store
            // painted a held buffer.
            ASSERT_EQ(SeedOf(taken[i].picture), taken[i].seed) << "a held picture was written over";
            pool.Release(taken[i].picture);
            taken.erase(taken.begin() + std::ptrdiff_t(i));
        }
    }
    std::set<const uint8_t*> buffers;
    for (const Taken& t : taken) buffers.insert(t.picture);
    EXPECT_GT(buffers.size(), 300u);  // the stores did bring many buffers
    for (const Taken& t : taken) {
        ASSERT_EQ(SeedOf(t.picture), t.seed) << "a held picture was written over";
        pool.Release(t.picture);
    }

    // Unheld, two stores swap the same two buffers on every channel.
    for (int ch = 0; ch < CFramePool::kChannels; ++ch) {
        SCOPED_TRACE(ch);
        uint8_t* mine = pool.GetWorkBuffer(1);
        // The first store puts mine into the slot and brings out the slot's buffer; the second
        // trades them back.
        StorePicture(1, ch, 1);
        StorePicture(1, ch, 2);
        EXPECT_EQ(pool.GetWorkBuffer(1), mine);
    }
}

// Unlike after Free, Fetch still returns a pointer, so a reader has to take width and height 0 as
// the sign that there is no picture, and the pointer is released as usual.
TEST_F(FramePool, ClearAllKeepsBuffersButShowsNothing) {
    StorePicture(5, 9, 77);
    pool.ClearAll();
    uint32_t w = 1, h = 1;
    const uint8_t* p = pool.Fetch(9, &w, &h, nullptr, nullptr);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(h, 0u);
    pool.Release(p);
}

TEST_F(FramePool, BadArgumentsAreRefusedAndTheChannelKeepsItsPicture) {
    StorePicture(1, 2, 5);
    struct Case {
        int work, ch;
        uint32_t w, h;
    };
    // The first two sizes lie just past the limit of 2592 x 1952, the third has an odd width, and
    // the fourth a height of 0 beside a real width, whereas 0 x 0 is accepted in the storing test
    // above. The last four step one past either end of the work and channel ranges.
    for (const Case c : {Case{1, 2, 2594, 1952}, Case{1, 2, 2592, 1954}, Case{1, 2, 351, 240}, Case{1, 2, 352, 0},
                         Case{11, 2, 352, 240}, Case{-1, 2, 352, 240}, Case{1, 64, 352, 240}, Case{1, -1, 352, 240}}) {
        SCOPED_TRACE(std::to_string(c.work) + " " + std::to_string(c.ch) + " " + std::to_string(c.w) + "x" +
                     std::to_string(c.h));
        EXPECT_FALSE(pool.Store(c.work, c.ch, c.w, c.h, 0, 0));
        EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);
    }
    // The limits themselves are accepted. The picture goes to channel 3 so that channel 2 keeps
    // the one checked next.
    EXPECT_TRUE(pool.Store(1, 3, 2592, 1952, 0, 0));
    CFrameHold hold(pool, 2);
    EXPECT_EQ(SeedOf(hold.picture()), 5u);
    EXPECT_EQ(hold.width(), kW);
    uint32_t w = 1;
    EXPECT_EQ(pool.Fetch(64, &w, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(w, 0u);
    pool.Release(reinterpret_cast<const uint8_t*>(&w));  // not a pool buffer: ignored
}

TEST_F(FramePool, ConcurrentStoresAndFetchesNeverShowATornPicture) {
    constexpr int kChannels = 3;
    constexpr int kWriters = 4;        // receive threads, work buffers 1..4
    constexpr int kSharedWriters = 2;  // users of work buffer 0
    constexpr int kStores = 300;
    std::atomic<bool> torn{false};
    // Set to the full count of 6 before any thread starts, so that the readers, which start first,
    // do not see 0 and leave early.
    std::atomic<int> writersLeft{kWriters + kSharedWriters};
    std::atomic<uint64_t> readsWithPicture{0};
    auto writer = [&](int work, uint32_t base) {
        for (uint32_t i = 0; i < kStores; ++i) {
            const int ch = int(i % kChannels);
            if (work == 0) {
                // The lock must span both the paint and the store: two threads reach one buffer
                // through index 0, and Store changes which buffer that index means. Indexes 1 to 4
                // have one thread each and need no lock.
                std::lock_guard<std::mutex> shared(pool.SharedWorkLock());
                Paint(pool.GetWorkBuffer(0), base + i);
                pool.Store(0, ch, kW, kH, 0, 0);
            } else {
                Paint(pool.GetWorkBuffer(work), base + i);
                pool.Store(work, ch, kW, kH, 0, 0);
            }
        }
        --writersLeft;
    };
    auto reader = [&] {
        while (writersLeft > 0) {
            for (int ch = 0; ch < kChannels; ++ch) {
                // Made anew for each channel, so the hold is let go before the next channel is
                // read, also on the continue.
                CFrameHold hold(pool, ch);
                if (!hold.picture()) continue;
                ++readsWithPicture;
                // Read it twice, slowly: a decoder writing into it would show.
                uint32_t seed1 = 0, seed2 = 0;
                const bool ok1 = Intact(hold.picture(), &seed1);
                std::this_thread::yield();
                const bool ok2 = Intact(hold.picture(), &seed2);
                // Comparing the seeds catches a full repaint between the two passes, when each
                // pass alone would find an intact picture.
                if (!ok1 || !ok2 || seed1 != seed2) torn = true;
            }
        }
    };
    std::vector<std::thread> threads;
    for (int r = 0; r < 3; ++r) threads.emplace_back(reader);
    // The shifted bases keep the writers' seeds apart: each writer uses 300 values, far fewer than
    // the 1 << 20 between neighbouring bases.
    for (int w = 1; w <= kWriters; ++w) threads.emplace_back(writer, w, uint32_t(w) << 20);
    for (int s = 0; s < kSharedWriters; ++s) threads.emplace_back(writer, 0, uint32_t(16 + s) << 20);
    for (auto& t : threads) t.join();
    EXPECT_FALSE(torn);
    // Without a single read the torn check would pass and prove nothing.
    EXPECT_GT(readsWithPicture.load(), 0u);
    for (int ch = 0; ch < kChannels; ++ch) {
        CFrameHold hold(pool, ch);
        ASSERT_NE(hold.picture(), nullptr);
        EXPECT_TRUE(Intact(hold.picture()));
    }
}

}  // namespace
}  // namespace media
