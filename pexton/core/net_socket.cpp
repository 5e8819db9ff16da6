#include "pexton/core/net_socket.h"

#include "platform/win/last_error.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace pexton {

namespace {

void SetErrnoError() { win::SetLastError(win::WsaErrorFromErrno(errno)); }
win::DWORD ResolverError(int r) { return win::WsaErrorFromResolver(r, errno); }

// Closes a socket, keeping the caller's last error.
void QuietClose(SOCKET s) {
    int saved = errno;
    ::shutdown(s, SHUT_RDWR);
    ::close(s);
    errno = saved;
}

// select-style wait split into whole seconds and microseconds: poll takes
// milliseconds, which is the same resolution the caller gives.
int WaitFor(SOCKET s, short events, win::DWORD timeoutMs) {
    if (timeoutMs == INFINITE_WAIT) return 1;
    pollfd p{s, events, 0};
    int timeout = timeoutMs > static_cast<win::DWORD>(INT_MAX) ? INT_MAX : static_cast<int>(timeoutMs);
    for (;;) {
        int r = ::poll(&p, 1, timeout);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) SetErrnoError();
        return r;
    }
}

}  // namespace

// ---- CNetAddress ----

CNetAddress& CNetAddress::operator=(const CNetAddress& other) {
    if (this == &other) return *this;
    if (other.Family() == AF_INET) {
        Clear();
        std::memcpy(m_storage, other.m_storage, 16);
    } else {
        std::memcpy(m_storage, other.m_storage, kStorageSize);
    }
    return *this;
}

bool CNetAddress::operator==(const CNetAddress& other) const {
    if (Family() == AF_INET) return std::memcmp(m_storage, other.m_storage, 8) == 0;
    return std::memcmp(m_storage, other.m_storage, kStorageSize) == 0;
}

void CNetAddress::Clear() { std::memset(m_storage, 0, sizeof m_storage); }

int CNetAddress::Size() const { return Family() == AF_INET ? 16 : kStorageSize; }

int CNetAddress::Family() const {
    sa_family_t f;
    std::memcpy(&f, m_storage, sizeof f);
    return f;
}

bool CNetAddress::IsNull() const {
    CNetAddress zero;
    if (Family() == AF_INET) return std::memcmp(m_storage, zero.m_storage, 8) == 0;
    return std::memcmp(m_storage, zero.m_storage, kStorageSize) == 0;
}

bool CNetAddress::SetIPv4(uint32_t address, uint16_t port, bool hostOrder) {
    Clear();
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = hostOrder ? htons(port) : port;
    sin.sin_addr.s_addr = hostOrder ? htonl(address) : address;
    std::memcpy(m_storage, &sin, sizeof sin);
    return !IsNull();
}

bool CNetAddress::Resolve(const char* host, const char* service, int family) {
    if (!CNetSocket::ResolveAddress(host, service, family, this)) return false;
    return !IsNull();
}

uint16_t CNetAddress::Port() const {
    if (Family() == AF_INET) {
        sockaddr_in sin;
        std::memcpy(&sin, m_storage, sizeof sin);
        return ntohs(sin.sin_port);
    }
    if (Family() == AF_INET6) {
        sockaddr_in6 sin6;
        std::memcpy(&sin6, m_storage, sizeof sin6);
        return ntohs(sin6.sin6_port);
    }
    return 0;
}

// ---- CNetSocket ----

int CNetSocket::SystemFamily(int winFamily) {
    if (winFamily == WIN_AF_INET) return AF_INET;
    if (winFamily == WIN_AF_INET6 || winFamily == AF_INET6) return AF_INET6;
    if (winFamily == 0) return AF_UNSPEC;
    return -1;
}

int CNetSocket::SystemType(int winType) {
    if (winType == WIN_SOCK_STREAM) return SOCK_STREAM;
    if (winType == WIN_SOCK_DGRAM) return SOCK_DGRAM;
    return -1;
}

