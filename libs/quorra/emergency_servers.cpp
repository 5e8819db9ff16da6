/*
 * Reads one server entry from the raw bytes of a network section and splits a dotted address into
 * four octets. Neither function reports errors: bad input gives empty, zero or partial results.
 */
#include "libs/quorra/emergency_servers.h"

#include "platform/win/byte_order.h"

#include <cstring>

namespace quorra {

EmergencyServer ReadEmergencyServer(const uint8_t* section, int row, bool hostOrder) {
    EmergencyServer server;
    if (row < 0 || row >= kNetEmergencyServers) return server;
    const uint8_t* entry = section + kNetEmergencyAt + kNetEmergencySize * static_cast<size_t>(row);
    const auto* text = reinterpret_cast<const char*>(entry + kEmergencyAddressAt);
    // strnlen stops at the field's end, since an address that fills all 16 bytes has no NUL.
    server.address.assign(text, strnlen(text, kEmergencyAddressSize));
    server.port = win::Load16(entry + kEmergencyPortAt, !hostOrder);
    return server;
}

std::array<uint8_t, 4> DottedQuadOctets(std::string_view text) {
    std::array<uint8_t, 4> octets{};
    size_t pos = 0;
    for (size_t i = 0; i < octets.size(); ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != '.') break;
            ++pos;
        }
        const size_t start = pos;
        uint32_t value = 0;  // wraps; its low byte is the number's
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
            value = value * 10 + static_cast<uint32_t>(text[pos++] - '0');
        if (pos == start) break;
        octets[i] = static_cast<uint8_t>(value & 0xFF);
    }
    return octets;
}

}  // namespace quorra
