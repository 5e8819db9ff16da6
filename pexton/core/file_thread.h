#pragma once
// The event-report server: CFileThread is a worker thread whose message loop
// announces the reports its two listeners (IPv4 and IPv6, one port) receive;
// a reader thread appends each report to the store, before the report's
// connection is closed, and posts it to the loop as WM_NEW_EVENT_REPORT.
//
// Each listener has an accept thread and a reader thread. A connection is
// read until its peer closes it, its buffer of 2048 bytes is full, or it has
// been silent for the idle time-out; what it sent is then one report (bytes
// beyond the buffer are read and dropped until the peer closes). Senders
// outside the allowed networks and connections beyond the cap are closed at
// once and counted.
#include "pexton/core/event_message.h"
#include "pexton/core/message_store.h"
#include "pexton/core/net_socket.h"
#include "pexton/core/server_settings.h"
#include "platform/win/win_messages.h"
#include "platform/win/worker_thread.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace pexton {

// wParam: a new CEventMessage, owned by the receiver from then on: a stored
// record named by its m_id alone, or (without an id) a record to announce
// as it is.
constexpr win::UINT WM_NEW_EVENT_REPORT = win::WM_USER + 88;  // 1112
constexpr size_t kReportBufferSize = 2048;

// Notifications of a listener; every one does nothing unless overridden.
class IServerEvents {
public:
    virtual ~IServerEvents() = default;
    virtual void OnThreadStarted(SOCKET) {}
    virtual void OnThreadEnded(SOCKET) {}
    virtual void OnReaderStarted(SOCKET) {}
    virtual void OnReaderEnded(SOCKET) {}
    virtual void OnConnected(SOCKET, SOCKET) {}
    virtual void OnDisconnected(SOCKET, SOCKET) {}
    virtual void OnBytesReceived(SOCKET, const uint8_t*, size_t, const CNetAddress&) {}
    virtual void OnHandOffFailed(SOCKET, SOCKET) {}
    virtual void OnConnectionEnding(SOCKET) {}
    virtual void OnError(SOCKET, win::DWORD) {}
};

// One accepted connection.
struct tagConnection {
    SOCKET socket = INVALID_SOCKET;
    CNetAddress peer;
    uint8_t buffer[kReportBufferSize] = {};
    size_t filled = 0;
    bool delivered = false;  // the report of a full buffer has been handed on
    uint64_t lastActivityMs = 0;
};

class CListenServer {
public:
    CListenServer() = default;
    ~CListenServer() { StopListening(); }
    CListenServer(const CListenServer&) = delete;
    CListenServer& operator=(const CListenServer&) = delete;

    void SetEvents(IServerEvents* events) { m_pEvents = events; }
    // Limits and the allowed senders; set before listening.
    void Configure(const CServerSettings& settings);

    // Stream listeners only. False when already listening, when the socket
    // cannot be made (last error says why) or its threads cannot start.
    bool StartListening(const char* host, const char* service, int family, int type, win::DWORD options);
    // Stops accepting, closes every connection and waits for both threads.
    void StopListening();

    bool IsListening() const { return m_listen.IsValid(); }
    uint16_t LocalPort() const;
    size_t ConnectionCount() const;
    uint32_t RefusedSenders() const { return m_refused.load(); }
    uint32_t RefusedOverCap() const { return m_overCap.load(); }

private:
    void AcceptLoop();
    // Gives an accepted socket to the reader; false when the reader is not running.
    bool HandOff(SOCKET s);
    void ReaderLoop();
    void EndConnection(std::list<tagConnection>::iterator it, bool deliver);
    void Deliver(tagConnection& c);

    IServerEvents* m_pEvents = nullptr;
    std::thread m_acceptThread;
    std::thread m_readerThread;
    mutable std::mutex m_lock;
    CNetSocket m_listen;
    std::list<tagConnection> m_connections;
    // The reader waits on its connections, on m_stopEvent (set once, to end
    // both threads) and on m_readerWake (counts hand-offs waiting in m_handOff).
    int m_stopEvent = -1;
    int m_readerWake = -1;
    std::vector<SOCKET> m_handOff;       // under m_lock
    bool m_readerOpen = false;           // under m_lock: hand-offs are taken
    std::atomic<uint32_t> m_pending{0};  // handed off or open connections
    std::atomic<uint32_t> m_refused{0};
    std::atomic<uint32_t> m_overCap{0};
    CSenderFilter m_allowed;
    uint32_t m_maxConnections = 64;
    uint32_t m_idleTimeoutMs = 30000;
};

// What the server thread needs of the tray core.
class IFileThreadHost {
public:
    virtual ~IFileThreadHost() = default;
    // After each stored report: new-message flag and tray tip.
    virtual void OnReportStored() = 0;
    // A listener could not start (family AF_INET or AF_INET6 of the system,
    // Windows Sockets error code).
    virtual void OnListenerFailed(int family, win::DWORD error) = 0;
    // At stop: keep the port and the language index.
    virtual void SaveConfig(uint32_t port, uint32_t languageIndex) = 0;
};

// Started as a worker: CreateThread (usually suspended), Init, ResumeThread;
// Stop ends the loop, Join waits for it. The thread is created before Init,
// as the listeners post to its queue from then on.
class CFileThread : public win::CWorkerThread, public IServerEvents {
public:
    CFileThread();
    // Stops the listeners and ends the thread (a thread never resumed runs
    // only to end); reports queued before that are announced.
    ~CFileThread() override;

    // Keeps store and host, then starts both listeners on the initial port.
    int Init(CMessageStore* store, IFileThreadHost* host, const CServerSettings& settings = CServerSettings());
    // Restarts the listeners on another port (0: one the system chooses for
    // both). TRUE when both listen.
    win::BOOL SetPort(uint32_t port);
    uint32_t GetPort() const { return m_port.load(); }
    void SetLanguage(uint32_t index) { m_language = index; }
    // Closes the listeners, waits for the quiet time after the last report,
    // saves the settings and ends the message loop.
    void Stop();
    bool IsStopping() const { return m_stopping.load() != 0; }

    bool IsListening(int index) const { return m_listeners[index].IsListening(); }
    uint32_t RefusedSenders() const;
    uint32_t RefusedOverCap() const;
    void OnThreadMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    // Frees the reports still queued when the loop has ended.
    int ExitInstance() override;

    void OnBytesReceived(SOCKET listening, const uint8_t* data, size_t size, const CNetAddress& peer) override;
    void OnHandOffFailed(SOCKET, SOCKET accepted) override { CNetSocket::CloseConnection(accepted); }

private:
    void OnNewEventReport(CEventMessage* record);

    CListenServer m_listeners[2];
    std::mutex m_parseLock;
    bool m_loopEnded = false;  // under m_parseLock: no more reports are posted
    IFileThreadHost* m_pHost = nullptr;
    CMessageStore* m_pStore = nullptr;
    std::atomic<uint32_t> m_port{0};
    uint32_t m_language = 0;
    std::atomic<uint32_t> m_stopping{0};
    std::atomic<uint64_t> m_lastReportMs{0};  // 0: no report yet
    CServerSettings m_settings;
    std::mutex m_portLock;
};

}  // namespace pexton
