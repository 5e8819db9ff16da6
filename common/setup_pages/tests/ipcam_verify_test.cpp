/*
 * Checks both directions of the camera verification exchange: building the request block from its
 * fields, and extracting text from a reply block. The request tests compare the head, the text and
 * the zero fill, then try values that must be refused. The reply test feeds hand-built blocks
 * through a table of good and bad heads. A refusal must also leave the output empty, so nothing
 * stale can be mistaken for a result.
 */
#include "common/setup_pages/ipcam_verify.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using setup_pages::BuildIpCamVerifyRequest;
using setup_pages::IpCamVerifyFields;
using setup_pages::ReadIpCamVerifyReply;

// Looks at the raw bytes of the whole block, so the head counts as well as the text.
bool AllZero(const IPCAM_VERIFY_REQUEST& b) {
    const auto* p = reinterpret_cast<const unsigned char*>(&b);
    for (size_t i = 0; i < sizeof b; ++i)
        if (p[i]) return false;
    return true;
}

TEST(IpCamVerifyRequest, HoldsTheHeadAndTheFiveLinesNulFilled) {
    IPCAM_VERIFY_REQUEST block;
    std::memset(&block, 0xAB, sizeof block);  // rebuilt from zero
    ASSERT_TRUE(BuildIpCamVerifyRequest({3, "192.168.1.20", "8080", "admin", "s3cret"}, &block));
    EXPECT_EQ(block.dwFormat, 1u);
    EXPECT_EQ(block.dwRecordCount, 1u);
    EXPECT_EQ(block.dwRecordSize, 768u);
    const std::string text = "driver:3\r\nip:192.168.1.20\r\nport:8080\r\nid:admin\r\npassword:s3cret\r\n";
    EXPECT_EQ(std::string(block.szText), text);
    // The string comparison above stops at the first NUL, so the rest of the record needs its own
    // check.
    for (size_t i = text.size(); i < sizeof block.szText; ++i) ASSERT_EQ(block.szText[i], '\0') << i;
}

TEST(IpCamVerifyRequest, RefusesValuesThatWouldMakeLinesOfTheirOwn) {
    // The explicit length keeps the embedded NUL, which a plain literal conversion would end at.
    const std::string withNul("ad\0min", 6);
    // With the other lines these two values make 808 bytes of text, well past the 767 that leave
    // room for the NUL.
    const std::string longId(700, 'i');
    const std::string longPassword(60, 'p');
    struct Case {
        const char* what;
        IpCamVerifyFields fields;
    } cases[] = {
        {"CR LF in the password", {1, "10.0.0.1", "80", "admin", "x\r\ndriver:9"}},
        {"LF in the address", {1, "10.0.0.1\n", "80", "admin", "pw"}},
        {"CR in the port", {1, "10.0.0.1", "80\r", "admin", "pw"}},
        {"NUL in the user", {1, "10.0.0.1", "80", withNul, "pw"}},
        {"text past 767 bytes", {1, "10.0.0.1", "80", longId, longPassword}},
    };
    for (const Case& c : cases) {
        IPCAM_VERIFY_REQUEST block;
        // The nonzero fill proves that a refusal clears the block and does not merely leave it
        // untouched.
        std::memset(&block, 0xAB, sizeof block);
        EXPECT_FALSE(BuildIpCamVerifyRequest(c.fields, &block)) << c.what;
        EXPECT_TRUE(AllZero(block)) << c.what;
    }
    // The longest text that fits leaves its terminating NUL in the record.
    IPCAM_VERIFY_REQUEST block;
    // The fixed parts take 41 bytes, so a user of 726 characters fills the text to 767 exactly and
    // one of 727 is refused.
    const size_t others = std::string("driver:1\r\nip:a\r\nport:b\r\nid:\r\npassword:c\r\n").size();
    const std::string fits(767 - others, 'u'), tooLong(768 - others, 'u');
    ASSERT_TRUE(BuildIpCamVerifyRequest({1, "a", "b", fits, "c"}, &block));
    EXPECT_EQ(std::strlen(block.szText), 767u);
    EXPECT_FALSE(BuildIpCamVerifyRequest({1, "a", "b", tooLong, "c"}, &block));
}

// Lays out three 32-bit head words followed by the text at offset 12. The head is written as
// given, even where it disagrees with the text, so that bad counts and sizes can be tested.
std::vector<unsigned char> Reply(uint32_t format, uint32_t count, uint32_t size, const std::string& text) {
    std::vector<unsigned char> b(kIpCamVerifyReplyMax, 0);
    const uint32_t head[3] = {format, count, size};
    std::memcpy(b.data(), head, sizeof head);
    std::memcpy(b.data() + 12, text.data(), std::min(text.size(), b.size() - 12));
    return b;
}

// The last two cases multiply to 2^32, which is 0 in 32 bits, so a limit check on a 32-bit product
// would let them through. Three records of 300 bytes make 900 and fail without any wrapping.
TEST(IpCamVerifyReply, ReadsTheFirstRecordUpToItsNulAndRefusesBadHeads) {
    const std::string text = "result:ok\r\nmodel:C-100\r\n";
    struct Case {
        const char* what;
        std::vector<unsigned char> block;
        bool ok;
        std::string expected;
    } cases[] = {
        {"one record", Reply(1, 1, static_cast<uint32_t>(text.size()), text), true, text},
        {"stops at the first NUL", Reply(1, 1, 40, std::string("result:ok\r\n\0garbage", 20)), true, "result:ok\r\n"},
        {"record size bounds the text", Reply(1, 1, 6, text), true, "result"},
        {"first of two records", Reply(1, 2, 5, "abcdefghij"), true, "abcde"},
        {"full 768 bytes", Reply(1, 1, 768, std::string(768, 'z')), true, std::string(768, 'z')},
        {"empty record", Reply(1, 1, 0, text), true, ""},
        {"format 2", Reply(2, 1, 10, text), false, ""},
        {"no record", Reply(1, 0, 10, text), false, ""},
        {"record size 769", Reply(1, 1, 769, text), false, ""},
        {"records past 768 bytes", Reply(1, 3, 300, text), false, ""},
        {"count x size past 32 bits", Reply(1, 0x10000, 0x10000, text), false, ""},
        {"count x size wrapping to 0", Reply(1, 0x80000000u, 2, text), false, ""},
    };
    for (const Case& c : cases) {
        // Starts out filled, so a refused reply or an empty record has to clear it to match the
        // expected empty text.
        std::string out = "left over";
        EXPECT_EQ(ReadIpCamVerifyReply(c.block.data(), &out), c.ok) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
    }
    std::string out;
    EXPECT_FALSE(ReadIpCamVerifyReply(nullptr, &out));
}

}  // namespace
