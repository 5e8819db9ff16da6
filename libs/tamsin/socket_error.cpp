#include "libs/tamsin/socket_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netdb.h>

#include "libs/tamsin/tamsin.h"
#include "platform/win/last_error.h"

namespace tamsin {

namespace {

struct ErrnoCode {
    int err;
    win::DWORD code;
};

constexpr ErrnoCode kErrnoCodes[] = {
    {EINTR, 10004},        {EBADF, 10009},           {EACCES, 10013},       {EFAULT, 10014},
    {EINVAL, 10022},       {EMFILE, 10024},          {ENFILE, 10024},       {EAGAIN, 10035},
    {EINPROGRESS, 10036},  {EALREADY, 10037},        {ENOTSOCK, 10038},     {EDESTADDRREQ, 10039},
    {EMSGSIZE, 10040},     {EPROTOTYPE, 10041},      {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043},
    {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045},   {EPFNOSUPPORT, 10046}, {EAFNOSUPPORT, 10047},
    {EADDRINUSE, 10048},   {EADDRNOTAVAIL, 10049},   {ENETDOWN, 10050},     {ENETUNREACH, 10051},
    {ENETRESET, 10052},    {ECONNABORTED, 10053},    {ECONNRESET, 10054},   {ENOBUFS, 10055},
    {ENOMEM, 10055},       {EISCONN, 10056},         {ENOTCONN, 10057},     {ESHUTDOWN, 10058},
    {EPIPE, 10058},        {ETOOMANYREFS, 10059},    {ETIMEDOUT, 10060},    {ECONNREFUSED, 10061},
    {ELOOP, 10062},        {ENAMETOOLONG, 10063},    {EHOSTDOWN, 10064},    {EHOSTUNREACH, 10065},
    {ENOTEMPTY, 10066},    {EUSERS, 10068},          {EDQUOT, 10069},       {ESTALE, 10070},
    {EREMOTE, 10071},
};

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
    {10040, "The socket is of type SOCK_DGRAM, and the datagram is larger than the maximum supported by "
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
    {10058, "The socket has been shut down; it is not possible to call Send on a socket after ShutDown "
            "has been invoked with nHow set to 1 or 2"},
    {10060, "The attempt to connect timed out without establishing a connection"},
    {10061, "The attempt to connect was forcefully rejected"},
    {10065, "The remote host cannot be reached from this host at this time"},
    {10067, "Limit on the number of tasks supported by the Windows Sockets implementation has been reached"},
    {10091, "the underlying network subsystem is not ready for network communication"},
    {10092, "The version of Windows Sockets support requested is not provided by this particular Windows "
            "Sockets implementation"},
    {10093, "A successful initialization (by WSAStartup() or AfxSocketInit()) must occur before using this API"},
};

}  // namespace

win::DWORD WsaErrorFromErrno(int err) {
    for (const auto& e : kErrnoCodes) {
        if (e.err == err) return e.code;
    }
    return static_cast<win::DWORD>(err);
}

win::DWORD WsaErrorFromResolver(int gaiResult, int errnoValue) {
    switch (gaiResult) {
    case 0: return 0;
    case EAI_NONAME: return WSAHOST_NOT_FOUND;
#ifdef EAI_NODATA
    case EAI_NODATA: return WSANO_DATA;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY: return WSANO_DATA;
#endif
    case EAI_AGAIN: return WSATRY_AGAIN;
    case EAI_FAIL: return WSANO_RECOVERY;
    case EAI_FAMILY: return WSAEAFNOSUPPORT;
    case EAI_SOCKTYPE: return 10044;
    case EAI_SERVICE: return WSATYPE_NOT_FOUND;
    case EAI_MEMORY: return 8;  // not enough memory
    case EAI_BADFLAGS: return WSAEINVAL;
    case EAI_SYSTEM: return WsaErrorFromErrno(errnoValue);
    default: return WSANO_RECOVERY;
    }
}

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
