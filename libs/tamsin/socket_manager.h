#pragma once
// The connections behind CTamsin: pooled contexts and blocks, the connection
// list, the completion queue and the reactor thread that finishes receives
// and sends the callers could not finish at once.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/tamsin/block_pool.h"
#include "libs/tamsin/completion_port.h"
#include "libs/tamsin/tamsin.h"

namespace tamsin {

class CSocketManager {
public:
    static constexpr int kMaxConnections = 300;
    static constexpr int kPostedPackets = 1024;
    // Bytes a connection may have waiting for the system to take them.
    static constexpr size_t kSendBacklog = 256 * 1024;
    // Bytes one receive takes from the socket ahead of what was asked.
    static constexpr size_t kReadAhead = 32 * 1024;

    CSocketManager();
    ~CSocketManager();
    CSocketManager(const CSocketManager&) = delete;
    CSocketManager& operator=(const CSocketManager&) = delete;

    win::UINT ConnectEx(const char* host, int port, int timeoutSeconds);
    int WSASendData(win::UINT id, const char* data, int length);
    int PostReceive(win::UINT id, int length);
    int WSAReceiveData(win::UINT id, char* buffer, int length);
    int GetCompletionStatus(win::UINT_PTR* key, win::DWORD* bytes, OVERLAPPED** overlapped);
    int PostCompletionStatus(win::UINT_PTR key, win::DWORD bytes, OVERLAPPED* overlapped);
    int IsValidConnection(win::UINT id);
    int CloseConnection(win::UINT id);
    int CloseAllConnection();
    // Closes every connection and wakes every waiter; nothing works afterwards.
    void Shutdown();
    // The code GetSocketError shows for a connection id.
    win::DWORD ErrorCodeFor(win::UINT id);

private:
    struct Slot;

    bool Fail(win::DWORD code);
    CONNECTION_CONTEXT* FindLocked(win::UINT id) const;
    // Finds the connection and returns its slot locked, or fails with the right code.
    Slot* LockConnection(win::UINT id, std::unique_lock<std::mutex>& slotLock);
    int ArmReceive(Slot& slot, char* buffer, size_t length);
    // Records a failure of one connection; returns 1.
    int RecordError(Slot& slot, win::DWORD code);
    // Tries the pending receive once: 0 when it completed, WSAEWOULDBLOCK
    // when it has to wait for data, else the error.
    win::DWORD TryReceive(Slot& slot);
    void Flush(Slot& slot);
    // Arms the reactor for what the connection waits for; 0 or the error.
    win::DWORD Rearm(Slot& slot);
    void CompleteReceive(Slot& slot, win::DWORD bytes, win::DWORD error);
    void CompleteSend(Slot& slot, win::DWORD bytes, win::DWORD error);
    bool CloseLocked(CONNECTION_CONTEXT* context);
    void ReactorLoop();

    CBlockPool m_contextPool;
    CBlockPool m_receivePool;
    CBlockPool m_sendPool;
    CCompletionPort m_port;
    std::unique_ptr<Slot[]> m_slots;
    std::byte* m_backlogRegion = nullptr;
    std::byte* m_aheadRegion = nullptr;

    mutable std::mutex m_listLock;
    std::vector<CONNECTION_CONTEXT*> m_connections;
    std::string m_host = "127.0.0.1";
    int m_lastPort = 0;
    std::atomic<win::DWORD> m_lastError{0};

    int m_epoll = -1;
    int m_wake = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_reactor;
    bool m_shutdown = false;
};

}  // namespace tamsin
