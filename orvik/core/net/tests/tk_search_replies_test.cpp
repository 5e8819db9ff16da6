// Search, setup, update and export replies against recording hosts.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "orvik/core/net/tests/reply_test_env.h"
#include "orvik/core/view_messages.h"
#include "testing/support/recording_target.h"
#include "testing/support/scoped_working_folder.h"

using namespace orvik;
using replytest::Body;
using replytest::Replies;

namespace {

// The reply hosts with sites that have announced sixteen channels, as every
// site that is searched has.
struct SearchReplies : Replies {
    SearchReplies() {
        // Records that name a channel are checked against this count. At 16, channels 0 to 15 are
        // accepted, which the test for dropped records relies on.
        for (int site = 0; site < 2; ++site) Site(site).Device.wChannelCount = 16;
    }
};

// Builds a count word and one 16-byte record per time: time, 0, channel 3, type 2. The count is
// passed separately so that it can disagree with the records, and it stays little-endian while the
// records follow the flag.
Body EventReply(int32_t count, const std::vector<uint32_t>& times, bool little) {
    Body b;
    b.U32(static_cast<uint32_t>(count));
    for (uint32_t t : times) b.Rec32(t, little).Rec32(0, little).Rec32(3, little).Rec32(2, little);
    return b;
}

TEST(SearchReplies, EventRecordBeyondTheEndKeepsTheOnesBeforeIt) {
    for (bool little : {false, true}) {
        SCOPED_TRACE(little);
        SearchReplies r;
        // This status byte selects the byte order of the site's records: 1 means little-endian, 0
        // big-endian.
        r.Site(0).byStatus[0] = little ? 1 : 0;
        r.tabs.SetSearchEnd(SearchTab::Event, 2000);
        r.Dispatch(TK_EVENT_SEARCH_REPLY, 0, EventReply(4, {1000, 1500, 2500, 1800}, little));
        const auto replies = r.tabs.EventReplies();
        ASSERT_EQ(replies.size(), 1u);
        // With the end at 2000, the record at 2500 closes the list. The one at 1800 is within
        // range but comes after it and is not taken either, so two records remain.
        ASSERT_EQ(replies[0].records.size(), 2u);
        EXPECT_EQ(replies[0].records[1].dwTime, 1500u);
        EXPECT_EQ(replies[0].records[1].dwChannel, 3u);
        EXPECT_EQ(replies[0].records[1].dwType, 2u);
        EXPECT_EQ(replies[0].countValid, 1);
        EXPECT_EQ(replies[0].pastEnd, 1);
    }
}

TEST(SearchReplies, EventCountsThatAreEmptyNegativeOrRunPastTheBody) {
    SearchReplies r;
    r.Dispatch(TK_EVENT_SEARCH_REPLY, 0, EventReply(0, {}, false));
    r.Dispatch(TK_EVENT_SEARCH_REPLY, 1, EventReply(-1, {}, false));
    Body cut = EventReply(5, {100, 200}, false);
    cut.Zeros(7);  // half a third record
    r.Dispatch(TK_EVENT_SEARCH_REPLY, 0, cut);
    // The numbers in a reply call are the records kept, the site, whether the count was valid, and
    // whether the end was passed. A count of 0 is valid and -1 is not. A count of 5 over a short
    // body gives the two whole records.
    EXPECT_EQ(r.tabs.Calls(), (std::vector<std::string>{"OnEventSearchReply 0 0 1 0", "OnEventSearchReply 0 1 0 0",
                                                        "IsAfterEndTime event 100", "IsAfterEndTime event 200",
                                                        "OnEventSearchReply 2 0 1 0"}));
}

TEST(SearchReplies, LogRecordsKeepTheirSizeWithTheCodeBigEndianAndTheTimeInRecorderOrder) {
    SearchReplies r;
    r.Site(0).byStatus[0] = 1;  // little-endian records
    r.facade.SetLogKind(0, 2);  // 60-byte records
    r.tabs.SetSearchEnd(SearchTab::Log, 5000);
    Body b;
    b.U32(3);
    // One record is 4 + 4 + 4 + 48 = 60 bytes. Its code is written big-endian although this site's
    // times are little-endian, so the two fields need different handling.
    for (uint32_t t : {4000u, 4500u, 6000u}) b.BE32(0x0102).U32(t).U32(7).Text("detail", 48);
    r.Dispatch(TK_LOG_SEARCH_REPLY, 0, b);
    const auto replies = r.tabs.LogReplies();
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_EQ(replies[0].records.size(), 2u);
    // The count stays at the 3 the reply announced, although the record at 6000 lies past the end
    // of 5000 and is not in the list.
    EXPECT_EQ(replies[0].count, 3);
    const std::vector<uint8_t>& first = replies[0].records[0];
    ASSERT_EQ(first.size(), 60u);
    EXPECT_EQ(win::LoadLE32(first.data()), 0x0102u);
    EXPECT_EQ(win::LoadLE32(first.data() + 4), 4000u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.data() + 12)), "detail");

    r.facade.SetLogKind(1, 1);  // 12-byte records, big-endian site
    // Site 1 kept its status byte at 0, so its time is read big-endian. The record is the short
    // form of three words without text.
    r.Dispatch(TK_LOG_SEARCH_REPLY, 1, Body().U32(1).BE32(9).BE32(77).U32(0));
    ASSERT_EQ(r.tabs.LogReplies().size(), 2u);
    EXPECT_EQ(win::LoadLE32(r.tabs.LogReplies()[1].records[0].data() + 4), 77u);
}

