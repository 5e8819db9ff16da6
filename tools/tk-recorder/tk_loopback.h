#pragma once
// The loopback address of the recorder's own sockets and of the tray
// program it pushes reports to: ::1 for IPv6, else 127.0.0.1.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace tk_recorder {

inline socklen_t LoopbackAddress(bool v6, int port, sockaddr_storage* addr) {
    *addr = sockaddr_storage{};
    if (v6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(addr);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(static_cast<uint16_t>(port));
        a->sin6_addr = in6addr_loopback;
        return sizeof *a;
    }
    auto* a = reinterpret_cast<sockaddr_in*>(addr);
    a->sin_family = AF_INET;
    a->sin_port = htons(static_cast<uint16_t>(port));
    a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return sizeof *a;
}

}  // namespace tk_recorder
