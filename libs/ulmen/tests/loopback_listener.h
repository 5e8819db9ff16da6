#pragma once
// A TCP listener on a loopback port of its own, for the web client's
// reachability tests; once closed, its port refuses connections.
#include <cstdint>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ulmen_test {

class LoopbackListener {
public:
    // `backlog` 0 with a few connections queued takes no more: a connect
    // to it then waits.
    explicit LoopbackListener(int backlog = 4) {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&a), n) == 0 && ::listen(m_socket, backlog) == 0 &&
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            m_port = ntohs(a.sin_port);
    }
    ~LoopbackListener() { Close(); }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    void Close() {
        if (m_socket >= 0) ::close(m_socket);
        m_socket = -1;
    }
    uint16_t Port() const { return m_port; }

private:
    int m_socket = -1;
    uint16_t m_port = 0;
};

}  // namespace ulmen_test