TEST(SearchReplies, BookmarkCameraIsTheLowestMaskBitOrThePreviousEntrysCamera) {
    SearchReplies r;
    std::strcpy(r.Site(0).Camera[0].szName, "Door");
    std::strcpy(r.Site(0).Camera[8].szName, "Yard");
    // The words are pairs of time and camera mask. Mask 256 is bit 8, camera 8. The first entry
    // has no mask and none before it, so it falls to camera 0; the third has none either and takes
    // camera 8 from the second.
    r.Dispatch(TK_BOOKMARK_LIST, 0, Body().U32(3).BE32(10).BE32(0).BE32(11).BE32(256).BE32(12).BE32(0));
    const auto replies = r.tabs.BookmarkReplies();
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_EQ(replies[0].size(), 3u);
    EXPECT_STREQ(replies[0][0].szCameraName, "Door");
    EXPECT_STREQ(replies[0][1].szCameraName, "Yard");
    EXPECT_STREQ(replies[0][2].szCameraName, "Yard");
    EXPECT_EQ(replies[0][1].dwTime, 11u);
    EXPECT_EQ(replies[0][1].dwCameraMask, 256u);
    EXPECT_EQ(replies[0][2].dwIndex, 2u);
}

TEST(SearchReplies, ProtectSmartAndAtmPosRecordsInRecorderOrder) {
    SearchReplies r;
    r.Dispatch(TK_PROTECT_LIST, 0, Body().U32(1).BE32(1).BE32(2).BE32(3).BE32(4).BE32(5));
    ASSERT_EQ(r.tabs.ProtectReplies().size(), 1u);
    // A protect record is five words and dwValue is the last, so a reader with a wrong record size
    // or order does not find 5 here.
    EXPECT_EQ(r.tabs.ProtectReplies()[0][0].dwValue, 5u);
    r.Dispatch(TK_SMART_SEARCH_REPLY, 0, Body().U32(2).BE32(100).BE32(200));
    EXPECT_EQ(r.tabs.SmartReplies(), (std::vector<std::vector<uint32_t>>{{100, 200}}));
    Body atm;
    // An atm/pos record is 16 bytes of words and 128 of text, 144 in all. The reply announces two,
    // but the second has 100 bytes, so one record is listed and the count is lowered to 1.
    atm.U32(2).BE32(50).BE32(60).BE32(3).U32(0x11223344).Text("CASH 20", 128);
    atm.Zeros(100);  // the second record is not whole
    r.Dispatch(TK_ATMPOS_REPLY, 0, atm);
    const auto replies = r.tabs.AtmPosReplies();
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_EQ(replies[0].records.size(), 1u);
    EXPECT_EQ(replies[0].count, 1);
    EXPECT_EQ(replies[0].records[0].dwTime, 50u);
    EXPECT_EQ(replies[0].records[0].dwChannel, 3u);
    EXPECT_EQ(replies[0].records[0].dwReserved, 0x11223344u);  // as received
    EXPECT_STREQ(replies[0].records[0].szText, "CASH 20");
}

