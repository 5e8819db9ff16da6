#pragma once
// Loopback peers for the socket tests: a listener on 127.0.0.1 with bounded
// accepts, and blocking helpers with time-outs.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/byte_order.h"

namespace loopback {

class Listener {
public:
    // receiveBuffer: the system receive buffer of accepted peers (0 = default).
    explicit Listener(int backlog = 16, int receiveBuffer = 0) {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (receiveBuffer > 0) setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_fd, backlog);
        socklen_t len = sizeof a;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~Listener() { close(m_fd); }
    int Port() const { return m_port; }
    // An accepted peer, or -1 when none arrives within timeoutMs.
    int Accept(int timeoutMs = 5000) const {
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return -1;
        return accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

// A port on which nothing listens (bound once, then released).
inline int ClosedPort() {
    Listener l;
    return l.Port();
}

// Sends everything or returns false.
inline bool SendAll(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads exactly size bytes, waiting at most timeoutMs for each piece.
inline bool ReadAll(int fd, void* data, size_t size, int timeoutMs = 10000) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        pollfd pf{fd, POLLIN, 0};
        if (poll(&pf, 1, timeoutMs) <= 0) return false;
        const ssize_t n = recv(fd, p, size, 0);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Closes with a reset instead of an orderly end.
inline void Reset(int fd) {
    linger l{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    close(fd);
}

// A framed message: u32 little-endian length of the rest, then the rest.
inline std::vector<char> Frame(const std::string& rest) {
    std::vector<char> out(4 + rest.size());
    win::StoreLE32(out.data(), static_cast<uint32_t>(rest.size()));
    std::memcpy(out.data() + 4, rest.data(), rest.size());
    return out;
}

// Lets the process open as many descriptors as it is allowed to.
inline void RaiseDescriptorLimit() {
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        setrlimit(RLIMIT_NOFILE, &r);
    }
}

}  // namespace loopback
