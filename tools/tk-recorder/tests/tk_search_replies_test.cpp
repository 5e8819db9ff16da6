// The recorder's answers to search and setup requests, read back by hand.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win/byte_order.h"
#include "tools/tk-recorder/tk_search_replies.h"
#include "tools/tk-recorder/tk_setup_exchange.h"

using namespace tk_recorder;

namespace {

// Packs a date as a Windows SYSTEMTIME, eight little-endian 16-bit words. The third word, the day
// of the week, stays 0, so the day of the month sits at offset 6.
std::vector<uint8_t> SystemTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    std::vector<uint8_t> out(16, 0);
    const int fields[8] = {y, mo, 0, d, h, mi, s, 0};
    for (int i = 0; i < 8; ++i) win::StoreLE16(out.data() + 2 * i, static_cast<uint16_t>(fields[i]));
    return out;
}

// The recorder's other time layout: no day of the week, so the day of the month sits at offset 4,
// and the last four bytes are zero. Both layouts are 16 bytes long, so mixing them up does not
// show in the size. Requests 321, 327, 742 and 751 take the SYSTEMTIME, the others with a time
// take this one.
std::vector<uint8_t> TkTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    std::vector<uint8_t> out(16, 0);
    const int fields[6] = {y, mo, d, h, mi, s};
    for (int i = 0; i < 6; ++i) win::StoreLE16(out.data() + 2 * i, static_cast<uint16_t>(fields[i]));
    return out;
}

// The first argument is taken by value, so the caller's vector is left as it was and calls can be
// nested.
std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Plays one connection to the recorder. The content holds the lists, and the session remembers the
// current query and page from one request to the next, so the order of the Ask calls matters.
struct Bench {
    explicit Bench(int records, bool little = false) {
        s.searchRecords = records;
        s.cameras = 4;
        // In the old form, model 5 means little-endian records and model 0 big-endian ones.
        s.model = little ? 5 : 0;
        s.newForm = false;
        // Made last, because the content is built from the scenario and needs the fields set
        // above.
        content = MakeScenarioSearchContent(s);
    }
    explicit Bench(const TkScenario& scenario) : s(scenario) { content = MakeScenarioSearchContent(s); }
    std::vector<TkReply> Ask(const std::string& code, const std::vector<uint8_t>& body, bool* ok = nullptr) {
        TkMessage m;
        m.code = code;
        m.body = body;
        std::vector<TkReply> replies;
        std::string error;
        const bool answered = AnswerSearchRequest(s, *content, m, &run, &replies, &error);
        // Whether the request was accepted is reported through the optional pointer only; a caller
        // that leaves it out judges by the replies.
        if (ok) *ok = answered;
        return replies;
    }
    TkScenario s;
    std::shared_ptr<ITkSearchContent> content;
    TkSearchSession run;
};

TEST(TkSearchReplies, MonthRecordsAndDayTables) {
    Bench empty(0);
    auto r = empty.Ask("327", SystemTime(2024, 3, 10));
    ASSERT_EQ(r.size(), 1u);
    // A day without records has a reply code of its own, 932, while an empty month is answered
    // normally with 31 zero bytes, one for each day.
    EXPECT_EQ(r[0].code, "932");
    r = empty.Ask("321", SystemTime(2024, 3, 1));
    ASSERT_EQ(r[0].code, "322");
    EXPECT_EQ(r[0].body, std::vector<uint8_t>(31, 0));

    Bench some(3);
    r = some.Ask("327", SystemTime(2024, 3, 10));
    ASSERT_EQ(r[0].code, "328");
    // 24 cameras with 1500 bytes each, one byte a minute. That is more than the 1440 minutes of a
    // day, so camera n must be found at n * 1500.
    ASSERT_EQ(r[0].body.size(), 36000u);
    EXPECT_EQ(r[0].body[1500 + 2], 2);  // camera 1, minute 2
    EXPECT_EQ(r[0].body[1500 + 3], 0);
    EXPECT_EQ(some.Ask("742", SystemTime(2024, 3, 1))[0].code, "743");
}

