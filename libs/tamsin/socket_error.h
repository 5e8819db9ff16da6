#pragma once
// The Windows Sockets codes this library reports, and their texts.
#include "platform/win/win_types.h"
#include "platform/win/wsa_error.h"

namespace tamsin {

using win::WSAEACCES;
using win::WSAEAFNOSUPPORT;
using win::WSAEALREADY;
using win::WSAEBADF;
using win::WSAECONNREFUSED;
using win::WSAECONNRESET;
using win::WSAEFAULT;
using win::WSAEINPROGRESS;
using win::WSAEINTR;
using win::WSAEINVAL;
using win::WSAEMFILE;
using win::WSAENOBUFS;
using win::WSAENOTCONN;
using win::WSAENOTSOCK;
using win::WsaErrorFromErrno;
using win::WsaErrorFromResolver;
using win::WSAESHUTDOWN;
using win::WSAETIMEDOUT;
using win::WSAEWOULDBLOCK;
using win::WSAHOST_NOT_FOUND;
using win::WSANO_DATA;
using win::WSANO_RECOVERY;
using win::WSATRY_AGAIN;
using win::WSATYPE_NOT_FOUND;

constexpr win::DWORD ERROR_ABANDONED_WAIT_0 = 735;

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
