#include "bclib/flexbuf.h"
#include "bclib/os_socket.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace brask;

TEST(Flexbuf, ResizeAndExpand) {
    FLEXBUF b;
    ASSERT_EQ(FLEXBUF_init(&b), 0);
    EXPECT_EQ(b.data, nullptr);
    ASSERT_EQ(FLEXBUF_expand(&b, 100), 0);
    EXPECT_EQ(b.capacity, 100u);
    b.data[99] = 7;
    uint8_t* kept = b.data;
    EXPECT_EQ(FLEXBUF_expand(&b, 10), 0);  // smaller: kept as it is
    EXPECT_EQ(b.capacity, 100u);
    EXPECT_EQ(b.data, kept);
    ASSERT_EQ(FLEXBUF_resize(&b, 200), 0);
    EXPECT_EQ(b.data[99], 7);
    EXPECT_EQ(b.data[199], 0);  // grown part is zero-filled
    EXPECT_EQ(FLEXBUF_resize(&b, 0), 0);
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.capacity, 0u);
    EXPECT_EQ(FLEXBUF_free(&b), 0);
}

class SocketPair : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0); }
    void TearDown() override {
        for (int f : fd)
            if (f >= 0) close(f);
    }
    void Send(const std::string& bytes) { ASSERT_EQ(write(fd[1], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    int fd[2] = {-1, -1};
};

TEST_F(SocketPair, ReadTextMessageResults) {
    char buf[8];
    Send(std::string("abc\0", 4));
    EXPECT_EQ(os_read_text_message(fd[0], buf, sizeof buf, 1000), 3);
    EXPECT_STREQ(buf, "abc");
    Send(std::string("0123456789\0", 11));
    EXPECT_EQ(os_read_text_message(fd[0], buf, sizeof buf, 1000), TEXT_TOO_LONG);
    char rest[8];
    EXPECT_EQ(os_read_text_message(fd[0], rest, sizeof rest, 1000), 2);  // the byte that overflowed is gone
    EXPECT_STREQ(rest, "89");
    Send("partial");
    EXPECT_EQ(os_read_text_message(fd[0], buf, sizeof buf, 50), TEXT_TIMEOUT);
    std::atomic<bool> go{false};
    EXPECT_EQ(os_read_text_message(fd[0], buf, sizeof buf, 5000, &go), TEXT_STOPPED);
    close(fd[1]);
    fd[1] = -1;
    EXPECT_EQ(os_read_text_message(fd[0], buf, sizeof buf, 1000), TEXT_FAILED);
}

TEST_F(SocketPair, RepliesAndProbe) {
    EXPECT_EQ(os_probe_readable(fd[0], 1000), 0);
    EXPECT_EQ(os_reply_text(fd[1], "%s", ""), -1);  // empty text sends nothing
    EXPECT_EQ(os_probe_readable(fd[0], 1000), 0);
    EXPECT_EQ(os_reply_text(fd[1], "errcode=%d", 2), 10);
    EXPECT_EQ(os_probe_readable(fd[0], 1000), 1);
    char buf[16];
    EXPECT_EQ(os_read_text_message(fd[0], buf, sizeof buf, 1000), 9);
    EXPECT_STREQ(buf, "errcode=2");
    const std::string longText(5000, 'x');
    EXPECT_EQ(os_reply_literal(fd[1], longText.c_str()), 2048);  // cut to the reply buffer
    EXPECT_EQ(os_recv_drop(fd[0], 2048, 1000), 2048);
    close(fd[1]);
    fd[1] = -1;
    EXPECT_EQ(os_probe_readable(fd[0], 1000), -1);
}

TEST_F(SocketPair, SendAllGivesUpAfterItsTotalTime) {
    // Nobody reads: the send fails once its time is spent, not later.
    const std::vector<uint8_t> big(8 << 20);
    EXPECT_EQ(os_send_all(fd[1], big.data(), big.size(), 200), -1);
    std::vector<uint8_t> in(16);
    EXPECT_EQ(os_send_all(fd[0], in.data(), in.size()), 16);
    EXPECT_EQ(os_recv_all(fd[1], in.data(), in.size(), 1000), 16);
    EXPECT_EQ(os_recv_all(fd[1], in.data(), in.size(), 50), -1);
}

// Blocking sends wait for room inside the send, each wait bounded by the
// socket's send time-out: the bytes arrive whole and in order across pieces
// and buffer fills, and a peer that never reads or has gone fails the send.
TEST_F(SocketPair, BlockingSendAll) {
    enum class Peer { Reads, NeverReads, Closed };
    struct Case {
        const char* what;
        Peer peer;
        size_t bytes, piece;
        int expected;
    };
    const Case cases[] = {
        {"pieces larger than the buffer's room", Peer::Reads, 3 << 20, 32 * 1024, 3 << 20},
        {"a last piece shorter than the others", Peer::Reads, 100 * 1000 + 7, 4096, 100 * 1000 + 7},
        {"one piece for everything", Peer::Reads, 1 << 20, 1 << 20, 1 << 20},
        {"nobody reads", Peer::NeverReads, 8 << 20, 32 * 1024, -1},
        {"the peer has gone", Peer::Closed, 1 << 20, 32 * 1024, -1},
        {"no piece size", Peer::Reads, 16, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        const timeval sendTimeOut{0, 200 * 1000};
        ASSERT_EQ(setsockopt(pair[1], SOL_SOCKET, SO_SNDTIMEO, &sendTimeOut, sizeof sendTimeOut), 0);
        std::vector<uint8_t> out(c.bytes);
        for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(i * 31 + i / 4096);
        std::vector<uint8_t> in;
        std::thread reader;
        if (c.peer == Peer::Reads) {
            reader = std::thread([&] {
                in.resize(c.expected > 0 ? out.size() : 0);
                if (!in.empty() && os_recv_all(pair[0], in.data(), in.size(), 5000) < 0) in.clear();
            });
        }
        if (c.peer == Peer::Closed) {
            close(pair[0]);
            pair[0] = -1;
        }
        EXPECT_EQ(os_send_all_blocking(pair[1], out.data(), out.size(), 5000, c.piece), c.expected);
        if (reader.joinable()) reader.join();
        if (c.expected > 0) {
            EXPECT_TRUE(in == out);
        }
        for (int f : pair)
            if (f >= 0) close(f);
    }
    EXPECT_EQ(os_send_all_blocking(fd[1], nullptr, 16, 1000, 4096), -1);
}

}  // namespace
