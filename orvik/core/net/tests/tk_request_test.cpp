// The bytes of every request on the wire, read back by the simulated
// recorder's own reader (it deciphers flagged bodies itself).
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imports/yarrik/common_api.h"
#include "orvik/core/net/tests/net_test_env.h"
#include "platform/win/byte_order.h"

using namespace orvik;

namespace {

constexpr uint32_t kTime = 1700000000;  // 2023-11-14 22:13:20 UTC
// One hour after kTime, so it reads 23:13:20 on the same day.
constexpr uint32_t kTime2 = 1700003600;

// Lowest byte first, whatever the host's own order: 768 becomes 00 03 00 00.
std::vector<uint8_t> Le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}
// A time in the 16-byte form without a weekday: six 16-bit little-endian words from year to
// second, then two zero words.
std::vector<uint8_t> TkTime(uint16_t y, uint16_t mo, uint16_t d, uint16_t h, uint16_t mi, uint16_t s) {
    std::vector<uint8_t> out;
    for (uint16_t w : {y, mo, d, h, mi, s, uint16_t(0), uint16_t(0)}) {
        out.push_back(static_cast<uint8_t>(w));
        out.push_back(static_cast<uint8_t>(w >> 8));
    }
    return out;
}
// The other 16-byte time form. The weekday stands between month and day, with Sunday as 0, and one
// zero word ends it where the milliseconds would be. The two forms are the same size, so a mix-up
// shows in the words and not in the length.
std::vector<uint8_t> SystemTime(uint16_t y, uint16_t mo, uint16_t dow, uint16_t d, uint16_t h, uint16_t mi,
                                uint16_t s) {
    std::vector<uint8_t> out;
    for (uint16_t w : {y, mo, dow, d, h, mi, s, uint16_t(0)}) {
        out.push_back(static_cast<uint8_t>(w));
        out.push_back(static_cast<uint8_t>(w >> 8));
    }
    return out;
}
std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Each byte is 7 more than the one before, modulo 256, so neighbours differ and a block copied
// from a shifted position does not compare equal. Different seeds keep two blocks in one message
// apart.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(seed + i * 7);
    return out;
}

// Gives each test a running simulated recorder, a store with that recorder as site 0, and a client
// already connected to it. A test sends through the client and then reads what the recorder
// received.
class TkRequests : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rec.started);
        store = nettest::MakeStore({{"127.0.0.1", rec.Port()}});
        client = std::make_unique<nettest::Client>(*store);
        connection = client->tk.GetTamsin().ConnectEx("127.0.0.1", rec.recorder.Port(), 3);
        ASSERT_NE(connection, 0u);
        // Ties the open connection to site 0, so code that is given only the handle can find the
        // site it belongs to.
        store->SetConnectHandle(connection, 0);
    }

    // Waits up to ten seconds for a message with this code and returns the latest one. On a
    // timeout it records a failure and returns an empty message, so the caller's comparisons fail
    // without reading past a list.
    tk_recorder::TkReceived Sent(const std::string& code) {
        EXPECT_TRUE(rec.recorder.WaitForReceived(code, 1, 10000)) << code;
        const auto got = rec.recorder.ReceivedWithCode(code);
        return got.empty() ? tk_recorder::TkReceived{} : got.back();
    }

    // Members are destroyed in reverse order: the client goes before the store it was built on,
    // and the recorder goes last.
    nettest::Recorder rec;
    std::unique_ptr<CSiteInfo> store;
    std::unique_ptr<nettest::Client> client;
    win::UINT connection = 0;
};

struct RequestCase {
    const char* name;
    std::string code;
    bool enciphered;
    // Counts what follows the length word: 4 bytes of code plus the body as sent. A plain body of
    // 8 bytes gives 12. An enciphered body is padded up to the next multiple of 8, with a full
    // block added when it already is one, so 16 bytes give 24 + 4 = 28.
    uint32_t length;  // the length word
    std::function<int(CServerControlTK&, win::UINT)> send;
    std::vector<uint8_t> body;  // the plain body
};