// Records a recorder could not have made are dropped one by one, whatever
// the kind: a channel the recorder lacks, a time past the recorders' range,
// no time at all. The good record after them is listed.
TEST(SearchReplies, RecordsOutsideTheRecordersChannelsOrTimesAreDropped) {
    constexpr uint32_t kGood = 1773140400;      // 2026-03-10 11:00 UTC
    constexpr uint32_t kYear2081 = 3508290367;  // 2081-03-04
    constexpr uint32_t kGarbageChannel = 1386557470;
    struct Record {
        uint32_t time, channel;
    };
    // With 16 channels the highest is 15, so 16 is the first that does not exist. The single
    // wholly good record comes last, which shows that a bad record is skipped and does not end the
    // reading.
    const std::vector<Record> records = {{kGood, kGarbageChannel}, {kGood, 16}, {kYear2081, 1}, {0, 1}, {kGood, 15}};
    for (bool little : {false, true}) {
        SCOPED_TRACE(little);
        SearchReplies r;
        r.Site(0).byStatus[0] = little ? 1 : 0;
        // The end is set to the 2081 time itself. That record then does not lie past the end, and
        // it has to be dropped for its time alone, without stopping the list.
        r.tabs.SetSearchEnd(SearchTab::Event, kYear2081);
        r.tabs.SetSearchEnd(SearchTab::Log, kYear2081);
        r.facade.SetLogKind(0, 1);
        Body event, log, bookmark, smart, atm;
        // Each of the five bodies announces five records, including those that are going to be
        // dropped.
        for (Body* b : {&event, &log, &bookmark, &smart, &atm}) b->U32(static_cast<uint32_t>(records.size()));
        for (const Record& x : records) {
            event.Rec32(x.time, little).Rec32(0, little).Rec32(x.channel, little).Rec32(2, little);
            log.BE32(0x0102).Rec32(x.time, little).U32(0);
            // A mask bit for the channel; the garbage channel's own bits as a mask.
            bookmark.Rec32(x.time, little).Rec32(x.channel < 32 ? 1u << x.channel : x.channel, little);
            // A smart reply has times only: its bad-channel rows are plain good times.
            smart.Rec32(x.channel < 16 ? x.time : 0, little);
            atm.Rec32(x.time, little).Rec32(0, little).Rec32(x.channel, little).U32(0).Text("CASH", 128);
        }
        r.Dispatch(TK_EVENT_SEARCH_REPLY, 0, event);
        r.Dispatch(TK_LOG_SEARCH_REPLY, 0, log);
        r.Dispatch(TK_BOOKMARK_LIST, 0, bookmark);
        r.Dispatch(TK_SMART_SEARCH_REPLY, 0, smart);
        r.Dispatch(TK_ATMPOS_REPLY, 0, atm);

        const auto eventReplies = r.tabs.EventReplies();
        ASSERT_EQ(eventReplies.size(), 1u);
        const auto& events = eventReplies[0];
        ASSERT_EQ(events.records.size(), 1u);
        EXPECT_EQ(events.records[0].dwChannel, 15u);
        EXPECT_EQ(events.pastEnd, 0);  // the 2081 record does not end the reply

        // Log records name no channel: the three good times stay.
        const auto logs = r.tabs.LogReplies();
        ASSERT_EQ(logs.size(), 1u);
        // Rows one, two and five carry the good time. Rows three and four drop out for their
        // times, 2081 and 0.
        EXPECT_EQ(logs[0].records.size(), 3u);
        EXPECT_EQ(logs[0].count, 5);  // the page is still counted whole

        const auto markReplies = r.tabs.BookmarkReplies();
        ASSERT_EQ(markReplies.size(), 1u);
        const auto& marks = markReplies[0];
        // The garbage number used as a mask has bit 1 as its lowest bit, a camera that exists, and
        // its entry is dropped all the same. Looking at the lowest bit alone would let it through.
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_EQ(marks[0].dwCameraMask, 1u << 15);
        EXPECT_EQ(marks[0].dwIndex, 4u);  // still the entry's place in the reply

        // The rows with a bad channel were written with time 0, so besides the 2081 row and the
        // zero rows one good time is left.
        EXPECT_EQ(r.tabs.SmartReplies(), (std::vector<std::vector<uint32_t>>{{kGood}}));

        const auto atms = r.tabs.AtmPosReplies();
        ASSERT_EQ(atms.size(), 1u);
        ASSERT_EQ(atms[0].records.size(), 1u);
        EXPECT_EQ(atms[0].records[0].dwChannel, 15u);
        // Dropped records still count here, unlike a record that the body cuts short, which lowers
        // the count in the test before this one.
        EXPECT_EQ(atms[0].count, 5);
    }
}