int CNetSocket::QueryType() const {
    SOCKET s = m_socket.load();
    if (s == INVALID_SOCKET) return -1;
    int type = 0;
    socklen_t len = sizeof type;
    if (::getsockopt(s, SOL_SOCKET, SO_TYPE, &type, &len) != 0) {
        SetErrnoError();
        return -1;
    }
    if (type == SOCK_STREAM) return WIN_SOCK_STREAM;
    if (type == SOCK_DGRAM) return WIN_SOCK_DGRAM;
    return type;
}

bool CNetSocket::Adopt(SOCKET s) {
    SOCKET expected = INVALID_SOCKET;
    return m_socket.compare_exchange_strong(expected, s);
}

SOCKET CNetSocket::TakeHandle() { return m_socket.exchange(INVALID_SOCKET); }

void CNetSocket::CloseSocket() {
    SOCKET s = TakeHandle();
    if (s == INVALID_SOCKET) return;
    QuietClose(s);
}

bool CNetSocket::QueryPeerAddress(CNetAddress* address) const {
    SOCKET s = m_socket.load();
    if (s == INVALID_SOCKET || !address) {
        win::SetLastError(win::WSAENOTSOCK);
        return false;
    }
    socklen_t len = static_cast<socklen_t>(address->Size());
    if (::getpeername(s, static_cast<sockaddr*>(address->Data()), &len) != 0) {
        SetErrnoError();
        return false;
    }
    return true;
}

namespace {

// Creates, configures and binds one socket for an address-info result; a
// stream socket then listens with the largest backlog.
SOCKET MakeBound(const addrinfo* ai, win::DWORD options, bool passive) {
    SOCKET s = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    if (s < 0) {
        SetErrnoError();
        return INVALID_SOCKET;
    }
    int one = 1;
    bool ok = true;
    if (options & NET_OPT_REUSEADDR) ok = ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0;
    if (ok && (options & NET_OPT_BROADCAST) && ai->ai_socktype == SOCK_DGRAM && ai->ai_family == AF_INET)
        ok = ::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) == 0;
    // Linux IPv6 sockets take IPv4 too unless told otherwise; then the IPv6
    // listener could not share the port with the IPv4 one.
    if (ok && passive && ai->ai_family == AF_INET6)
        ok = ::setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one) == 0;
    if (ok) ok = ::bind(s, ai->ai_addr, ai->ai_addrlen) == 0;
    if (ok && ai->ai_socktype == SOCK_STREAM) ok = ::listen(s, INT_MAX) == 0;
    if (!ok) {
        SetErrnoError();
        QuietClose(s);
        return INVALID_SOCKET;
    }
    return s;
}

}  // namespace

bool CNetSocket::CreatePassive(const char* /*host*/, const char* service, int family, int type, win::DWORD options) {
    if (IsValid()) {
        win::SetLastError(win::ERROR_ACCESS_DENIED);
        return false;
    }
    int sysFamily = SystemFamily(family);
    int sysType = SystemType(type);
    if (sysFamily < 0 || sysType < 0) {
        win::SetLastError(sysFamily < 0 ? win::WSAEAFNOSUPPORT : win::WSAESOCKTNOSUPPORT);
        return false;
    }
    addrinfo hints{};
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = sysType;
    addrinfo* results = nullptr;
    int r = ::getaddrinfo(nullptr, service ? service : "0", &hints, &results);
    if (r != 0) {
        win::SetLastError(ResolverError(r));
        return false;
    }
    SOCKET last = INVALID_SOCKET;
    bool failed = false;
    bool sawFamily = false;
    int n = 0;
    for (const addrinfo* ai = results; ai && n < 64 && !failed; ai = ai->ai_next, ++n) {
        if (ai->ai_family != sysFamily) continue;
        sawFamily = true;
        SOCKET s = MakeBound(ai, options, true);
        if (s == INVALID_SOCKET) {
            if (errno == EAFNOSUPPORT) continue;  // no such family on this machine
            failed = true;
            break;
        }
        if (last != INVALID_SOCKET) QuietClose(last);
        last = s;
    }
    ::freeaddrinfo(results);
    if (failed) {
        if (last != INVALID_SOCKET) QuietClose(last);
        return false;
    }
    if (last == INVALID_SOCKET) {
        if (!sawFamily) win::SetLastError(win::WSAEAFNOSUPPORT);
        return false;
    }
    m_socket.store(last);
    return true;
}