TEST_F(TkRequests, EveryRequestHasItsLengthFlagAndBody) {
    const auto area = Pattern(TK_SMART_AREA_SIZE, 3);
    const auto query = Pattern(TK_ATMPOS_QUERY_SIZE, 11);
    const auto extra = Pattern(TK_ATMPOS_EXTRA_SIZE, 5);
    std::vector<uint8_t> queryWithTimes = query;
    // The two times sit at offsets 128 and 132 of the query. The expected body repeats them at its
    // very end in the 16-byte form, as t1 and t2.
    win::StoreLE32(queryWithTimes.data() + 128, kTime);
    win::StoreLE32(queryWithTimes.data() + 132, kTime2);
    std::vector<uint8_t> querySent = queryWithTimes;
    // These four bytes must go out as zero whatever the caller's record holds there; the pattern
    // left other values in them.
    std::memset(querySent.data() + 136, 0, 4);
    // Three header words and one row of 768 bytes make 780 bytes. The expected body is 779 bytes,
    // without the last one, which gives the length word 4 + 779 = 783.
    std::vector<uint8_t> ipcam = Cat({Le32(1), Le32(1), Le32(768), Pattern(768, 9)});
    const auto t1 = TkTime(2023, 11, 14, 22, 13, 20);
    const auto t2 = TkTime(2023, 11, 14, 23, 13, 20);
    // Midnight in Berlin in winter is 23:00 UTC of the day before. The month requests go back to
    // the 1st and so send 29 February 23:00, while the time search keeps the 17th and sends 16
    // March 23:00.
    win::SYSTEMTIME march{};
    march.wYear = 2024;
    march.wMonth = 3;
    march.wDay = 17;
    win::SYSTEMTIME local{};  // 2024-07-02 10:20:30 in Berlin is 08:20:30 UTC
    local.wYear = 2024;
    local.wMonth = 7;
    local.wDay = 2;
    local.wHour = 10;
    local.wMinute = 20;
    local.wSecond = 30;
    // The expected body ends its time with a zero word, so these milliseconds must not reach the
    // wire.
    local.wMilliseconds = 999;
    // The five last values go out in the second export layout only. The first layout ends after
    // the four bytes that follow the times.
    const TK_EXPORT_JOB job{0x5, kTime, kTime2, {11, 12, 13, 14, 15}};

    // Each row states the plain body, written out apart from the code that builds it. In the two
    // ptz rows a second value of -1 is left out of the message, while 0 is sent as a word of its
    // own.
    const std::vector<RequestCase> cases = {
        {"live mask 5", "221", false, 12, [](auto& tk, auto c) { return tk.RealTimeVideoRequest(c, 5); },
         Cat({Le32(5), Le32(0)})},
        {"record table: the 1st at 00:00 Berlin", "321", true, 28,
         [&](auto& tk, auto c) { return tk.SendRecordTable321(c, march); }, SystemTime(2024, 2, 4, 29, 23, 0, 0)},
        {"log list", "742", true, 28, [&](auto& tk, auto c) { return tk.SendLogList742(c, march); },
         SystemTime(2024, 2, 4, 29, 23, 0, 0)},
        {"time search: the given day", "327", false, 20,
         [&](auto& tk, auto c) { return tk.SendTimeSearch327(c, march); }, SystemTime(2024, 3, 6, 16, 23, 0, 0)},
        {"log search", "751", true, 36, [&](auto& tk, auto c) { return tk.SendLogSearch751(c, local, 7, 8); },
         Cat({SystemTime(2024, 7, 2, 2, 8, 20, 30), Le32(7), Le32(8)})},
        {"event search", "721", true, 36, [](auto& tk, auto c) { return tk.SendEventSearch721(c, kTime, 1, 2); },
         Cat({t1, Le32(1), Le32(2)})},
        {"smart search 351", "351", false, 143,
         [&](auto& tk, auto c) { return tk.SendSmartSearch351(c, kTime, kTime2, 3, 4, area.data()); },
         Cat({t1, t2, Le32(3), Le32(4), area})},
        {"smart search 356", "356", false, 147,
         [&](auto& tk, auto c) { return tk.SendSmartSearch356(c, kTime, kTime2, 3, 4, 5, area.data()); },
         Cat({t1, t2, Le32(3), Le32(4), Le32(5), area})},
        {"smart search 353", "353", false, 28, [](auto& tk, auto c) { return tk.SendSmartSearch353(c, kTime, 6, 7); },
         Cat({t1, Le32(6), Le32(7)})},
        {"smart search 354", "354", false, 28, [](auto& tk, auto c) { return tk.SendSmartSearch354(c, kTime, 6, 7); },
         Cat({t1, Le32(6), Le32(7)})},
        {"bookmark, flag 1 is kind 0", "773", false, 32,
         [](auto& tk, auto c) { return tk.SendBookmark773(c, kTime, 2, 3, 1); }, Cat({Le32(0), Le32(2), Le32(3), t1})},
        {"protect, flag 0 is kind 1", "785", false, 48,
         [](auto& tk, auto c) { return tk.SendProtect785(c, kTime, kTime2, 2, 3, 0); },
         Cat({Le32(1), Le32(2), Le32(3), t1, t2})},
        {"atm/pos search: pointer slot zero, second record by value", "851", true, 276,
         [&](auto& tk, auto c) { return tk.SendAtmPos851(c, 0x1234, 0x56789ABC, queryWithTimes.data(), extra.data()); },
         Cat({{0x34, 0x12}, Le32(0x56789ABC), querySent, extra, t1, t2})},
        {"atm/pos next", "852", true, 12, [](auto& tk, auto c) { return tk.SendAtmPos852(c, 0x30); }, Le32(0x30)},
        {"atm/pos page", "853", true, 12, [](auto& tk, auto c) { return tk.SendAtmPos853(c, 0x30); }, Le32(0x30)},
        {"export, first layout", "816", true, 52, [&](auto& tk, auto c) { return tk.SendExport816(c, job, 9); },
         Cat({Le32(5), t1, t2, {9, 4, 0, 0}})},
        {"export, second layout", "816", true, 68, [&](auto& tk, auto c) { return tk.SendExport816Ex(c, job, 9); },
         Cat({Le32(5), t1, t2, {9, 5, 0, 0}, Le32(11), Le32(12), Le32(13), Le32(14), Le32(15)})},
        {"ip camera verification goes out plain", "872", false, 783,
         [&](auto& tk, auto c) { return tk.SendIpCamVerify(c, ipcam.data(), static_cast<int>(ipcam.size())); },
         std::vector<uint8_t>(ipcam.begin(), ipcam.end() - 1)},
        {"command without body", "411", false, 4, [](auto& tk, auto c) { return tk.SendCommand(c, 411); }, {}},
        {"command with value", "860", false, 8, [](auto& tk, auto c) { return tk.SendCommandValue(c, 860, 4); },
         Le32(4)},
        {"ptz with one value", "505", false, 8, [](auto& tk, auto c) { return tk.SendPtzCommand(c, 505, 3, -1); },
         Le32(3)},
        {"ptz with two values", "506", false, 12, [](auto& tk, auto c) { return tk.SendPtzCommand(c, 506, 3, 0); },
         Cat({Le32(3), Le32(0)})},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Code 816 occurs in two rows, so without this the wait could be met by the message of an
        // earlier row.
        rec.recorder.ClearReceived();
        ASSERT_EQ(c.send(client->tk, connection), 1);
        const auto got = Sent(c.code);
        EXPECT_EQ(got.error, "");
        EXPECT_EQ(got.flag, c.enciphered ? 1 : 0);
        EXPECT_EQ(got.length, c.length);
        EXPECT_EQ(got.body, c.body);
    }
}

