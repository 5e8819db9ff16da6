#include "pexton/core/server_settings.h"

#include "platform/win/profile_ini.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdlib>
#include <cstring>

namespace pexton {

const char* const CSenderFilter::kDefaultList =
    "127.0.0.0/8 ::1/128 10.0.0.0/8 172.16.0.0/12 192.168.0.0/16 169.254.0.0/16 fc00::/7 fe80::/10";

namespace {

bool ParseRange(std::string_view entry, CNetRange* r) {
    std::string text(entry);
    int maxPrefix;
    std::string addr = text, len;
    size_t slash = text.find('/');
    if (slash != std::string::npos) {
        addr = text.substr(0, slash);
        len = text.substr(slash + 1);
    }
    if (inet_pton(AF_INET, addr.c_str(), r->bytes) == 1) {
        r->family = AF_INET;
        maxPrefix = 32;
    } else if (inet_pton(AF_INET6, addr.c_str(), r->bytes) == 1) {
        r->family = AF_INET6;
        maxPrefix = 128;
    } else {
        return false;
    }
    r->prefix = maxPrefix;
    if (slash != std::string::npos) {
        if (len.empty() || len.size() > 3 || len.find_first_not_of("0123456789") != std::string::npos) return false;
        int p = std::atoi(len.c_str());
        if (p > maxPrefix) return false;
        r->prefix = p;
    }
    return true;
}

bool PrefixMatches(const uint8_t* a, const uint8_t* b, int prefix) {
    int whole = prefix / 8, rest = prefix % 8;
    if (std::memcmp(a, b, static_cast<size_t>(whole)) != 0) return false;
    if (!rest) return true;
    uint8_t mask = static_cast<uint8_t>(0xFF << (8 - rest));
    return (a[whole] & mask) == (b[whole] & mask);
}

}  // namespace

CSenderFilter::CSenderFilter() { Parse(kDefaultList); }

bool CSenderFilter::Parse(std::string_view text) {
    std::vector<CNetRange> ranges;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = text.find_first_of(", \t", i);
        if (j == std::string_view::npos) j = text.size();
        if (j > i) {
            CNetRange r;
            if (!ParseRange(text.substr(i, j - i), &r)) return false;
            ranges.push_back(r);
        }
        i = j + 1;
    }
    m_ranges = std::move(ranges);
    return true;
}

bool CSenderFilter::Allows(const CNetAddress& address) const {
    uint8_t bytes[16] = {};
    int family = address.Family();
    if (family == AF_INET) {
        sockaddr_in sin;
        std::memcpy(&sin, address.Data(), sizeof sin);
        std::memcpy(bytes, &sin.sin_addr, 4);
    } else if (family == AF_INET6) {
        sockaddr_in6 sin6;
        std::memcpy(&sin6, address.Data(), sizeof sin6);
        std::memcpy(bytes, &sin6.sin6_addr, 16);
        // An IPv4 peer seen through an IPv6 socket is judged as IPv4.
        static const uint8_t mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
        if (std::memcmp(bytes, mapped, 12) == 0) {
            family = AF_INET;
            std::memmove(bytes, bytes + 12, 4);
        }
    } else {
        return false;
    }
    for (const CNetRange& r : m_ranges)
        if (r.family == family && PrefixMatches(bytes, r.bytes, r.prefix)) return true;
    return false;
}

CServerSettings LoadServerSettings(const std::string& folder, std::string* problems) {
    CServerSettings s;
    std::string file = (folder.empty() ? std::string(".") : folder) + "/Env/pexton.ini";
    auto note = [problems](const std::string& what) {
        if (problems) *problems += (problems->empty() ? "" : "; ") + what;
    };
    std::string allowed = win::GetProfileTextUtf8(file, "Server", "AllowedSenders", "");
    if (!allowed.empty() && !s.allowed.Parse(allowed)) note("AllowedSenders: not a list of addresses or networks");
    auto number = [&](const char* key, uint32_t* value, uint32_t low, uint32_t high, uint32_t scale) {
        std::string text = win::GetProfileTextUtf8(file, "Server", key, "");
        if (text.empty()) return;
        char* end = nullptr;
        unsigned long v = std::strtoul(text.c_str(), &end, 10);
        if (*end || text[0] == '-' || v < low || v > high) {
            note(std::string(key) + ": out of range");
            return;
        }
        *value = static_cast<uint32_t>(v) * scale;
    };
    number("MaxConnections", &s.maxConnections, 1, 4096, 1);
    number("IdleTimeout", &s.idleTimeoutMs, 1, 3600, 1000);
    number("MaxRecords", &s.maxRecords, 1, 1000000, 1);
    return s;
}

}  // namespace pexton
