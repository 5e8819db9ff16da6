#include "common/md5/md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Hex(const uint8_t* d, size_t n) {
    std::string s;
    char buf[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", d[i]);
        s += buf;
    }
    return s;
}

std::string HexDigest(const std::string& text) {
    const auto d = g_md5.Digest(text.data(), text.size());
    return Hex(d.data(), d.size());
}

struct Vector {
    std::string input;
    const char* digest;
};

TEST(Md5, RfcTestSuite) {
    const Vector cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) EXPECT_EQ(HexDigest(c.input), c.digest) << '"' << c.input << '"';
}

TEST(Md5, PaddingBoundaries) {
    // 55 bytes pad into one block, 56 and 64 need a second one.
    const Vector cases[] = {
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
        {std::string(1000, 'a'), "cabe45dcc9ae5b66ba86600cca6b8ba8"},
    };
    for (const auto& c : cases) EXPECT_EQ(HexDigest(c.input), c.digest) << c.input.size() << " bytes";
}

TEST(Md5, IncrementalEqualsOneShotAndClearsContext) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += static_cast<char>(i * 7);
    const auto whole = g_md5.Digest(text.data(), text.size());
    for (size_t split : {size_t{0}, size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{200}}) {
        MD5_CTX ctx;
        CMD5::Init(ctx);
        CMD5::Update(ctx, text.data(), split);
        CMD5::Update(ctx, text.data() + split, text.size() - split);
        uint8_t out[16];
        CMD5::Final(out, ctx);
        EXPECT_EQ(Hex(out, 16), Hex(whole.data(), 16)) << "split at " << split;
        const auto* raw = reinterpret_cast<const uint8_t*>(&ctx);
        EXPECT_EQ(std::vector<uint8_t>(raw, raw + sizeof ctx), std::vector<uint8_t>(sizeof ctx, 0));
    }
}

TEST(Md5, ConcurrentCallsAreIndependent) {
    const std::string a(1000, 'a');
    const std::string abc = "abc";
    std::vector<std::thread> threads;
    std::vector<int> bad(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            const std::string& in = (t % 2) ? a : abc;
            const char* want = (t % 2) ? "cabe45dcc9ae5b66ba86600cca6b8ba8" : "900150983cd24fb0d6963f7d28e17f72";
            for (int i = 0; i < 2000; ++i) {
                const auto d = g_md5.Digest(in.data(), in.size());
                if (Hex(d.data(), 16) != want) ++bad[t];
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(bad, std::vector<int>(4, 0));
}

}  // namespace