TEST_F(TkRequests, ServerTimeCarriesThePcClockAndZeros) {
    timeval before{};
    CCommonAPI::GetTimeofDay(&before);
    ASSERT_EQ(client->tk.RequestServerTime(connection), 1);
    const auto got = Sent("423");
    EXPECT_EQ(got.flag, 1);
    EXPECT_EQ(got.length, 68u);
    ASSERT_EQ(got.body.size(), 56u);
    const uint32_t seconds = win::LoadLE32(got.body.data());
    EXPECT_GE(seconds, static_cast<uint32_t>(before.tv_sec));
    // The clock was read before the request, so it is the lower bound. A minute of room above it
    // keeps a slow machine from failing the test.
    EXPECT_LE(seconds, static_cast<uint32_t>(before.tv_sec) + 60);
    EXPECT_LT(win::LoadLE32(got.body.data() + 4), 1000000u);
    // Behind the seconds and microseconds the other 48 of the 56 bytes are zero. Padding takes 56
    // to 64, and the code makes it 68.
    EXPECT_EQ(std::vector<uint8_t>(got.body.begin() + 8, got.body.end()), std::vector<uint8_t>(48, 0));
}

TEST_F(TkRequests, RecorderTimeDisplayChangesTheSentTimes) {
    // With the recorder's time shown, times are recorder wall-clock values
    // read through the PC's zone: "721" carries them through the recorder's
    // zone (here UTC+2 without daylight time) and "816" marks the display.
    win::TIME_ZONE_INFORMATION zone{};
    // The bias is in minutes and is added to local time to get UTC, so -120 is a zone two hours
    // ahead of UTC.
    zone.Bias = -120;
    CCommonAPI::SetServerTimeZone(zone);
    CCommonAPI::SetCheckServerTime(1);
    // The display setting is static and outlives this test. The destructor resets it even when a
    // fatal check returns early, so later tests do not run with shifted times.
    struct Restore {
        ~Restore() { CCommonAPI::SetCheckServerTime(0); }
    } restore;
    ASSERT_EQ(client->tk.SendEventSearch721(connection, kTime, 0, 0), 1);
    // 22:13:20 UTC is 23:13:20 in Berlin (winter); read in UTC+2 it is 21:13:20 UTC.
    const auto body = Sent("721").body;
    ASSERT_EQ(body.size(), 24u);
    EXPECT_EQ(std::vector<uint8_t>(body.begin(), body.begin() + 16), TkTime(2023, 11, 14, 21, 13, 20));
    const TK_EXPORT_JOB job{1, kTime, kTime, {}};
    ASSERT_EQ(client->tk.SendExport816(connection, job, 0), 1);
    // The mask takes 4 bytes and the two times 32, so byte 38 is the third of the four closing
    // bytes. It is 0 in the table above, where the recorder's time is not shown.
    EXPECT_EQ(Sent("816").body[38], 1);
}