TEST(SearchReplies, MonthRecordAndEmptyDayGoToTheView) {
    Replies r;
    std::vector<uint8_t> days(31, 0);
    days[0] = 1;
    days[30] = 3;
    r.Dispatch(TK_MONTH_RECORD, 0, days);
    r.Dispatch(TK_LOG_MONTH_RECORD, 0, std::vector<uint8_t>{0, 5});
    ASSERT_EQ(r.view.MonthInfos().size(), 2u);
    // The first body byte belongs to day 1, so entry 0 of the array stays zero and byte 30 lands
    // in entry 31.
    EXPECT_EQ(r.view.MonthInfos()[0].day[0], 0u);
    EXPECT_EQ(r.view.MonthInfos()[0].day[1], 1u);
    EXPECT_EQ(r.view.MonthInfos()[0].day[31], 3u);
    EXPECT_EQ(r.view.MonthInfos()[1].day[2], 5u);
    // The second body held two bytes, for days 1 and 2. Days it does not reach must read as zero.
    EXPECT_EQ(r.view.MonthInfos()[1].day[3], 0u);
    r.Dispatch(TK_EMPTY_DAY_TABLE, 0, Body());
    ASSERT_EQ(r.view.TimeTables().size(), 1u);
    // The message has no body, yet the view still gets a whole table, filled with zeros.
    EXPECT_EQ(r.view.TimeTables()[0].byMinute[23][1499], 0);
}

TEST(SearchReplies, DayTableIsOneBlockPerReplyThatTheReceiverOwns) {
    Replies r;
    std::vector<uint8_t> table(40000, 1);  // longer than a table: cut
    r.Dispatch(TK_DAY_TABLE, 0, table);
    r.Dispatch(TK_DAY_TABLE, 0, std::vector<uint8_t>{9, 9});
    const auto posts = r.facade.PostsOf(WM_TIME_SEARCH_REPLY);
    ASSERT_EQ(posts.size(), 2u);
    // Neither block has been freed yet, so different addresses prove two separate allocations.
    // With one shared buffer the second reply would overwrite the first before it was read.
    EXPECT_NE(posts[0].wParam, posts[1].wParam);
    // The pointer travels as a number in the message parameter. Taking it into a unique_ptr does
    // the receiver's part, which is to free the block.
    std::unique_ptr<tagTimeTable> first(reinterpret_cast<tagTimeTable*>(posts[0].wParam));
    std::unique_ptr<tagTimeTable> second(reinterpret_cast<tagTimeTable*>(posts[1].wParam));
    EXPECT_EQ(first->byMinute[23][1499], 1);
    EXPECT_EQ(second->byMinute[0][1], 9);
    // Two bytes were sent, so the rest of the table must be zero and not keep what the longer
    // first reply brought.
    EXPECT_EQ(second->byMinute[0][2], 0);
    // A post that fails leaves the block with the sender, which frees it.
    r.facade.FailPosts(true);
    // No check follows this call. A block that is not freed would show only under a leak checker.
    r.Dispatch(TK_DAY_TABLE, 0, table);
}

