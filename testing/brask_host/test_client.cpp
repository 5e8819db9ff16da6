/*
 * A blocking TCP client for the IPv4 loopback address, exchanging zero-terminated texts and
 * length-prefixed blocks. Reads go straight to the socket without a buffer, so texts and blocks
 * can be mixed, but must be read in the order they were sent. After a read fails partway, the
 * bytes already taken are gone.
 */
#include "testing/brask_host/test_client.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace brask_testing {
namespace {

int64_t NowMs() {
    using namespace std::chrono;
    // The steady clock keeps deadlines unaffected by changes to the system time.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

TestClient::~TestClient() { Close(); }

bool TestClient::Connect(uint16_t port, int receiveBuffer, uint32_t sourceAddr) {
    Close();
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) return false;
    // Set before connecting, because TCP settles its window scaling during the handshake.
    if (receiveBuffer > 0) setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    if (sourceAddr) {
        sockaddr_in src{};
        src.sin_family = AF_INET;
        // The source address is given in host byte order. The port stays 0, so the system picks
        // one.
        src.sin_addr.s_addr = htonl(sourceAddr);
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0) {
            Close();
            return false;
        }
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        Close();
        return false;
    }
    return true;
}

void TestClient::Close() {
    if (m_fd >= 0) close(m_fd);
    // Makes a repeated Close do nothing.
    m_fd = -1;
}

bool TestClient::SendRaw(const void* bytes, size_t n) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    while (n) {
        // A closed peer gives an error here instead of a SIGPIPE that would end the process. A
        // partial send goes round again with the rest.
        const ssize_t r = send(m_fd, p, n, MSG_NOSIGNAL);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// The extra byte is the terminating zero, which ReadText takes as the end.
bool TestClient::SendText(const std::string& text) { return SendRaw(text.c_str(), text.size() + 1); }

bool TestClient::ReadExact(void* out, size_t n, int timeoutMs) {
    auto* p = static_cast<uint8_t*>(out);
    const int64_t deadline = NowMs() + timeoutMs;
    while (n) {
        // Worked out anew each round, so data trickling in can't extend the total wait.
        const int64_t left = deadline - NowMs();
        if (left <= 0) return false;
        pollfd pf{m_fd, POLLIN, 0};
        if (poll(&pf, 1, static_cast<int>(left)) <= 0) return false;
        const ssize_t r = recv(m_fd, p, n, 0);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

std::optional<std::string> TestClient::ReadText(int timeoutMs) {
    std::string s;
    const int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        char c;
        const int64_t left = deadline - NowMs();
        // One byte at a time, so that nothing behind the zero is consumed.
        if (left <= 0 || !ReadExact(&c, 1, static_cast<int>(left))) return std::nullopt;
        if (c == '\0') return s;
        s.push_back(c);
        if (s.size() > 4096) return std::nullopt;
    }
}

std::optional<std::vector<uint8_t>> TestClient::ReadBlock(int timeoutMs) {
    // The time-out bounds the wait for a block to begin. Once its first byte
    // is here the whole block is read (within a bound of its own), so that a
    // short wait never leaves half a block behind to be taken as the next.
    constexpr int kBlockMs = 5000;
    pollfd pf{m_fd, POLLIN, 0};
    if (poll(&pf, 1, timeoutMs) <= 0) return std::nullopt;
    uint8_t len[4];
    if (!ReadExact(len, 4, kBlockMs)) return std::nullopt;
    // Big-endian: 00 00 01 02 means 258 bytes. Lengths above 64 MiB are refused before any memory
    // is taken.
    const uint32_t n = (uint32_t{len[0]} << 24) | (uint32_t{len[1]} << 16) | (uint32_t{len[2]} << 8) | len[3];
    if (n > (64u << 20)) return std::nullopt;
    std::vector<uint8_t> out(n);
    if (n && !ReadExact(out.data(), n, kBlockMs)) return std::nullopt;
    return out;
}

bool TestClient::WaitClosed(int timeoutMs) {
    const int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        const int64_t left = deadline - NowMs();
        if (left <= 0) return false;
        pollfd pf{m_fd, POLLIN, 0};
        if (poll(&pf, 1, static_cast<int>(left)) <= 0) return false;
        char buf[4096];
        const ssize_t r = recv(m_fd, buf, sizeof buf, 0);
        // Pending data is read and dropped until the end shows. An orderly close and an error such
        // as a reset both count as closed.
        if (r == 0 || (r < 0 && errno != EINTR && errno != EAGAIN)) return true;
    }
}

}  // namespace brask_testing
