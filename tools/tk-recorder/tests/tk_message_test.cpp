#include "tools/tk-recorder/tk_message.h"

#include "tools/tk-recorder/tests/tk_test_client.h"

#include <gtest/gtest.h>

using namespace tk_recorder;

TEST(TkMessage, BuildsTheFrameBytes) {
    const auto& cipher = tk_test::TestCipher();
    // A plain live request with mask 5.
    EXPECT_EQ(BuildMessage("221", {5, 0, 0, 0, 0, 0, 0, 0}, false, cipher),
              (std::vector<uint8_t>{0x0C, 0, 0, 0, '2', '2', '1', 0, 5, 0, 0, 0, 0, 0, 0, 0}));
    // Without a body: length 4, 8 bytes.
    EXPECT_EQ(BuildMessage("421", {}, false, cipher), (std::vector<uint8_t>{4, 0, 0, 0, '4', '2', '1', 0}));
    // 68 plain bytes go out as 72 enciphered ones under length 76, as the
    // test's own framing does.
    std::vector<uint8_t> plain(68, 0);
    plain[4] = 'a';
    const std::vector<uint8_t> m = BuildMessage("112", plain, true, cipher);
    ASSERT_EQ(m.size(), 80u);
    EXPECT_EQ(win::LoadLE32(m.data()), 76u);
    EXPECT_EQ(m[7], 1);
    EXPECT_EQ(m, tk_test::HandFrame("112", plain, true));
}

TEST(TkMessage, BadPaddingDecipheresToAnInvalidPad) {
    const auto& cipher = tk_test::TestCipher();
    for (size_t n : {0u, 3u, 8u, 13u}) {
        const std::vector<uint8_t> body(n, 0x41);
        const std::vector<uint8_t> m = BuildBadPaddingMessage("110", body, 0, cipher);
        const size_t padded = (n / 8 + 1) * 8;
        ASSERT_EQ(m.size(), 8 + padded) << n;
        EXPECT_EQ(win::LoadLE32(m.data()), 4 + padded);
        EXPECT_EQ(m[7], 1);
        std::vector<uint8_t> text(m.begin() + 8, m.end());
        text.push_back(0);
        EXPECT_EQ(cipher.Decrypt(text.data(), static_cast<int>(padded)), 0) << n;
    }
}

TEST(TkMessage, ReaderReassemblesAnyPieces) {
    const auto& cipher = tk_test::TestCipher();
    std::vector<uint8_t> stream = tk_test::HandLogin("admin", "pw");
    const std::vector<uint8_t> second = tk_test::HandFrame("221", {3, 0, 0, 0, 0, 0, 0, 0}, false);
    stream.insert(stream.end(), second.begin(), second.end());
    for (size_t piece : {1u, 2u, 3u, 7u, 500u}) {
        CMessageReader reader(cipher);
        std::vector<TkMessage> got;
        for (size_t at = 0; at < stream.size(); at += piece) {
            reader.Feed(stream.data() + at, std::min(piece, stream.size() - at));
            TkMessage m;
            while (reader.Take(m) == 1) got.push_back(m);
        }
        ASSERT_EQ(got.size(), 2u) << piece;
        EXPECT_EQ(got[0].code, "112");
        EXPECT_EQ(got[0].flag, 1);
        EXPECT_EQ(got[0].length, 76u);
        ASSERT_EQ(got[0].body.size(), 68u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(got[0].body.data() + 4)), "admin");
        EXPECT_EQ(got[1].code, "221");
        EXPECT_EQ(got[1].body, (std::vector<uint8_t>{3, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(reader.Pending(), 0u);
    }
}

TEST(TkMessage, ReaderRefusesBrokenFrames) {
    const auto& cipher = tk_test::TestCipher();
    std::vector<uint8_t> badPad = BuildBadPaddingMessage("423", {1, 2, 3}, 9, cipher);
    std::vector<uint8_t> partialBlock = tk_test::HandFrame("423", {1, 2, 3, 4, 5}, false);
    partialBlock[7] = 1;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"length below 4", tk_test::WithLength(3, {'1', '1', '2'}), "below 4"},
        {"length zero", tk_test::WithLength(0, {}), "below 4"},
        {"length above the limit", tk_test::WithLength(0x400022, {'2', '2', '1', 0}), "above"},
        {"flag 2", tk_test::WithLength(4, {'4', '2', '1', 2}), "flag 2"},
        {"code not digits", tk_test::WithLength(4, {'4', 'x', '1', 0}), "three digits"},
        {"bad padding", badPad, "bad padding"},
        {"enciphered body not whole blocks", partialBlock, "whole blocks"},
    };
    for (const auto& c : cases) {
        CMessageReader reader(cipher);
        reader.Feed(c.bytes.data(), c.bytes.size());
        TkMessage m;
        EXPECT_EQ(reader.Take(m), -1) << c.name;
        EXPECT_NE(reader.Error().find(c.reason), std::string::npos) << c.name << ": " << reader.Error();
        // A broken stream stays broken.
        reader.Feed(partialBlock.data(), 4);
        EXPECT_EQ(reader.Take(m), -1) << c.name;
    }
    // The largest accepted length is waited for, not refused.
    CMessageReader reader(cipher);
    const std::vector<uint8_t> big = tk_test::WithLength(0x400021, {'2', '0', '1', 0});
    reader.Feed(big.data(), big.size());
    TkMessage m;
    EXPECT_EQ(reader.Take(m), 0);
}
