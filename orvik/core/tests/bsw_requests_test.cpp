// Requests to the backup search worker: numbers, owned copies that later
// changes of the tab's record do not reach, and failed posts.
#include <cstring>

#include <gtest/gtest.h>

#include "orvik/core/bsw_requests.h"
#include "platform/win/message_queue.h"

using namespace orvik;

namespace {

// Takes the next thread message of this thread.
win::MSG Next() {
    // The window value -1 limits the peek to messages posted to the thread itself rather than to a
    // window. If the queue is empty, the failure is recorded and the zeroed message is returned,
    // so its wParam of 0 makes the Take functions give null.
    win::MSG msg{};
    EXPECT_TRUE(win::PeekMessage(&msg, static_cast<win::HWND>(-1), 0, 0, win::PM_REMOVE));
    return msg;
}

class BswRequests : public testing::Test {
protected:
    // Windows gives a thread its message queue when it first calls a message function, and a post
    // to a thread without one fails. Peeking without removing creates the queue before a test
    // posts to its own thread.
    BswRequests() {
        win::MSG msg{};
        win::PeekMessage(&msg, 0, 0, 0, win::PM_NOREMOVE);  // the thread's queue
    }
    win::DWORD self = win::GetCurrentThreadId();
};

TEST(BswMessages, NumbersAreTheWorkersOwn) {
    EXPECT_EQ(WM_BSW_GET_TIMETABLE, 0x4CEu);
    EXPECT_EQ(WM_BSW_GET_MONTH_INFO, 0x4E6u);
    EXPECT_EQ(WM_BSW_GET_EVENT_LOG, 0x10E4u);
    EXPECT_EQ(WM_BSW_SMART_SEARCH, 0x11ACu);
    EXPECT_EQ(WM_BSW_SMART_NEXT, 0x11ADu);
    EXPECT_EQ(WM_BSW_GET_ATMPOS, 0x1210u);
    EXPECT_EQ(WM_BSW_GET_DATA, 0x1F58u);
    EXPECT_EQ(WM_BSW_GET_AUDIO, 0x1F59u);
    // Of the kinds 0 to 5 only 1 and 4 are handled.
    for (uint32_t kind : {0u, 2u, 3u, 5u}) EXPECT_FALSE(IsBswEventKindHandled(kind)) << kind;
    EXPECT_TRUE(IsBswEventKindHandled(1));
    EXPECT_TRUE(IsBswEventKindHandled(4));
}

TEST_F(BswRequests, EventRequestArrivesAsACopyTheWorkerOwns) {
    char command[] = "723";
    tagBswEventRequest tab{BSW_EVENT_COMMAND, command, 3, -1, 2, 1000, 2000};
    ASSERT_TRUE(PostBswRequest(self, WM_BSW_GET_EVENT_LOG, tab));
    // The tab goes on with its own record before the worker reads.
    tab.dwFrom = 5;
    // Turns the caller's text into "724" in place. A request that had kept the caller's pointer
    // instead of copying the text would now show the change.
    command[2] = '4';
    const win::MSG msg = Next();
    EXPECT_EQ(msg.message, WM_BSW_GET_EVENT_LOG);
    // Takes ownership of the block whose address travelled in wParam. The result has to stay in
    // scope while r is read, because r refers into that same block.
    auto posted = TakeBswEventRequest(msg.wParam);
    ASSERT_TRUE(posted);
    const tagBswEventRequest& r = *reinterpret_cast<const tagBswEventRequest*>(msg.wParam);
    EXPECT_EQ(&r, &posted->request);
    EXPECT_EQ(r.dwKind, BSW_EVENT_COMMAND);
    EXPECT_STREQ(r.pszCommand, "723");
    EXPECT_EQ(r.nChannel, -1);
    EXPECT_EQ(r.dwEventType, 2u);
    EXPECT_EQ(r.dwFrom, 1000u);
    EXPECT_EQ(r.dwTo, 2000u);
}

TEST_F(BswRequests, AtmPosAndSmartRequestsCarryCopiesOfTheirBlocks) {
    uint8_t condition[BSW_ATMPOS_CONDITION_SIZE];
    // Byte i holds the value i, so a right copy has 0 at index 0 and 175 at index 175, while a
    // shared block would show 0xEE after the memset below.
    for (size_t i = 0; i < sizeof condition; ++i) condition[i] = static_cast<uint8_t>(i);
    const tagBswAtmPosRequest atm{"851", 0, 2, 0xF, condition};
    uint8_t area[BSW_SMART_AREA_SIZE] = {};
    area[0] = area[98] = 1;
    const tagBswSmartRequest smart{nullptr, 0, 5, 100, 159, 7, 1, 0x81, area};
    ASSERT_TRUE(PostBswRequest(self, WM_BSW_GET_ATMPOS, atm));
    ASSERT_TRUE(PostBswRequest(self, WM_BSW_SMART_SEARCH, smart));
    std::memset(condition, 0xEE, sizeof condition);
    std::memset(area, 0, sizeof area);

    // Thread messages come out in the order they were posted, so the first one is the ATM request
    // and the next the smart search. The type is not checked here; taking them the other way round
    // would read a block as the wrong record.
    auto a = TakeBswAtmPosRequest(Next().wParam);
    ASSERT_TRUE(a);
    EXPECT_STREQ(a->request.pszCommand, "851");
    EXPECT_EQ(a->request.wSearchKind, 2);
    EXPECT_EQ(a->request.dwChannelMask, 0xFu);
    const auto* kept = static_cast<const uint8_t*>(a->request.pCondition);
    EXPECT_EQ(kept[0], 0);
    EXPECT_EQ(kept[175], 175);

    auto s = TakeBswSmartRequest(Next().wParam);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->request.pszCommand, nullptr);
    EXPECT_EQ(s->request.nChannel, 5);
    EXPECT_EQ(s->request.dwTo, 159u);
    EXPECT_EQ(s->request.dwDirectionMask, 0x81u);
    EXPECT_EQ(s->request.pArea[0], 1);
    EXPECT_EQ(s->request.pArea[98], 1);
}

TEST_F(BswRequests, AFailedPostKeepsNothingAndNullPointersStayNull) {
    const tagBswSmartRequest smart{"351", 0, 0, 0, 59, 1, 0, 0, nullptr};
    EXPECT_FALSE(PostBswRequest(0xFFFFFFF0u, WM_BSW_SMART_NEXT, smart));  // no such thread: the copy is freed
    ASSERT_TRUE(PostBswRequest(self, WM_BSW_SMART_NEXT, smart));
    auto s = TakeBswSmartRequest(Next().wParam);
    EXPECT_EQ(s->request.pArea, nullptr);
    EXPECT_STREQ(s->request.pszCommand, "351");
    // A wParam of 0 carries no request and gives null.
    EXPECT_EQ(TakeBswEventRequest(0), nullptr);
}

}  // namespace
