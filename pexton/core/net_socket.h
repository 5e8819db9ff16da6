#pragma once
// Socket handle and socket-address classes of the event-report server.
//
// Failure convention: an operation that fails returns its failure value and
// leaves a Windows Sockets error code (WSAE..., mapped from errno) or one of
// the named Win32 codes as the thread's last error (win::GetLastError).
#include "platform/win/win_types.h"
#include "platform/win/wsa_error.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace pexton {

using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;
constexpr win::DWORD INFINITE_WAIT = 0xFFFFFFFFu;

// Address families and socket types under their Windows numbers.
constexpr int WIN_AF_INET = 2;
constexpr int WIN_AF_INET6 = 23;
constexpr int WIN_SOCK_STREAM = 1;
constexpr int WIN_SOCK_DGRAM = 2;

// Option bits of CreatePassive / CreateBound.
constexpr win::DWORD NET_OPT_REUSEADDR = 0x04;
constexpr win::DWORD NET_OPT_BROADCAST = 0x20;

// 128-byte socket-address storage, laid out as the system's sockaddr of its
// family (family word first). Its size for socket calls is 16 for AF_INET,
// else 128.
class CNetAddress {
public:
    static constexpr int kStorageSize = 128;

    CNetAddress() { Clear(); }
    CNetAddress(const CNetAddress& other) { *this = other; }
    CNetAddress& operator=(const CNetAddress& other);
    bool operator==(const CNetAddress& other) const;

    void Clear();
    int Size() const;
    int Family() const;  // the system's AF_ value
    bool IsNull() const;
    // From an IPv4 address and port; with hostOrder the two are converted to
    // network order first. True when the result is not null.
    bool SetIPv4(uint32_t address, uint16_t port, bool hostOrder);
    // Through CNetSocket::ResolveAddress; true when the result is not null.
    bool Resolve(const char* host, const char* service, int family);
    uint16_t Port() const;  // host order; 0 for other families

    void* Data() { return m_storage; }
    const void* Data() const { return m_storage; }

private:
    alignas(8) unsigned char m_storage[kStorageSize];
};
static_assert(sizeof(CNetAddress) == 128);

class CNetSocket {
public:
    CNetSocket() = default;
    ~CNetSocket() { CloseSocket(); }
    CNetSocket(const CNetSocket&) = delete;
    CNetSocket& operator=(const CNetSocket&) = delete;

    bool IsValid() const { return m_socket.load() != INVALID_SOCKET; }
    SOCKET GetHandle() const { return m_socket.load(); }
    // SO_TYPE (1 stream, 2 datagram); -1 when closed or when the query fails.
    int QueryType() const;
    bool Adopt(SOCKET s);
    SOCKET TakeHandle();
    void CloseSocket();
    bool QueryPeerAddress(CNetAddress* address) const;

    // A socket bound to the wildcard address of the family (the host is not
    // used) and, for streams, listening. IPv6 sockets are IPv6-only so that
    // an IPv4 and an IPv6 listener can share one port.
    bool CreatePassive(const char* host, const char* service, int family, int type, win::DWORD options);
    // A socket bound to the address of localHost and service (an empty host
    // means the machine's own name); streams listen.
    bool CreateBound(const char* localHost, const char* service, int family, int type, win::DWORD options);
    // Bound to localHost with service "0", then connected to remoteHost.
    bool ConnectBound(const char* localHost, const char* remoteHost, const char* service, int family, int type);

    // Wait-based transfers; timeoutMs INFINITE_WAIT waits without limit. A
    // time-out returns 0, a failure -1; a peer that closed gives -1 with
    // WSAECONNRESET on receiving.
    int ReceiveWait(void* buffer, int size, CNetAddress* from, win::DWORD timeoutMs);
    int SendWait(const void* buffer, int size, const CNetAddress* to, win::DWORD timeoutMs);

    bool JoinGroup(const CNetAddress& group, const CNetAddress& iface);
    bool LeaveGroup(const CNetAddress& group, const CNetAddress& iface);

    static bool StartSockets(win::WORD version);
    static void StopSockets();
    static SOCKET AcceptOne(SOCKET listening);
    static bool CloseConnection(SOCKET s);
    // Numeric host text of an AF_INET/AF_INET6 address into a buffer of n
    // characters (terminator included); false with ERROR_INSUFFICIENT_BUFFER
    // when n is 8 or less or the text does not fit.
    static bool AddressText(const CNetAddress& address, char16_t* text, int n);

    static bool IsUnicastByte(unsigned firstByte) { return firstByte >= 1 && firstByte <= 223; }
    static bool IsMulticastByte(unsigned firstByte) { return firstByte >= 224 && firstByte <= 239; }
    static uint16_t ServicePort(const char* service);
    // Host byte order; 0xFFFFFFFF (INADDR_NONE) when the host does not resolve.
    static uint32_t ResolveIPv4(const char* host);
    static bool DottedIPv4(uint32_t address, char* text, int n, bool hostOrder);
    static bool LocalHostName(std::string* name);
    static bool LocalAddressText(std::string* text, int family);
    static bool ResolveAddress(const char* host, const char* service, int family, CNetAddress* address);

    // Windows family / type numbers to the system's and back.
    static int SystemFamily(int winFamily);
    static int SystemType(int winType);

private:
    bool ChangeGroup(const CNetAddress& group, const CNetAddress& iface, bool join);

    std::atomic<SOCKET> m_socket{INVALID_SOCKET};
};

}  // namespace pexton
