/*
 * Tries a TCP connection on a worker thread and posts the answer to a window. Start ends any
 * earlier check, makes an eventfd and gives the thread copies of what it needs; the thread runs
 * TcpReachable and posts the result unless cancelled. Stop signals the eventfd, which ends the
 * wait in ConnectOne, then joins the thread.
 */
#include "libs/ulmen/web_reach_check.h"

#include "platform/win/message_target.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ulmen {

namespace {

std::atomic<uint32_t> g_nextSerial{1};

// One address tried until it connects, fails, the deadline or a cancel.
bool ConnectOne(const addrinfo& ai, std::chrono::steady_clock::time_point deadline, int cancelFd) {
    // Non-blocking, so a slow connect answers EINPROGRESS and the waiting is done in poll, where a
    // cancel can end it.
    const int s = ::socket(ai.ai_family, ai.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai.ai_protocol);
    if (s < 0) return false;
    bool connected = ::connect(s, ai.ai_addr, ai.ai_addrlen) == 0;
    if (!connected && errno == EINPROGRESS) {
        for (;;) {
            // Worked out anew each round, so a poll interrupted by a signal does not lengthen the
            // bound.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd fds[2] = {{s, POLLOUT, 0}, {cancelFd, POLLIN, 0}};
            const int n = ::poll(fds, cancelFd >= 0 ? 2 : 1, static_cast<int>(left.count()));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || (fds[1].revents & POLLIN)) break;
            // A socket also turns writable when its connect has failed; SO_ERROR tells the two
            // apart.
            int error = 0;
            socklen_t length = sizeof error;
            connected = ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
            break;
        }
    }
    ::close(s);
    return connected;
}

}  // namespace

bool TcpReachable(const std::string& host, uint16_t port, int boundMs, int cancelFd) {
    if (host.empty() || port == 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) return false;
    bool reached = false;
    // All addresses share one deadline: of 5000 ms, a first address that takes 3000 leaves 2000
    // for the rest.
    for (const addrinfo* ai = found; ai && !reached; ai = ai->ai_next) {
        if (std::chrono::steady_clock::now() >= deadline) break;
        reached = ConnectOne(*ai, deadline, cancelFd);
    }
    ::freeaddrinfo(found);
    return reached;
}

CWebReachCheck::~CWebReachCheck() { Stop(); }

void CWebReachCheck::Stop() {
    if (m_cancel >= 0) {
        // Nobody reads the eventfd, so it stays readable for both the wait in ConnectOne and the
        // thread's last look before posting.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_cancel, &one, sizeof one);
    }
    // Joined before the close, as the thread still polls this descriptor.
    if (m_thread.joinable()) m_thread.join();
    if (m_cancel >= 0) ::close(m_cancel);
    m_cancel = -1;
}

uint32_t CWebReachCheck::Start(const std::string& host, uint16_t port, win::HWND receiver, win::UINT message) {
    Stop();
    m_cancel = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_cancel < 0) return 0;
    uint32_t serial = g_nextSerial.fetch_add(1);
    // The counter wraps to 0, which callers take for failure, so that number is skipped.
    if (serial == 0) serial = g_nextSerial.fetch_add(1);
    m_serial = serial;
    const int cancel = m_cancel;
    try {
        m_thread = std::thread([host, port, receiver, message, serial, cancel] {
            const bool reached = TcpReachable(host, port, kBoundMs, cancel);
            // A cancelled check tells nobody: its dialog is gone.
            pollfd p{cancel, POLLIN, 0};
            if (::poll(&p, 1, 0) == 1) return;
            win::PostMessage(receiver, message, reached ? 1 : 0, static_cast<win::LPARAM>(serial));
        });
    } catch (const std::system_error&) {
        Stop();
        return 0;
    }
    return serial;
}

}  // namespace ulmen