bool CNetSocket::CreateBound(const char* localHost, const char* service, int family, int type, win::DWORD options) {
    if (IsValid()) {
        win::SetLastError(win::ERROR_ACCESS_DENIED);
        return false;
    }
    CNetAddress local;
    if (!ResolveAddress(localHost, service, family, &local)) return false;
    addrinfo ai{};
    ai.ai_family = local.Family();
    ai.ai_socktype = SystemType(type);
    if (ai.ai_socktype < 0) {
        win::SetLastError(win::WSAESOCKTNOSUPPORT);
        return false;
    }
    ai.ai_addr = static_cast<sockaddr*>(local.Data());
    ai.ai_addrlen = ai.ai_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    SOCKET s = MakeBound(&ai, options, false);
    if (s == INVALID_SOCKET) return false;
    m_socket.store(s);
    return true;
}

bool CNetSocket::ConnectBound(const char* localHost, const char* remoteHost, const char* service, int family,
                              int type) {
    if (IsValid()) {
        win::SetLastError(win::ERROR_ACCESS_DENIED);
        return false;
    }
    int sysType = SystemType(type);
    if (sysType < 0) {
        win::SetLastError(win::WSAESOCKTNOSUPPORT);
        return false;
    }
    CNetAddress local, remote;
    if (!ResolveAddress(remoteHost, service, family, &remote)) return false;
    if (!ResolveAddress(localHost, "0", remote.Family(), &local)) return false;
    SOCKET s = ::socket(remote.Family(), sysType | SOCK_CLOEXEC, 0);
    if (s < 0) {
        SetErrnoError();
        return false;
    }
    socklen_t len = remote.Family() == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    if (::bind(s, static_cast<const sockaddr*>(local.Data()), len) != 0 ||
        ::connect(s, static_cast<const sockaddr*>(remote.Data()), len) != 0) {
        SetErrnoError();
        QuietClose(s);
        return false;
    }
    m_socket.store(s);
    return true;
}

int CNetSocket::ReceiveWait(void* buffer, int size, CNetAddress* from, win::DWORD timeoutMs) {
    SOCKET s = m_socket.load();
    if (s == INVALID_SOCKET) {
        win::SetLastError(win::WSAENOTSOCK);
        return -1;
    }
    if (!buffer || size <= 0) {
        win::SetLastError(win::WSAEFAULT);
        return -1;
    }
    int w = WaitFor(s, POLLIN, timeoutMs);
    if (w <= 0) return w < 0 ? -1 : 0;
    ssize_t n;
    do {
        if (from) {
            socklen_t len = CNetAddress::kStorageSize;
            n = ::recvfrom(s, buffer, static_cast<size_t>(size), 0, static_cast<sockaddr*>(from->Data()), &len);
        } else {
            n = ::recv(s, buffer, static_cast<size_t>(size), 0);
        }
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        SetErrnoError();
        return -1;
    }
    if (n == 0 && QueryType() == WIN_SOCK_STREAM) {
        win::SetLastError(win::WSAECONNRESET);
        return -1;
    }
    return static_cast<int>(n);
}

int CNetSocket::SendWait(const void* buffer, int size, const CNetAddress* to, win::DWORD timeoutMs) {
    SOCKET s = m_socket.load();
    if (s == INVALID_SOCKET) {
        win::SetLastError(win::WSAENOTSOCK);
        return -1;
    }
    if (!buffer || size < 0) {
        win::SetLastError(win::WSAEFAULT);
        return -1;
    }
    int w = WaitFor(s, POLLOUT, timeoutMs);
    if (w <= 0) return w < 0 ? -1 : 0;
    ssize_t n;
    do {
        if (to)
            n = ::sendto(s, buffer, static_cast<size_t>(size), MSG_NOSIGNAL, static_cast<const sockaddr*>(to->Data()),
                         to->Family() == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6));
        else n = ::send(s, buffer, static_cast<size_t>(size), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        SetErrnoError();
        return -1;
    }
    return static_cast<int>(n);
}