// ---- setup files ----

Body SetupFile(Body b, const std::string& name, const std::vector<uint8_t>& content) {
    // One entry is a 32-byte name field, a size word and the content. The body is taken by value
    // and returned, so the caller has to assign the result to go on building it.
    b.Text(name, 32).U32(static_cast<uint32_t>(content.size())).Bytes(content.data(), content.size());
    return b;
}

// A file that does not exist gives an empty vector, which then differs from any content that was
// expected.
std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

TEST(SetupReplies, OnlyTheExchangeFilesAreWrittenAndAHostileNameIsSkipped) {
    // The process id in the name keeps test runs that overlap from sharing or deleting each
    // other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("zr-setup-files-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "inner");
    // Working one level down means that a name starting with "../" would still land inside the
    // test's own folder, where it can be looked for and is cleared away at the end.
    testutil::ScopedWorkingFolder cwd(folder / "inner");
    Replies r;
    r.Site(0).Device.dwModelIndex = 3;
    r.facade.SetQuorraKind(0, 3);
    std::vector<uint8_t> setup(20, 0);
    // For this model the version is the big-endian word at offset 12. 0x01020304 is 16909060, the
    // number in the expected call.
    win::StoreBE32(setup.data() + 12, 0x01020304);
    Body b;
    b.U32(6);
    b = SetupFile(b, "../escape.cfg", {1, 2, 3});
    b = SetupFile(b, "SETUP.CFG", setup);
    b = SetupFile(b, "/etc/passwd", {4});
    b = SetupFile(b, "notes.txt", {5});
    b = SetupFile(b, "ptz.protocol", {6, 7});
    // The entry claims 1000 bytes but one follows, so it must leave neither a file nor part of
    // one.
    b.Text("ipcamexsetup.dat", 32).U32(1000).U8(1);  // runs past the body: not written
    r.Dispatch(TK_SETUP_FILES, 0, b);

    // The name came in capitals, and the file is written under the lower-case name.
    EXPECT_EQ(ReadAll(folder / "inner" / "setup.cfg"), setup);
    EXPECT_EQ(ReadAll(folder / "inner" / "ptz.protocol"), (std::vector<uint8_t>{6, 7}));
    EXPECT_FALSE(std::filesystem::exists(folder / "escape.cfg"));
    EXPECT_FALSE(std::filesystem::exists(folder / "inner" / "notes.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder / "inner" / "ipcamexsetup.dat"));
    EXPECT_FALSE(std::filesystem::exists(folder / "inner" / "setup.cfg.part"));
    EXPECT_EQ(r.view.Calls(), (std::vector<std::string>{"SetSetupVersion 16909060", "ClearSetupWaiting 1"}));
    std::filesystem::current_path(folder);
    std::filesystem::remove_all(folder);
}

TEST(SetupReplies, SetupVersionWordByModelAndOnlyWhenTheContentHoldsIt) {
    struct Case {
        int model;
        std::vector<uint8_t> content;
        std::vector<std::string> calls;
    };
    // Model 0 has its version at offset 4 and model 5 at offset 12, both little-endian here. The
    // third content ends after 15 bytes and the fourth after 5, so the word is incomplete: no
    // version is set, but the waiting state is still cleared.
    const std::vector<Case> cases = {
        {0, {0, 0, 0, 0, 7, 0, 0, 0}, {"SetSetupVersion 7", "ClearSetupWaiting 0"}},
        {5, {0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0}, {"SetSetupVersion 9", "ClearSetupWaiting 0"}},
        {5, {0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0}, {"ClearSetupWaiting 0"}},
        {0, {0, 0, 0, 0, 7}, {"ClearSetupWaiting 0"}},
    };
    const auto folder = std::filesystem::temp_directory_path() / ("zr-setup-version-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        // The inner block ends this object before the folder is removed, so the process is no
        // longer working in a folder that is about to go.
        testutil::ScopedWorkingFolder cwd(folder);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.model);
            Replies r;
            r.Site(0).Device.dwModelIndex = static_cast<uint32_t>(c.model);
            r.Dispatch(TK_SETUP_FILES, 0, SetupFile(Body().U32(1), "setup.cfg", c.content));
            EXPECT_EQ(r.view.Calls(), c.calls);
        }
    }
    std::filesystem::remove_all(folder);
}

