#pragma once
// The blocking connection behind CSelectSocket.
#include <atomic>
#include <string>

#include "platform/win/win_types.h"

namespace tamsin {

class CBlockingConnection {
public:
    CBlockingConnection() = default;
    ~CBlockingConnection();
    CBlockingConnection(const CBlockingConnection&) = delete;
    CBlockingConnection& operator=(const CBlockingConnection&) = delete;

    // 0 connected (also when it already was), 1 failure (the error is recorded).
    int Connect(const char* host, int port);
    int SendData(const char* data, int length);
    int ReceiveData(char* buffer, int size, int timeoutSeconds);
    // Ends the connection; a call blocked in ReceiveData returns. The
    // descriptor itself is released with the object.
    void Close();
    bool IsConnected() const { return m_connected; }
    win::DWORD LastError() const { return m_lastError; }

private:
    int Fail(win::DWORD code);

    std::atomic<bool> m_connected{false};
    std::atomic<win::DWORD> m_lastError{0};
    int m_port = 0;
    std::string m_host;
    std::atomic<int> m_socket{0};  // 0 = none
};

}  // namespace tamsin
