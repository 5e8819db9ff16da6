#pragma once
// Windows Sockets error codes as this library reports them, and their texts.
#include "platform/win/win_types.h"

namespace tamsin {

constexpr win::DWORD WSAEINTR = 10004;
constexpr win::DWORD WSAEBADF = 10009;
constexpr win::DWORD WSAEACCES = 10013;
constexpr win::DWORD WSAEFAULT = 10014;
constexpr win::DWORD WSAEINVAL = 10022;
constexpr win::DWORD WSAEMFILE = 10024;
constexpr win::DWORD WSAEWOULDBLOCK = 10035;
constexpr win::DWORD WSAEINPROGRESS = 10036;
constexpr win::DWORD WSAEALREADY = 10037;
constexpr win::DWORD WSAENOTSOCK = 10038;
constexpr win::DWORD WSAEAFNOSUPPORT = 10047;
constexpr win::DWORD WSAENOBUFS = 10055;
constexpr win::DWORD WSAENOTCONN = 10057;
constexpr win::DWORD WSAESHUTDOWN = 10058;
constexpr win::DWORD WSAETIMEDOUT = 10060;
constexpr win::DWORD WSAECONNREFUSED = 10061;
constexpr win::DWORD WSAECONNRESET = 10054;
constexpr win::DWORD WSATYPE_NOT_FOUND = 10109;
constexpr win::DWORD WSAHOST_NOT_FOUND = 11001;
constexpr win::DWORD WSATRY_AGAIN = 11002;
constexpr win::DWORD WSANO_RECOVERY = 11003;
constexpr win::DWORD WSANO_DATA = 11004;
constexpr win::DWORD ERROR_ABANDONED_WAIT_0 = 735;

// The Windows Sockets code for a system errno value; values without a
// counterpart are passed on unchanged.
win::DWORD WsaErrorFromErrno(int err);
// The Windows Sockets code for a getaddrinfo result (errnoValue is used for EAI_SYSTEM).
win::DWORD WsaErrorFromResolver(int gaiResult, int errnoValue);

// The fixed text of a code, or nullptr when the code has none.
const char* FixedErrorText(win::DWORD code);
// Composes the text of code into buffer (cleared first): the fixed text, or
// "Error Code : %d".
void ComposeErrorText(win::DWORD code, char16_t (&buffer)[256]);
// Copies a composed text to the caller's buffer of 255 bytes, cutting it at 254 characters.
void CopyErrorText(const char16_t (&buffer)[256], char* text);

// Records code as the thread's last error and returns it.
win::DWORD SetSocketError(win::DWORD code);

}  // namespace tamsin
