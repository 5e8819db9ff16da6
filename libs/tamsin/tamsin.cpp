#include "libs/tamsin/tamsin.h"

#include <atomic>
#include <cstring>
#include <memory>

#include "libs/tamsin/socket_error.h"
#include "libs/tamsin/socket_manager.h"

namespace {

using tamsin::CSocketManager;

// The process's one connection manager. Every call holds a reference for its
// duration, so ending the manager never pulls it from under a running call.
std::atomic<std::shared_ptr<CSocketManager>> g_manager;

std::shared_ptr<CSocketManager> Current() { return g_manager.load(); }

void Replace(std::shared_ptr<CSocketManager> next) {
    if (auto old = g_manager.exchange(std::move(next))) old->Shutdown();
}

constexpr int kNoManager = 1;

}  // namespace

CTamsin::CTamsin() : m_szError{} {
    try {
        Replace(std::make_shared<CSocketManager>());
    } catch (...) {
        Replace(nullptr);
    }
}

CTamsin::CTamsin(const CTamsin& other) { std::memcpy(m_szError, other.m_szError, sizeof m_szError); }

CTamsin& CTamsin::operator=(const CTamsin& other) {
    if (this != &other) std::memcpy(m_szError, other.m_szError, sizeof m_szError);
    return *this;
}

CTamsin::~CTamsin() { Replace(nullptr); }

win::UINT CTamsin::ConnectEx(const char* host, int port, int timeoutSeconds) {
    auto manager = Current();
    return manager ? manager->ConnectEx(host, port, timeoutSeconds) : 0;
}

win::UINT CTamsin::Connect(const char* host, int port) { return ConnectEx(host, port, 10); }

int CTamsin::WSASendData(win::UINT id, const char* data, int length) {
    auto manager = Current();
    return manager ? manager->WSASendData(id, data, length) : kNoManager;
}

int CTamsin::PostReceive(win::UINT id, int length) {
    auto manager = Current();
    return manager ? manager->PostReceive(id, length) : kNoManager;
}

int CTamsin::WSAReceiveData(win::UINT id, char* buffer, int length) {
    auto manager = Current();
    return manager ? manager->WSAReceiveData(id, buffer, length) : kNoManager;
}

int CTamsin::GetCompletionStatus(win::UINT_PTR* key, win::DWORD* bytes, tamsin::OVERLAPPED** overlapped) {
    auto manager = Current();
    if (!manager) {
        if (key) *key = 0;
        if (bytes) *bytes = 0;
        if (overlapped) *overlapped = nullptr;
        tamsin::SetSocketError(tamsin::ERROR_ABANDONED_WAIT_0);
        return kNoManager;
    }
    return manager->GetCompletionStatus(key, bytes, overlapped);
}

int CTamsin::PostCompletionStatus(win::UINT_PTR key, win::DWORD bytes, tamsin::OVERLAPPED* overlapped) {
    auto manager = Current();
    return manager ? manager->PostCompletionStatus(key, bytes, overlapped) : kNoManager;
}

int CTamsin::IsValidConnection(win::UINT id) {
    auto manager = Current();
    return manager ? manager->IsValidConnection(id) : kNoManager;
}

int CTamsin::CloseConnection(win::UINT id) {
    if (auto manager = Current()) manager->CloseConnection(id);
    return 0;
}

int CTamsin::CloseAllConnection() {
    if (auto manager = Current()) manager->CloseAllConnection();
    return 0;
}

int CTamsin::Close() {
    CloseAllConnection();
    Replace(nullptr);
    return 0;
}

int CTamsin::GetSocketError(win::UINT id, char* text) {
    auto manager = Current();
    if (!manager || !text) return 1;
    tamsin::ComposeErrorText(manager->ErrorCodeFor(id), m_szError);
    tamsin::CopyErrorText(m_szError, text);
    return 0;
}