TEST(SetupReplies, IpCamReplyOnlyInRemoteSetupForTheCurrentSiteWithConsistentSizes) {
    Replies r;
    testutil::RecordingTarget frame;
    r.view.SetSetupFrame(frame.GetSafeHwnd(), -1);
    r.store->SetCurrentSite(0);
    // Rows and row size only fill the header. The number of data bytes is given separately, so a
    // reply can contradict itself. The data counts up from 1.
    auto reply = [](uint32_t status, uint32_t rows, uint32_t rowSize, size_t data) {
        Body b;
        b.U32(status).U32(rows).U32(rowSize);
        for (size_t i = 0; i < data; ++i) b.U8(static_cast<uint8_t>(i + 1));
        return b;
    };
    r.Dispatch(TK_IPCAM_VERIFY_REPLY, 0, reply(1, 2, 4, 8));  // live mode
    // The call above this line was made in another screen mode and must be ignored. From here on,
    // the mode no longer explains a missing post.
    r.frame.m_nScreenMode.store(SCREEN_REMOTE_SETUP);
    r.Dispatch(TK_IPCAM_VERIFY_REPLY, 1, reply(1, 2, 4, 8));              // another site
    r.Dispatch(TK_IPCAM_VERIFY_REPLY, 0, reply(2, 2, 4, 8));              // status
    r.Dispatch(TK_IPCAM_VERIFY_REPLY, 0, reply(1, 2, 4, 9));              // sizes disagree
    r.Dispatch(TK_IPCAM_VERIFY_REPLY, 0, reply(1, 769, 1, 769));          // too large
    // 0x10000 times 0x10000 is 2 to the power 32, which is 0 in 32 bits. That would match the
    // empty data, so the sizes have to be checked without letting the product wrap.
    r.Dispatch(TK_IPCAM_VERIFY_REPLY, 0, reply(1, 0x10000, 0x10000, 0));  // a product that wraps
    for (int i = 0; i < 5; ++i) r.Dispatch(TK_IPCAM_VERIFY_REPLY, 0, reply(1, 2, 4, 8));
    ASSERT_TRUE(frame.WaitFor(WM_SETUP_IPCAM_VERIFY_REPLY, 5));
    const auto posts = frame.Of(WM_SETUP_IPCAM_VERIFY_REPLY);
    // Exactly five, so none of the six replies before the good ones was posted.
    ASSERT_EQ(posts.size(), 5u);
    // Four blocks in turn: a fifth reply reuses the first.
    EXPECT_EQ(posts[4].wParam, posts[0].wParam);
    for (int i = 1; i < 4; ++i) EXPECT_NE(posts[static_cast<size_t>(i)].wParam, posts[0].wParam);
    const auto* block = reinterpret_cast<const uint8_t*>(posts[0].wParam);
    EXPECT_EQ(win::LoadLE32(block), 1u);
    EXPECT_EQ(win::LoadLE32(block + 4), 2u);
    EXPECT_EQ(win::LoadLE32(block + 8), 4u);
    EXPECT_EQ(block[12], 1);
    EXPECT_EQ(block[19], 8);
    // The second parameter is the size of the block: 12 header bytes and 2 rows of 4 bytes. The
    // last data byte is therefore at offset 19 and holds 8.
    EXPECT_EQ(posts[0].lParam, 20);
}

