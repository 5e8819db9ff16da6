#pragma once
// Settings of the event-report server, kept in Env/pexton.ini in the working
// folder, section [Server] (every key optional):
//
//   AllowedSenders  addresses or networks (a/len) that may report, separated
//                   by commas or blanks; default: loopback and the private
//                   ranges 127.0.0.0/8 ::1/128 10.0.0.0/8 172.16.0.0/12
//                   192.168.0.0/16 169.254.0.0/16 fc00::/7 fe80::/10.
//                   Reports from any other address are refused and counted.
//   MaxConnections  open connections per listener (default 64); beyond it a
//                   new connection is closed at once and counted.
//   IdleTimeout     seconds a connection may stay silent (default 30); then
//                   what it sent is taken as its report and it is closed.
//   MaxRecords      records the store keeps (default 10000); the oldest are
//                   dropped first.
//
// The listening port is not here: it lives in Env/config.txt.
#include "pexton/core/net_socket.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pexton {

// An address range: family, 16 address bytes (IPv4 in the first 4) and a
// prefix length.
struct CNetRange {
    int family = 0;
    uint8_t bytes[16] = {};
    int prefix = 0;
};

class CSenderFilter {
public:
    // The default list.
    CSenderFilter();
    // False (list unchanged) when an entry is not an address or network.
    bool Parse(std::string_view text);
    bool Allows(const CNetAddress& address) const;
    const std::vector<CNetRange>& Ranges() const { return m_ranges; }

    static const char* const kDefaultList;

private:
    std::vector<CNetRange> m_ranges;
};

struct CServerSettings {
    CSenderFilter allowed;
    uint32_t maxConnections = 64;
    uint32_t idleTimeoutMs = 30000;
    uint32_t maxRecords = 10000;
    // The first port of the listeners; 0 lets the system choose one (tests).
    uint32_t initialPort = 9002;
    // Stopping waits until this long after the last report.
    uint32_t stopQuietMs = 7000;
};

// Reads Env/pexton.ini of the folder ("" = the current one). A bad value
// keeps its default and is named in *problems.
CServerSettings LoadServerSettings(const std::string& folder, std::string* problems = nullptr);

}  // namespace pexton