TEST(TkFrame, LiveRequestIsTheSixteenBytesOnTheWire) {
    common::CBlowfishCipher cipher;
    uint8_t body[8] = {5, 0, 0, 0, 0, 0, 0, 0};
    uint8_t out[32];
    ASSERT_EQ(BuildTkMessage(221, body, 8, nullptr, out, sizeof out), 16);
    // The length word 0x0C is 12: 4 bytes of code and 8 of body, without the length word itself.
    // The code is sent as three digits and a zero byte.
    const uint8_t expected[16] = {0x0C, 0, 0, 0, '2', '2', '1', 0, 5, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(out, expected, 16), 0);
    // A code of four digits does not fit the three-digit field, so nothing is built and the result
    // is 0.
    EXPECT_EQ(BuildTkMessage(1000, body, 8, nullptr, out, sizeof out), 0);
    EXPECT_EQ(BuildTkMessage(221, body, 8, &cipher, out, 16), 0);  // 8 + 16 does not fit
    EXPECT_EQ(ReadCommandCode("112"), 112);
    EXPECT_EQ(ReadCommandCode("1a2"), -1);
}

TEST_F(TkRequests, EncryptMessageEnciphersWhatOthersBuilt) {
    std::vector<uint8_t> message = {0, 0, 0, 0, '4', '6', '3', 0};
    const auto plain = Pattern(21, 1);
    message.insert(message.end(), plain.begin(), plain.end());
    message.resize(64);
    EXPECT_EQ(client->tk.EncryptMessage(message.data(), 8, 64), -1);   // no body
    // The 21 body bytes are padded to 24, which with the 8 header bytes needs 32 bytes of room; 30
    // are offered.
    EXPECT_EQ(client->tk.EncryptMessage(message.data(), 29, 30), -1);  // padding does not fit
    const int n = client->tk.EncryptMessage(message.data(), 29, 64);
    ASSERT_EQ(n, 32);
    EXPECT_EQ(win::LoadLE32(message.data()), 28u);  // 29 rounded down to 24, + 4
    ASSERT_EQ(client->tk.GetTamsin().WSASendData(connection, reinterpret_cast<char*>(message.data()), n), 0);
    const auto got = Sent("463");
    EXPECT_EQ(got.flag, 1);
    // The recorder gets back the 21 bytes without the three bytes of padding, so the length before
    // enciphering can be recovered from the message.
    EXPECT_EQ(got.body, plain);
}