TEST(SetupReplies, UpdateAnswers) {
    // Pairs of the word received and the status expected. 1 gives 3, 0x10000 gives 2, and 0 and 7
    // both give 1. 0x10005 leaves the status alone, so the 9 set beforehand is still there.
    const std::vector<std::pair<uint32_t, int>> cases = {{1, 3}, {0x10000, 2}, {0x10005, 9}, {0, 1}, {7, 1}};
    for (const auto& [value, status] : cases) {
        SCOPED_TRACE(value);
        Replies r;
        r.tk.SetUpdateReplyStatus(9);
        r.Dispatch(TK_UPDATE_ACK, 0, Body().U32(value));
        EXPECT_EQ(r.tk.GetUpdateReplyStatus(), status);
    }
    Replies r;
    r.Dispatch(TK_UPDATE_REFUSED, 0, Body().U32(44));
    EXPECT_EQ(r.tk.GetUpdateReplyStatus(), 2);
    // The refusal word 44 is passed on in the post, next to the same 2 that becomes the status.
    EXPECT_EQ(r.facade.Posts(), (std::vector<clienthost::RecordedPost>{{WM_SW_UPDATE_FAILED, 44, 2}}));
}

// ---- export ----

TEST(ExportReplies, ChunksCarryValuePlusOneTheHeaderWordAndTheModelsExtraWord) {
    Replies r;
    r.Site(0).Device.dwModelIndex = 3;
    // This mask is the extra word that chunks of model 3 carry. Site 1 keeps its default model,
    // and its chunk has 0 there.
    r.Site(0).Device.dwIpChannelMask = 0x300;
    r.Dispatch(TK_EXPORT_CHUNK, 0, Body().U32(17).U32(4).BE32(0xAABBCCDD).U8(1));
    // The value is passed on plus one, so 0xFFFFFFFF wraps to 0. Nothing follows the two words, so
    // the data is empty.
    r.Dispatch(TK_EXPORT_CHUNK, 1, Body().U32(17).U32(0xFFFFFFFF));
    r.Dispatch(TK_EXPORT_CHUNK, 1, Body().U32(17));  // no room for the value: not a chunk
    const auto chunks = r.view.ExportChunks();
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].type, 17u);
    EXPECT_EQ(chunks[0].value, 5u);
    EXPECT_EQ(chunks[0].headerWord, 0xAABBCCDDu);
    EXPECT_EQ(chunks[0].extra, 0x300u);
    // The header word is read big-endian from the first four data bytes but not taken out of them,
    // so the data is still 4 + 1 = 5 bytes long.
    EXPECT_EQ(chunks[0].data.size(), 5u);
    EXPECT_EQ(chunks[1].value, 0u);
    EXPECT_EQ(chunks[1].extra, 0u);
    EXPECT_TRUE(chunks[1].data.empty());

    r.Dispatch(TK_EXPORT_END, 0, Body().U32(0));
    r.Dispatch(TK_EXPORT_END, 0, Body().U32(2));
    const auto calls = r.view.Calls();
    // Just the last three calls are compared, those of the two end messages. Both clear the export
    // state, and the one with 2 also reports a failed job.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"ClearExportInProgress", "ClearExportInProgress", "OnExportJobFailed 1 -1"}));
}

}  // namespace