TEST(TkSearchReplies, RecordsComeInTheRecordersOrderAMinuteApart) {
    for (bool little : {false, true}) {
        Bench b(2, little);
        // Reads a record word in the order this bench's recorder uses. The count in front of the
        // records is not read this way.
        auto word = [&](const std::vector<uint8_t>& body, size_t at) {
            return little ? win::LoadLE32(body.data() + at) : win::LoadBE32(body.data() + at);
        };
        // The channel word 0xFFFFFFFF asks for all channels, and type 1 asks for all types.
        const std::vector<uint8_t> allChannelsAllTypes = {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0};
        auto r = b.Ask("721", Cat(TkTime(2024, 3, 10, 12), allChannelsAllTypes));
        ASSERT_EQ(r[0].code, "722");
        ASSERT_EQ(r[0].body.size(), 4u + 2 * 16);
        EXPECT_EQ(win::LoadLE32(r[0].body.data()), 2u);  // the count is little-endian
        EXPECT_EQ(word(r[0].body, 4), 1710072000u);
        // The second record starts at 4 + 16 = 20, and its time is 60 seconds after the first.
        EXPECT_EQ(word(r[0].body, 20), 1710072060u);

        r = b.Ask("751", Cat(SystemTime(2024, 3, 10, 12), std::vector<uint8_t>(8, 0)));
        ASSERT_EQ(r[0].code, "752");
        const size_t size = little ? 60 : 12;  // model 5 keeps the longer records
        ASSERT_EQ(r[0].body.size(), 4 + 2 * size);
        EXPECT_EQ(win::LoadBE32(r[0].body.data() + 4), 0x00010000u);  // power on, always big-endian
        EXPECT_EQ(word(r[0].body, 8), 1710072000u);

        // An all-zero change has month 0 and so no valid date. It adds nothing, and the answer
        // still lists the two bookmarks of 8 bytes each.
        r = b.Ask("773", std::vector<uint8_t>(28, 0));
        ASSERT_EQ(r[0].code, "772");
        EXPECT_EQ(r[0].body.size(), 4u + 2 * 8);
        r = b.Ask("785", std::vector<uint8_t>(44, 0));
        ASSERT_EQ(r[0].code, "782");
        // Ranges are 20 bytes long with the value at offset 16, so the second value is at 4 + 20 +
        // 16 = 40.
        EXPECT_EQ(word(r[0].body, 4 + 20 + 16), 2u);  // value of the second range
    }
}

