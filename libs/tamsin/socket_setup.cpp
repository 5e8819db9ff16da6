#include "libs/tamsin/socket_setup.h"

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "libs/tamsin/socket_error.h"

namespace tamsin {

win::DWORD Resolve(const char* host, int port, addrinfo** result) {
    *result = nullptr;
    if (!host) return WSAEFAULT;
    if (port < 0 || port > 65535) return WSAEINVAL;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    const std::string service = std::to_string(port);
    const int resolved = getaddrinfo(host, service.c_str(), &hints, result);
    if (resolved != 0) {
        *result = nullptr;
        return WsaErrorFromResolver(resolved, errno);
    }
    return *result ? 0 : WSAHOST_NOT_FOUND;
}

int OpenSocket(const addrinfo* address, int typeFlags, win::DWORD* error) {
    int fd = socket(address->ai_family, address->ai_socktype | typeFlags | SOCK_CLOEXEC, address->ai_protocol);
    if (fd == 0) {
        const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
        close(fd);
        fd = moved;
    }
    if (fd < 0) {
        *error = WsaErrorFromErrno(errno);
        return -1;
    }
    linger lingerOption{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &lingerOption, sizeof lingerOption);
    return fd;
}

}  // namespace tamsin
