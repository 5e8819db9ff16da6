/*
 * Exercises the viewer's video and audio record queue and the key frame stack through their public
 * calls. Helpers build headers and payloads whose bytes follow from the record index, so a test
 * can recognise a record by its contents. FakeOwner plays an owner whose tick may still be busy
 * when Flush or Clear is called, and counts the dispatches made meanwhile. One test runs a
 * producer thread against a consumer.
 */
#include "tavelo/core/key_frame_index.h"
#include "tavelo/core/viewer_frame_queue.h"

#include "platform/win/byte_order.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace tavelo;

// An owner whose tick stays busy for a number of message dispatches.
class FakeOwner : public CViewerOwner {
public:
    explicit FakeOwner(int busyDispatches) : m_busyLeft(busyDispatches) {}
    bool IsTickBusy() const override { return m_busyLeft.load() != 0; }
    void DispatchPendingMessages() override {
        ++dispatched;
        // Each dispatch uses up one busy step, so FakeOwner(5) turns idle after the fifth. The
        // comparison with zero keeps -1 from changing, and IsTickBusy then stays true.
        if (m_busyLeft.load() > 0) --m_busyLeft;
    }
    std::atomic<int> dispatched{0};

private:
    std::atomic<int> m_busyLeft;  // -1: busy for ever
};

std::vector<uint8_t> Header(uint32_t length) {
    std::vector<uint8_t> h(kExpMaxRecordHeader, 0);
    win::StoreLE32(h.data() + kExpFieldPayloadLength, length);
    return h;
}

// Fills the payload with the low byte of the index: index 3 gives bytes of 3, index 256 gives
// zeros. A failed ASSERT_TRUE returns from this helper only, and the calling test goes on.
void PushVideo(CViewerFrameQueue& q, uint32_t index, uint32_t counter, size_t bytes = 10) {
    const std::vector<uint8_t> payload(bytes, static_cast<uint8_t>(index));
    const uint8_t digest[16] = {1, 2, 3};
    ASSERT_TRUE(q.PushVideo(EXP_MODEL_H264, EXP_TIME_FRAME_COUNTER, {counter, 0}, Header(bytes).data(), digest, 0xBEEF,
                            index, payload.data(), static_cast<uint32_t>(bytes), nullptr));
}

TEST(ViewerFrameQueue, VideoOldestFirstWithFrontPair) {
    CViewerFrameQueue q;
    ExpTimePair t{};
    EXPECT_TRUE(q.PopVideo());  // empty: true, nothing changes
    q.VideoTime(t);
    EXPECT_EQ(t, (ExpTimePair{0, 0}));

    PushVideo(q, 1, 100, 5);
    PushVideo(q, 2, 101, 7);
    PushVideo(q, 3, 102, 9);
    EXPECT_EQ(q.VideoCount(), 3u);
    q.VideoTime(t);
    EXPECT_EQ(t.dwFirst, 100u);  // taken from the first record only

    CViewerVideoRecord* rec = nullptr;
    ASSERT_TRUE(q.FrontVideo(rec));
    EXPECT_EQ(rec->dwRecordIndex, 1u);
    EXPECT_EQ(rec->dwPayloadLength, 5u);
    EXPECT_EQ(rec->payload[4], 1);
    EXPECT_EQ(rec->wCheck, 0xBEEF);
    EXPECT_EQ(rec->digest[2], 3);
    EXPECT_EQ(rec->raw.dwValid, 0u);  // no raw record given

    EXPECT_TRUE(q.PopVideo());
    q.VideoTime(t);
    EXPECT_EQ(t.dwFirst, 101u);
    ASSERT_TRUE(q.FrontVideo(rec));
    EXPECT_EQ(rec->dwRecordIndex, 2u);
    q.ClearVideo();
    EXPECT_EQ(q.VideoCount(), 0u);
    EXPECT_FALSE(q.FrontVideo(rec));
}