TEST(TkSearchReplies, SmartHitsPicturesAndTheEndOfTheRun) {
    Bench b(2);
    const auto range = Cat(Cat(TkTime(2024, 3, 10, 12), TkTime(2024, 3, 10, 12, 1)), std::vector<uint8_t>(8 + 99, 0));
    auto r = b.Ask("351", range);
    ASSERT_EQ(r[0].code, "352");
    EXPECT_EQ(win::LoadLE32(r[0].body.data()), 2u);
    const auto at = Cat(TkTime(2024, 3, 10, 12), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(b.Ask("353", at)[0].code, "355");
    // 353 starts a run of pictures and 354 asks for the next one. With two records the run holds
    // two pictures, and the third request gets 933.
    const auto second = b.Ask("354", at);
    ASSERT_EQ(second[0].code, "355");
    EXPECT_EQ(second[0].body[7], 1);  // kind: recorded
    // Bytes 6 and 7 lie in the little-endian head of the media frame, so they read the same for
    // both byte orders.
    EXPECT_EQ(second[0].body[6], 6);  // codec: H.264
    EXPECT_EQ(b.Ask("354", at)[0].code, "933");
}

TEST(TkSearchReplies, ScriptedSmartHitsAndTheSquareThatMovesAtThem) {
    TkScenario s;
    // Two records ended the run after two pictures in the test above; this one asks for five.
    s.searchRecords = 100;
    const uint32_t noon = 1710072000;  // 2024-03-10 12:00:00
    // The hits are out of order on purpose: noon + 70 falls in the next minute and must not take
    // the place of noon + 20.
    s.smartHits = {noon + 70, noon + 20};
    Bench b(s);
    const auto firstMinute =
        Cat(Cat(TkTime(2024, 3, 10, 12), TkTime(2024, 3, 10, 12, 0, 59)), std::vector<uint8_t>(8 + 99, 0));
    // 356 takes the body of 351 with four more bytes and is answered with the same code.
    auto r = b.Ask("356", Cat(firstMinute, std::vector<uint8_t>(4, 0)));
    ASSERT_EQ(r[0].code, "352");
    ASSERT_EQ(r[0].body.size(), 8u);
    EXPECT_EQ(win::LoadLE32(r[0].body.data()), 1u);
    EXPECT_EQ(win::LoadBE32(r[0].body.data() + 4), noon + 20);  // only the hit of the asked minute

    auto picture = [&](const char* code, int second) {
        // The offset is split into minutes and seconds, so 90 is asked for as 12:01:30.
        const auto reply =
            b.Ask(code, Cat(TkTime(2024, 3, 10, 12, second / 60, second % 60), std::vector<uint8_t>(8, 0)));
        EXPECT_EQ(reply[0].code, "355");
        return reply[0].body;
    };
    auto timeOf = [](const std::vector<uint8_t>& body) { return win::LoadLE32(body.data()); };
    auto payloadOf = [](const std::vector<uint8_t>& body) {
        // Skips the 36 bytes in front of the payload, where the time differs from picture to
        // picture, so that the images alone are compared.
        return std::vector<uint8_t>(body.begin() + 36, body.end());
    };
    const auto at18 = picture("353", 18);
    EXPECT_EQ(timeOf(at18), noon + 18);
    // The next picture is the later of the asked time and one second after the last one sent.
    // Second 5 lies before 18, so 19 comes; asking for 20 twice gives 20 and then 21.
    const auto at19 = picture("354", 5);  // never a picture sent before
    EXPECT_EQ(timeOf(at19), noon + 19);
    const auto at20 = picture("354", 20);
    const auto at21 = picture("354", 20);
    EXPECT_EQ(timeOf(at21), noon + 21);
    EXPECT_EQ(payloadOf(at18), payloadOf(at19));
    EXPECT_NE(payloadOf(at19), payloadOf(at20));  // the square moved at the hit
    EXPECT_EQ(payloadOf(at20), payloadOf(at21));
    EXPECT_EQ(timeOf(picture("354", 90)), noon + 90);  // the asked time when it lies ahead
}

TEST(TkSearchReplies, AtmPosRecordsBetweenTheQueryTimes) {
    Bench b(3);
    // Two bytes of kind, four of channel mask, a condition of 176 bytes and one item of 52; the
    // two query times follow.
    std::vector<uint8_t> query(6 + 176 + 52, 0);
    query[2] = 0xF;  // cameras 0..3
    query = Cat(Cat(query, TkTime(2024, 3, 10, 12)), TkTime(2024, 3, 10, 12, 1));
    auto r = b.Ask("851", query);
    ASSERT_EQ(r[0].code, "854");
    // The end time is included: of the records at 12:00, 12:01 and 12:02, the first two match.
    ASSERT_EQ(r[0].body.size(), 4u + 2 * 144);
    EXPECT_STREQ(reinterpret_cast<const char*>(r[0].body.data() + 4 + 16), "SALE 1");
    EXPECT_EQ(b.Ask("852", {1, 0, 0, 0})[0].code, "854");
}

TEST(TkSearchReplies, UnreadableRequestsAreRefused) {
    Bench b(1);
    bool ok = true;
    // A 721 request needs a 16-byte time and two words, 24 bytes in all.
    b.Ask("721", std::vector<uint8_t>(10, 0), &ok);
    EXPECT_FALSE(ok);
    // The length is right here, but there is no month 13.
    b.Ask("327", SystemTime(2024, 13, 1), &ok);
    EXPECT_FALSE(ok);
    b.Ask("851", std::vector<uint8_t>(100, 0), &ok);
    EXPECT_FALSE(ok);
}

constexpr uint32_t kNoon = 1710072000;  // 2024-03-10 12:00 UTC

// The first word of each record of a list reply (little-endian records).
std::vector<uint32_t> FirstWords(const TkReply& r, size_t recordSize) {
    std::vector<uint32_t> out;
    // The loop checks the body size as well as this count, so a count that is too high gives a
    // shorter list instead of a read past the end.
    const uint32_t count = win::LoadLE32(r.body.data());
    for (uint32_t i = 0; i < count && 4 + (i + 1) * recordSize <= r.body.size(); ++i)
        out.push_back(win::LoadLE32(r.body.data() + 4 + i * recordSize));
    return out;
}

// Minutes after noon of the times in a reply.
std::vector<uint32_t> Minutes(const std::vector<uint32_t>& times) {
    std::vector<uint32_t> out;
    // The subtraction is unsigned, so times must not lie before noon. The division drops the
    // seconds.
    for (uint32_t t : times) out.push_back((t - kNoon) / 60);
    return out;
}

TkScenario Scripted(int pageSize) {
    TkScenario s;
    // FirstWords reads little-endian words, so it needs a recorder with that byte order.
    s.model = 5;  // little-endian records
    s.newForm = false;
    s.cameras = 4;
    s.searchPageSize = pageSize;
    return s;
}

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> out;
    for (uint32_t w : words) {
        uint8_t b[4];
        win::StoreLE32(b, w);
        out.insert(out.end(), b, b + 4);
    }
    return out;
}

