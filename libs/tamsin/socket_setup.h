#pragma once
// Resolving a recorder's address and opening the client socket, the same way
// for both kinds of connection.
#include <netdb.h>

#include "platform/win/win_types.h"

namespace tamsin {

// Resolves host and port (stream socket, TCP, any family). 0 and the
// results (free them with freeaddrinfo), or the Windows Sockets error.
win::DWORD Resolve(const char* host, int port, addrinfo** result);

// Opens a socket for the first result, with linger {1, 0} so that closing
// resets the connection at once. Never descriptor 0, so that no connection
// id is 0. Returns the descriptor, or -1 with *error set.
int OpenSocket(const addrinfo* address, int typeFlags, win::DWORD* error);

}  // namespace tamsin