// The header passed in claims 100 bytes while 600 are pushed; the stored header must say 600, so
// the queue has to correct its own copy.
TEST(ViewerFrameQueue, AudioInlineWithLengthInHeaderAndRoomLimit) {
    CViewerFrameQueue q;
    ExpRawRecord raw{};
    raw.dwValid = 1;
    raw.trailer[7] = 0x42;
    const std::vector<uint8_t> payload(600, 0x33);
    ASSERT_TRUE(q.PushAudio(EXP_MODEL_H264_WRAPPED, EXP_TIME_FRAME_COUNTER, {7, 8}, Header(100).data(), payload.data(),
                            600, 0x1111, &raw));
    CViewerAudioRecord* rec = nullptr;
    ASSERT_TRUE(q.FrontAudio(rec));
    EXPECT_EQ(ExpHeaderLength(rec->header), 600u);  // the bytes held
    EXPECT_EQ(rec->payload[599], 0x33);
    EXPECT_EQ(rec->raw.trailer[7], 0x42);
    ExpTimePair t{};
    q.AudioTime(t);
    EXPECT_EQ(t, (ExpTimePair{7, 8}));

    const std::vector<uint8_t> big(CViewerAudioRecord::kPayloadRoom + 1, 0);
    EXPECT_FALSE(q.PushAudio(EXP_MODEL_H264, EXP_TIME_FRAME_COUNTER, {1, 1}, Header(0).data(), big.data(),
                             static_cast<uint32_t>(big.size()), 0, nullptr));
    EXPECT_EQ(q.AudioCount(), 1u);
    EXPECT_TRUE(q.PopAudio());
    EXPECT_TRUE(q.PopAudio());
    EXPECT_EQ(q.AudioCount(), 0u);
}

// Flush is expected to dispatch exactly five times, until the owner turns idle, and to leave both
// queues empty.
TEST(ViewerFrameQueue, FlushWaitsForTickWhileDispatching) {
    FakeOwner owner(5);
    CViewerFrameQueue q;
    q.SetOwner(&owner);
    PushVideo(q, 1, 10);
    ASSERT_TRUE(q.PushAudio(5, 1, {3, 4}, Header(0).data(), nullptr, 0, 0, nullptr));
    q.Flush();
    EXPECT_EQ(owner.dispatched.load(), 5);
    EXPECT_FALSE(owner.IsTickBusy());
    EXPECT_EQ(q.VideoCount(), 0u);
    EXPECT_EQ(q.AudioCount(), 0u);
    // Starts non-zero so that the check shows VideoTime writing zeros for an empty queue.
    ExpTimePair t{1, 1};
    q.VideoTime(t);
    EXPECT_EQ(t, (ExpTimePair{0, 0}));
    q.AudioTime(t);
    EXPECT_EQ(t, (ExpTimePair{0, 0}));
}

TEST(ViewerFrameQueue, FlushFreesEvenWhenTickStaysBusy) {
    FakeOwner owner(-1);
    CViewerFrameQueue q;
    q.SetOwner(&owner);
    q.SetTickWaitLimit(30);  // stands for the 10 s limit
    PushVideo(q, 1, 10);
    q.Flush();
    // The number of dispatches before the limit depends on timing, so the test asks for at least
    // one.
    EXPECT_GT(owner.dispatched.load(), 0);
    EXPECT_EQ(q.VideoCount(), 0u);
    q.SetOwner(nullptr);
}