TEST_F(TkRequests, BadArgumentsSendNothing) {
    uint8_t area[TK_SMART_AREA_SIZE] = {};
    CServerControlTK& tk = client->tk;
    EXPECT_EQ(tk.RealTimeVideoRequest(0, 5), 0);
    EXPECT_EQ(tk.SendCommand(0, 411), 0);
    EXPECT_EQ(tk.SendSmartSearch351(0, kTime, kTime, 0, 0, area), 0);
    // The play requests answer a missing connection with -1, where the requests above return 0. A
    // caller that tests for failure has to know both values.
    EXPECT_EQ(tk.SendPlay331(0, kTime, 1, 0), -1);
    EXPECT_EQ(tk.SendPlay343(0, kTime, 1, 0, 0), -1);
    EXPECT_EQ(tk.SendPlay344(0, kTime, 1, 0), -1);
    EXPECT_EQ(tk.SendPlay343NoWait(0, kTime, 1, 0, 0, 2), -1);
    EXPECT_EQ(tk.SendCommand(connection, 1000), 0);
    // An IP-camera block whose rows run past its length, or that is too long.
    std::vector<uint8_t> block = Cat({Le32(1), Le32(2), Le32(768), Pattern(768, 0)});
    EXPECT_EQ(tk.SendIpCamVerify(connection, block.data(), static_cast<int>(block.size())), 0);
    std::vector<uint8_t> big(4096, 0);
    EXPECT_EQ(tk.SendIpCamVerify(connection, big.data(), static_cast<int>(big.size())), 0);
    // 11 bytes are one short of the three header words, so the row count and row size cannot all
    // be read.
    EXPECT_EQ(tk.SendIpCamVerify(connection, big.data(), 11), 0);
    // A good request goes out last on the same connection. Data arrives in order, so once 802 is
    // there, anything a rejected call had sent would be in the list before it.
    tk.SendCommand(connection, 802);
    ASSERT_TRUE(rec.recorder.WaitForReceived("802", 1, 10000));
    for (const auto& m : rec.recorder.Received()) EXPECT_EQ(m.code, "802");
}

TEST_F(TkRequests, PlayWithoutWaitAddsTheSentRequestsToTheViewsCounter) {
    CFrameFlags flags;
    client->tk.SetFrameFlags(&flags);
    // The last argument is the number of requests: three identical messages go out and the counter
    // rises by three. Each body is 16 bytes of time and three words, so the length word is 4 + 28
    // = 32.
    EXPECT_EQ(client->tk.SendPlay343NoWait(connection, kTime, 3, 4, 5, 3), 1);
    EXPECT_EQ(flags.m_nPendingPlayRequests.load(), 3);
    ASSERT_TRUE(rec.recorder.WaitForReceived("343", 3, 10000));
    for (const auto& m : rec.recorder.ReceivedWithCode("343")) {
        EXPECT_EQ(m.length, 32u);
        EXPECT_EQ(m.body, Cat({TkTime(2023, 11, 14, 22, 13, 20), Le32(3), Le32(4), Le32(5)}));
    }
    client->tk.CloseConnection(connection);
    EXPECT_EQ(client->tk.SendPlay343NoWait(connection, kTime, 3, 4, 5, 3), 0);
    // The closed connection took no request, so the counter stays at 3. If it rose here, the view
    // would wait for replies that cannot come.
    EXPECT_EQ(flags.m_nPendingPlayRequests.load(), 3);
}

TEST_F(TkRequests, ExportFormatFollowsTheTimeReplyCapability) {
    int format = 0;
    EXPECT_EQ(client->tk.GetExportFormat(0, &format), 1);
    EXPECT_EQ(format, 11);
    store->GetSiteInfo(0)->Device.dwCapability = CAP_TIME_REPLY;
    EXPECT_EQ(client->tk.GetExportFormat(0, &format), 1);
    EXPECT_EQ(format, 15);
    // 300 and -1 are no valid site numbers. The function returns 0 for both, whereas a valid site
    // returns 1 and fills in the format.
    EXPECT_EQ(client->tk.GetExportFormat(300, &format), 0);
    EXPECT_EQ(client->tk.GetExportFormat(-1, &format), 0);
}

}  // namespace