TEST(TkSearchReplies, EventPagesFollowTheAskedStartChannelAndType) {
    TkScenario s = Scripted(2);
    const uint32_t channels[] = {0, 1, 0, 1, 0, 2};
    const uint32_t types[] = {2, 1, 2, 2, 1, 2};  // 1 sensor, 2 motion
    // Added from the latest to the earliest, so the ascending minutes expected below show that the
    // list is sorted by time.
    for (int i = 5; i >= 0; --i) s.events.push_back({kNoon + 60u * uint32_t(i), 0, channels[i], types[i]});
    using Step = std::pair<const char*, std::vector<uint32_t>>;
    const struct {
        const char* name;
        // The type in a request is numbered differently from the type in a record: 1 asks for all,
        // 2 for motion and 3 for sensor, while stored events have 1 for sensor and 2 for motion.
        uint32_t channel, type, fromMinute;
        // Going past the end gives an empty page that counts as a position, so the next step back
        // shows the last page again. Stepping back from the first page repeats it.
        std::vector<Step> steps;
    } cases[] = {
        {"all, paged past the end and back",
         0xFFFFFFFF,
         1,
         0,
         {{"721", {0, 1}},
          {"723", {2, 3}},
          {"723", {4, 5}},
          {"723", {}},
          {"724", {4, 5}},
          {"724", {2, 3}},
          {"724", {0, 1}},
          {"724", {0, 1}}}},
        {"channel 0, motion", 0, 2, 0, {{"721", {0, 2}}, {"723", {}}, {"724", {0, 2}}}},
        {"all, sensor", 0xFFFFFFFF, 3, 0, {{"721", {1, 4}}}},
        {"from the fourth minute", 0xFFFFFFFF, 1, 3, {{"721", {3, 4}}, {"723", {5}}}},
        {"paging before any search", 0xFFFFFFFF, 1, 0, {{"723", {}}, {"724", {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bench for each case starts with an empty session; otherwise the case that pages
        // before any search would find an earlier query.
        Bench b(s);
        const std::vector<uint8_t> ask = Cat(TkTime(2024, 3, 10, 12, int(c.fromMinute)), Words({c.channel, c.type}));
        for (const Step& step : c.steps) {
            // The query travels with 721 alone. 723 and 724 have an empty body and rely on what
            // the session remembers.
            const auto r = b.Ask(step.first, std::string(step.first) == "721" ? ask : std::vector<uint8_t>{});
            ASSERT_EQ(r.size(), 1u);
            ASSERT_EQ(r[0].code, "722");
            EXPECT_EQ(Minutes(FirstWords(r[0], 16)), step.second) << step.first;
        }
    }
}

TEST(TkSearchReplies, BookmarkChangesAreAppliedAndAnsweredWithTheNewList) {
    TkScenario s = Scripted(20);
    s.bookmarks = {{kNoon, 1}, {kNoon + 60, 2}};
    Bench b(s);
    auto list = [&](const std::vector<TkReply>& r) {
        EXPECT_EQ(r.at(0).code, "772");
        return Minutes(FirstWords(r.at(0), 8));
    };
    const auto time = [](int minute) { return TkTime(2024, 3, 10, 12, minute); };
    EXPECT_EQ(list(b.Ask("771", {})), (std::vector<uint32_t>{0, 1}));
    // The first word is the action, 0 to add and 1 to delete, and the second is a camera index. It
    // is stored as a mask, so camera 2 becomes 1 << 2 = 4.
    auto added = b.Ask("773", Cat(Words({0, 2, 0}), time(5)));  // add on camera 2
    EXPECT_EQ(list(added), (std::vector<uint32_t>{0, 1, 5}));
    EXPECT_EQ(win::LoadLE32(added[0].body.data() + 4 + 2 * 8 + 4), 4u);                               // its camera mask
    EXPECT_EQ(list(b.Ask("773", Cat(Words({1, 0, 1}), time(0)))), (std::vector<uint32_t>{0, 1, 5}));  // time differs
    // The same request with 0 in its third word matches the stored time exactly and removes the
    // bookmark at noon.
    EXPECT_EQ(list(b.Ask("773", Cat(Words({1, 0, 0}), time(0)))), (std::vector<uint32_t>{1, 5}));
    // A change with an impossible date is not refused: the list stays as it is and is sent back.
    EXPECT_EQ(list(b.Ask("773", Cat(Words({0, 2, 0}), TkTime(2024, 13, 1)))), (std::vector<uint32_t>{1, 5}));
    // A second session on the same content still sees the earlier changes.
    TkSearchSession other;  // the list is the recorder's, not the connection's
    std::vector<TkReply> r;
    std::string error;
    TkMessage m;
    m.code = "771";
    ASSERT_TRUE(AnswerSearchRequest(s, *b.content, m, &other, &r, &error));
    EXPECT_EQ(list(r), (std::vector<uint32_t>{1, 5}));
}

TEST(TkSearchReplies, ProtectPagesAndDeletesByValue) {
    TkScenario s = Scripted(2);
    // Range v starts v minutes after noon and lasts 30 seconds, so the value tells which range
    // came back.
    for (uint32_t v = 1; v <= 5; ++v) s.protectedRanges.push_back({kNoon + 60 * v, 0, kNoon + 60 * v + 30, 0, v});
    Bench b(s);
    auto values = [&](const std::vector<TkReply>& r) {
        EXPECT_EQ(r.at(0).code, "782");
        std::vector<uint32_t> out;
        const uint32_t count = win::LoadLE32(r[0].body.data());
        for (uint32_t i = 0; i < count; ++i) out.push_back(win::LoadLE32(r[0].body.data() + 4 + 20 * i + 16));
        return out;
    };
    using V = std::vector<uint32_t>;
    EXPECT_EQ(values(b.Ask("781", {})), (V{1, 2}));
    EXPECT_EQ(values(b.Ask("783", {})), (V{3, 4}));
    EXPECT_EQ(values(b.Ask("783", {})), (V{5}));
    EXPECT_EQ(values(b.Ask("783", {})), V{});  // past the last page: empty, still on the last
    // Unlike the event list, the empty page does not count as a position here: the session stayed
    // on {5}, so one step back gives {3, 4}.
    EXPECT_EQ(values(b.Ask("784", {})), (V{3, 4}));
    EXPECT_EQ(values(b.Ask("784", {})), (V{1, 2}));
    EXPECT_EQ(values(b.Ask("784", {})), (V{1, 2}));
    const auto range = Cat(TkTime(2024, 3, 10, 12, 3), TkTime(2024, 3, 10, 12, 3, 30));
    // Action 1 deletes the range with this value and these times. The answer is page one again,
    // and the pages that follow are cut from 1, 2, 4 and 5.
    EXPECT_EQ(values(b.Ask("785", Cat(Words({1, 3, 0}), range))), (V{1, 2}));  // the first page anew
    EXPECT_EQ(values(b.Ask("783", {})), (V{4, 5}));
    // Action 0 adds a range with value 9. It starts at minute 3, before ranges 4 and 5, yet it is
    // listed last: new ranges go to the end and are not sorted by time.
    EXPECT_EQ(values(b.Ask("785", Cat(Words({0, 9, 0}), range))), (V{1, 2}));
    EXPECT_EQ(values(b.Ask("783", {})), (V{4, 5}));
    EXPECT_EQ(values(b.Ask("783", {})), (V{9}));
}

TEST(TkSearchReplies, AtmPosPagesOfTheRequestedChannelsKeepTheQuery) {
    TkScenario s = Scripted(2);
    // Record i lies i minutes after noon on channel i % 4, so channels 0 and 2 hold the even
    // minutes.
    for (uint32_t i = 0; i < 8; ++i) s.atmPos.push_back({kNoon + 60 * i, 0, i % 4, "T" + std::to_string(i)});
    Bench b(s);
    std::vector<uint8_t> body = Words({});
    // The kind takes two single bytes, not a word, which puts the channel mask at the unaligned
    // offset 2.
    body.push_back(3);  // kind
    body.push_back(0);
    body = Cat(body, Words({0x5}));  // channels 0 and 2
    std::vector<uint8_t> condition(176, 0);
    condition[140] = 1;  // combination AND
    condition[142] = 3;  // comparison >=
    body = Cat(body, condition);
    std::vector<uint8_t> item(52, 0);
    // Five letters are copied without a terminator; the zeros already in the item end the text.
    std::memcpy(item.data(), "TOTAL", 5);
    body = Cat(Cat(body, item), Cat(TkTime(2024, 3, 10, 12, 1), TkTime(2024, 3, 10, 12, 7)));
    using V = std::vector<uint32_t>;
    auto minutes = [&](const std::vector<TkReply>& r) {
        EXPECT_EQ(r.at(0).code, "854");
        return Minutes(FirstWords(r.at(0), 144));
    };
    // Minutes 2, 4 and 6 match and the page size is 2, so 6 is left for the next page. The stored
    // texts are T0 to T7 and none contains TOTAL: time and channel alone select the records.
    EXPECT_EQ(minutes(b.Ask("851", body)), (V{2, 4}));  // minutes 1..7 of channels 0 and 2
    EXPECT_EQ(minutes(b.Ask("852", Words({0x5}))), (V{6}));
    EXPECT_EQ(minutes(b.Ask("852", Words({0x5}))), V{});  // past the last page
    EXPECT_EQ(minutes(b.Ask("853", Words({0x5}))), (V{2, 4}));
    EXPECT_EQ(minutes(b.Ask("853", Words({0x5}))), V{});        // before the first page
    // The empty answer before the first page did not move the position, so this is page two. For
    // channels 1 and 3 the matches are minutes 1, 3, 5 and 7, and the second pair is 5 and 7.
    EXPECT_EQ(minutes(b.Ask("852", Words({0xA}))), (V{5, 7}));  // the mask comes with each page

    TkAtmPosQuery q;
    ASSERT_TRUE(DecodeAtmPosQuery(body, &q));
    EXPECT_EQ(q.kind, 3);
    EXPECT_EQ(q.channelMask, 0x5u);
    EXPECT_EQ(q.condition[140], 1);
    EXPECT_EQ(q.condition[142], 3);
    EXPECT_EQ(q.itemText, "TOTAL");
    EXPECT_EQ(q.from, int64_t(kNoon + 60));
}

TEST(TkSearchReplies, MonthDaysOfTheScriptedRecords) {
    TkScenario s = Scripted(20);
    s.events = {{kNoon, 0, 0, 2}};                // March 10th
    s.atmPos = {{kNoon + 5 * 86400, 0, 0, "X"}};  // March 15th
    Bench b(s);
    const auto r = b.Ask("321", SystemTime(2024, 3, 1));
    ASSERT_EQ(r[0].code, "322");
    std::vector<uint8_t> days(31, 0);
    // Day d is byte d - 1, and one table combines both kinds of record: the event sets the 10th,
    // the ATM/POS text the 15th.
    days[9] = days[14] = 1;
    EXPECT_EQ(r[0].body, days);
}

TEST(TkSetupExchange, SetupFilesCarryTheVersionAndAHostileName) {
    TkScenario s;
    s.model = 3;
    s.setupVersion = 0x01020304;
    const std::vector<uint8_t> body = BuildSetupFiles(s);
    ASSERT_EQ(win::LoadLE32(body.data()), s.setupFiles.size());
    std::vector<std::string> names;
    // The file count takes the first four bytes. Each file then has a 32-byte name, a 4-byte size
    // and its content, so the next one starts 36 + size bytes further on.
    size_t at = 4;
    for (size_t i = 0; i < s.setupFiles.size(); ++i) {
        names.emplace_back(reinterpret_cast<const char*>(body.data() + at));
        const uint32_t size = win::LoadLE32(body.data() + at + 32);
        if (names.back() == "setup.cfg") {
            // The version stands in the content twice, little-endian at 4 and big-endian at 12.
            EXPECT_EQ(win::LoadLE32(body.data() + at + 36 + 4), 0x01020304u);
            EXPECT_EQ(win::LoadBE32(body.data() + at + 36 + 12), 0x01020304u);
        }
        at += 36 + size;
    }
    // The walk must end exactly at the end of the body; one wrong size would shift the files after
    // it and show here.
    EXPECT_EQ(at, body.size());
    EXPECT_EQ(names, s.setupFiles);
    // The name with the parent directory step is part of the default list and is sent unchanged,
    // so a client has to cope with it.
    EXPECT_NE(std::find(names.begin(), names.end(), "../escape.cfg"), names.end());
}

TEST(TkSetupExchange, IpCamCheckNamesTheDriver) {
    // The request has 12 bytes in front of its text lines, and the driver number in the reply is
    // the one from the "driver:" line.
    std::vector<uint8_t> request(12, 0);
    const std::string text = "driver:7\nip:10.0.0.2\n";
    request.insert(request.end(), text.begin(), text.end());
    const std::vector<uint8_t> reply = BuildIpCamVerifyReply(request);
    ASSERT_EQ(reply.size(), 12u + 32);
    EXPECT_EQ(win::LoadLE32(reply.data()), 1u);
    // The word at offset 8 is the length of the text field, 32 bytes, which follows the 12-byte
    // head.
    EXPECT_EQ(win::LoadLE32(reply.data() + 8), 32u);
    EXPECT_STREQ(reinterpret_cast<const char*>(reply.data() + 12), "driver:7 ok");
}

}  // namespace
