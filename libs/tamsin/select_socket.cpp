#include "libs/tamsin/select_socket.h"

#include <atomic>
#include <cstring>
#include <memory>

#include "libs/tamsin/blocking_connection.h"
#include "libs/tamsin/socket_error.h"

namespace {

using tamsin::CBlockingConnection;

// The process's one blocking connection; calls hold a reference while they run.
std::atomic<std::shared_ptr<CBlockingConnection>> g_connection;

void Replace(std::shared_ptr<CBlockingConnection> next) {
    if (auto old = g_connection.exchange(std::move(next))) old->Close();
}

}  // namespace

CSelectSocket::CSelectSocket() : m_szError{} { Replace(nullptr); }

CSelectSocket::CSelectSocket(const CSelectSocket& other) { std::memcpy(m_szError, other.m_szError, sizeof m_szError); }

CSelectSocket& CSelectSocket::operator=(const CSelectSocket& other) {
    if (this != &other) std::memcpy(m_szError, other.m_szError, sizeof m_szError);
    return *this;
}

CSelectSocket::~CSelectSocket() { Replace(nullptr); }

int CSelectSocket::Connect(const char* host, int port) {
    if (g_connection.load()) return 0;
    std::shared_ptr<CBlockingConnection> connection;
    try {
        connection = std::make_shared<CBlockingConnection>();
    } catch (...) {
        tamsin::SetSocketError(tamsin::WSAENOBUFS);
        return 1;
    }
    if (connection->Connect(host, port) != 0) return 1;
    std::shared_ptr<CBlockingConnection> none;
    // A connection made meanwhile by another caller stays; ours is dropped.
    if (!g_connection.compare_exchange_strong(none, connection)) connection->Close();
    return 0;
}

int CSelectSocket::SendData(const char* data, int length) {
    auto connection = g_connection.load();
    return connection ? connection->SendData(data, length) : -1;
}

int CSelectSocket::ReceiveData(char* buffer, int size, int timeoutSeconds) {
    auto connection = g_connection.load();
    return connection ? connection->ReceiveData(buffer, size, timeoutSeconds) : -1;
}

int CSelectSocket::Close() {
    Replace(nullptr);
    return 0;
}

int CSelectSocket::IsConnected() {
    auto connection = g_connection.load();
    return connection && connection->IsConnected() ? 0 : 1;
}

int CSelectSocket::GetSocketError(char* text) {
    auto connection = g_connection.load();
    if (!connection || !text) return 1;
    tamsin::ComposeErrorText(connection->LastError(), m_szError);
    tamsin::CopyErrorText(m_szError, text);
    return 0;
}
