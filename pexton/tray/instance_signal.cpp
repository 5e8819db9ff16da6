/*
 * Lets one process ask another to show itself, by a one-byte exchange over a Unix stream socket.
 * Listen binds the socket and a notifier calls Accept for each connection; AskRunningToShow
 * connects, sends the byte and counts only the same byte sent back as success. Accept answers
 * before it runs the callback, so the asker does not wait for the callback's work.
 */
#include "pexton/tray/instance_signal.h"

#include "platform/win/user_dirs.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pexton {

namespace {

constexpr char kShowRequest = 'S';

bool FillAddress(const std::string& path, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    // The path must fit with its terminating zero: with Linux's 108-byte sun_path, 107 characters
    // pass and 108 fail.
    if (path.empty() || path.size() >= sizeof address->sun_path) return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

std::string InstanceSocketPath(const char* name) {
    const std::string dir = win::UserRuntimeDir();
    return dir.empty() ? std::string() : dir + "/instance." + name;
}

CInstanceSignal::~CInstanceSignal() {
    // The notifier must go first, so that it never watches a closed descriptor.
    m_notifier.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_path.c_str());
    }
}

bool CInstanceSignal::Listen(const char* name, std::function<void()> onShow) {
    sockaddr_un address;
    m_path = InstanceSocketPath(name);
    if (m_fd >= 0 || !FillAddress(m_path, &address)) return false;
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_fd < 0) return false;
    ::unlink(m_path.c_str());
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_fd, 4) != 0) {
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    m_onShow = std::move(onShow);
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { Accept(); });
    return true;
}

void CInstanceSignal::Accept() {
    // The listening socket is non-blocking, so a caller that has already gone cannot make this
    // hang.
    const int s = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (s < 0) return;
    // Only the user's own processes; one byte, waited for briefly.
    ucred peer{};
    socklen_t length = sizeof peer;
    char request = 0;
    pollfd p{s, POLLIN, 0};
    const bool ours = ::getsockopt(s, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
    // The user check comes first, so a foreign process is dropped without the one-second wait.
    const bool asked =
        ours && ::poll(&p, 1, 1000) == 1 && ::recv(s, &request, 1, MSG_DONTWAIT) == 1 && request == kShowRequest;
    if (asked) {
        const char yes = kShowRequest;
        [[maybe_unused]] ssize_t n = ::send(s, &yes, 1, MSG_NOSIGNAL);
    }
    ::close(s);
    if (asked && m_onShow) m_onShow();
}

bool CInstanceSignal::AskRunningToShow(const char* name) {
    sockaddr_un address;
    if (!FillAddress(InstanceSocketPath(name), &address)) return false;
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    bool taken = false;
    char answer = 0;
    pollfd p{s, POLLIN, 0};
    // Two seconds outlast the listener's one-second wait. If it closes without an answer, recv
    // returns 0 and the result is false.
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(s, &kShowRequest, 1, MSG_NOSIGNAL) == 1 && ::poll(&p, 1, 2000) == 1)
        taken = ::recv(s, &answer, 1, 0) == 1 && answer == kShowRequest;
    ::close(s);
    return taken;
}

}  // namespace pexton
