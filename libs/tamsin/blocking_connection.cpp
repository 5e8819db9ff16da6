#include "libs/tamsin/blocking_connection.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "libs/tamsin/socket_error.h"
#include "libs/tamsin/socket_setup.h"
#include "libs/tamsin/tamsin.h"

namespace tamsin {

CBlockingConnection::~CBlockingConnection() {
    if (const int fd = m_socket.exchange(0); fd > 0) close(fd);
}

int CBlockingConnection::Fail(win::DWORD code) {
    m_lastError = code;
    SetSocketError(code);
    return 1;
}

int CBlockingConnection::Connect(const char* host, int port) {
    if (m_connected) return 0;
    m_host = host ? host : "";
    m_port = port;
    addrinfo* result = nullptr;
    if (const win::DWORD code = Resolve(host, port, &result)) return Fail(code);
    win::DWORD error = 0;
    const int fd = OpenSocket(result, 0, &error);
    if (fd >= 0) {
        if (connect(fd, result->ai_addr, result->ai_addrlen) != 0) {
            if (errno != EINTR) {
                error = WsaErrorFromErrno(errno);
            } else {
                // Interrupted: the connect goes on; its outcome is the socket's own error.
                pollfd p{fd, POLLOUT, 0};
                while (poll(&p, 1, -1) < 0 && errno == EINTR) {
                }
                int soError = 0;
                socklen_t size = sizeof soError;
                if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &size) != 0) soError = errno;
                if (soError != 0) error = WsaErrorFromErrno(soError);
            }
        }
    }
    freeaddrinfo(result);
    if (error) {
        if (fd >= 0) close(fd);
        return Fail(error);
    }
    m_socket = fd;
    m_connected = true;
    return 0;
}

int CBlockingConnection::SendData(const char* data, int length) {
    const int fd = m_socket;
    if (fd == 0) return Fail(ERR_SOCKET_NOT_CREATED), 0;
    if (length < 0 || (length > 0 && !data)) return Fail(WSAEFAULT), -1;
    int sent = 0;
    while (sent < length) {
        const ssize_t n = send(fd, data + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(WsaErrorFromErrno(errno)), -1;
        }
        sent += static_cast<int>(n);
    }
    return sent;
}

int CBlockingConnection::ReceiveData(char* buffer, int size, int timeoutSeconds) {
    const int fd = m_socket;
    if (fd == 0) return Fail(ERR_SOCKET_NOT_CREATED), 0;
    if (!buffer) return Fail(WSAEFAULT), -1;
    if (size <= 0) return Fail(WSAEINVAL), -1;

    using Clock = std::chrono::steady_clock;
    const bool unlimited = timeoutSeconds < 0;
    const auto deadline = Clock::now() + std::chrono::seconds(std::clamp(timeoutSeconds, 0, INT_MAX / 1000));
    for (;;) {
        int waitMs = -1;
        if (!unlimited) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            waitMs = static_cast<int>(std::max<int64_t>(0, left.count()));
        }
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, waitMs);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return Fail(WsaErrorFromErrno(errno)), 0;
        if (r == 0) return Fail(ERR_RECEIVE_TIMEOUT), 0;
        break;
    }
    for (;;) {
        const ssize_t n = recv(fd, buffer, static_cast<size_t>(size), 0);
        if (n >= 0) return static_cast<int>(n);
        if (errno == EINTR) continue;
        return Fail(WsaErrorFromErrno(errno)), -1;
    }
}

void CBlockingConnection::Close() {
    m_connected = false;
    if (const int fd = m_socket; fd > 0) shutdown(fd, SHUT_RDWR);
}

}  // namespace tamsin
