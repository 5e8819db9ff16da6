// The play-out queue: lane-end stamps, closing, and the recycling of records
// and payload storage.
#include "orvik/media/pipeline/frame_queue.h"

#include <gtest/gtest.h>

#include <set>

#include "testing/support/stepping_clock.h"

using namespace orvik;

namespace {

// Exercises CFrameQueue mostly through its video lane: frames are pushed with small stamps, then
// peeked and popped while stamps, counts and addresses are checked. This helper only borrows the
// payload, so the vector passed in must stay alive and unchanged until the push has returned. The
// fixture gives each test a new queue on a stepping clock, which also measures how long closing
// takes.
tagMediaFrame Frame(uint32_t stamp, const std::vector<uint8_t>& payload) {
    tagMediaFrame f;
    f.stamp = {stamp, 0};
    f.dwPayloadSize = static_cast<uint32_t>(payload.size());
    f.pPayload = payload.data();
    return f;
}

class FrameQueue : public testing::Test {
protected:
    // Declared ahead of the queue so that the clock is installed before the queue is built and
    // outlives it.
    testutil::CSteppingClock clock;
    win::CScopedClock installed{&clock};
    CFrameQueue queue;
};

TEST_F(FrameQueue, StampsFollowTheLaneEnds) {
    const std::vector<uint8_t> bytes{1, 2, 3};
    queue.PushVideo(Frame(10, bytes));
    EXPECT_EQ(queue.GetVideoFrontStamp().word0, 10u);
    EXPECT_EQ(queue.GetVideoBackStamp().word0, 10u);
    queue.PushVideo(Frame(20, bytes));
    queue.PushVideo(Frame(30, bytes));
    EXPECT_EQ(queue.GetVideoFrontStamp().word0, 10u);
    EXPECT_EQ(queue.GetVideoBackStamp().word0, 30u);
    queue.PopVideo();
    EXPECT_EQ(queue.GetVideoFrontStamp().word0, 20u);
    queue.PopVideo();
    queue.PopVideo();
    // An empty lane keeps the last front stamp.
    EXPECT_EQ(queue.GetVideoCount(), 0);
    EXPECT_EQ(queue.GetVideoFrontStamp().word0, 30u);
    queue.PopVideo();  // nothing to pop
    EXPECT_EQ(queue.PeekVideo(), nullptr);
    // The audio lane keeps its own stamps.
    EXPECT_EQ(queue.GetAudioBackStamp().word0, 0u);
}

TEST_F(FrameQueue, RecordsAreDeepCopies) {
    std::vector<uint8_t> bytes{7, 8, 9};
    queue.PushVideo(Frame(1, bytes));
    // Changing the source after the push proves the copy was made during the push: the front
    // record must still read 7.
    bytes[0] = 0;
    const tagMediaFrame* front = queue.PeekVideo();
    ASSERT_NE(front, nullptr);
    ASSERT_EQ(front->dwPayloadSize, 3u);
    EXPECT_EQ(front->pPayload[0], 7);
    EXPECT_NE(front->pPayload, bytes.data());
}

TEST_F(FrameQueue, ClosedQueueTakesAndShowsNothing) {
    const std::vector<uint8_t> bytes{1};
    queue.PushVideo(Frame(5, bytes));
    const win::DWORD start = clock.GetTickCount();
    queue.Close();
    // The wait is measured on the installed clock, not in real time.
    EXPECT_GE(clock.GetTickCount() - start, 50u);
    EXPECT_EQ(queue.GetVideoCount(), 0);
    // Closing resets the front stamp to 0, unlike popping the lane empty, which leaves the last
    // one in place.
    EXPECT_EQ(queue.GetVideoFrontStamp().word0, 0u);
    queue.PushVideo(Frame(6, bytes));
    EXPECT_EQ(queue.GetVideoCount(), 0);
    queue.Open();
    queue.PushVideo(Frame(7, bytes));
    queue.Seal();
    // Sealing differs from closing: the record stays counted, yet peeking no longer shows it.
    EXPECT_EQ(queue.GetVideoCount(), 1);
    EXPECT_EQ(queue.PeekVideo(), nullptr);
}

TEST_F(FrameQueue, RecordsAndStorageAreReused) {
    const std::vector<uint8_t> big(4096, 1), small(100, 2);
    std::set<const void*> records, storage;
    // All three are queued at once, so three different records and payload buffers are in use
    // before any can be recycled.
    for (int i = 0; i < 3; ++i) queue.PushVideo(Frame(i, big));
    for (int i = 0; i < 3; ++i) {
        records.insert(queue.PeekVideo());
        storage.insert(queue.PeekVideo()->pPayload);
        queue.PopVideo();
    }
    // Smaller payloads fit the storage already there.
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 3; ++i) queue.PushVideo(Frame(i, small));
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(records.count(queue.PeekVideo()));
            EXPECT_TRUE(storage.count(queue.PeekVideo()->pPayload));
            // The big payloads were filled with 1, so a 2 shows that the reused storage was
            // written again.
            EXPECT_EQ(queue.PeekVideo()->pPayload[0], 2);
            queue.PopVideo();
        }
    }
}

}  // namespace
