#include "libs/tamsin/socket_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "libs/tamsin/tamsin.h"
#include "platform/win/last_error.h"

namespace tamsin {

namespace {

struct CodeText {
    win::DWORD code;
    const char* text;
};

constexpr CodeText kTexts[] = {
    {ERR_LISTEN_SOCKET_CLOSED, "Listen Socket Closesd"},
    {ERR_SOCKET_NOT_CREATED, "Connection Socket Not Created"},
    {ERR_SOCKET_CLOSED_ALREADY, "Connection Socket Not Created Or Closed Already"},
    {ERR_RECEIVE_TIMEOUT, "Connection Socket Timedout In Receiving Data"},
    {10004, "The (blocking) Windows Socket 1.1 call was canceled through WSACancelBlockingCall"},
    {10013, "The requested address is a broadcast address, but the appropriate flag was not set"},
    {10014, "The lpBuf argument is not in a valid part of the user address space"},
    {10022, "The socket has not been bound with Bind or The socket is already bound to an address"},
    {10024, "No more file descriptors are available"},
    {10035, "The socket is marked as nonblocking and the connection cannot be completed immediately"},
    {10036, "A blocking Windows Sockets operation is in progress"},
    {10037, "A nonblocking connect call is in progress on the specified socket"},
    {10038, "The descriptor is a file, not a socket"},
    {10039, "A destination address is required"},
    {10040,
     "The socket is of type SOCK_DGRAM, and the datagram is larger than the maximum supported by "
     "the Windows Sockets implementation"},
    {10041, "The specified port is the wrong type for this socket"},
    {10043, "The specified port is not supported"},
    {10044, "The specified socket type is not supported in this address family"},
    {10045, "MSG_OOB was specified, but the socket is not of type SOCK_STREAM"},
    {10047, "The specified address family is not supported"},
    {10048, "The specified address is already in use"},
    {10049, "The specified address is not available from the local machine"},
    {10050, "The Windows Sockets implementation detected that the network subsystem failed"},
    {10051, "The network cannot be reached from this host at this time"},
    {10052, "The connection must be reset because the Windows Sockets implementation dropped it"},
    {10053, "The virtual circuit was aborted due to timeout or other failure"},
    {10054, "The virtual circuit was reset by the remote side"},
    {10055, "No buffer space is available. The socket cannot be connected"},
    {10056, "The socket is already connected"},
    {10057, "The socket is not connected"},
    {10058,
     "The socket has been shut down; it is not possible to call Send on a socket after ShutDown "
     "has been invoked with nHow set to 1 or 2"},
    {10060, "The attempt to connect timed out without establishing a connection"},
    {10061, "The attempt to connect was forcefully rejected"},
    {10065, "The remote host cannot be reached from this host at this time"},
    {10067, "Limit on the number of tasks supported by the Windows Sockets implementation has been reached"},
    {10091, "the underlying network subsystem is not ready for network communication"},
    {10092,
     "The version of Windows Sockets support requested is not provided by this particular Windows "
     "Sockets implementation"},
    {10093, "A successful initialization (by WSAStartup() or AfxSocketInit()) must occur before using this API"},
};

}  // namespace

const char* FixedErrorText(win::DWORD code) {
    for (const auto& t : kTexts) {
        if (t.code == code) return t.text;
    }
    return nullptr;
}

void ComposeErrorText(win::DWORD code, char16_t (&buffer)[256]) {
    std::memset(buffer, 0, sizeof buffer);
    char narrow[256];
    if (const char* fixed = FixedErrorText(code)) {
        std::snprintf(narrow, sizeof narrow, "%s", fixed);
    } else {
        std::snprintf(narrow, sizeof narrow, "Error Code : %d", static_cast<int>(code));
    }
    // Every text is plain ASCII, so widening is a byte-for-character copy.
    for (size_t i = 0; i < 255 && narrow[i] != '\0'; ++i) buffer[i] = static_cast<unsigned char>(narrow[i]);
}

void CopyErrorText(const char16_t (&buffer)[256], char* text) {
    // The ASCII texts are the same in every code page the program runs in.
    size_t i = 0;
    for (; i < 254 && buffer[i] != 0; ++i) text[i] = buffer[i] < 0x80 ? static_cast<char>(buffer[i]) : '?';
    text[i] = '\0';
}

win::DWORD SetSocketError(win::DWORD code) {
    win::SetLastError(code);
    return code;
}

}  // namespace tamsin