bool CNetSocket::ChangeGroup(const CNetAddress& group, const CNetAddress& iface, bool join) {
    SOCKET s = m_socket.load();
    if (s == INVALID_SOCKET) {
        win::SetLastError(win::WSAENOTSOCK);
        return false;
    }
    if (QueryType() != WIN_SOCK_DGRAM) {
        win::SetLastError(win::WSAENOPROTOOPT);
        return false;
    }
    int r;
    if (group.Family() == AF_INET) {
        sockaddr_in g, i;
        std::memcpy(&g, group.Data(), sizeof g);
        std::memcpy(&i, iface.Data(), sizeof i);
        if (iface.Family() != AF_INET) i.sin_addr.s_addr = htonl(INADDR_ANY);
        if (join) {
            unsigned char ttl = 5;
            if (::setsockopt(s, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0 ||
                ::setsockopt(s, IPPROTO_IP, IP_MULTICAST_IF, &i.sin_addr, sizeof i.sin_addr) != 0) {
                SetErrnoError();
                return false;
            }
        }
        ip_mreq m{};
        m.imr_multiaddr = g.sin_addr;
        m.imr_interface = i.sin_addr;
        r = ::setsockopt(s, IPPROTO_IP, join ? IP_ADD_MEMBERSHIP : IP_DROP_MEMBERSHIP, &m, sizeof m);
    } else if (group.Family() == AF_INET6) {
        sockaddr_in6 g, i;
        std::memcpy(&g, group.Data(), sizeof g);
        std::memcpy(&i, iface.Data(), sizeof i);
        if (join) {
            int hops = 10;
            if (::setsockopt(s, IPPROTO_IPV6, IPV6_MULTICAST_HOPS, &hops, sizeof hops) != 0) {
                SetErrnoError();
                return false;
            }
        }
        ipv6_mreq m{};
        m.ipv6mr_multiaddr = g.sin6_addr;
        m.ipv6mr_interface = iface.Family() == AF_INET6 ? i.sin6_scope_id : 0;
        r = ::setsockopt(s, IPPROTO_IPV6, join ? IPV6_ADD_MEMBERSHIP : IPV6_DROP_MEMBERSHIP, &m, sizeof m);
    } else {
        win::SetLastError(win::WSAENOPROTOOPT);
        return false;
    }
    if (r != 0) {
        SetErrnoError();
        return false;
    }
    return true;
}

bool CNetSocket::JoinGroup(const CNetAddress& group, const CNetAddress& iface) {
    return ChangeGroup(group, iface, true);
}
bool CNetSocket::LeaveGroup(const CNetAddress& group, const CNetAddress& iface) {
    return ChangeGroup(group, iface, false);
}

bool CNetSocket::StartSockets(win::WORD /*version*/) { return true; }
void CNetSocket::StopSockets() {}

SOCKET CNetSocket::AcceptOne(SOCKET listening) {
    if (listening == INVALID_SOCKET) {
        win::SetLastError(win::WSAENOTSOCK);
        return INVALID_SOCKET;
    }
    SOCKET s;
    do {
        s = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
    } while (s < 0 && errno == EINTR);
    if (s < 0) {
        SetErrnoError();
        return INVALID_SOCKET;
    }
    return s;
}

bool CNetSocket::CloseConnection(SOCKET s) {
    if (s == INVALID_SOCKET) {
        win::SetLastError(win::WSAENOTSOCK);
        return false;
    }
    ::shutdown(s, SHUT_RDWR);
    if (::close(s) != 0) {
        SetErrnoError();
        return false;
    }
    return true;
}

bool CNetSocket::AddressText(const CNetAddress& address, char16_t* text, int n) {
    if (!text || n <= 8) {
        win::SetLastError(win::ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    int family = address.Family();
    if (family != AF_INET && family != AF_INET6) {
        win::SetLastError(win::WSAEAFNOSUPPORT);
        return false;
    }
    char host[NI_MAXHOST];
    socklen_t len = family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    int r =
        ::getnameinfo(static_cast<const sockaddr*>(address.Data()), len, host, sizeof host, nullptr, 0, NI_NUMERICHOST);
    if (r != 0) {
        win::SetLastError(ResolverError(r));
        return false;
    }
    // Numeric host texts are ASCII, so each byte is one code unit.
    size_t l = std::strlen(host);
    if (l + 1 > static_cast<size_t>(n)) {
        win::SetLastError(win::ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    for (size_t i = 0; i < l; ++i) text[i] = static_cast<unsigned char>(host[i]);
    text[l] = 0;
    return true;
}

uint16_t CNetSocket::ServicePort(const char* service) {
    if (!service || !*service) return 0;
    if (*service >= '0' && *service <= '9') {
        unsigned long v = 0;
        for (const char* p = service; *p >= '0' && *p <= '9' && v <= 0xFFFF; ++p) v = v * 10 + (*p - '0');
        return v > 0xFFFF ? 0 : static_cast<uint16_t>(v);
    }
    servent buf{};
    servent* se = nullptr;
    char scratch[1024];
    if (::getservbyname_r(service, nullptr, &buf, scratch, sizeof scratch, &se) != 0 || !se) return 0;
    return ntohs(static_cast<uint16_t>(se->s_port));
}

uint32_t CNetSocket::ResolveIPv4(const char* host) {
    if (!host) return INADDR_NONE;
    in_addr a{};
    if (::inet_pton(AF_INET, host, &a) == 1) return ntohl(a.s_addr);
    if (std::strcmp(host, "255.255.255.255") == 0) return INADDR_NONE;
    CNetAddress addr;
    if (!ResolveAddress(host, "0", WIN_AF_INET, &addr)) return INADDR_NONE;
    sockaddr_in sin;
    std::memcpy(&sin, addr.Data(), sizeof sin);
    return ntohl(sin.sin_addr.s_addr);
}

bool CNetSocket::DottedIPv4(uint32_t address, char* text, int n, bool hostOrder) {
    if (!text || n <= 8) {
        win::SetLastError(win::ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    uint32_t h = hostOrder ? address : ntohl(address);
    int w = std::snprintf(text, static_cast<size_t>(n), "%u.%u.%u.%u", (h >> 24) & 0xFF, (h >> 16) & 0xFF,
                          (h >> 8) & 0xFF, h & 0xFF);
    if (w < 0 || w >= n) {
        win::SetLastError(win::ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    return true;
}

bool CNetSocket::LocalHostName(std::string* name) {
    if (!name) return false;
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) {
        SetErrnoError();
        return false;
    }
    *name = host;
    addrinfo hints{};
    hints.ai_flags = AI_CANONNAME;
    addrinfo* res = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &res) == 0) {
        if (res && res->ai_canonname) *name = res->ai_canonname;
        ::freeaddrinfo(res);
    }
    return true;
}

bool CNetSocket::LocalAddressText(std::string* text, int family) {
    if (!text) return false;
    CNetAddress a;
    if (!ResolveAddress("", "0", family, &a)) return false;
    char host[NI_MAXHOST];
    socklen_t len = a.Family() == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    int r = ::getnameinfo(static_cast<const sockaddr*>(a.Data()), len, host, sizeof host, nullptr, 0, NI_NUMERICHOST);
    if (r != 0) {
        win::SetLastError(ResolverError(r));
        return false;
    }
    *text = host;
    return true;
}

bool CNetSocket::ResolveAddress(const char* host, const char* service, int family, CNetAddress* address) {
    if (!address) {
        win::SetLastError(win::WSAEFAULT);
        return false;
    }
    int sysFamily = SystemFamily(family);
    if (sysFamily < 0) {
        win::SetLastError(win::WSAEAFNOSUPPORT);
        return false;
    }
    std::string name;
    if (!host || !*host) {
        if (!LocalHostName(&name)) return false;
        host = name.c_str();
    }
    if (!service || !*service) service = "0";
    addrinfo hints{};
    hints.ai_flags = AI_ADDRCONFIG;
    hints.ai_family = sysFamily;
    addrinfo* res = nullptr;
    int r = ::getaddrinfo(host, service, &hints, &res);
    if (r != 0) {
        win::SetLastError(ResolverError(r));
        return false;
    }
    address->Clear();
    if (res && res->ai_addrlen <= static_cast<socklen_t>(CNetAddress::kStorageSize))
        std::memcpy(address->Data(), res->ai_addr, res->ai_addrlen);
    ::freeaddrinfo(res);
    return true;
}

}  // namespace pexton
