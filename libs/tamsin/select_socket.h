#pragma once
// One blocking client connection with a receive time-out.
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

// Facade over the process's one blocking connection. Results: 0 = success
// (or a true answer), 1 = failure, except the byte counts of SendData and
// ReceiveData.
class ZR_EXPORT CSelectSocket {
public:
    CSelectSocket();
    CSelectSocket(const CSelectSocket& other);
    CSelectSocket& operator=(const CSelectSocket& other);
    virtual ~CSelectSocket();

    // Connects when no connection exists yet (0 ok, 1 failure); with one, does nothing and returns 0.
    int Connect(const char* host, int port);
    // Bytes sent, -1 on a socket error or without a connection, 0 with error 4001 without a socket.
    int SendData(const char* data, int length);
    // Waits up to timeoutSeconds (negative: no limit) for data, then receives
    // at most size bytes. Bytes received (0: the peer closed), -1 on a socket
    // error or without a connection; 0 with error 4003 when the wait expires.
    int ReceiveData(char* buffer, int size, int timeoutSeconds);
    int Close();
    int IsConnected();
    int GetSocketError(char* text);

private:
    char16_t m_szError[256];
};
