#pragma once
// Client TCP connections on one completion queue, plus the records that the
// receive threads read and write through the completion outputs.
//
// The queue works like an I/O completion port: a receive or send is started
// with one call and its result comes back later through GetCompletionStatus
// as (completion key, byte count, OVERLAPPED pointer). The completion key of a
// connection is its CONNECTION_CONTEXT, the OVERLAPPED pointer is the address
// of the IO_BLOCK the operation used. The library keeps one reactor thread of
// its own (epoll) that finishes the receives and sends that could not finish
// at once; the caller's receive threads take every completion.
#include <cstdint>

#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

namespace tamsin {

// Our own stand-ins for the two Windows Sockets records the blocks embed.
struct OVERLAPPED {
    win::UINT_PTR Internal;      // status of the finished operation
    win::UINT_PTR InternalHigh;  // bytes transferred
    win::DWORD Offset;
    win::DWORD OffsetHigh;
    void* hEvent;
};

struct WSABUF {
    win::ULONG len;
    char* buf;
};

}  // namespace tamsin

// Library error codes (besides the Windows Sockets codes).
constexpr win::DWORD ERR_LISTEN_SOCKET_CLOSED = 4000;
constexpr win::DWORD ERR_SOCKET_NOT_CREATED = 4001;
constexpr win::DWORD ERR_SOCKET_CLOSED_ALREADY = 4002;
constexpr win::DWORD ERR_RECEIVE_TIMEOUT = 4003;

constexpr win::DWORD IO_OP_RECEIVE = 1;
constexpr win::DWORD IO_OP_SEND = 2;
constexpr int IO_BLOCK_DATA_SIZE = 1024;

// One receive or send block of a connection. The block's address is its
// OVERLAPPED address. received, expected and posted belong to the receive
// threads once the library has set them as each call describes.
struct IO_BLOCK {
    tamsin::OVERLAPPED overlapped;
    tamsin::WSABUF wsaBuf;
    char data[IO_BLOCK_DATA_SIZE];  // where PostReceive reads into
    win::DWORD op;                  // IO_OP_RECEIVE or IO_OP_SEND
    win::DWORD received;            // bytes already in the user buffer
    win::DWORD expected;            // length awaited, 0 while the length word is awaited
    win::DWORD posted;              // 1 after PostReceive
    char* userBuffer;               // buffer of the last WSAReceiveData
};

// One open connection; its address is the connection's completion key and
// its first word is the connection id.
struct CONNECTION_CONTEXT {
    win::DWORD socket;  // the connection id
    win::DWORD reserved1;
    win::DWORD reserved2;
    win::INT error;  // last failure on this connection, 0 when none
    IO_BLOCK* sendBlock;
    IO_BLOCK* receiveBlock;
};

static_assert(offsetof(IO_BLOCK, overlapped) == 0);
static_assert(offsetof(CONNECTION_CONTEXT, socket) == 0);

// Facade over the process's one connection manager. Results: 0 = success (or
// a true answer), 1 = failure (or a false answer), except where an id is
// returned. Constructing a CTamsin starts a new manager; destroying any
// CTamsin, or Close, ends the current one.
class ZR_EXPORT CTamsin {
public:
    CTamsin();
    CTamsin(const CTamsin& other);
    CTamsin& operator=(const CTamsin& other);
    virtual ~CTamsin();

    // Connection id (never 0), or 0 on failure. timeoutSeconds bounds the connect.
    win::UINT ConnectEx(const char* host, int port, int timeoutSeconds);
    win::UINT Connect(const char* host, int port);

    // The data is copied as far as the system does not take it at once, so
    // the caller's buffer is free again when the call returns. Messages of one
    // connection leave whole and in call order.
    int WSASendData(win::UINT id, const char* data, int length);
    // Receives at most length (1..1024) bytes into the receive block's data.
    int PostReceive(win::UINT id, int length);
    // Receives at most length bytes at buffer + the receive block's received count.
    int WSAReceiveData(win::UINT id, char* buffer, int length);

    // Waits without limit for one completion. 0 when a successful completion
    // was taken; 1 otherwise, the outputs then hold what was returned and the
    // thread's last error the reason.
    int GetCompletionStatus(win::UINT_PTR* key, win::DWORD* bytes, tamsin::OVERLAPPED** overlapped);
    int PostCompletionStatus(win::UINT_PTR key, win::DWORD bytes, tamsin::OVERLAPPED* overlapped);

    int IsValidConnection(win::UINT id);
    int CloseConnection(win::UINT id);
    int CloseAllConnection();
    int Close();

    // Writes the error text (at most 254 characters and the zero) to text,
    // which must hold 255 bytes.
    int GetSocketError(win::UINT id, char* text);

private:
    char16_t m_szError[256];
};
