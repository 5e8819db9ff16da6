// The recorder's answers to search and setup requests, read back by hand.
#include <gtest/gtest.h>

#include "platform/win/byte_order.h"
#include "tools/tk-recorder/tk_search_replies.h"
#include "tools/tk-recorder/tk_setup_exchange.h"

using namespace tk_recorder;

namespace {

std::vector<uint8_t> SystemTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    std::vector<uint8_t> out(16, 0);
    const int fields[8] = {y, mo, 0, d, h, mi, s, 0};
    for (int i = 0; i < 8; ++i) win::StoreLE16(out.data() + 2 * i, static_cast<uint16_t>(fields[i]));
    return out;
}

std::vector<uint8_t> TkTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    std::vector<uint8_t> out(16, 0);
    const int fields[6] = {y, mo, d, h, mi, s};
    for (int i = 0; i < 6; ++i) win::StoreLE16(out.data() + 2 * i, static_cast<uint16_t>(fields[i]));
    return out;
}

std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Bench {
    explicit Bench(int records, bool little = false) {
        s.searchRecords = records;
        s.cameras = 4;
        s.model = little ? 5 : 0;
        s.newForm = false;
        content = MakeScenarioSearchContent(s);
    }
    std::vector<TkReply> Ask(const std::string& code, const std::vector<uint8_t>& body, bool* ok = nullptr) {
        TkMessage m;
        m.code = code;
        m.body = body;
        std::vector<TkReply> replies;
        std::string error;
        const bool answered = AnswerSearchRequest(s, *content, m, &run, &replies, &error);
        if (ok) *ok = answered;
        return replies;
    }
    TkScenario s;
    std::shared_ptr<ITkSearchContent> content;
    TkSmartRun run;
};

TEST(TkSearchReplies, MonthRecordsAndDayTables) {
    Bench empty(0);
    auto r = empty.Ask("327", SystemTime(2024, 3, 10));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].code, "932");
    r = empty.Ask("321", SystemTime(2024, 3, 1));
    ASSERT_EQ(r[0].code, "322");
    EXPECT_EQ(r[0].body, std::vector<uint8_t>(31, 0));

    Bench some(3);
    r = some.Ask("327", SystemTime(2024, 3, 10));
    ASSERT_EQ(r[0].code, "328");
    ASSERT_EQ(r[0].body.size(), 36000u);
    EXPECT_EQ(r[0].body[1500 + 2], 1);  // camera 1, minute 2
    EXPECT_EQ(r[0].body[1500 + 3], 0);
    EXPECT_EQ(some.Ask("742", SystemTime(2024, 3, 1))[0].code, "743");
}

TEST(TkSearchReplies, RecordsComeInTheRecordersOrderAMinuteApart) {
    for (bool little : {false, true}) {
        Bench b(2, little);
        auto word = [&](const std::vector<uint8_t>& body, size_t at) {
            return little ? win::LoadLE32(body.data() + at) : win::LoadBE32(body.data() + at);
        };
        auto r = b.Ask("721", Cat(TkTime(2024, 3, 10, 12), std::vector<uint8_t>(8, 0)));
        ASSERT_EQ(r[0].code, "722");
        ASSERT_EQ(r[0].body.size(), 4u + 2 * 16);
        EXPECT_EQ(win::LoadLE32(r[0].body.data()), 2u);  // the count is little-endian
        EXPECT_EQ(word(r[0].body, 4), 1710072000u);
        EXPECT_EQ(word(r[0].body, 20), 1710072060u);

        r = b.Ask("751", Cat(SystemTime(2024, 3, 10, 12), std::vector<uint8_t>(8, 0)));
        ASSERT_EQ(r[0].code, "752");
        const size_t size = little ? 60 : 12;  // model 5 keeps the longer records
        ASSERT_EQ(r[0].body.size(), 4 + 2 * size);
        EXPECT_EQ(win::LoadBE32(r[0].body.data() + 4), 100u);
        EXPECT_EQ(word(r[0].body, 8), 1710072000u);

        r = b.Ask("773", std::vector<uint8_t>(28, 0));
        ASSERT_EQ(r[0].code, "772");
        EXPECT_EQ(r[0].body.size(), 4u + 2 * 8);
        r = b.Ask("785", std::vector<uint8_t>(44, 0));
        ASSERT_EQ(r[0].code, "782");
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
    const auto second = b.Ask("354", at);
    ASSERT_EQ(second[0].code, "355");
    EXPECT_EQ(second[0].body[7], 1);  // kind: recorded
    EXPECT_EQ(second[0].body[6], 6);  // codec: H.264
    EXPECT_EQ(b.Ask("354", at)[0].code, "933");
}

TEST(TkSearchReplies, AtmPosRecordsBetweenTheQueryTimes) {
    Bench b(3);
    std::vector<uint8_t> query(6 + 176 + 52, 0);
    query = Cat(Cat(query, TkTime(2024, 3, 10, 12)), TkTime(2024, 3, 10, 12, 1));
    auto r = b.Ask("851", query);
    ASSERT_EQ(r[0].code, "854");
    ASSERT_EQ(r[0].body.size(), 4u + 2 * 144);
    EXPECT_STREQ(reinterpret_cast<const char*>(r[0].body.data() + 4 + 16), "SALE 1");
    EXPECT_EQ(b.Ask("852", {1, 0, 0, 0})[0].code, "854");
}

TEST(TkSearchReplies, UnreadableRequestsAreRefused) {
    Bench b(1);
    bool ok = true;
    b.Ask("721", std::vector<uint8_t>(10, 0), &ok);
    EXPECT_FALSE(ok);
    b.Ask("327", SystemTime(2024, 13, 1), &ok);
    EXPECT_FALSE(ok);
    b.Ask("851", std::vector<uint8_t>(100, 0), &ok);
    EXPECT_FALSE(ok);
}

TEST(TkSetupExchange, SetupFilesCarryTheVersionAndAHostileName) {
    TkScenario s;
    s.model = 3;
    s.setupVersion = 0x01020304;
    const std::vector<uint8_t> body = BuildSetupFiles(s);
    ASSERT_EQ(win::LoadLE32(body.data()), s.setupFiles.size());
    std::vector<std::string> names;
    size_t at = 4;
    for (size_t i = 0; i < s.setupFiles.size(); ++i) {
        names.emplace_back(reinterpret_cast<const char*>(body.data() + at));
        const uint32_t size = win::LoadLE32(body.data() + at + 32);
        if (names.back() == "setup.cfg") {
            EXPECT_EQ(win::LoadLE32(body.data() + at + 36 + 4), 0x01020304u);
            EXPECT_EQ(win::LoadBE32(body.data() + at + 36 + 12), 0x01020304u);
        }
        at += 36 + size;
    }
    EXPECT_EQ(at, body.size());
    EXPECT_EQ(names, s.setupFiles);
    EXPECT_NE(std::find(names.begin(), names.end(), "../escape.cfg"), names.end());
}

TEST(TkSetupExchange, IpCamCheckNamesTheDriver) {
    std::vector<uint8_t> request(12, 0);
    const std::string text = "driver:7\nip:10.0.0.2\n";
    request.insert(request.end(), text.begin(), text.end());
    const std::vector<uint8_t> reply = BuildIpCamVerifyReply(request);
    ASSERT_EQ(reply.size(), 12u + 32);
    EXPECT_EQ(win::LoadLE32(reply.data()), 1u);
    EXPECT_EQ(win::LoadLE32(reply.data() + 8), 32u);
    EXPECT_STREQ(reinterpret_cast<const char*>(reply.data() + 12), "driver:7 ok");
}

}  // namespace