TEST(ViewerFrameQueue, ProducerAndConsumerThreads) {
    // The worker pushes while the tick reads the front pair and pops.
    CViewerFrameQueue q;
    constexpr uint32_t kFrames = 3000;
    std::thread producer([&] {
        // Sizes run from 1 to 50 bytes, so payload[0] exists in every record. The counter is twice
        // the index, which lets the consumer check the pair against the record.
        for (uint32_t i = 1; i <= kFrames; ++i) PushVideo(q, i, i * 2, 1 + i % 50);
    });
    uint32_t expected = 1;
    // Mismatches are gathered in flags and checked after join(). A fatal assertion in the loop
    // would return while the thread is still joinable, and its destructor would call
    // std::terminate.
    bool inOrder = true;
    bool pairMatches = true;
    while (expected <= kFrames) {
        CViewerVideoRecord* rec = nullptr;
        if (!q.FrontVideo(rec)) {
            std::this_thread::yield();
            continue;
        }
        // Only this thread pops, so the record and VideoTime refer to the same front. Everything
        // is read before PopVideo, after which the producer may refill the record.
        ExpTimePair t{};
        q.VideoTime(t);
        if (rec->dwRecordIndex != expected || rec->payload[0] != static_cast<uint8_t>(expected)) inOrder = false;
        if (t.dwFirst != expected * 2) pairMatches = false;
        q.PopVideo();
        ++expected;
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(pairMatches);
    EXPECT_EQ(q.VideoCount(), 0u);
}

// Entries come back last in, first out: 70 with position 70000 and pair {70, 71}, then 40, then
// 10.
TEST(KeyFrameIndex, IsAStack) {
    CKeyFrameIndex index;
    for (uint32_t i : {10u, 40u, 70u}) index.Push(i, i * 1000ull, {i, i + 1});
    EXPECT_EQ(index.Count(), 3u);
    KEYFRAME_ENTRY e;
    const uint32_t want[] = {70, 40, 10};
    for (uint32_t w : want) {
        ASSERT_TRUE(index.Pop(e));
        EXPECT_EQ(e.dwRecordIndex, w);
        EXPECT_EQ(e.qwPosition, w * 1000ull);
        EXPECT_EQ(e.time, (ExpTimePair{w, w + 1}));
        EXPECT_EQ(index.PoppedIndex(), w);
    }
    EXPECT_FALSE(index.Pop(e));
    // The failed Pop leaves the index of the last successful one.
    EXPECT_EQ(index.PoppedIndex(), 10u);
}

TEST(KeyFrameIndex, ClearWaitsForTickAndResetsPoppedIndex) {
    FakeOwner owner(3);
    CKeyFrameIndex index;
    index.SetOwner(&owner);
    index.Push(1, 0x1'0000'0000ull, {});  // positions beyond 4 GiB
    index.Push(2, 2, {});
    KEYFRAME_ENTRY e;
    // Popping first moves PoppedIndex to 2, so the zero after Clear comes from a reset.
    ASSERT_TRUE(index.Pop(e));
    index.Clear();
    EXPECT_EQ(owner.dispatched.load(), 3);
    EXPECT_EQ(index.Count(), 0u);
    EXPECT_EQ(index.PoppedIndex(), 0u);
}

}  // namespace

namespace {

TEST(ViewerFrameQueue, PoppedRecordsAreFilledAgain) {
    CViewerFrameQueue q;
    PushVideo(q, 1, 1, 100);
    CViewerVideoRecord* first = nullptr;
    ASSERT_TRUE(q.FrontVideo(first));
    const uint8_t* block = first->payload.get();
    ASSERT_TRUE(q.PopVideo());
    // A smaller payload goes into the same record and block; a larger one
    // gets a new block.
    PushVideo(q, 2, 2, 60);
    CViewerVideoRecord* again = nullptr;
    ASSERT_TRUE(q.FrontVideo(again));
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->payload.get(), block);
    EXPECT_EQ(again->dwPayloadLength, 60u);
    EXPECT_EQ(again->payload[59], 2);
    EXPECT_EQ(again->raw.dwValid, 0u);
    q.ClearVideo();
    // 500 bytes do not fit the block made for 100, so it has to be replaced; the check on byte 499
    // reaches the end of the new payload.
    PushVideo(q, 3, 3, 500);
    ASSERT_TRUE(q.FrontVideo(again));
    EXPECT_EQ(again->dwPayloadLength, 500u);
    EXPECT_EQ(again->payload[499], 3);

    const uint8_t bytes[4] = {9, 9, 9, 9};
    ASSERT_TRUE(q.PushAudio(EXP_MODEL_H264, EXP_TIME_FRAME_COUNTER, {1, 0}, Header(4).data(), bytes, 4, 7, nullptr));
    CViewerAudioRecord* audio = nullptr;
    ASSERT_TRUE(q.FrontAudio(audio));
    q.PopAudio();
    // The second push is shorter and has another check value, so a reused record that kept its old
    // length 4 or check 7 would be noticed.
    ASSERT_TRUE(q.PushAudio(EXP_MODEL_H264, EXP_TIME_FRAME_COUNTER, {2, 0}, Header(2).data(), bytes, 2, 8, nullptr));
    CViewerAudioRecord* audio2 = nullptr;
    ASSERT_TRUE(q.FrontAudio(audio2));
    EXPECT_EQ(audio2, audio);
    EXPECT_EQ(audio2->dwPayloadLength, 2u);
    EXPECT_EQ(audio2->wCheck, 8u);
}

}  // namespace
